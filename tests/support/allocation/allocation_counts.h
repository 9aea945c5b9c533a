// What the replaced operators of the platform's allocator share: which allocation fails, and the bytes held.
#pragma once

#include <cstddef>

namespace kov::test::allocation {

// Whether the allocation being made now is the one that is to fail; counts it as failed.
bool fails_now();

// Notes that this thread's allocations now hold `bytes` more (or fewer, when negative).
void held(std::ptrdiff_t bytes);

}  // namespace kov::test::allocation
