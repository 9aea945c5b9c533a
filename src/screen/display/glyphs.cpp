#include "screen/display/glyphs.h"

#include <algorithm>
#include <string_view>

#include "objects/screen.h"
#include "runtime/setup/video.h"
#include "screen/display/display.h"

namespace kov {
namespace {

// The glyphs of a set are runs of characters in the order of the video file; one that the set lacks is a blank.
class GlyphRun {
public:
    GlyphRun(std::string_view set, size_t start) : set_(set), next_(start) {}

    char take() {
        const size_t at = next_++;
        return at < set_.size() ? set_[at] : ' ';
    }

private:
    std::string_view set_;
    size_t next_;
};

constexpr size_t glyphs_per_axis = 4;  // of the scroll marks and of the bars: the vertical ones follow
constexpr size_t junction_glyphs = 5;  // of a box style, before its frame

size_t axis_start(Axis axis) { return axis == Axis::vertical ? glyphs_per_axis : 0; }

size_t style_index(int style) { return static_cast<size_t>(std::clamp(style, 0, border_style_count - 1)); }

// A braced list takes its glyphs from left to right.
FrameGlyphs frame_glyphs(GlyphRun run) {
    return {run.take(), run.take(), run.take(), run.take(), run.take(), run.take(), run.take(), run.take()};
}

}  // namespace

FrameGlyphs border_glyphs(int style) { return frame_glyphs({video_setup().borders[style_index(style)], 0}); }

BoxGlyphs box_glyphs(int style) {
    const std::string_view set = video_setup().boxes[style_index(style)];
    GlyphRun junctions(set, 0);
    return {{junctions.take(), junctions.take(), junctions.take(), junctions.take(), junctions.take()},
            frame_glyphs({set, junction_glyphs}),
            video_setup().box_attributes[style_index(style)]};
}

MoreGlyphs more_glyphs(Axis axis) {
    GlyphRun run(video_setup().scroll_marks, axis_start(axis));
    return {run.take(), run.take(), run.take(), run.take()};
}

BarGlyphs bar_glyphs(Axis axis) {
    GlyphRun run(video_setup().bar_set, axis_start(axis));
    return {run.take(), run.take(), run.take(), run.take()};
}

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
