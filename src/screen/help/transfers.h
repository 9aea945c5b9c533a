// The values that a selection screen hands to the screen that asked for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct Transfer {
    std::string target;  // a reference on the asking screen
    std::string source;  // a reference on the selection screen
    std::optional<std::string> value = std::nullopt;
};

// Newest first.
class TransferList {
public:
    // Adds the "target source" pairs of a text, which blanks or commas separate. A malformed text empties the list.
    bool add_pairs(std::string_view text);
    void clear() { transfers_.clear(); }

    // Reads the sources in the row of the current screen's cursor. An empty list hands over the current field.
    void collect();
    bool has_values() const;
    // Writes the targets in the row of the current screen's cursor. 1 when a value was put, -1 when a target does not
    // exist, else 0.
    int apply() const;

    // Flips the highlight of the sources in a row of the current screen.
    void toggle_highlight(int field_number, int occurrence) const;

private:
    std::vector<Transfer> transfers_;
};

}  // namespace kov
