// Where the documentation is found, and the mode in which help requests go to it.
#pragma once

#include <string>
#include <string_view>

namespace kov {

inline constexpr std::string_view help_quit_topic = "SM_RESERVED_QUIT_TAG";

const std::string& px_help_default_book();
void px_help_set_default_book(std::string_view book);
// The folder that holds "books", with forward slashes and "$ZAVOZI" expanded.
void px_help_set_directory(std::string_view directory);

void px_help_mode(bool on);

}  // namespace kov
