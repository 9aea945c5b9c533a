#include "runtime/boundary.h"

#include <kov/messages.h>

#include "runtime/messages.h"

namespace kov {

void rt_boundary_report(const std::exception&) noexcept {
    try {
        report_message(SM_MALLOC);
    } catch (const std::exception&) {
        // Nothing is left to show it with.
    }
}

}  // namespace kov
