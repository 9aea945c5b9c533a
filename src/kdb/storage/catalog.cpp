#include "kdb/storage/catalog.h"

#include <algorithm>
#include <set>

#include "kdb/failure.h"
#include "runtime/os.h"

namespace kov::kdb {
namespace {

constexpr int not_null_bit = 1024;
enum TableType : int { catalog_table = 0, user_table = 1 };

// Every catalog table has the table's name in its first column.
enum SystabsColumn { table_name, table_type, table_column_count, table_first_block };
enum SyscolsColumn { column_name = 1, column_type, column_size };

enum CatalogTable { systabs, syscols, syskeys, syskeycols, sysrkeycols };
constexpr Position fixed_first_blocks[] = {systabs_first_block, syscols_first_block, 0, 0, 0};
constexpr std::string_view reserved_names[] = {"sysindexes", "sysviews"};

kdb_column_rec text(const char* name, int length = kdb_name_length) { return {name, Type::text, length}; }
kdb_column_rec number(const char* name, Type type = Type::integer) { return {name, type, natural_length(type)}; }

std::vector<Table> make_catalog_tables() {
    const std::vector key_columns{text("tname"), number("keyno"), number("position"), text("cname")};
    std::vector<Table> tables{
        {"systabs", {text("tname"), number("ttype", Type::smallint), number("ncols", Type::smallint), number("seek")}},
        {"syscols", {text("tname"), text("cname"), number("ctype", Type::smallint), number("length", Type::smallint)}},
        {"syskeys",
         {text("tname"), number("keyno"), text("resolved", 1), text("hasreflist", 1), text("rtname"),
          text("keytype", 1)}},
        {"syskeycols", key_columns},
        {"sysrkeycols", key_columns},
    };
    for (size_t i = 0; i < tables.size(); ++i) tables[i].first_block = fixed_first_blocks[i];
    return tables;
}

// As the format has them, whatever a file says of them.
const std::vector<Table>& catalog_tables() {
    static const auto& tables = *new std::vector(make_catalog_tables());
    return tables;
}

Value of(std::string_view name) { return Value::of_text(name); }
Value of(int number) { return Value::of_integer(number); }

std::string table_row(const Table& table, TableType type) {
    return catalog_tables()[systabs].make_row(
        {of(table.name), of(type), of(static_cast<int>(table.columns.size())), of(table.first_block)});
}

std::string column_row(const Table& table, const StoredColumn& column) {
    const int type = static_cast<int>(column.type) | (column.not_null ? not_null_bit : 0);
    return catalog_tables()[syscols].make_row({of(table.name), of(column.name), of(type), of(column.size)});
}

// Calls `visit(row, position)` for the rows of a catalog table that are about the named table.
template <typename Visit>
void for_rows_about(Database& database, const Table& catalog, std::string_view name, Visit visit) {
    kdb_cursor cursor(database.store(), catalog);
    while (const char* const row = cursor.next()) {
        if (read_column(row, catalog.columns.front()).text == name) visit(row, cursor.position());
    }
}

std::vector<kdb_column_rec> read_columns(Database& database, std::string_view name) {
    const Table& catalog = catalog_tables()[syscols];
    std::vector<kdb_column_rec> columns;
    int row_length = 1;
    for_rows_about(database, catalog, name, [&](const char* row, Position) {
        const auto field = [&](SyscolsColumn column) { return read_column(row, catalog.columns[column]); };
        const auto type = static_cast<Type>(field(column_type).integer & ~not_null_bit);
        const int size = field(column_size).integer;
        columns.push_back({std::string(field(column_name).text), type, type == Type::text ? size : natural_length(type),
                           (field(column_type).integer & not_null_bit) != 0});
        row_length += size + short_size;
        require(is_value_type(type) && size >= 0 && size == storage_size(columns.back()) && row_length <= longest_row,
                kdb_not_a_database);
    });
    return columns;
}

// Null when the catalog has no such table.
std::shared_ptr<Table> read_table(Database& database, std::string_view name) {
    const Table& catalog = catalog_tables()[systabs];
    std::shared_ptr<Table> table;
    for_rows_about(database, catalog, name, [&](const char* row, Position position) {
        if (table) return;
        table = std::make_shared<Table>(std::string(name), read_columns(database, name));
        const int column_count = read_column(row, catalog.columns[table_column_count]).integer;
        require(column_count > 0 && column_count == std::ssize(table->columns), kdb_not_a_database);
        table->catalog_row = position;
        const auto own = std::ranges::find(catalog_tables(), name, &Table::name);
        if (own != catalog_tables().end()) {
            table->columns = own->columns;
            table->row_length = own->row_length;
            table->first_block = own->first_block;
        }
        if (table->first_block == 0) table->first_block = database.store().read_link(position + first_block_offset);
    });
    return table;
}

std::shared_ptr<Table> find_own(Database& database, CatalogTable which) {
    const std::string& name = catalog_tables()[which].name;
    require(database.tables.contains(name) || read_table(database, name), kdb_not_a_database);
    return kdb_table_find(database, name);
}

bool has_the_same_shape(const Table& a, const Table& b) {
    return a.catalog_row == b.catalog_row && std::ranges::equal(a.columns, b.columns, [](const auto& x, const auto& y) {
               return x.name == y.name && x.type == y.type && x.size == y.size;
           });
}

void write_key(Database& database, const std::string& table, const KeyDefinition& key, int key_number) {
    const auto add = [&](CatalogTable which, std::initializer_list<Value> values) {
        database.append_row(*find_own(database, which), catalog_tables()[which].make_row(values));
    };
    const auto add_columns = [&](CatalogTable which, const std::vector<std::string>& columns) {
        int position = 0;
        for (const std::string& column : columns) add(which, {of(table), of(key_number), of(++position), of(column)});
    };
    add_columns(syskeycols, key.columns);
    add_columns(sysrkeycols, key.referenced_columns);
    const char type = static_cast<char>(key.type);
    add(syskeys, {of(table), of(key_number), of("n"), of(key.referenced_columns.empty() ? "n" : "y"),
                  key.type == KeyType::foreign ? of(key.referenced_table) : Value(), of({&type, 1})});
}

// Fills the chain of a catalog table in a new file, in which its blocks follow each other.
void lay_out(std::string& file, const Table& table, const std::vector<std::string>& rows) {
    Position block = table.first_block;
    int slot = 0;
    for (const std::string& row : rows) {
        if (slot == table.slots_in(block)) {
            file.replace(block, long_size, long_bytes(block + block_size));
            block += block_size;
            slot = 0;
        }
        file.replace(table.slot_position(block, slot), row.size(), row);
        file.replace(block + slot_count_offset, short_size, short_bytes(++slot));
    }
}

}  // namespace

std::string empty_database() {
    std::string file = std::string(database_magic) + short_bytes(1) + short_bytes(1) + short_bytes(0) +
                       short_bytes(block_size) + long_bytes(0) + long_bytes(fixed_first_blocks[systabs]);
    file.resize(initial_file_size);
    std::vector<std::string> tables, columns;
    for (const Table& table : catalog_tables()) {
        tables.push_back(table_row(table, catalog_table));
        for (const StoredColumn& column : table.columns) columns.push_back(column_row(table, column));
    }
    lay_out(file, catalog_tables()[systabs], tables);
    lay_out(file, catalog_tables()[syscols], columns);
    return file;
}

// A database that was made is there, whole, after a power failure.
void kdb_db_create(std::string_view path) {
    require(!file_exists(path), kdb_database_exists);
    std::optional<StorageFile> file(std::in_place, os::create_new_file(expand_path(path)), std::string(path));
    try {
        file->write(0, empty_database());
        file->sync_name();
    } catch (const Failure&) {
        file.reset();
        remove_file(path);
        throw;
    }
}

bool is_catalog_name(std::string_view name) {
    return std::ranges::find(catalog_tables(), name, &Table::name) != catalog_tables().end() ||
           std::ranges::find(reserved_names, name) != std::end(reserved_names);
}

std::vector<std::pair<Position, Position>> first_blocks_of_tables(BlockStore& store) {
    const Table& catalog = catalog_tables()[systabs];
    std::vector<std::pair<Position, Position>> blocks;
    kdb_cursor cursor(store, catalog);
    while (const char* const row = cursor.next()) {
        const auto block = static_cast<Position>(read_column(row, catalog.columns[table_first_block]).integer);
        if (block != 0) blocks.emplace_back(cursor.position() + first_block_offset, block);
    }
    return blocks;
}

std::shared_ptr<Table> kdb_table_find(Database& database, std::string_view name) {
    if (const auto cached = database.tables.find(name); cached != database.tables.end()) return cached->second;
    const std::shared_ptr<Table> table = read_table(database, name);
    require(table != nullptr, kdb_unknown_table);
    return database.tables[table->name] = table;
}

void reload_catalog(Database& database) {
    database.store().reload();
    std::erase_if(database.tables, [&](const auto& entry) {
        Table& known = *entry.second;
        const std::shared_ptr<Table> now = read_table(database, known.name);
        if (now) known.first_block = now->first_block;
        return known.dropped = !now || !has_the_same_shape(known, *now);
    });
}

void kdb_table_create(Database& database, const TableDefinition& definition) {
    database.commit();
    database.run_statement([&] {
        std::set<std::string_view> names;
        for (const kdb_column_rec& column : definition.columns)
            require(names.insert(column.name).second, kdb_duplicate_column);
        require(!names.empty(), kdb_no_columns);
        const Table table(definition.name, definition.columns);
        require(!read_table(database, table.name), kdb_table_exists);
        require(!is_catalog_name(table.name), kdb_catalog_table);

        database.place_catalog_row(*find_own(database, systabs), table_row(table, user_table));
        for (const StoredColumn& column : table.columns)
            database.place_catalog_row(*find_own(database, syscols), column_row(table, column));
        int key_number = 0;
        for (const KeyDefinition& key : definition.keys) write_key(database, table.name, key, ++key_number);
    });
}

void kdb_table_drop(Database& database, std::string_view name) {
    database.commit();
    require(!database.is_read_only(), kdb_read_only);
    require(!is_catalog_name(name), kdb_catalog_table);
    const std::shared_ptr<Table> table = kdb_table_find(database, name);
    require(table->open_selects == 0, kdb_table_in_use);

    Database::Removal removal{.first_block = table->first_block};
    const auto remove_rows_about = [&](const Table& catalog) {
        for_rows_about(database, catalog, name, [&](const char* row, Position position) {
            removal.catalog_rows.emplace_back(position, std::string(row, static_cast<size_t>(catalog.row_length)));
        });
    };
    remove_rows_about(catalog_tables()[systabs]);
    remove_rows_about(catalog_tables()[syscols]);
    for (const CatalogTable which : {syskeys, syskeycols, sysrkeycols}) remove_rows_about(*find_own(database, which));
    database.remove_for_good(removal);
    table->dropped = true;
    database.tables.erase(table->name);
}

}  // namespace kov::kdb
