// Conversion between the application's 8-bit texts and UTF-8. Code pages are the PV_ values of "codepage".
#pragma once

#include <string>
#include <string_view>

namespace kov {

bool is_code_page(int code_page);

// With PV_UTF8, bytes that form no character become U+FFFD. An unknown code page counts as PV_WINDOWS_1252.
std::string xml_to_utf8(std::string_view text, int code_page);
// A character that the code page lacks becomes a question mark.
std::string xml_from_utf8(std::string_view utf8, int code_page);

}  // namespace kov
