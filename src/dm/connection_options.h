// The options of DECLARE CONNECTION.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <kov/dm_driver.h>

namespace kov {

struct Connection;

// The longest value an option takes.
inline constexpr int dm_longest_option_value = 262;

// The codes are dm_connection_option.
std::span<const dm_keyword> dm_standard_options();

enum class OptionForm {
    words,        // FOR USER u DATABASE 'd'
    assignments,  // WITH USER = u, DATABASE = 'd'
};
// 0 or DM_BAD_ARGS.
int dm_read_connection_options(Connection& connection, OptionForm form, std::string_view text);

// The value after an option's keyword in the form `words`: a quoted text or a word. `value` stays empty when the end or
// a keyword of one of the tables comes next. False when it is malformed or too long.
bool dm_read_option_value(std::string_view& cursor, std::initializer_list<std::span<const dm_keyword>> tables,
                          std::optional<std::string>& value);

// Whether either would serve where the other was declared.
bool dm_same_options(const Connection& one, const Connection& other);

// The value that was given for a standard option, or for one of the engine's own. Null without one, and for PASSWORD.
const char* dm_connection_option_value(const Connection& connection, std::string_view option);
const char* dm_connection_engine_option_value(const Connection& connection, std::string_view option);

}  // namespace kov
