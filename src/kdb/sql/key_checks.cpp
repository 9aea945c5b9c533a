#include <algorithm>
#include <set>

#include "kdb/failure.h"
#include "kdb/sql/parser.h"

namespace kov::kdb {
namespace {

using NameSet = std::set<std::string_view>;

const kdb_column_rec& column_of(const TableDefinition& table, std::string_view name) {
    const auto found = std::ranges::find(table.columns, name, &kdb_column_rec::name);
    require(found != table.columns.end(), kdb_unknown_column);
    return *found;
}

void require_different(const std::vector<std::string>& names) {
    require(NameSet(names.begin(), names.end()).size() == names.size(), kdb_duplicate_column);
}

void check_unique_key(const TableDefinition& table, const KeyDefinition& key) {
    NameSet seen;
    for (const std::string& name : key.columns) {
        const kdb_column_rec& column = column_of(table, name);
        require(seen.insert(name).second, kdb_duplicate_column);
        require(column.not_null, kdb_key_may_be_null);
    }
}

// What it says of another table is not checked.
void check_foreign_key(const TableDefinition& table, const KeyDefinition& key) {
    require_different(key.columns);
    require_different(key.referenced_columns);
    for (size_t i = 0; i < key.columns.size(); ++i) {
        const kdb_column_rec& own = column_of(table, key.columns[i]);
        if (key.referenced_table != table.name) continue;
        const kdb_column_rec& referenced = column_of(table, key.referenced_columns[i]);
        require(own.type == referenced.type && own.length == referenced.length, kdb_type_mismatch);
        require(&own != &referenced, kdb_duplicate_column);
    }
}

}  // namespace

void check_keys(const TableDefinition& table) {
    int primary_keys = 0;
    std::vector<const KeyDefinition*> unique_keys, foreign_keys;
    for (const KeyDefinition& key : table.keys) {
        require(key.type != KeyType::foreign || key.columns.size() == key.referenced_columns.size(), kdb_column_count);
        require(key.type != KeyType::primary || ++primary_keys == 1, kdb_second_primary_key);
        (key.type == KeyType::foreign ? foreign_keys : unique_keys).push_back(&key);
    }
    for (const KeyDefinition* const key : unique_keys) check_unique_key(table, *key);
    for (const KeyDefinition* const key : foreign_keys) check_foreign_key(table, *key);
    std::set<NameSet> column_sets;
    for (const KeyDefinition* const key : unique_keys) {
        require(column_sets.emplace(key->columns.begin(), key->columns.end()).second, kdb_duplicate_key);
    }
}

}  // namespace kov::kdb
