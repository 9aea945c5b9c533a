#pragma once

#include "kdb/sql/tree.h"

namespace kov::kdb {

// One statement, with the checks that need no catalog.
std::unique_ptr<StatementTree> parse_statement(std::string_view sql);

// The checks of a new table's keys.
void check_keys(const TableDefinition& table);

}  // namespace kov::kdb
