#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <source_location>
#include <string_view>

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

// The same, each row run both ways: `check(row, false)`, then `check(row, true)`, their failures naming the way by
// `way_false` or `way_true`. A fatal failure ends the walk at its row and way.
template <typename Rows, typename NameOf, typename Check>
void for_each_case_both_ways(const Rows& rows, const NameOf& name_of, std::string_view way_false,
                             std::string_view way_true, const Check& check,
                             std::source_location call = std::source_location::current()) {
    const bool failed_before = ::testing::Test::HasFatalFailure();
    for_each_case(
        rows, name_of,
        [&](const auto& row) {
            for (const bool way : {false, true}) {
                const ::testing::ScopedTrace trace(call.file_name(), static_cast<int>(call.line()),
                                                   way ? way_true : way_false);
                check(row, way);
                if (!failed_before && ::testing::Test::HasFatalFailure()) return;
            }
        },
        call);
}

}  // namespace kov::test
