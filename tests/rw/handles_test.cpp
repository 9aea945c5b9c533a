#include "rw/engine/handles.h"

#include <gtest/gtest.h>

namespace kov {
namespace {

struct Counter : rw_handle_object {
    static constexpr HandleType handle_type = HandleType::run;
    explicit Counter(int start) : value(start) {}
    std::unique_ptr<rw_handle_object> clone() const override { return std::make_unique<Counter>(value); }
    int value;
};

TEST(HandlesTest, PositionsAreReusedAndTrailingSlotsTrimmed) {
    const rw_handle first = rw_handle_new(std::make_unique<Counter>(1));
    EXPECT_EQ(first, 3u << 24);
    rw_handle_free(first);
    EXPECT_EQ(rw_handle_slots(HandleType::run), 0u);

    const rw_handle a = rw_handle_new(std::make_unique<Counter>(1));
    const rw_handle b = rw_handle_new(std::make_unique<Counter>(2));
    const rw_handle c = rw_handle_new(std::make_unique<Counter>(3));
    rw_handle_free(b);
    EXPECT_EQ(rw_handle_slots(HandleType::run), 3u);
    EXPECT_EQ(rw_handle_get<Counter>(b), nullptr);
    const rw_handle again = rw_handle_new(std::make_unique<Counter>(4));
    EXPECT_EQ(again, b);
    EXPECT_EQ(rw_handle_get<Counter>(again)->value, 4);
    rw_handle_free(c);
    rw_handle_free(again);
    EXPECT_EQ(rw_handle_slots(HandleType::run), 1u);
    rw_handle_free(a);
    EXPECT_EQ(rw_handle_slots(HandleType::run), 0u);
}

TEST(HandlesTest, AHandleOfAnotherTypeOrNoneResolvesToNothing) {
    const rw_handle run = rw_handle_new(std::make_unique<Counter>(7));
    EXPECT_EQ(rw_handle_get(HandleType::output, run), nullptr);
    EXPECT_EQ(rw_handle_get(HandleType::output, (5u << 24) | rw_handle_position(run)), nullptr);
    EXPECT_EQ(rw_handle_copy(HandleType::output, run), 0u);
    const rw_handle copy = rw_handle_copy(HandleType::run, run);
    ASSERT_NE(copy, 0u);
    rw_handle_get<Counter>(copy)->value = 8;
    EXPECT_EQ(rw_handle_get<Counter>(run)->value, 7);
    rw_handle_free(run);
    rw_handle_free(copy);
    rw_handle_free(0);
    rw_handle_free(3u << 24 | 99);
    EXPECT_EQ(rw_handle_get<Counter>(run), nullptr);
}

}  // namespace
}  // namespace kov
