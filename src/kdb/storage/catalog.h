// The tables that describe the tables, and the files that begin with them.
#pragma once

#include "kdb/storage/database.h"

namespace kov::kdb {

// Where systabs and syscols begin, whatever their catalog rows say.
inline constexpr Position systabs_first_block = 64;
inline constexpr Position syscols_first_block = block_size;

enum class KeyType : char { primary = 'P', unique = 'U', foreign = 'F' };

// Keys are recorded, and never enforced.
struct KeyDefinition {
    KeyType type = KeyType::unique;
    std::vector<std::string> columns;
    std::string referenced_table = {};
    std::vector<std::string> referenced_columns = {};
};

struct TableDefinition {
    std::string name;
    std::vector<kdb_column_rec> columns;
    std::vector<KeyDefinition> keys;
};

// The contents of a new database.
std::string empty_database();
void kdb_db_create(std::string_view path);

// No statement may change a table of such a name.
bool is_catalog_name(std::string_view name);

std::shared_ptr<Table> kdb_table_find(Database& database, std::string_view name);
// The first blocks of the tables that the catalog holds, each with where its catalog row has it.
std::vector<std::pair<Position, Position>> first_blocks_of_tables(BlockStore& store);
// Has a read-only database see what its writer has done meanwhile.
void reload_catalog(Database& database);

// Both commit what came before. A dropped table is gone for good; a created one goes with a rollback.
void kdb_table_create(Database& database, const TableDefinition& definition);
void kdb_table_drop(Database& database, std::string_view name);

}  // namespace kov::kdb
