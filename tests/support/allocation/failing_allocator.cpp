#include "support/allocation/failing_allocator.h"

#include <algorithm>
#include <utility>

#include "support/allocation/allocation_counts.h"

namespace kov::test {
namespace {
thread_local long allocations_to_failure = 0;  // 0: none fails
thread_local long then_to_failure = 0;         // after that one
thread_local int allocations_failed = 0;
thread_local long allocations_asked = 0;
// What this thread's allocations hold (less what other threads freed of them), what they held at the last question,
// and the most since.
thread_local std::ptrdiff_t bytes_held = 0;
thread_local std::ptrdiff_t bytes_held_when_asked = 0;
thread_local std::ptrdiff_t most_bytes_held = 0;
}  // namespace

namespace allocation {

bool fails_now() {
    ++allocations_asked;
    if (allocations_to_failure == 0 || --allocations_to_failure != 0) return false;
    allocations_to_failure = std::exchange(then_to_failure, 0);
    ++allocations_failed;
    return true;
}

void held(std::ptrdiff_t bytes) {
    bytes_held += bytes;
    if (bytes_held > most_bytes_held) most_bytes_held = bytes_held;
}

}  // namespace allocation

void fail_allocation(long nth, long then) {
    allocations_to_failure = nth;
    then_to_failure = then;
    allocations_failed = 0;
}

int stop_failing_allocations() {
    allocations_to_failure = 0;
    then_to_failure = 0;
    return std::exchange(allocations_failed, 0);
}

long allocations_since_last_asked() { return std::exchange(allocations_asked, 0); }

std::size_t most_bytes_held_since_last_asked() {
    const std::ptrdiff_t beyond = most_bytes_held - std::exchange(bytes_held_when_asked, bytes_held);
    most_bytes_held = bytes_held;
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(beyond, 0));
}

}  // namespace kov::test
