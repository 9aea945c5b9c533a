// The fields and variables that receive results.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fields/reference.h"

namespace kov {

class BinaryVariable;

// The most bytes that are set aside for a text without a length of its own.
inline constexpr int dm_longest_text = 16 * 1024 * 1024;

// What is done to an occurrence of a field once it has been fetched into.
struct FetchMarks {
    bool set_valid = false;
    bool validate = false;
};
// The transaction manager's slot. While it is empty there are no marks.
inline FetchMarks (*dm_fetch_marks_hook)(const field_rec& field) = nullptr;

// Where a column goes, with all that storing a value has to know of it. It is found anew for each set of rows.
struct Target {
    enum class Kind { none, reference, binary, blob };

    Kind kind = Kind::none;
    int width = 0;
    int capacity = 0;  // in rows
    BinaryVariable* binary = nullptr;

    reference_rec reference{};
    bool keeps_occurrence = false;  // its name has a subscript, or it is word-wrapped
    int type = 0;                   // FT_CHAR ... DT_YESNO
    bool has_amount_format = false;
    bool right_justified = false;
    bool secret = false;
    FetchMarks marks{};
    std::string date_format{};
    std::string number_format{};  // for printf; may be empty

    std::optional<std::string> previous{};  // the last value stored, while repeats are suppressed
};

// A BINARY variable, a BLOB or else any reference that can be written. Kind::none when the name is none of them.
Target dm_find_target(std::string_view name);
Target dm_reference_target(const reference_rec& reference);
std::optional<reference_rec> dm_resolve_writable(std::string_view name);

// A word-wrapped field takes it as all its text, and does not fall back on its null text.
void dm_put_text(const reference_rec& target, std::string_view text);

// Empties every occurrence.
void dm_clear_target(const reference_rec& target);
void dm_clear_target_range(reference_rec target, int first, int count);
// Drops the empty occurrences at the end of a scrolling array and of those that scroll with it.
void dm_trim_item_count(const reference_rec& target);

}  // namespace kov
