// Takes one set of rows to where the cursor's settings send them: the columns' targets, a file, or one field.
#pragma once

#include <optional>
#include <span>

#include "dm/data/column.h"

namespace kov {

struct Cursor;

// Results are 0 or a message number.
class RowDelivery {
public:
    explicit RowDelivery(Cursor& cursor);

    // Writes the heading and empties the occurrences that the set may fill. The first row does this if nobody has.
    int begin();
    // `row` has a cell for each column.
    int deliver(std::span<const Cell> row);
    int finish();

    int rows_delivered() const { return delivered_; }
    int rows_left() const;

private:
    int write_line(const std::string& line);
    void clear_column_targets();
    void put_in_field(std::string_view line);

    Cursor& cursor_;
    std::optional<reference_rec> field_;
    int occurrence_;
    int delivered_ = 0;
    bool begun_ = false;
};

}  // namespace kov
