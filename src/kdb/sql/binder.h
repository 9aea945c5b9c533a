// Ties the names of a statement to the tables and columns of a database.
#pragma once

#include "kdb/sql/tree.h"

namespace kov::kdb {

// For an INSERT, UPDATE, DELETE or SELECT.
void bind_statement(StatementTree& tree, Database& database);

// Works out the types of all result columns again, from the parameters' present values.
void describe_results(StatementTree& tree);

}  // namespace kov::kdb
