#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace kov::test {

// How many blocks the program of that window holds in its C run-time's heap, as the window's thread counts them once
// it takes the question from its queue; a failure where it cannot be asked or does not answer within wait_until's
// time. A leak shows as a count that grows while the program goes round an errand back to where it started.
[[nodiscard]] ::testing::AssertionResult heap_blocks_held(HWND window, uint64_t& blocks);

}  // namespace kov::test
