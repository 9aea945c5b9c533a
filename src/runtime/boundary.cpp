#include "runtime/boundary.h"

#include <utility>

#include <kov/messages.h>

#include "runtime/messages.h"
#include "runtime/scope_guard.h"

namespace kov {

namespace {

int failures_on_their_way = 0;

struct OneReportState {
    int depth = 0;
    bool shown = false;
};
OneReportState one_report;

}  // namespace

FailureOnItsWay::FailureOnItsWay() noexcept { ++failures_on_their_way; }
FailureOnItsWay::~FailureOnItsWay() { --failures_on_their_way; }

OneReport::OneReport() noexcept {
    if (one_report.depth++ == 0) one_report.shown = false;
}
OneReport::~OneReport() { --one_report.depth; }

bool OneReport::told() const noexcept { return one_report.shown; }

void rt_boundary_report(const std::exception& failure) noexcept {
    // Showing the message runs exports too; should one of them fail as well, the message is being shown already.
    static bool reporting = false;
    if (reporting || failures_on_their_way > 0 || dynamic_cast<const ToldFailure*>(&failure)) return;
    if (one_report.depth > 0 && std::exchange(one_report.shown, true)) return;
    const ScopedValue guard(reporting, true);
    try {
        report_message(SM_MALLOC);
    } catch (const std::exception&) {
        // Nothing is left to show it with.
    }
}

}  // namespace kov
