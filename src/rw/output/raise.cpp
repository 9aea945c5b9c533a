#include "rw/output/raise.h"

namespace kov {

void rw_output_raise(rw_error_code code, ErrorSlot slot, std::string_view text) {
    if (!text.empty()) rw_error_arg_text(slot, text);
    rw_error_raise(code);
}

bool rw_output_stopping() { return rw_error_stopped(); }

}  // namespace kov
