// The keys that move by word, to the edges of a line or of an array's data, and by page.
#include <algorithm>
#include <string>

#include <kov/cursor.h>
#include <kov/keys.h>

#include "fields/arrays.h"
#include "fields/edit_mask.h"
#include "fields/field_info.h"
#include "menus/arrays/scroll_keys.h"
#include "menus/arrays/scroll_rec.h"
#include "objects/screen.h"
#include "screen/cursor/array_walk.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/cursor_keys.h"
#include "screen/cursor/shifting.h"

namespace kov {
namespace {

// The positions of an element's whole value.
class ValueText {
public:
    explicit ValueText(const element_rec& element) : element_(element), length_(fld_onscreen_length(*element.field)) {}

    int length() const { return length_; }
    bool contains(int position) const { return position >= 0 && position < length_; }
    bool is_blank(int position) const { return contains(position) && at(position) == ' '; }
    bool is_in_word(int position) const { return contains(position) && at(position) != ' '; }
    bool takes_input(int position) const { return !val_mask_check_char(element_, position); }

    // The first input position from `position` on, or the edge when there is none.
    int input_from(int position, int step) const {
        while (contains(position + step) && !takes_input(position)) position += step;
        return position;
    }

    std::optional<int> word_before(int position) const {
        int start = std::min(position, length_) - 1;
        while (is_blank(start)) --start;
        std::optional<int> word;
        for (; is_in_word(start); --start) {
            if (takes_input(start)) word = start;
        }
        return word;
    }

    std::optional<int> word_after(int position) const {
        while (is_in_word(position)) ++position;
        for (; contains(position); ++position) {
            if (is_in_word(position) && takes_input(position)) return position;
        }
        return std::nullopt;
    }

    int first_word() const { return is_blank(0) ? word_after(0).value_or(0) : 0; }
    int last_word() const { return word_before(length_).value_or(0); }

    // Walks in from an edge over the blanks, to the place where typing would add to the data.
    int blank_beside_data(int edge, int step) const {
        int place = edge;
        for (int position = edge; contains(position); position += step) {
            if (!takes_input(position)) continue;
            if (!is_blank(position)) break;
            place = position;
        }
        return place;
    }

private:
    char at(int position) const { return element_.data[static_cast<size_t>(position)]; }

    const element_rec& element_;
    int length_;
};

SearchFlags occurrence_request() { return inp_mode_search_flags() | Search::by_occurrence; }

// False when there is no such occurrence and the key still has to act.
bool move_to_word_in_next_occurrence(Direction direction) {
    const element_rec& start = *scr_current_element();
    const int in_use = fld_num_occurs_of_object(*start.field);
    const int current = fld_occurrence_of_element(start);
    if (in_use <= 1 || (direction == Direction::forward ? current >= in_use : current <= 1)) return false;
    if (!inp_leave_for_cursor_key()) return true;

    const element_rec& element = *scr_current_element();
    const std::optional<int> occurrence =
        inp_next_occurrence(element, direction, occurrence_request(), ArrayEnds::stop);
    if (!occurrence) return false;

    inp_goto_occurrence(*element.field, *occurrence, 0);
    if (const element_rec* entered = scr_current_element()) {
        const ValueText text(*entered);
        sm_off_gofield(entered->field_number, direction == Direction::forward ? text.first_word() : text.last_word());
    }
    return true;
}

void enter_first_enterable(const element_rec& element, int from, int until) {
    for (int occurrence = from; occurrence != until; occurrence += from < until ? 1 : -1) {
        if (inp_can_enter(element, occurrence, occurrence_request())) {
            sm_o_gofield(element.field_number, occurrence);
            return;
        }
    }
}

int page_target(int key, int current, int rows, int in_use) {
    switch (key) {
        case EXTPU: return std::max(current - rows, 1);
        case EXTPD: return current <= in_use - rows ? current + rows : in_use;
        case EXTFB: return 1;
        default: return in_use;
    }
}

}  // namespace

void inp_word_motion(int key) {
    const element_rec* element = scr_current_element();
    if (!element) return;

    const ValueText text(*element);
    const int cursor = inp_value_offset(*element->field);
    if (const std::optional<int> word = key == RWRD ? text.word_after(cursor) : text.word_before(cursor)) {
        sm_off_gofield(element->field_number, *word);
    } else if (!move_to_word_in_next_occurrence(key == RWRD ? Direction::forward : Direction::backward)) {
        inp_line_edge(key == RWRD ? EOLN : BOLN);
    }
}

void inp_line_edge(int key) {
    const element_rec* element = scr_current_element();
    if (!element) return;

    const ValueText text(*element);
    const int inwards = key == BOLN ? 1 : -1;
    const int edge = text.input_from(key == BOLN ? 0 : text.length() - 1, inwards);
    const bool faces_padding = (key == BOLN) == element->bits.has(ElementBit::right_justified);
    sm_off_gofield(element->field_number, faces_padding ? text.blank_beside_data(edge, inwards) : edge);
}

void inp_field_data_begin_end(int key) {
    const element_rec* element = scr_current_element();
    if (!element) return;

    const int last = std::max(1, fld_num_occurs_of_object(*element->field));
    const int target = key == BOFD ? 1 : last;
    if (fld_occurrence_of_element(*element) != target || !inp_can_enter(*element, 0, occurrence_request())) {
        if (!inp_leave_for_cursor_key()) return;
        // The far end itself is not tried, unless it is the target too.
        const int far_end = key == BOFD ? last : 1;
        enter_first_enterable(*scr_current_element(), target, far_end != target ? far_end : 0);
    }

    element = scr_current_element();
    if (!element) return;
    if (element->field->widget_kind != WidgetKind::plain || !current_screen->has(ScreenFlag::cursor_hidden)) {
        inp_line_edge(key == BOFD ? BOLN : EOLN);
    }
}

bool inp_occurrence_motion(int key) {
    const element_rec* element = scr_current_element();
    if (!element) return false;
    field_rec& field = *element->field;
    const int in_use = fld_num_occurs_of_object(field);
    const int current = fld_occurrence_of_element(*element);
    const int target = page_target(key, current, field.element_count(), in_use);
    if (in_use == 0 || target == current) return false;

    inp_goto_occurrence(field, target, inp_value_offset(field));
    scrl_settle_cursor(key == EXTPD || key == EXTFE);
    element = scr_current_element();
    return element && fld_occurrence_of_element(*element) != current;
}

}  // namespace kov
