// Without Windows there is no system table of HRESULT texts.
#include "com/result.h"
#include "runtime/format.h"

namespace kov {

std::string com_hresult_text(HResult hresult) {
    return format_text("Unknown error 0x%X", static_cast<std::uint32_t>(hresult));
}

}  // namespace kov
