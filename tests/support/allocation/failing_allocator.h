// An allocator whose nth allocation runs out of memory, for the host's tests that let memory run out at each
// allocation in turn. A program that links this replaces operator new for every allocation it makes; until a test
// asks, none fails.
#pragma once

namespace kov::test {

// From now on this thread's nth allocation runs out of memory (std::bad_alloc); 0 lets none fail. With `then`, the
// allocation that many after it fails too.
void fail_allocation(long nth, long then = 0);

// No allocation fails any more; how many did since the last call of either function.
int stop_failing_allocations();

}  // namespace kov::test
