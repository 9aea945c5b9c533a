#include "mswin/shell/display_cover.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "support/windows/desktop.h"
#include "support/windows/picture.h"
#include "support/windows/plain_window.h"

namespace kov {
namespace {

using test::look_once_still;
using test::Picture;
using test::PlainWindow;

// A cover that its caller never takes away keeps the display as it was until its longest wait, then goes and shows
// the window below it as that window has drawn itself meanwhile.
TEST(DisplayCover, LeftInPlaceGoesAtItsLongestWaitAndShowsTheWindowAsDrawn) {
    constexpr std::chrono::milliseconds longest{2000};
    PlainWindow owner(RGB(200, 0, 0), {40, 30}, {200, 150});
    ASSERT_TRUE(owner.window);
    RECT place{};
    GetWindowRect(owner.window, &place);
    const auto shown = [&] { return Picture::of_screen().part(place); };
    const std::optional<Picture> before = look_once_still(owner.window, shown);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->count(owner.colour()), before->width() * before->height());

    const DWORD covered_at = GetTickCount();
    const HWND cover = mw_display_cover(owner.window, place, longest);
    ASSERT_TRUE(cover);
    owner.paint_in(RGB(0, 160, 0));
    const std::optional<Picture> covered = look_once_still(owner.window, shown);
    ASSERT_TRUE(IsWindow(cover)) << "the cover went before its time";
    EXPECT_TRUE(covered == before) << "the window's new colour shows through the cover";

    ASSERT_TRUE(test::wait_until([&] { return !IsWindow(cover); }));
    const DWORD covered_for = GetTickCount() - covered_at;
    EXPECT_GE(covered_for, static_cast<DWORD>(longest.count()));
    // Gone at the wait it was given, not at the longest that a cover is given else, as long as the tests' patience.
    EXPECT_LT(covered_for, static_cast<DWORD>(cover_longest_wait.count()));
    const std::optional<Picture> after = look_once_still(owner.window, shown);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->count(owner.colour()), after->width() * after->height()) << "the window shows as it has drawn";
}

}  // namespace
}  // namespace kov
