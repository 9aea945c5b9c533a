#include "runtime/boundary.h"

#include <cstdint>
#include <new>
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

std::uint64_t failures_caught = 0;
std::uint64_t messages_shown = 0;

}  // namespace

FailureOnItsWay::FailureOnItsWay() noexcept { ++failures_on_their_way; }
FailureOnItsWay::~FailureOnItsWay() { --failures_on_their_way; }

OneReport::OneReport() noexcept {
    if (one_report.depth++ == 0) one_report.shown = false;
}
OneReport::~OneReport() { --one_report.depth; }

bool OneReport::told() const noexcept { return one_report.shown; }

CaughtFailures::CaughtFailures() noexcept : caught_at_(failures_caught), shown_at_(messages_shown) {}

void CaughtFailures::throw_if_any() const {
    if (failures_caught == caught_at_) return;
    if (messages_shown != shown_at_ || (one_report.depth > 0 && one_report.shown)) throw ToldFailure();
    throw std::bad_alloc();
}

void rt_boundary_report(const std::exception& failure) noexcept {
    // Showing the message runs exports too; should one of them fail as well, the message is being shown already.
    static bool reporting = false;
    ++failures_caught;
    if (reporting || failures_on_their_way > 0 || dynamic_cast<const ToldFailure*>(&failure)) return;
    if (one_report.depth > 0 && std::exchange(one_report.shown, true)) return;
    const ScopedValue guard(reporting, true);
    ++messages_shown;
    try {
        report_message(SM_MALLOC);
    } catch (const std::exception&) {
        // Nothing is left to show it with.
    }
}

}  // namespace kov
