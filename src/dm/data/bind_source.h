// One value of a USING list, and how it becomes a parameter's. Results are 0 or a message number.
#pragma once

#include <string>
#include <string_view>

#include "dm/data/binding.h"
#include "fields/reference.h"

namespace kov {

struct BindSource {
    enum class Kind { literal, reference, binary, blob };

    Kind kind = Kind::literal;
    int type = DM_TYPE_CHAR;  // with DM_TYPE_NULL when it holds its null text
    std::string text{};       // the value; for a BINARY variable or a BLOB, its name
    reference_rec reference{};
    int occurrence = 1;  // of a BINARY variable or a BLOB
    bool secret = false;
};

// Reads a literal, a reference or a before image, or several of them joined by "##".
int dm_read_bind_source(std::string_view& cursor, BindSource& source);

// Converts the value as the current engine's driver wants it. `number` counts the markers from 1.
int dm_take_value(Parameter& parameter, int number, const BindSource& source);

// Whether an empty value of a number field is given to the driver as 0 (dm_convert_empty), not as an empty text.
bool dm_converts_empty_numbers();

}  // namespace kov
