// An allocator whose nth allocation runs out of memory, for the host's tests that let memory run out at each
// allocation in turn, and that counts the bytes its allocations hold, for tests of how much a piece of work holds at
// once. A program that links this replaces operator new and delete for every allocation it makes; until a test asks,
// none fails.
#pragma once

#include <cstddef>

namespace kov::test {

// From now on this thread's nth allocation runs out of memory (std::bad_alloc); 0 lets none fail. With `then`, the
// allocation that many after it fails too.
void fail_allocation(long nth, long then = 0);

// No allocation fails any more; how many did since the last call of either function.
int stop_failing_allocations();

// How many allocations by new this thread has asked for, failed or not, since the last call.
long allocations_since_last_asked();

// The most bytes that this thread's allocations by new held at once since the last call, beyond what they held then;
// the allocator's own sizes, which round each allocation up a little.
std::size_t most_bytes_held_since_last_asked();

}  // namespace kov::test
