#include "runtime/boundary.h"

#include <kov/messages.h>

#include "runtime/messages.h"
#include "runtime/scope_guard.h"

namespace kov {

void rt_boundary_report(const std::exception&) noexcept {
    // Showing the message runs exports too; should one of them fail as well, the message is being shown already.
    static bool reporting = false;
    if (reporting) return;
    const ScopedValue guard(reporting, true);
    try {
        report_message(SM_MALLOC);
    } catch (const std::exception&) {
        // Nothing is left to show it with.
    }
}

}  // namespace kov
