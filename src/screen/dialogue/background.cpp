#include <algorithm>
#include <vector>

#include <kov/dialogue.h>

#include "fields/field_info.h"
#include "objects/colors.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/run_mode.h"
#include "screen/display/marks.h"
#include "screen/objects/labels.h"

namespace kov {
namespace {

DisplayAttribute on_background(DisplayAttribute own, DisplayAttribute background) {
    return (own & ~DisplayAttribute{B_BACKATT}) | background;
}

bool overlaps(const CellRect& area, int line, int column, int length) {
    return line >= area.top && line <= area.bottom && column <= area.right && column + length > area.left;
}

std::vector<label_rec*> labels_in(const screen_rec& screen, const CellRect& area, LabelOrigin origin) {
    std::vector<label_rec*> found;
    for (const auto& label : screen.labels) {
        if (label->origin == origin && overlaps(area, label->line, label->column, label->length())) {
            found.push_back(label.get());
        }
    }
    return found;
}

void add_background(screen_rec& screen, int line, int first_column, int last_column, DisplayAttribute attribute) {
    if (last_column < first_column) return;
    scr_label_create(screen, line, first_column, last_column - first_column + 1, attribute, "").origin =
        LabelOrigin::background;
}

// Earlier backgrounds keep only what lies left and right of the area.
void trim_backgrounds(screen_rec& screen, const CellRect& area) {
    for (label_rec* old : labels_in(screen, area, LabelOrigin::background)) {
        add_background(screen, old->line, old->column, area.left - 1, old->attribute);
        add_background(screen, old->line, area.right + 1, old->column + old->length() - 1, old->attribute);
        scr_label_free(*old);
    }
}

void paint_background(screen_rec& screen, const CellRect& area, DisplayAttribute attribute) {
    trim_backgrounds(screen, area);
    for (int line = area.top; line <= area.bottom; ++line)
        add_background(screen, line, area.left, area.right, attribute);

    for (label_rec* label : labels_in(screen, area, LabelOrigin::screen)) {
        label->attribute = on_background(label->attribute, attribute);
        scr_mark_dirty(screen, label->line, label->column, label->length());
        send_notice(PX_EV_LABEL_COLORS, 0, label);
    }
    for (const element_rec* element : screen.elements) {
        if (!overlaps(area, element->line, element->column, 1)) continue;
        fld_set_element_attr(ref_from_element(*element), on_background(obj_field_display_attr(*element), attribute));
    }
}

}  // namespace
}  // namespace kov

using namespace kov;

int sm_bkrect(int line, int column, int lines, int columns, int attribute) try {
    constexpr int refused_while_busy = 2;
    if (!rt_busy_flags.empty()) return refused_while_busy;
    screen_rec* screen = current_screen;
    if (!screen || line < 0 || column < 0 || line >= screen->lines || column >= screen->columns) return -1;

    const int height = std::min(lines, screen->lines - line);
    const int width = std::min(columns, screen->columns - column);
    if (height > 0 && width > 0) {
        paint_background(*screen, {line, column, line + height - 1, column + width - 1}, attribute);
    }
    return height < lines || width < columns ? 1 : 0;
}
KOV_BOUNDARY(-1)
