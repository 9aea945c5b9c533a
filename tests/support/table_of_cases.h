#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <source_location>

namespace kov::test {

// Runs `check` on each row of a table of cases, in order. While a row runs, its failures name it, by its number from 1
// and by what `name_of(row)` says of it (anything that streams), at the line that called:
//
//     for_each_case(cases, [](const auto& row) { return row.text; }, [](const auto& row) { EXPECT_...; });
//
// A fatal failure ends the walk at its row, as an ASSERT ends a loop written out; the caller's own next statements
// still run unless the call stands in ASSERT_NO_FATAL_FAILURE.
template <typename Rows, typename NameOf, typename Check>
void for_each_case(const Rows& rows, const NameOf& name_of, const Check& check,
                   std::source_location call = std::source_location::current()) {
    const std::size_t count = std::size(rows);
    const bool failed_before = ::testing::Test::HasFatalFailure();
    std::size_t number = 0;
    for (const auto& row : rows) {
        ++number;
        const ::testing::ScopedTrace trace(call.file_name(), static_cast<int>(call.line()),
                                           ::testing::Message()
                                               << "case " << number << " of " << count << ": " << name_of(row));
        check(row);
        if (!failed_before && ::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace kov::test
