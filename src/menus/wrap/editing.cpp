// Typing and deleting in a word-wrapped field.
#include <algorithm>
#include <string>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/keys.h>

#include "fields/field_info.h"
#include "fields/put.h"
#include "menus/wrap/wrap.h"
#include "menus/wrap/wrap_state.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/cursor/shifting.h"
#include "screen/cursor/tab_keys.h"
#include "screen/input/input_state.h"
#include "screen/keys/key_options.h"
#include "screen/keys/key_reader.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

// Where the cursor stands in the text.
struct Caret {
    element_rec& element;
    WrappedText& text;
    LineColumn column;  // the one under it
    int offset;
    int line_end;  // the offset after its line

    bool on_nothing() const { return column.kind == ColumnKind::empty; }
};

std::optional<Caret> current_caret() {
    element_rec* element = current_screen ? current_screen->current_element : nullptr;
    WrappedText* text = element ? wrapped_text_of(*element) : nullptr;
    if (!text) return std::nullopt;

    const int line = fld_occurrence_of_element(*element);
    if (line > text->line_count()) return Caret{*element, *text, {}, text->length(), text->length()};
    const int column = inp_value_offset(*element->field);
    const FormattedLine formatted = text->format(line);
    const int start = text->line_start(line);
    return Caret{*element, *text, formatted.at(column), start + formatted.consumed_before(column),
                 start + formatted.consumed};
}

void announce_typing(const element_rec& element) {
    call_database_hook(DatabaseEvent::typing, 0, 0, 0, element.data.data());
}

// Deletes characters and leaves the cursor in their place.
bool delete_text(element_rec& element, WrappedText& text, int start, int end) {
    if (start < end) {
        announce_typing(element);
        const TextEdit edit = text.remove(start, end - start);
        wrap_announce_edit(element, edit);
        wrap_finish_edit(*element.field->scroll);
        if (edit.end != end) return false;
    }
    scrl_wrap_cursor_to_offset(element, start);
    return true;
}

KeyResult delete_at(const Caret& caret, int start, int end) {
    return delete_text(caret.element, caret.text, start, end) ? KeyResult::handled : KeyResult::refused;
}

KeyResult back_tab(const element_rec& element) {
    if (!inp_backtab_stays_in_field(SearchFlags::from_bits(static_cast<std::uint16_t>(key_group(BACK))))) {
        return KeyResult::unhandled;
    }
    sm_o_gofield(element.field->number(), 1);
    inp_end_field_entry_state();
    return KeyResult::handled;
}

KeyResult toggle_break_display(const Caret& caret) {
    WrapStyle style = caret.text.style();
    style.show_breaks = !style.show_breaks;
    caret.text.set_style(style);
    scrl_wrap_show_lines(*caret.element.field->scroll);
    scrl_wrap_cursor_to_offset(caret.element, caret.offset);
    return KeyResult::handled;
}

// The characters that Backspace takes: a line end of a carriage return and a line feed goes whole, as Delete takes it.
int backspace_count(const Caret& caret) {
    return caret.offset >= 2 && caret.text.store().read(caret.offset - 2, 2) == "\r\n" ? 2 : 1;
}

KeyResult edit_key(const Caret& caret, int& key) {
    switch (key) {
        case BKSP:
            if (caret.on_nothing()) return KeyResult::unhandled;
            return caret.offset == 0 ? KeyResult::refused
                                     : delete_at(caret, caret.offset - backspace_count(caret), caret.offset);
        case DELE:
            if (caret.on_nothing()) return KeyResult::refused;
            return delete_at(caret, caret.offset, caret.offset + caret.column.consumed);
        case FERA: return caret.on_nothing() ? KeyResult::refused : delete_at(caret, caret.offset, caret.line_end);
        case BACK: return back_tab(caret.element);
        case WMODE: return toggle_break_display(caret);
        case WTAB: key = '\t'; break;
        case WNL: key = '\n'; break;
        default: break;
    }
    return KeyResult::unhandled;
}

void clear_before_typing(const field_rec& field) {
    const int field_number = field.number();
    sm_1clear_array(field_number);
    if (field.items.has(ItemCode::null_edit)) sm_putfield(field_number, " ");
}

// The lines are full. A paste or edit command that reaches here keeps what went in, and the rest of it is dropped:
// typed on, its next lines would run together into the last one and be cut there. The key is refused, so the user
// hears that not all of it went in.
KeyResult refuse_for_room() {
    send_notice(PX_EV_RUN_SKIP);
    return KeyResult::refused;
}

// An edit that leaves the text on more lines than the field takes is undone, unless the text already had as many:
// a text that another program wrote may run past them, or end its last line with a line break, whose empty line
// after it the field does not take, and typing that fits within its lines still goes in.
bool holds_lines(const WrappedText& text, const scroll_rec& scroll, int lines_before) {
    return text.line_count() <= std::max(scroll.maximum, lines_before);
}

bool types_by_inserting(const Caret& caret, char character) {
    return inp_insert_mode() || caret.column.kind != ColumnKind::character || character == '\t' || character == '\n' ||
           character == '\r';
}

}  // namespace

KeyResult scrl_wrap_key(int& key, int protection) {
    element_rec* element = current_screen ? current_screen->current_element : nullptr;
    if (!element) return KeyResult::unhandled;

    if (key == BKSP || key == DELE || key == FERA) {
        const auto bits = Flags<Protection>::from_bits(static_cast<std::uint8_t>(protection));
        if (bits.has(Protection::entry) || (key == FERA && bits.has(Protection::clearing))) return KeyResult::refused;
        if (inp_field_entry_check(*element)) fld_store_current_field(false);
    }
    if (const int answer = send_notice(PX_EV_EDIT_KEY, key, element)) return static_cast<KeyResult>(answer);

    const std::optional<Caret> caret = current_caret();
    return caret ? edit_key(*caret, key) : KeyResult::unhandled;
}

KeyResult scrl_wrap_type_char(char character, bool clear_first) {
    if (const std::optional<Caret> before = current_caret(); before && !before->on_nothing()) {
        announce_typing(before->element);
        if (clear_first && before->element.is_first()) clear_before_typing(*before->element.field);
    }
    const std::optional<Caret> caret = current_caret();
    if (!caret || caret->on_nothing()) return KeyResult::refused;

    WrappedText& text = caret->text;
    scroll_rec& scroll = *caret->element.field->scroll;
    const int offset = caret->offset;
    const int lines_before = text.line_count();
    const std::string replaced = types_by_inserting(*caret, character) ? "" : text.store().read(offset, 1);
    const std::string typed = character == '\n' ? text.line_end() : std::string(1, character);
    const TextEdit edit = replaced.empty() ? text.insert(offset, typed) : text.overwrite(offset, typed);
    if (edit.empty()) return refuse_for_room();

    if (edit.inserted != std::ssize(typed) || !holds_lines(text, scroll, lines_before)) {
        replaced.empty() ? text.remove(offset, edit.inserted) : text.overwrite(offset, replaced);
        return refuse_for_room();
    }
    wrap_announce_edit(caret->element, edit);
    wrap_finish_edit(scroll);
    scrl_wrap_cursor_to_offset(caret->element, offset + edit.inserted);
    return KeyResult::handled;
}

std::string scrl_wrap_line_end(const element_rec& element) {
    const WrappedText* text = wrapped_text_of(element);
    return text ? text->line_end() : "\n";
}

bool scrl_wrap_would_hold(element_rec& element, int offset, std::string_view characters) {
    WrappedText* text = wrapped_text_of(element);
    if (!text || offset < 0 || offset > text->length()) return false;
    const int lines_before = text->line_count();
    const TextEdit edit = text->insert(offset, characters);
    const bool held = edit.inserted == static_cast<int>(characters.size()) &&
                      holds_lines(*text, *element.field->scroll, lines_before);
    if (edit.inserted > 0) text->remove(offset, edit.inserted);
    return held;
}

bool scrl_wrap_insert(element_rec& element, int offset, std::string_view characters) {
    if (characters.empty() || !scrl_wrap_would_hold(element, offset, characters)) return false;
    WrappedText& text = *wrapped_text_of(element);
    announce_typing(element);
    const TextEdit edit = text.insert(offset, characters);
    wrap_announce_edit(element, edit);
    wrap_finish_edit(*element.field->scroll);
    scrl_wrap_cursor_to_offset(element, offset + edit.inserted);
    return true;
}

int scrl_wrap_delete_range(element_rec& element, WrapPosition from, WrapPosition to) {
    const std::optional<int> start = scrl_wrap_offset_of(element, from);
    const std::optional<int> end = scrl_wrap_offset_of(element, to);
    return start && end && delete_text(element, *wrapped_text_of(element), *start, *end) ? 0 : -1;
}

}  // namespace kov
