// The application's INI file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kov {

inline constexpr const char* ini_options = "Corvane Options";
inline constexpr const char* ini_fonts = "Corvane Fonts";
inline constexpr const char* ini_help = "Corvane Help";

// The whole value, however long. A key that is present with no value gives an empty text, not the fallback.
std::string mw_ini_get(const char* section, const char* key, const char* fallback = "");
// All keys of a section, in the file's order.
std::vector<std::string> mw_ini_keys(const char* section);
void mw_ini_put(const char* section, const char* key, const std::string& value);

// Whether an option begins with one of the letters, in either case. Options differ in the letters that mean yes.
bool mw_option_begins_with(const char* key, std::string_view lower_case_letters, const char* fallback = "");

}  // namespace kov
