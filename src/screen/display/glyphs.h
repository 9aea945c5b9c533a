// The glyph sets of the video setup, by the meaning of their characters.
#pragma once

#include <cstdint>

namespace kov {

struct FrameGlyphs {
    char top_left, top, top_right, left, right, bottom_left, bottom, bottom_right;
};

// Where the lines inside a grid meet its frame and each other.
struct JunctionGlyphs {
    char top, left, cross, right, bottom;
};

struct BoxGlyphs {
    JunctionGlyphs junctions;
    FrameGlyphs frame;
    uint32_t attribute;
};

enum class Axis { horizontal, vertical };

// The marks that tell of more to be seen towards the start, the end or both; `neither` holds a mark's place.
struct MoreGlyphs {
    char neither, start, end, both;
};

struct BarGlyphs {
    char start, end, track, thumb;
};

// A style out of range gives the last one.
FrameGlyphs border_glyphs(int style);
BoxGlyphs box_glyphs(int style);
MoreGlyphs more_glyphs(Axis axis);
BarGlyphs bar_glyphs(Axis axis);

// The piece of a bar of `length` cells at a position.
char bar_piece(const BarGlyphs& bar, int position, int length, bool is_thumb);

}  // namespace kov
