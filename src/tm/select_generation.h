// Making the pieces of a SELECT from the transaction properties of a server view's table views, members and links:
// query by example over the members' values, link relations as join conditions and bound parent values, outer
// joins, grouping and sort orders. Validation lookups and the duplicate-key check make theirs the same way.
#pragma once

#include <memory>
#include <string_view>

#include "tm/sql_info.h"

namespace kov {

struct field_rec;

// The SELECT of the current table view, stored in its record, even after a failure. 0 or a failure code.
int gen_select_info();
// The lookup of the current table view through its link, positioned by the parent occurrence. 0, -20 for a key
// that is not complete (and no info), or a failure code.
int gen_validation_info();
// The count of rows that share a key, of the current table view, stored in its record.
int gen_duplicate_key_info();

// The validation info while one exists.
sql_info_rec* gen_validation();
void gen_free_validation();

// One side of a relation: the text for the statement, and the value that a bind name of it stands for.
struct RelationSide {
    std::string text;
    bool has_value = false;
    std::string value;
    int occurrence = 0;
    int relative = 0;
};
struct RelationContext {
    int bind_number = 0;
    std::string_view table_view;  // whose alias qualifies a column
    bool joined = false;          // the link joins within one server view
    bool child_side = false;
    std::string_view link_name;
};
// Reads one side of a relation at the cursor and moves past it. 0, or DM_BAD_ARGS with `reason` set (the cursor
// then stands where the fault was found), or DM_TM_COL_NOT_FOUND (recorded).
int dm_parse_relation(std::string_view& cursor, const RelationContext& context, RelationSide& side,
                      std::string& reason);

}  // namespace kov
