#include "kdb/kdb.h"

#include <algorithm>
#include <functional>
#include <list>
#include <new>

#include "kdb/descriptors.h"
#include "kdb/engine/execution.h"
#include "kdb/failure.h"
#include "kdb/sql/binder.h"
#include "kdb/sql/parser.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {

using namespace kdb;

// The system handle has no contents.
struct kdb_database {
    std::optional<Database> contents;
};

struct kdb_statement {
    std::string cursor_name;
    kdb_database* database = nullptr;
    bool database_closed = false;
    std::unique_ptr<StatementTree> tree;  // null until it is prepared
    std::optional<Execution> select;      // while it has rows to give
};

namespace {

constexpr int first_message = message_number(MSG_CLASS_DM, 256);

struct Engine {
    kdb_database system;
    std::optional<WorkFile> work_file;  // while any database is open
    std::list<kdb_database> databases;
    std::list<kdb_statement> statements;
    // The journal that keeps the database of the last kdb_read_only, warning or answer, from being written, which its
    // text names; empty when it is not that.
    std::string unread_journal;
};

Engine& engine() { return immortal<Engine>(); }

template <typename Call>
int answer(Call call) {
    try {
        call();
        return kdb_error = kdb_ok;
    } catch (const Failure& failure) {
        return kdb_error = failure.code;
    } catch (const std::bad_alloc&) {
        return kdb_error = kdb_no_memory;
    }
}

bool is_open(const kdb_database* database) {
    return std::ranges::any_of(engine().databases, [&](const kdb_database& open) { return &open == database; });
}

bool is_system(const kdb_database* database) { return !database || database == &engine().system; }

bool is_file_open(std::string_view path, bool for_writing) {
    const std::string full_path = absolute_path(path);
    return std::ranges::any_of(engine().databases, [&](const kdb_database& open) {
        return rt_name_compare(open.contents->full_path(), full_path) == 0 &&
               !(for_writing && open.contents->is_read_only());
    });
}

void open_database(kdb_database** handle, std::string_view path) {
    kdb_database database;
    database.contents.emplace(path, !is_file_open(path, true));
    if (!engine().work_file) engine().work_file.emplace();
    if (database.contents->is_read_only()) {
        kdb_warning = kdb_read_only;
        engine().unread_journal = database.contents->unread_journal();
    }
    *handle = &engine().databases.emplace_back(std::move(database));
}

// It is closed even when what it holds cannot be written.
void close_database(kdb_database* database) {
    for (kdb_statement& statement : engine().statements) {
        if (statement.database != database) continue;
        statement.select.reset();
        statement.database = nullptr;
        statement.database_closed = true;
    }
    const ScopeExit forget([&] {
        engine().databases.remove_if([&](const kdb_database& open) { return &open == database; });
        if (engine().databases.empty()) engine().work_file.reset();
    });
    database->contents->commit_for_closing();
}

bool is_held_elsewhere(std::string_view path) { return !DatabaseLock(rt_fopen(path, OpenMode::update)).hold(); }

void drop_database(std::string_view path) {
    require(!is_file_open(path, false) && !is_held_elsewhere(path), kdb_database_open);
    static_cast<void>(BlockStore(rt_fopen(path, OpenMode::read)));  // no other kind of file is deleted
    require(remove_file(path), kdb_file_error);
}

int end_transaction(kdb_database* database, void (Database::*end)()) {
    return answer([&] {
        require(!is_system(database), kdb_no_journal);
        require(is_open(database), kdb_not_open);
        (*database->contents.*end)();
    });
}

kdb_statement& checked(kdb_statement* statement) {
    require(statement && !statement->database_closed, kdb_not_open);
    return *statement;
}

Database& database_of(const kdb_statement& statement) {
    require(!is_system(statement.database), kdb_no_database);
    return *statement.database->contents;
}

// A read-only connection reads the file anew at each call, never while the program that holds it writes blocks back.
template <typename Read>
void read_the_file(Database& database, Read read) {
    if (!database.is_read_only()) return read();
    database.lock().read_whole([&] {
        reload_catalog(database);
        read();
    });
}

bool works_on_rows(StatementKind kind) { return kind >= StatementKind::insert; }

void bind_parameters(const StatementTree& tree, const kdb_desc_block* block) {
    require((block ? block->count : 0) == std::ssize(tree.parameters), kdb_parameter_count);
    for (size_t i = 0; i < tree.parameters.size(); ++i) tree.parameters[i].node->value = value_of_item(block->items[i]);
}

void execute(kdb_statement& statement) {
    StatementTree& tree = *statement.tree;
    if (tree.kind == StatementKind::create_database) return kdb_db_create(tree.name);
    if (tree.kind == StatementKind::drop_database) return drop_database(tree.name);
    Database& database = database_of(statement);
    if (tree.kind == StatementKind::create_table) return kdb_table_create(database, tree.definition);
    if (tree.kind == StatementKind::drop_table) return kdb_table_drop(database, tree.name);

    ScopeExit finish([&] { statement.select.reset(); });
    read_the_file(database, [&] { statement.select.emplace(tree, database, *engine().work_file).run(); });
    if (tree.kind == StatementKind::select) finish.dismiss();
}

// False at the end of the rows.
bool fetch(kdb_statement& statement, const kdb_desc_block* block) {
    ScopeExit finish([&] { statement.select.reset(); });
    if (!statement.select || !statement.select->result().next()) return false;
    const std::span<const Value> row = statement.select->result().row();
    const int count = block ? std::min<int>({block->count, block->capacity, static_cast<int>(row.size())}) : 0;
    for (int i = 0; i < count; ++i) store_in_item(block->items[i], row[i]);
    finish.dismiss();
    return true;
}

// Sets the count, and answers the items that there is room for.
std::span<kdb_desc_item> items_for(kdb_desc_block& block, size_t count) {
    require(count <= INT16_MAX, kdb_column_count);
    block.count = static_cast<int16_t>(count);
    return {block.items, block.items ? static_cast<size_t>(std::clamp<int>(block.capacity, 0, block.count)) : 0};
}

}  // namespace

int kdb_open(kdb_database** database, std::string_view path) {
    kdb_warning = kdb_ok;
    return answer([&] {
        if (!equals_caseless(path, kdb_system_name)) return open_database(database, path);
        *database = &engine().system;
    });
}

int kdb_close(kdb_database* database) {
    kdb_warning = kdb_ok;
    return answer([&] {
        if (is_system(database)) return;
        require(is_open(database), kdb_not_open);
        close_database(database);
    });
}

int kdb_commit(kdb_database* database) { return end_transaction(database, &Database::commit); }
int kdb_rollback(kdb_database* database) { return end_transaction(database, &Database::rollback); }

int kdb_alloc_stmt(kdb_database* database, kdb_statement** statement, std::string_view cursor_name) {
    kdb_warning = kdb_ok;
    return answer([&] {
        require(is_system(database) || is_open(database), kdb_not_open);
        const std::string_view name = cursor_name.substr(0, kdb_name_length);
        const auto has_the_name = [&](const kdb_statement& other) { return equals_caseless(other.cursor_name, name); };
        require(name.empty() || std::ranges::none_of(engine().statements, has_the_name), kdb_duplicate_cursor);
        *statement = &engine().statements.emplace_back();
        (*statement)->cursor_name = name;
        (*statement)->database = database;
    });
}

int kdb_free_stmt(kdb_statement* statement) {
    return answer(
        [&] { engine().statements.remove_if([&](const kdb_statement& other) { return &other == statement; }); });
}

int kdb_prepare(kdb_statement* handle, std::string_view sql) {
    return answer([&] {
        kdb_statement& statement = checked(handle);
        statement.select.reset();
        statement.tree.reset();
        std::unique_ptr<StatementTree> tree = parse_statement(sql);
        if (works_on_rows(tree->kind)) {
            Database& database = database_of(statement);
            read_the_file(database, [&] { bind_statement(*tree, database); });
        }
        statement.tree = std::move(tree);
    });
}

int kdb_describe(kdb_statement* handle, kdb_desc_block* columns) {
    return answer([&] {
        const StatementTree* const tree = checked(handle).tree.get();
        if (!columns) return;
        columns->count = 0;
        if (!tree || tree->kind != StatementKind::select) return;
        const std::vector<kdb_column_rec>& results = tree->queries.back()->results;
        auto column = results.begin();
        for (kdb_desc_item& item : items_for(*columns, results.size())) describe_in_item(item, *column++);
    });
}

int kdb_describe_params(kdb_statement* handle, kdb_desc_block* parameters) {
    return answer([&] {
        const StatementTree* const tree = checked(handle).tree.get();
        if (!parameters) return;
        size_t index = 0;
        for (kdb_desc_item& item : items_for(*parameters, tree ? tree->parameters.size() : 0)) {
            item = {};
            copy_text(item.name, tree->parameters[index++].name);
        }
    });
}

int kdb_execute(kdb_statement* handle, const kdb_desc_block* parameters) {
    kdb_row_count = 0;
    const int code = answer([&] {
        kdb_statement& statement = checked(handle);
        statement.select.reset();
        require(statement.tree != nullptr, kdb_syntax);
        bind_parameters(*statement.tree, parameters);
        execute(statement);
    });
    if (code == kdb_read_only) engine().unread_journal = handle->database->contents->unread_journal();
    return code;
}

int kdb_fetch(kdb_statement* handle, const kdb_desc_block* columns) {
    bool has_row = false;
    if (answer([&] { has_row = fetch(checked(handle), columns); }) == kdb_ok && !has_row) kdb_error = kdb_no_more_rows;
    return kdb_error;
}

int kdb_error_text(int code, char* buffer, int length) {
    if (!buffer || length < 1) return kdb_ok;
    constexpr int room_for_detail = 6;
    const std::string& journal = engine().unread_journal;
    std::string text = code == kdb_read_only && !journal.empty()
                           ? format_text(sm_msg_get(DM_KDB_JOURNAL_UNREAD), journal)
                           : sm_msg_get(first_message + code);
    if (code == kdb_internal && kdb_detail_code != 0 && std::ssize(text) < length - room_for_detail)
        text += format_text(" %d", kdb_detail_code);
    copy_text({buffer, static_cast<size_t>(length)}, text);
    return kdb_ok;
}

}  // namespace kov
