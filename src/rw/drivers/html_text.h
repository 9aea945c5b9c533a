// Pieces of HTML output that do not depend on the report: escaped text, the font-style division, the character
// set of the page and names for the picture files written beside a document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kov {

// The first `most` characters of the text with its HTML entities; blanks become "&nbsp;" when asked for. With
// `end`, the length of the result without its trailing blanks.
std::string web_html_escape(std::string_view text, size_t most, bool non_breaking, size_t* end = nullptr);

namespace html_attribute {
inline constexpr uint32_t underline = 0x20;
inline constexpr uint32_t blink = 0x40;
inline constexpr uint32_t bold = 0x80;
inline constexpr uint32_t italic = 0x2000;
inline constexpr uint32_t division = 0x4000;  // a division was opened for a style, a family or a size
}  // namespace html_attribute

// The opening division of the style, the families (a comma-separated list), the size index (1 to 7, 3 the normal
// size) and the attribute word; empty when there is nothing to state. Sets html_attribute::division in the word
// when a style, a family or a size is given.
std::string html_style_open(std::string_view style, std::string_view families, int size, uint32_t& attributes);
std::string html_style_close(bool division_open);

// The meta element naming the character set of the application's code page.
std::string html_charset_meta();
// A new name "tvkTMP<pid>-<n>.<extension>", unique to the process.
std::string html_temp_image_name(std::string_view extension);

}  // namespace kov
