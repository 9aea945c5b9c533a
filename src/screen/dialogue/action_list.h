// The list in "^(1=orders; 2=&customer; main)function" that chooses a control string by the function's result.
#pragma once

#include <optional>
#include <string_view>

namespace kov {

// For a text that begins with '(': what stands between that and its ')'. The text moves past the list.
std::string_view ctrl_scan_action_list(std::string_view& text);

// The first entry that carries the result as its number, or no number at all.
std::optional<std::string_view> ctrl_select_result_action(std::string_view actions, int result);

}  // namespace kov
