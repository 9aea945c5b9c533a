// Dates on their way to and from the current engine's driver. Results are 0 or a message number.
#pragma once

#include <string>
#include <string_view>

namespace kov {

// From a text in the given format: to a literal of the engine's SQL, and to the bytes that are bound.
int dm_date_literal(std::string_view format, std::string_view text, std::string& literal);
int dm_date_to_native(std::string_view format, std::string_view text, std::string& native);

// From the bytes that were fetched. An empty format means the standard date and time.
int dm_date_text(std::string_view format, std::string_view native, std::string& text);

}  // namespace kov
