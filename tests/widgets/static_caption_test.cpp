#include "widgets/labels/static_caption.h"

#include <gtest/gtest.h>

#include <string>

namespace kov::test {
namespace {

HFONT tahoma(int height, int weight) {
    return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
}

// A caption's drawn width, found once and kept, is that of the face it is asked for: a font made anew in the place of
// a deleted one, with the same handle or another, answers for its own face; the marks count as the caption shows.
TEST(CaptionDrawnWidth, IsThatOfTheFaceAskedForAndTheMarksShown) {
    const std::wstring caption = L"Customer name";
    HFONT small = tahoma(11, FW_NORMAL);
    const int small_width = wc_caption_drawn_width(small, caption, true);
    DeleteObject(small);
    HFONT large = tahoma(22, FW_BOLD);
    const int large_width = wc_caption_drawn_width(large, caption, true);
    DeleteObject(large);
    EXPECT_GT(small_width, 0);
    EXPECT_GT(large_width, small_width * 3 / 2);

    small = tahoma(11, FW_NORMAL);
    EXPECT_EQ(wc_caption_drawn_width(small, caption, true), small_width);
    EXPECT_EQ(wc_caption_drawn_width(small, L"&Customer name", true), small_width);
    EXPECT_GT(wc_caption_drawn_width(small, L"&Customer name", false), small_width);
    EXPECT_EQ(wc_caption_drawn_width(small, L"", true), 0);
    DeleteObject(small);
}

}  // namespace
}  // namespace kov::test
