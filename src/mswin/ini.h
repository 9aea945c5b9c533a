// The application's INI file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

inline constexpr const char* ini_options = "Corvane Options";
inline constexpr const char* ini_fonts = "Corvane Fonts";
inline constexpr const char* ini_help = "Corvane Help";

// Windows holds no setting longer than this, in the environment or in a window's title.
inline constexpr std::size_t max_setting_length = 32766;

// The whole value. A key that is present with no value gives an empty text, not the fallback. A value longer than
// max_setting_length is refused: it is reported once, and the fallback takes its place.
std::string mw_ini_get(const char* section, const char* key, const char* fallback = "");
// False, having said so once for that setting, when the value is too long to be used.
bool mw_setting_fits(std::string_view setting, std::string_view value);
// All keys of a section, in the file's order.
std::vector<std::string> mw_ini_keys(const char* section);
void mw_ini_put(const char* section, const char* key, const std::string& value);
// The INI file's name without directory and ".ini": the name under which other programs exchange data with this one.
std::string mw_ini_base_name();

// Whether an option begins with one of the letters, in either case. Options differ in the letters that mean yes.
bool mw_option_begins_with(const char* key, std::string_view lower_case_letters, const char* fallback = "");

}  // namespace kov
