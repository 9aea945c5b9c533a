#include "px/fields/field_data.h"

#include <algorithm>

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/keys.h>

#include "fields/bit_operations.h"
#include "fields/edit_mask.h"
#include "fields/field_info.h"
#include "fields/numbers.h"
#include "fields/reference.h"
#include "fields/text_edits.h"
#include "fields/validation.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/tabs/tab.h"
#include "menus/wrap/wrap.h"
#include "objects/colors.h"
#include "objects/screen.h"
#include "px/setup.h"
#include "screen/cursor/field_search.h"
#include "screen/help/help.h"
#include "screen/input/text_editing.h"
#include "screen/keys/key_reader.h"
#include "screen/objects/buttons.h"
#include "screen/objects/protection.h"

namespace kov {
namespace {

// The first position that holds data, and the one after the last.
std::pair<std::size_t, std::size_t> data_range(std::string_view text, bool right_aligned) {
    if (right_aligned) return {std::min(text.find_first_not_of(' '), text.size()), text.size()};
    return {0, text.find_last_not_of(' ') + 1};
}

void mask(DisplayText& shown, const element_rec& element) {
    const std::optional<item_rec> item = scr_item_scan(element.field->items, ItemCode::echo_character);
    const char echo = item && item->byte(0) != 0 ? static_cast<char>(item->byte(0)) : ' ';
    const auto [first, end] = data_range(shown.text, px_field_is_right_aligned(element));
    for (std::size_t position = 0; position < shown.text.size(); ++position) {
        shown.text[position] = position >= first && position < end ? echo : ' ';
    }
    if (echo != ' ') shown.attribute &= ~DisplayAttribute{BLANK};
}

DisplayText read_occurrence(const element_rec& element, int occurrence) {
    const field_rec& field = *element.field;
    const element_rec* shown = occurrence == 0 ? &element : fld_shown_element(field, occurrence);
    const DisplayAttribute common = element.own_attribute ? element.file_attribute : obj_field_display_attr(element);
    if (occurrence != 0 && px_field_is_wordwrap(element)) {
        const int length = px_field_get_length(element);
        return {scrl_wrap_read(element, length * (occurrence - 1), length), common};
    }
    if (shown) return {shown->data, obj_field_display_attr(*shown)};

    const std::optional<reference_rec> reference = ref_from_field(field, occurrence);
    if (!reference) return {{}, common};
    const OccurrenceData data = ref_fetch(*reference);
    return {val_mask_merge(field, data.text), data.own_attribute ? data.own_attribute : common};
}

bool is_button_or_choice(WidgetKind kind) {
    return (kind >= WidgetKind::push_button && kind <= WidgetKind::option_menu) || kind == WidgetKind::combo_box;
}

double scale_bound(const field_rec& field, ItemCode code) {
    std::string_view text = field.items.text(code);
    return val_scan_double(text);
}

bool enterable_in_mode(int field_number, int occurrence, bool menu) {
    SearchFlags request = Search::by_occurrence;
    request.set(Search::menu, menu);
    return inp_field_can_enter(field_number - 1, occurrence, request) == Enterable::yes;
}

bool is_cursor_at(const screen_rec& screen, int field_number, int occurrence) {
    const element_rec* cursor = screen.current_element;
    if (!cursor || cursor->field != screen.field(field_number)) return false;
    return occurrence == 0 ? cursor->field_number == field_number : fld_occurrence_of_element(*cursor) == occurrence;
}

}  // namespace

DisplayText px_field_display_text(const element_rec& element, int occurrence) {
    DisplayText shown = read_occurrence(element, occurrence);
    shown.text.resize(static_cast<std::size_t>(px_field_get_length(element)), ' ');
    if (shown.attribute & BLANK) mask(shown, element);
    shown.text = fld_translate_chars(shown.text);
    return shown;
}

std::string px_field_value_text(const element_rec& element, int start, int length) {
    return fld_translate_chars(scrl_wrap_read(element, start, length));
}

int px_field_get_length(const element_rec& element) { return fld_onscreen_length(*element.field); }
int px_field_occ_in_use(const field_rec& field) {
    return field.scroll ? field.scroll->item_count : field.element_count();
}
int px_elem_shift_offset(const element_rec& element) { return element.field->shift ? element.field->shift->offset : 0; }
int px_elem_text_column(const element_rec& element) {
    return element.field->cursor_offset + px_elem_shift_offset(element);
}

int px_text_end_position(const element_rec& element, int length) {
    const auto holds_data = [&](int position) {
        return element.data[static_cast<std::size_t>(position)] != ' ' && !val_mask_check_char(element, position);
    };
    length = std::min(length, static_cast<int>(element.data.size()));
    if (px_field_is_right_aligned(element)) {
        int first = 0;
        while (first < length && !holds_data(first)) ++first;
        return first;
    }
    while (length > 0 && !holds_data(length - 1)) --length;
    return length;
}

int px_text_literal_count(const element_rec& element, int position, int count) {
    const int end = std::min(position + count, static_cast<int>(element.data.size()));
    int literals = 0;
    for (position = std::max(position, 0); position < end; ++position)
        literals += val_mask_check_char(element, position);
    return literals;
}

void px_text_skip_blanks(element_rec& element, int& occurrence, int& column) {
    if (px_field_is_wordwrap(element)) {
        occurrence = std::clamp(occurrence, 0, std::max(scrl_wrap_line_count(element) - 1, 0));
        column = std::max(scrl_wrap_last_text_column(element, {occurrence + 1, column}), 0);
        return;
    }
    const element_rec* shown =
        element.field->element_count() > 1 ? fld_shown_element(*element.field, occurrence + 1) : &element;
    if (!shown) return;
    if (!px_field_is_right_aligned(*shown)) {
        column = inp_data_end_position(*shown, column);
    } else if (inp_insert_mode()) {
        column = std::max(column, static_cast<int>(data_range(shown->data, true).first));
    }
}

bool px_field_is_active(const element_rec& element) {
    const field_rec& field = *element.field;
    if (inp_help_mode_state() && is_button_or_choice(field.widget_kind)) return true;
    if (field.widget_kind == WidgetKind::option_menu || field.widget_kind == WidgetKind::combo_box) {
        const int locked = static_cast<int>(Protection::entry) | static_cast<int>(Protection::tab);
        return inp_object_protection(element, locked) != locked;
    }
    return scr_is_occurrence_inactive(*field.owner, element.field_number, 0) != 1;
}

bool px_field_is_default(const element_rec& element) {
    const screen_rec& screen = *element.field->owner;
    if (screen.default_button.field_number == 0) return false;
    const element_rec* cursor = screen.current_element;
    if (cursor && cursor->field->widget_kind == WidgetKind::push_button) return cursor == &element;
    return scr_is_default_button(screen, element);
}

bool px_field_is_selected(const element_rec& element, int occurrence) {
    const field_rec& field = *element.field;
    if (occurrence == 0) occurrence = fld_occurrence_of_element(element);
    if (scr_is_occurrence_selected(field, occurrence)) return true;
    return field.widget_kind == WidgetKind::list_box && (read_occurrence(element, occurrence).attribute & REVERSE);
}

bool px_container_is_readonly(const field_rec& field) {
    return field.is_hidden() || tab_widget_on_disabled_card(field);
}

bool px_array_is_vertical(const field_rec& field) {
    return field.element_count() > 1 && field.elements[0].line != field.elements[1].line;
}

double px_scale_get_low(const field_rec& field) { return scale_bound(field, ItemCode::minimum); }
double px_scale_get_high(const field_rec& field) { return scale_bound(field, ItemCode::maximum); }

bool px_field_can_enter(const element_rec& element, bool menu) {
    const CurrentScreenScope scope(*element.field->owner);
    SearchFlags request = inp_key_search_flags(MOUS);
    request.set(Search::menu, menu);
    request.set(Search::hidden_cards);
    return inp_field_can_enter(element.field_number - 1, 0, request) == Enterable::yes;
}

bool px_goto_field(int screen_handle, int field_number, int occurrence, int position) {
    const auto is_current = [&] {
        return current_screen && current_screen->handle == screen_handle && current_screen->element(field_number);
    };
    if (!is_current()) return false;
    if (!is_cursor_at(*current_screen, field_number, occurrence)) {
        if (val_current_occurrence(K_OTHER) != 0 || !is_current()) return false;
    }
    const bool menu = current_screen->has(ScreenFlag::menu_mode);
    if (!enterable_in_mode(field_number, occurrence, menu)) {
        if (!enterable_in_mode(field_number, occurrence, !menu)) return false;
        sm_mnutogl(IN_TOGL);
    }
    if (position < 0) {
        sm_o_gofield(field_number, occurrence);
    } else {
        sm_o_off_gofield(field_number, occurrence, position);
    }
    return true;
}

}  // namespace kov
