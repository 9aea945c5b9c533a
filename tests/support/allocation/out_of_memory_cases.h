// Functions of ours that another module calls, each run out of memory as that module calls it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <source_location>
#include <span>
#include <string_view>

#include "support/allocation/failing_allocator.h"
#include "support/table_of_cases.h"

namespace kov::test {

struct OutOfMemoryCase {
    std::string_view function;
    std::function<std::intptr_t()> call;  // as the other module calls it, its answer as a number
    std::intptr_t failure;                // what the other module hears when memory runs out
};

inline std::intptr_t answer_of(const void* pointer) { return reinterpret_cast<std::intptr_t>(pointer); }

// Each case runs out of memory at its first allocation: it answers its failure without throwing, and answers something
// else once memory is back.
inline void expect_each_answers_its_failure(std::span<const OutOfMemoryCase> cases,
                                            std::source_location call = std::source_location::current()) {
    for_each_case(
        cases, [](const OutOfMemoryCase& row) { return row.function; },
        [](const OutOfMemoryCase& row) {
            fail_allocation(1);
            std::intptr_t result = -12345;
            EXPECT_NO_THROW(result = row.call());
            EXPECT_GT(stop_failing_allocations(), 0) << "the function allocated nothing";
            EXPECT_EQ(result, row.failure);
            EXPECT_NE(row.call(), row.failure);
        },
        call);
}

}  // namespace kov::test
