// Rows below a row that a save deletes or gives another key: a sequential child's rows on the form that would go on
// naming a row no longer there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kov {

struct tm_table_view_rec;

// How a row that a save writes leaves the rows below it on the form: deleted (or emptied), or kept with a changed key.
enum class RowChange : std::uint8_t { deleted, renamed };

// The first table view below the record through a sequential link whose rows on the form belong to the record's
// occurrence (a deleted one by its negative number), hold data that a save keeps, and name the row by values that the
// save takes away from them: all of them when the row is deleted; where its key changed, those that changed with it
// (a link that names the row by others is left alone). Nothing when there is none.
// - A row below that the same save deletes, or any one of whose own columns for the link it gives another value than
//   the row's old one, names the row no more.
// - Where application code deleted or updated rows of the child's table while the command ran, the database is asked,
//   on the save's connection, whether its table still holds rows that name the row by those values; none: the
//   application has seen to them.
std::optional<std::string> tv_child_left_below(tm_table_view_rec& record, int occurrence, RowChange change);

}  // namespace kov
