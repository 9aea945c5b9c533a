// How the output raises its errors: through the report writer's error facility, a text slot first.
#pragma once

#include <string_view>

#include "rw/errors/errors.h"

namespace kov {

void rw_output_raise(rw_error_code code, ErrorSlot slot = ErrorSlot::file, std::string_view text = {});
// Whether the lowest class recorded lies between 1 and 14: the output stops then.
bool rw_output_stopping();

}  // namespace kov
