// The function that COM failures call, named by sm_com_onerror.
#pragma once

#include <optional>
#include <string>

namespace kov {

std::optional<std::string>& com_error_function();

}  // namespace kov
