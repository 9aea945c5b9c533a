#include "screen/cursor/array_walk.h"

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/options.h>

#include "fields/entry_exit.h"
#include "fields/field_info.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/arrays/scrolling.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "screen/cursor/current_field.h"
#include "screen/help/zoom.h"

namespace kov {

std::optional<int> inp_next_occurrence(const element_rec& element, Direction direction, SearchFlags request,
                                       ArrayEnds ends) {
    const field_rec& field = *element.field;
    const int64_t extent = inp_occurrence_extent(field);
    const bool wraps = ends == ArrayEnds::wrap_if_circular && field.scroll && field.scroll->is_circular();

    int64_t occurrence = fld_occurrence_of_element(element);
    for (int64_t tried = 1; tried < extent; ++tried) {
        occurrence += step_of(direction);
        if (occurrence < 1 || occurrence > extent) {
            if (!wraps) break;
            occurrence = direction == Direction::forward ? 1 : extent;
        }
        if (inp_can_enter(element, static_cast<int>(occurrence), request)) return static_cast<int>(occurrence);
    }
    return std::nullopt;
}

void inp_scroll_into_view(field_rec& field, int occurrence) {
    scroll_rec* scroll = field.scroll;
    if (!scroll || scrl_element_showing(field, occurrence)) return;
    scrl_scroll_to(*scroll, occurrence < scroll->first_shown ? occurrence : occurrence - scroll->rows() + 1);
}

void inp_goto_occurrence(field_rec& field, int occurrence, int position) {
    const int field_number = field.number();
    const CursorWatch watch;
    inp_scroll_into_view(field, occurrence);
    if (watch.screen()) sm_o_off_gofield(field_number, occurrence, position);
}

bool inp_leave_for_cursor_key() {
    const CursorWatch watch;
    const auto leave = [] {
        const ZoomedFieldScope zoomed;
        return val_current_field(K_ARROW, option(IN_VALID) != OK_NOVALID) == 0;
    };
    return leave() && watch.element();
}

}  // namespace kov
