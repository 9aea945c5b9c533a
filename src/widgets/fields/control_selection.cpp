// What a control does about the selection and the cursor when it shows its text in one of our text controls.
#include <algorithm>

#include "fields/field_info.h"
#include "menus/wrap/wrap.h"
#include "mswin/monitors.h"
#include "px/fields/caret.h"
#include "widgets/fields/control.h"
#include "widgets/text/text_control.h"

namespace kov {
namespace {

// In the lines of the field itself, which are not those of the window.
TextPosition field_position(const element_rec& element, int offset) {
    const WrapPosition position = scrl_wrap_locate(element, offset).value_or(WrapPosition{});
    return {position.line - 1, position.column};
}

bool shows_all_occurrences(const wc_control_rec& control) {
    return control.field->kind == px_widget_kind::multiline_text;
}

}  // namespace

bool wc_control_rec::get_selection(SelectionRequest& selection) const {
    TextControl* text = TextControl::of(text_window());
    if (!text) return false;
    selection.start = std::min(text->anchor(), text->caret());
    selection.end = std::max(text->anchor(), text->caret());
    if (text->is_wrapped()) {
        selection.raw_start = text->position_of(selection.start);
        selection.raw_end = text->position_of(selection.end);
        selection.start = field_position(element(), selection.raw_start);
        selection.end = field_position(element(), selection.raw_end);
    } else if (!shows_all_occurrences(*this)) {
        selection.start.line = selection.end.line = fld_occurrence_of_element(selection.field->element()) - 1;
    }
    return text->has_selection();
}

bool wc_control_rec::has_selection() const {
    SelectionRequest selection;
    selection.field = field;
    return get_selection(selection);
}

void wc_control_rec::set_selection(const SelectionRequest& selection) {
    TextControl* text = TextControl::of(text_window());
    if (!text) return;
    if (text->is_wrapped() && selection.flags.has(SelectionFlag::raw_offsets)) {
        text->select(selection.raw_start, selection.raw_end);
    } else if (shows_all_occurrences(*this)) {
        text->select(text->position_of(selection.start), text->position_of(selection.end));
    } else {
        text->select(text->position_of({0, selection.start.character}),
                     text->position_of({0, selection.end.character}));
    }
    text->place_caret();
}

void wc_control_rec::clear_selection() {
    TextControl* text = TextControl::of(text_window());
    if (!text) return;
    const int caret = text->position_of(text->caret());
    text->select(caret, caret);
}

void wc_control_rec::select_all() {
    if (!TextControl::of(text_window())) return;
    SendMessageA(text_window(), EM_SETSEL, 0, -1);
    SendMessageA(text_window(), EM_SCROLLCARET, 0, 0);
}

HWND wc_control_rec::place_cursor(const CaretRequest& request) {
    TextControl* text = TextControl::of(text_window());
    if (!text) return nullptr;
    const bool selection_stays = text->has_selection() && px_caret_selection_found();
    if (!selection_stays && !request.flags.has(CaretFlag::mouse_held)) {
        const int line = shows_all_occurrences(*this) ? std::max(request.occurrence - 1, 0) : 0;
        const int position = text->is_wrapped() ? request.wrap_offset : text->position_of({line, request.column});
        text->select(position, position);
    }
    text->place_caret();
    return text_window();
}

RECT wc_control_rec::caret_rect() const {
    const TextControl* text = TextControl::of(text_window());
    if (!text) return client_rect(text_window());
    const POINT at = text->caret_point();
    const FontMetrics metrics = font.metrics();
    return {at.x, at.y, at.x + metrics.average_width, at.y + metrics.height};
}

}  // namespace kov
