// Opening a screen from "(line,column,lines,columns,line offset,column offset)name"; the list is optional.
#pragma once

#include <string_view>

namespace kov {

enum class OpenAs { window, base_form };

// Returns 0, -1 when the text holds no name, or the failure of opening.
int win_open_from_text(std::string_view open_text, OpenAs mode);
// What follows the position list, without leading blanks.
std::string_view win_open_text_name(std::string_view open_text);

}  // namespace kov
