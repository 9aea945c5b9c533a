// Clicks on the scroll and shift marks of a field, on its bars and on its drop-down marker.
#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/keys.h>
#include <kov/options.h>
#include <kov/scroll.h>

#include "menus/arrays/scroll_keys.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/arrays/scrolling.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/field_search.h"
#include "screen/cursor/leave_field.h"
#include "screen/cursor/shifting.h"
#include "screen/mouse/clicks.h"
#include "screen/mouse/mouse_state.h"

namespace kov {
namespace {

// A scroll bar or a shift bar: an arrow at each end and the track between them.
struct Bar {
    static constexpr int arrow_cells = 2;

    int cells;
    int thumb;  // the cell that it is on

    // How far the thumb can travel.
    int travel() const { return cells - arrow_cells - 1; }

    // How far a press on a cell moves the data; 0 on the thumb.
    int step_for(int cell) const {
        if (cell == 0) return -1;
        if (cell == cells - 1) return 1;
        return cell == thumb ? 0 : cell < thumb ? -travel() : travel();
    }

    bool is_track(int cell) const { return cell > 0 && cell < cells - 1; }

    // The place within `range` that a cell of the track stands for.
    int place_for(int cell, int range) const {
        return static_cast<int>((int64_t{cell - 1} * range + travel() / 2) / travel());
    }
};

int cell_on_shift_bar(const element_rec& element) {
    return mouse_state.point_on(*element.field->owner).column - element.column;
}

// Calls `follow` with the element under the pointer whenever that is on the same bar, until the button is let go.
template <typename Follow>
void drag_thumb(const element_rec& grabbed, Follow follow) {
    const int field_number = grabbed.field->number();
    const MousePart part = mouse_state.part;
    while (mouse_wait_for_event()) {
        element_rec* element = mouse_state.window() == current_screen ? mouse_state.element() : nullptr;
        if (element && element->field->number() == field_number && mouse_state.part == part) follow(*element);
        if (!mouse_state.held()) break;
    }
}

void click_scroll_bar(const element_rec& element) {
    const Bar bar{element.field->element_count(), element.field->scroll->thumb};
    const int field_number = element.field_number;
    if (const int step = bar.step_for(element.index())) {
        sm_rscroll(field_number, step);
        return;
    }
    if (bar.travel() <= 0) return;

    const CursorWatch watch;
    const int before = element.field->scroll->first_shown;
    drag_thumb(element, [&bar](element_rec& row) {
        scroll_rec* scroll = row.field->scroll;
        if (!scroll || !bar.is_track(row.index())) return;
        scrl_scroll_to(*scroll, bar.place_for(row.index(), scroll->item_count - scroll->rows()) + 1);
    });

    const scroll_rec* scroll = watch.screen() ? scrl_get_scroll_record(field_number) : nullptr;
    if (scroll && scroll->first_shown != before && scrl_holds_cursor(*scroll))
        scrl_settle_cursor(scroll->first_shown > before);
}

void click_shift_bar(const element_rec& element) {
    const Bar bar{element.field->length, element.field->shift->thumb};
    if (const int step = bar.step_for(cell_on_shift_bar(element))) {
        sm_oshift(element.field_number, step);
    } else if (bar.travel() > 0) {
        drag_thumb(element, [&bar](element_rec& under) {
            const int cell = cell_on_shift_bar(under);
            if (bar.is_track(cell))
                inp_shift_to(under, bar.place_for(cell, under.field->data_length() - under.field->length));
        });
    }
}

int click_drop_down(element_rec& element) {
    if (!inp_can_enter(element)) return 0;
    const int field_number = element.field_number;
    if (current_screen->entered.field_number != field_number) {
        const CursorWatch watch;
        if (inp_leave_field(K_OTHER, option(IN_VALID) != OK_NOVALID, &element) != 0 || !watch.screen()) return 0;
        if (inp_field_can_enter(field_number - 1, 0, {}) != Enterable::yes) return 0;
        sm_gofield(field_number);
    }
    return mouse_state.left.pressed ? int{OPTDN} : 0;
}

}  // namespace

int mouse_click_decoration(element_rec& element) {
    const field_rec& field = *element.field;
    const MousePart part = mouse_state.part;
    if (part == MousePart::drop_down) return click_drop_down(element);

    if (field.scroll && (part == MousePart::scroll_up || part == MousePart::scroll_down)) {
        sm_rscroll(element.field_number,
                   part == MousePart::scroll_up ? -field.scroll->page_step : field.scroll->page_step);
    } else if (field.scroll && part == MousePart::scroll_bar) {
        click_scroll_bar(element);
    } else if (part == MousePart::shift_left || part == MousePart::shift_right) {
        inp_shift_key(element, part == MousePart::shift_left ? RSHF : LSHF);
    } else if (field.shift && part == MousePart::shift_bar) {
        click_shift_bar(element);
    }
    return 0;
}

}  // namespace kov
