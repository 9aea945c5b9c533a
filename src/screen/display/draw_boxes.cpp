#include <algorithm>

#include <kov/display_attributes.h>

#include "menus/grids/grid.h"
#include "menus/tabs/tab.h"
#include "screen/display/drawing.h"
#include "screen/display/glyphs.h"

namespace kov {
namespace {

void draw_box(const LineCanvas& canvas, const box_rec& box) {
    const CellRect rect{box.top, box.left, box.bottom, box.right};
    const FrameGlyphs glyphs = box_glyphs(box.line_style).frame;
    const DisplayAttribute attribute = frame_attribute(canvas, box.line_style, box.attribute);

    if (box.height() == 1 && !box.has(BoxFlag::vertical_line)) {
        canvas.fill(box.left, box.right, glyphs.top, attribute);
    } else if (box.width() == 1) {
        canvas.put(box.left, glyphs.left, attribute);
    } else {
        draw_frame(canvas, rect, box.line_style, box.attribute, !box.has(BoxFlag::generated));
    }

    if (box.has(BoxFlag::vertical_line)) return;
    const CaptionPlace place = box.has(BoxFlag::caption_left)    ? CaptionPlace::left
                               : box.has(BoxFlag::caption_right) ? CaptionPlace::right
                                                                 : CaptionPlace::centre;
    draw_caption(canvas, rect, box.items.text(ItemCode::caption), place, box.attribute);
}

}  // namespace

DisplayAttribute frame_attribute(const LineCanvas& canvas, int style, DisplayAttribute attribute) {
    return (canvas.mapped(attribute) & ~DisplayAttribute{BLANK}) | box_glyphs(style).attribute;
}

void draw_frame(const LineCanvas& canvas, CellRect rect, int style, DisplayAttribute attribute, bool opaque) {
    if (canvas.line < rect.top || canvas.line > rect.bottom) return;
    const FrameGlyphs glyphs = box_glyphs(style).frame;
    attribute = frame_attribute(canvas, style, attribute);

    const auto draw_line = [&](char left, char between, char right) {
        if (between != ' ' || opaque) canvas.fill(rect.left + 1, rect.right - 1, between, attribute);
        canvas.put(rect.left, left, attribute);
        canvas.put(rect.right, right, attribute);
    };
    if (canvas.line == rect.top) {
        draw_line(glyphs.top_left, glyphs.top, glyphs.top_right);
    } else if (canvas.line == rect.bottom) {
        draw_line(glyphs.bottom_left, glyphs.bottom, glyphs.bottom_right);
    } else {
        draw_line(glyphs.left, ' ', glyphs.right);
    }
}

void draw_caption(const LineCanvas& canvas, CellRect rect, std::string_view caption, CaptionPlace place,
                  DisplayAttribute attribute) {
    if (canvas.line != rect.top) return;
    const int spare = std::max(0, rect.right - rect.left - 1 - static_cast<int>(caption.size()));
    const int indent = place == CaptionPlace::left ? 0 : place == CaptionPlace::right ? spare : spare / 2;
    canvas.narrowed(rect.left + 1, rect.right - 1).put(rect.left + 1 + indent, caption, attribute);
}

void draw_boxes(const LineCanvas& canvas, BoxLayer layer) {
    // A screen file may hold its boxes in any order.
    for (const auto& box : canvas.window.boxes) {
        if (box->top > canvas.line || box->bottom < canvas.line) continue;
        if (box->has(BoxFlag::generated) != (layer == BoxLayer::over_fields)) continue;
        if ((box->is_hidden() && !canvas.window.has(ScreenFlag::display_only)) || tab_widget_hidden(*box)) continue;

        if (grid_get_record(*box)) {
            draw_grid(canvas, *box);
        } else {
            draw_box(canvas, *box);
        }
    }
}

}  // namespace kov
