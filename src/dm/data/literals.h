// Values as literals of the current engine's SQL. Results are 0 or a message number.
#pragma once

#include <string>
#include <string_view>

#include <kov/dm_driver.h>

namespace kov {

struct SqlValueExpansion;

// For ":+" and ":=". There is a current engine.
int dm_expand_reference(SqlValueExpansion& expansion);
// For driver libraries. Type 0 takes the type and the format from the record's reference, a reference_rec.
int dm_expand_value(dm_expansion_rec* expansion, int type, const char* format);
// Strips the amount formatting from the record's value; what is then empty becomes the NULL word.
int dm_number_text(dm_expansion_rec* expansion, const char* format);

// A sign, digits and a point, whatever the application's decimal character. Empty when the text has no digit.
std::string dm_bare_number(std::string_view text, std::string_view amount_format);

}  // namespace kov
