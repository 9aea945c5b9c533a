#include "widgets/controls/slider_scale.h"

#include <gtest/gtest.h>

namespace kov {
namespace {

TEST(SliderScale, ShowsItsBoundsExactlyAndStepsBetweenThem) {
    const SliderScale fine = SliderScale::make(0, 1, 5, true).value();
    EXPECT_EQ(fine.maximum(), 25000);
    EXPECT_EQ(fine.text_at(0), ".00000");
    EXPECT_EQ(fine.text_at(1), ".00004");
    EXPECT_EQ(fine.text_at(25000), "1.00000");

    const SliderScale uneven = SliderScale::make(-0.29, 1000.01, 2, true).value();
    EXPECT_EQ(uneven.text_at(uneven.minimum()), "-.29");
    EXPECT_EQ(uneven.text_at(uneven.maximum()), "1000.01");
}

TEST(SliderScale, AVerticalBarHasTheHighBoundAtItsTop) {
    const SliderScale scale = SliderScale::make(10, 50, 0, false).value();
    EXPECT_EQ(scale.text_at(scale.minimum()), "50");
    EXPECT_EQ(scale.text_at(scale.maximum()), "10");
    EXPECT_EQ(scale.text_at(scale.position_of("20")), "20");
}

TEST(SliderScale, TypedValuesStayWithinTheBounds) {
    const SliderScale scale = SliderScale::make(100000, 100100, 0, true).value();
    EXPECT_EQ(scale.position_of("100042"), 100042);
    EXPECT_EQ(scale.position_of("1e300"), scale.maximum());
    EXPECT_EQ(scale.position_of("-5"), scale.minimum());
    EXPECT_EQ(scale.position_of("  "), scale.minimum());
}

TEST(SliderScale, RefusesRangesThatABarCannotHold) {
    EXPECT_FALSE(SliderScale::make(2, 1, 0, true));
    EXPECT_FALSE(SliderScale::make(0, 3, 9, true));
    EXPECT_TRUE(SliderScale::make(-2e9, 2e9, 0, true));
}

}  // namespace
}  // namespace kov
