// The keys that extend a selection, and those that move through a word-wrapped text as its window has broken it.
#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/scroll.h>

#include "fields/arrays.h"
#include "fields/field_info.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/wrap/wrap.h"
#include "px/fields/caret.h"
#include "px/fields/editing.h"
#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "px/fields/field_updates.h"
#include "px/input/queue.h"
#include "screen/input/input_state.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_reader.h"
#include "screen/objects/protection.h"

namespace kov {
namespace {

enum class Step { character, word, line, line_edge, page, field_edge };

struct KeyMove {
    int key;
    Step step;
    bool forward;
    bool extends;
};

constexpr KeyMove key_moves[] = {
    {LARR, Step::character, false, false},  {RARR, Step::character, true, false},
    {UARR, Step::line, false, false},       {DARR, Step::line, true, false},
    {LWRD, Step::word, false, false},       {RWRD, Step::word, true, false},
    {BOLN, Step::line_edge, false, false},  {EOLN, Step::line_edge, true, false},
    {BOFD, Step::field_edge, false, false}, {EOFD, Step::field_edge, true, false},
    {EXTL, Step::character, false, true},   {EXTR, Step::character, true, true},
    {EXTU, Step::line, false, true},        {EXTD, Step::line, true, true},
    {EXTWL, Step::word, false, true},       {EXTWR, Step::word, true, true},
    {EXTLB, Step::line_edge, false, true},  {EXTLE, Step::line_edge, true, true},
    {EXTPU, Step::page, false, true},       {EXTPD, Step::page, true, true},
    {EXTFB, Step::field_edge, false, true}, {EXTFE, Step::field_edge, true, true},
};

const KeyMove* move_of(int key) {
    for (const KeyMove& move : key_moves) {
        if (move.key == key) return &move;
    }
    return nullptr;
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
int direction(bool forward) { return forward ? 1 : -1; }
int page_rows(const field_rec& field) {
    return field.scroll ? std::max<int>(field.scroll->page_step, 1) : field.element_count();
}

// The text of a field as the keys walk it. A word-wrapped text is one line, whose character is the offset.
class Text {
public:
    Text(element_rec& element, const SelectionRequest& window)
        : element_(element),
          wrapped_(px_field_is_wordwrap(element)),
          several_lines_(!wrapped_ && window.flags.has(SelectionFlag::all_occurrences)),
          caret_after_cursor_(!wrapped_ && px_field_is_right_aligned(element) && inp_insert_mode()) {}

    TextPosition caret() const {
        if (wrapped_) return {0, scrl_wrap_cursor_offset(element_)};
        return {fld_occurrence_of_element(element_) - 1, px_elem_text_column(element_) + (caret_after_cursor_ ? 1 : 0)};
    }

    // The caret shown after the cursor's character cannot stand before the first one, where a selection that the
    // keys made can end: the cursor stands on that character then.
    bool caret_is_at_line_start(TextPosition selection_start) const {
        return caret_after_cursor_ && selection_start.character == 0 && px_elem_text_column(element_) == 0 &&
               selection_start.line == fld_occurrence_of_element(element_) - 1;
    }

    TextPosition start_of(const SelectionRequest& s) const { return wrapped_ ? TextPosition{0, s.raw_start} : s.start; }
    TextPosition end_of(const SelectionRequest& s) const { return wrapped_ ? TextPosition{0, s.raw_end} : s.end; }

    // Nothing when the window cannot say where its lines are.
    std::optional<TextPosition> moved(TextPosition from, Step step, bool forward) const {
        switch (step) {
            case Step::character: return next(from, forward);
            case Step::word:
                return forward ? skip(skip(from, true, false), true, true)
                               : skip(skip(from, false, true), false, false);
            case Step::line: return by_lines(from, direction(forward));
            case Step::page: return by_lines(from, direction(forward) * page_rows(*element_.field));
            case Step::line_edge: return further_line_edge(from, forward);
            default: return forward ? end_of_line(last_line()) : TextPosition{first_line(), 0};
        }
    }

    // As far as the characters passed are white, or as far as they are not.
    TextPosition skip(TextPosition position, bool forward, bool white) const {
        for (TextPosition beyond; (beyond = next(position, forward)) != position; position = beyond) {
            if (is_white(at(forward ? position : beyond)) != white) break;
        }
        return position;
    }

    std::optional<TextPosition> line_edge(TextPosition from, bool end, bool keep_line_break = true) const {
        if (!wrapped_) return end ? end_of_line(from.line) : TextPosition{from.line, 0};
        LineInfo line{&element_.field->first(), from.character};
        if (px_send(PX_OP_TEXT_LINE_INFO, keep_line_break, line) != px_ok) return std::nullopt;
        return TextPosition{0, end ? line.line_end : line.line_start};
    }

    void move_cursor(TextPosition to) const {
        if (wrapped_) {
            scrl_wrap_cursor_to_offset(element_, std::clamp(to.character, 0, scrl_wrap_length(element_)));
            px_caret_request_update();
        } else {
            const int column = caret_after_cursor_ ? std::max(to.character - 1, 0) : to.character;
            sm_o_off_gofield(element_.field_number, to.line + 1, column);
        }
    }

    void select(SelectionRequest& window, TextPosition one, TextPosition other) const {
        const auto [start, end] = std::minmax(one, other);
        window.flags.set(SelectionFlag::exists);
        window.flags.set(SelectionFlag::raw_offsets, wrapped_);
        if (wrapped_) {
            window.raw_start = start.character;
            window.raw_end = end.character;
        } else {
            window.start = start;
            window.end = end;
        }
        px_send(PX_OP_SEL_SET, 0, window);
        px_caret_selection_made();
    }

private:
    int first_line() const { return several_lines_ ? 0 : caret().line; }
    int last_line() const {
        return several_lines_ ? std::max(fld_num_occurs_of_object(*element_.field) - 1, caret().line) : caret().line;
    }

    TextPosition end_of_line(int line) const {
        if (wrapped_) return {0, scrl_wrap_length(element_)};
        const std::string text = px_field_text_copy(element_, line + 1);
        return {line, static_cast<int>(text.find_last_not_of(' ') + 1)};
    }

    char at(TextPosition position) const {
        const auto index = static_cast<std::size_t>(wrapped_ ? 0 : position.character);
        const std::string text = wrapped_ ? scrl_wrap_read(element_, position.character, 1)
                                          : px_field_text_copy(element_, position.line + 1);
        return index < text.size() ? text[index] : ' ';
    }

    TextPosition next(TextPosition from, bool forward) const {
        if (forward) {
            if (from < end_of_line(from.line)) return {from.line, from.character + characters_at(from.character)};
            return from.line < last_line() ? TextPosition{from.line + 1, 0} : from;
        }
        if (from.character > 0) return {from.line, from.character - characters_at(from.character - 2)};
        return from.line > first_line() ? end_of_line(from.line - 1) : from;
    }

    // A word-wrapped text's carriage return and the line feed after it, at `offset`, are one line end, passed whole;
    // any other character is one.
    int characters_at(int offset) const {
        return wrapped_ && offset >= 0 && scrl_wrap_read(element_, offset, 2) == "\r\n" ? 2 : 1;
    }

    std::optional<TextPosition> by_lines(TextPosition from, int lines) const {
        if (!wrapped_) return TextPosition{std::clamp(from.line + lines, first_line(), last_line()), from.character};
        LineMove move{&element_.field->first(), from.character, lines};
        if (px_send(PX_OP_TEXT_MOVE_LINES, 0, move) != px_ok) return std::nullopt;
        return TextPosition{0, move.new_offset};
    }

    // From an edge, on to that of the neighbouring line.
    std::optional<TextPosition> further_line_edge(TextPosition from, bool end) const {
        const std::optional<TextPosition> edge = line_edge(from, end);
        return edge == from ? line_edge(next(from, end), end) : edge;
    }

    element_rec& element_;
    bool wrapped_;
    bool several_lines_;
    // A right-aligned field shows the caret of insert mode after the character that its cursor stands on.
    bool caret_after_cursor_;
};

void collapse(const Text& text, SelectionRequest& window, bool to_end) {
    text.move_cursor(to_end ? text.end_of(window) : text.start_of(window));
    px_send(PX_OP_SEL_CLEAR, 0, window);
}

void extend(const Text& text, SelectionRequest& window, const KeyMove& move) {
    TextPosition anchor = text.caret();
    TextPosition active = anchor;
    if (window.flags.has(SelectionFlag::exists)) {
        const TextPosition start = text.start_of(window);
        const TextPosition end = text.end_of(window);
        const bool end_is_active =
            !text.caret_is_at_line_start(start) && (active >= end || (active > start && move.forward));
        anchor = end_is_active ? start : end;
        active = end_is_active ? end : start;
    }
    const std::optional<TextPosition> target = text.moved(active, move.step, move.forward);
    if (!target) return;
    text.move_cursor(*target);
    text.select(window, anchor, *target);
}

void select_word(const Text& text, SelectionRequest& window) {
    const TextPosition start = text.skip(text.caret(), false, false);
    const TextPosition end = text.skip(text.caret(), true, false);
    text.move_cursor(end);
    text.select(window, start, end);
}

// The window, with the text that has been typed so far: the keys here depend on how it has broken the lines.
SelectionRequest current_window(element_rec& element) {
    SelectionRequest window = px_edit_request(element, false);
    if (window.field) px_field_apply_changes(window.field->form());
    return window;
}

bool erase_to_line_end(element_rec& element, const Text& text, bool whole_line) {
    const std::optional<TextPosition> end = text.line_edge(text.caret(), true, false);
    const std::optional<TextPosition> start = whole_line ? text.line_edge(text.caret(), false, false) : text.caret();
    if (!start || !end) return false;
    const auto from = scrl_wrap_locate(element, start->character);
    const auto to = scrl_wrap_locate(element, end->character);
    if (from && to) scrl_wrap_delete_range(element, *from, *to);
    return true;
}

void turn_page(element_rec& element, const Text& text, bool forward) {
    LineMove top{&element.field->first(), text.caret().character, direction(forward) * page_rows(*element.field)};
    if (px_send(PX_OP_TEXT_MOVE_LINES, 1, top) != px_ok) return;
    const std::optional<TextPosition> target = text.moved(text.caret(), Step::page, forward);
    if (!target) return;
    if (const auto line = scrl_wrap_locate(element, top.new_offset)) sm_ascroll(element.field->number(), line->line);
    text.move_cursor(*target);
}

bool move_in_wrapped_text(int key, element_rec& element) {
    const SelectionRequest window = current_window(element);
    if (!window.field) return false;
    const Text text(element, window);
    if (key == FERA || key == DELL) return erase_to_line_end(element, text, key == DELL);
    if (key == SPGU || key == SPGD) {
        turn_page(element, text, key == SPGU);
        return true;
    }
    if (px_edit_select_key(key, element)) return true;
    // Collapsing a selection may have moved the cursor to another element.
    const Text after(*element.field->owner->current_element, window);
    const KeyMove& move = *move_of(key);
    const std::optional<TextPosition> target = move.step == Step::line_edge
                                                   ? after.line_edge(after.caret(), move.forward)
                                                   : after.moved(after.caret(), move.step, move.forward);
    if (target) after.move_cursor(*target);
    return target || move.step != Step::line;
}

}  // namespace

bool px_edit_select_key(int key, element_rec& element) {
    if (key == SLALL) {
        // The cursor's move belongs to the key, and keys typed after it may be waiting already.
        const QueueFront front;
        px_edit_select_all_move(element);
        return true;
    }
    const KeyMove* move = move_of(key);
    if (!move && key != SLWRD) return false;
    SelectionRequest window = current_window(element);
    if (!window.field) return false;
    const bool selected = px_edit_query(window);
    const Text text(element, window);

    if (!move) {
        select_word(text, window);
    } else if (move->extends) {
        extend(text, window, *move);
    } else if (selected) {
        const bool stays_at_start =
            key == DARR && element.bits.has(ElementBit::clear_on_input) && !px_field_is_wordwrap(element);
        collapse(text, window, move->forward && !stays_at_start);
    } else {
        return false;
    }
    inp_end_field_entry_state();
    return !move || move->extends || move->step == Step::character;
}

bool px_edit_wrap_key(int key, element_rec& element) {
    const bool may_type = inp_object_protection(element, static_cast<int>(Protection::entry)) == 0;
    switch (key) {
        case BKSP:
        case DELE: return may_type && px_edit_delete(element, key) != 0;
        case FERA:
        case DELL: return may_type && move_in_wrapped_text(key, element);
        case SPGU:
        case SPGD:
        case LARR:
        case RARR:
        case UARR:
        case DARR:
        case BOLN:
        case EOLN: return move_in_wrapped_text(key, element);
        default:
            if (key > 0 && key_is_character(key) && may_type) px_edit_delete(element, 0);
            return false;
    }
}

}  // namespace kov
