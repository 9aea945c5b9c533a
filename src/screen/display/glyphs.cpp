#include "screen/display/glyphs.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "objects/screen.h"
#include "runtime/setup/video.h"
#include "screen/display/display.h"

namespace kov {
namespace {

// The glyph records are runs of characters in the order of the video file.
template <typename Glyphs>
Glyphs glyphs_at(std::string_view set, size_t offset) {
    Glyphs glyphs;
    std::memset(&glyphs, ' ', sizeof glyphs);
    if (offset < set.size()) std::memcpy(&glyphs, &set[offset], std::min(sizeof glyphs, set.size() - offset));
    return glyphs;
}

template <typename Glyphs>
Glyphs glyphs_for(std::string_view set, Axis axis) {
    return glyphs_at<Glyphs>(set, axis == Axis::vertical ? sizeof(Glyphs) : 0);
}

size_t style_index(int style) { return static_cast<size_t>(std::clamp(style, 0, border_style_count - 1)); }

}  // namespace

FrameGlyphs border_glyphs(int style) { return glyphs_at<FrameGlyphs>(video_setup().borders[style_index(style)], 0); }

BoxGlyphs box_glyphs(int style) {
    const std::string_view set = video_setup().boxes[style_index(style)];
    return {glyphs_at<JunctionGlyphs>(set, 0), glyphs_at<FrameGlyphs>(set, sizeof(JunctionGlyphs)),
            video_setup().box_attributes[style_index(style)]};
}

MoreGlyphs more_glyphs(Axis axis) { return glyphs_for<MoreGlyphs>(video_setup().scroll_marks, axis); }

BarGlyphs bar_glyphs(Axis axis) { return glyphs_for<BarGlyphs>(video_setup().bar_set, axis); }

char bar_piece(const BarGlyphs& bar, int position, int length, bool is_thumb) {
    if (position == 0) return bar.start;
    if (position == length - 1) return bar.end;
    return is_thumb ? bar.thumb : bar.track;
}

uint32_t rt_border_attribute(uint8_t style, uint32_t window_attribute) {
    const video_setup_rec& video = video_setup();
    const size_t index = style_index(style & static_cast<uint8_t>(ScreenStyle::border_style_mask));
    return (window_attribute | video.border_attributes[index]) & (video.border_mask | video.extra_attribute_mask);
}

}  // namespace kov
