#include "px/fields/editing.h"

#include <limits>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/messages.h>

#include "fields/arrays.h"
#include "fields/field_info.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/wrap/wrap.h"
#include "px/fields/caret.h"
#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "px/fields/field_updates.h"
#include "px/forms/sync.h"
#include "px/input/queue.h"
#include "runtime/scope_guard.h"
#include "screen/input/text_editing.h"
#include "screen/messages/message_display.h"
#include "screen/objects/field_text.h"

namespace kov {
namespace {

void queue_keys(int key, int count) {
    while (count-- > 0) px_inq_put(key);
}

// A position in a window of all occurrences, or else in the element.
void queue_goto(const element_rec& element, const SelectionRequest& selection, TextPosition position) {
    const screen_rec& screen = *element.field->owner;
    if (selection.flags.has(SelectionFlag::all_occurrences) && !selection.flags.has(SelectionFlag::within_occurrence)) {
        px_pkt_goto_field(screen, element.field->number(), position.line + 1, position.character);
    } else {
        px_pkt_goto_field(screen, element.field_number, 0, position.character);
    }
}

int data_length(const element_rec& element, int line) {
    return std::max(sm_o_dlength(element.field_number, line + 1), 0);
}

int typed_positions(const element_rec& element, int start, int end) {
    return end - start - px_text_literal_count(element, start, end - start);
}

void clear_window_selection(SelectionRequest& selection) {
    if (selection.flags.has(SelectionFlag::exists)) px_send(PX_OP_SEL_CLEAR, 0, selection);
}

// Answers what it deleted.
std::string delete_wrapped(element_rec& element, const SelectionRequest& selection) {
    const int length = scrl_wrap_length(element);
    const int start = std::min(selection.raw_start, length);
    const int end = std::min(selection.raw_end, length);
    const auto from = scrl_wrap_locate(element, start);
    const auto to = scrl_wrap_locate(element, end);
    std::string deleted;
    if (from && to && start < end) deleted = scrl_wrap_read(element, start, end - start);
    if (from && to && scrl_wrap_delete_range(element, *from, *to) != 0) deleted.clear();
    px_caret_request_update();
    px_inq_put(PX_KEY_NULL);
    return deleted;
}

// The last position of [start, end) that takes typing in a right-aligned text, or the first in another.
int edge_position(const element_rec& element, int start, int end) {
    const bool from_end = px_field_is_right_aligned(element);
    int position = from_end ? end - 1 : start;
    while (px_text_literal_count(element, position, 1) > 0) position += from_end ? -1 : 1;
    return position;
}

// Deleting closes a text up towards its justified side. A left-aligned text is deleted at the selection's start,
// where the cursor stays. A right-aligned one is deleted from its end with backspace in insert mode, which takes the
// character at the cursor and closes up the text before it; the cursor is put back before each character, and is left
// on the position before the gap, where typing in a right-aligned text inserts.
void delete_in_line(const element_rec& element, const SelectionRequest& selection, int line, int start, int end) {
    const int count = typed_positions(element, start, end);
    if (count <= 0) return;
    const TextPosition position{line, edge_position(element, start, end)};
    if (!px_field_is_right_aligned(element)) {
        queue_goto(element, selection, position);
        queue_keys(DELE, count);
        return;
    }
    px_inq_put(PX_KEY_INS_PACKET);
    for (int character = 0; character < count; ++character) {
        queue_goto(element, selection, position);
        px_inq_put(BKSP);
    }
    queue_goto(element, selection, position);
    px_inq_put(PX_KEY_END_PACKET);
}

// Queues the keys that delete what is selected of all lines but the last, which is all that stays selected.
void delete_leading_lines(const element_rec& element, SelectionRequest& selection) {
    const int length = px_field_get_length(element);
    const int last_line = px_field_occ_in_use(*element.field) - 1;
    if (selection.end.line > last_line) selection.end = {last_line, length};
    for (TextPosition& start = selection.start; start.line < selection.end.line; start = {start.line + 1, 0}) {
        if (start.character > 0) {
            const int end = px_field_is_right_aligned(element) ? length : data_length(element, start.line);
            delete_in_line(element, selection, start.line, start.character, end);
        } else {
            queue_goto(element, selection, {start.line, px_field_is_right_aligned(element) ? length : 0});
            px_inq_put(FERA);
        }
    }
}

// What replaces a selection is inserted in its place, whatever the typing mode. The run keeps what was deleted of a
// word-wrapped text, to put it back should none of the paste go in.
void queue_pasted_text(const SelectionRequest& request, std::optional<std::string> replaced) {
    const bool wrapped = request.flags.has(SelectionFlag::word_wrapped);
    const auto is_separator = [&](char c) { return request.separators.find(c) != std::string::npos; };
    const std::string& text = *request.text;
    if (replaced) {
        px_packet_put({.key = PX_KEY_INS_PACKET, .arguments = std::move(*replaced)});
    } else {
        px_inq_put(PX_KEY_BEG_PACKET);
    }
    for (const char c : text) {
        px_inq_put(!is_separator(c) ? static_cast<unsigned char>(c) : wrapped ? int{WNL} : int{PX_KEY_NEXT_OCC});
    }
    if (wrapped && !text.empty() && is_separator(text.back())) px_inq_put(text.back() == '\n' ? int{WNL} : ' ');
    px_inq_put(PX_KEY_END_PACKET);
}

// A paste that the field takes nothing of leaves it as it was, with the selection that it was to replace, as a key that
// the field refuses there does: the field's check has said why, or the bell rings. A word-wrapped text puts back what
// the paste deleted itself.
bool refuses_whole(element_rec& element, const SelectionRequest& request) {
    const std::string_view text = *request.text;
    const std::optional<KeyResult> refusal =
        inp_paste_refusal(element, text.substr(0, text.find_first_of(request.separators)));
    if (refusal == KeyResult::refused) sm_bel();
    return refusal.has_value();
}

void select_occurrence(const element_rec& element, SelectionRequest& selection) {
    const int length = px_field_get_length(element);
    int start = px_text_end_position(element, length);
    int end = length;
    if (px_field_is_right_aligned(element)) {
        while (end > start && px_text_literal_count(element, end - 1, 1) > 0) --end;
    } else {
        end = std::exchange(start, std::min(start, inp_field_first_char(element)));
    }
    const int line = fld_occurrence_of_element(element) - 1;
    selection.start = {line, start};
    selection.end = {line, end};
    if (selection.flags.has(SelectionFlag::within_occurrence)) selection.field = &selection.field->array->first();
}

void select_all_occurrences(const element_rec& element, SelectionRequest& selection) {
    const int length = px_field_get_length(element);
    const int last = std::max(fld_num_occurs_of_object(*element.field) - 1, 0);
    const bool right = px_field_is_right_aligned(element);
    selection.start = {0, right ? length - data_length(element, 0) : 0};
    selection.end = {last, right ? length : data_length(element, last)};
}

// The request for a selection that exists; else `result` says why not.
std::optional<SelectionRequest> existing_selection(element_rec& element, int& result) {
    SelectionRequest selection = px_edit_request(element, false);
    result = !selection.field ? px_no_window : px_edit_query(selection) ? px_ok : px_no_selection;
    return result == px_ok ? std::optional(selection) : std::nullopt;
}

// A character typed over a selection that runs over several occurrences of a text that does not wrap replaces it from
// where it begins: judged there first, a character that the field refuses leaves it as it was, with its selection, as
// over a selection within one occurrence. Where the array's first element is scrolled away it goes in as it comes.
std::optional<KeyResult> refusal_over_lines(element_rec& element, const SelectionRequest& selection, int key) {
    const bool typed = key > 0 && key <= std::numeric_limits<unsigned char>::max();
    if (!typed || !selection.flags.has(SelectionFlag::all_occurrences) ||
        selection.flags.has(SelectionFlag::word_wrapped) || selection.start.line == selection.end.line) {
        return std::nullopt;
    }
    element_rec* first = scrl_element_showing(*element.field, selection.start.line + 1);
    return first ? inp_key_refusal_from(*first, selection.start.character, key) : std::nullopt;
}

// px_edit_delete, which also answers what it deleted of a word-wrapped text.
int delete_selection(element_rec& element, int key, std::string* deleted_wrapped) {
    int result = px_ok;
    std::optional<SelectionRequest> selection = existing_selection(element, result);
    if (!selection) return 0;
    if (const std::optional<KeyResult> refusal = refusal_over_lines(element, *selection, key)) {
        return refusal == KeyResult::refused ? selection_kept_refusing_key : selection_kept_explaining_key;
    }

    // What was typed after the key must stay after the keys that stand in for it.
    const QueueFront front;
    const TextPosition start = selection->start;
    if (selection->flags.has(SelectionFlag::word_wrapped)) {
        std::string deleted = delete_wrapped(element, *selection);
        if (deleted_wrapped) *deleted_wrapped = std::move(deleted);
    } else {
        if (selection->flags.has(SelectionFlag::all_occurrences)) delete_leading_lines(element, *selection);
        delete_in_line(element, *selection, selection->end.line, selection->start.character, selection->end.character);
        if (start != selection->start) queue_goto(element, *selection, start);
    }
    clear_window_selection(*selection);
    if (key == 0) return selection_deleted;
    if (key != BKSP && key != DELE) px_inq_put(key);
    return selection_took_key;
}

}  // namespace

SelectionRequest px_edit_request(element_rec& element, bool from_caret) {
    SelectionRequest request;
    request.flags.set(SelectionFlag::from_caret, from_caret);
    request.flags.set(SelectionFlag::word_wrapped, px_field_is_wordwrap(element));
    // Keys may have been typed ahead into a window that has not been made yet.
    static bool synchronising = false;
    const px_form_rec* form = px_form_of_object(element.field);
    if (form && !px_array_of(*element.field) && !synchronising) {
        const ScopedValue guard(synchronising, true);
        px_sync();
    }
    request.field = px_field_rec_of_field(&element);
    if (!request.field) return request;

    px_field_rec& first = request.field->array->first();
    if (first.kind == px_widget_kind::grid_column) request.field = &first;
    if (!first.is_multi_occ() || first.kind == px_widget_kind::grid_column) return request;
    request.flags.set(SelectionFlag::all_occurrences);
    if (from_caret && first.kind == px_widget_kind::multiline_text && !px_field_is_wordwrap(element)) {
        request.flags.set(SelectionFlag::within_occurrence);
    } else {
        request.field = &first;
    }
    return request;
}

bool px_edit_query(SelectionRequest& selection) {
    const bool exists = px_send(PX_OP_SEL_GET, 0, selection) == 1;
    selection.flags.set(SelectionFlag::exists, exists);
    selection.flags.set(SelectionFlag::raw_offsets, selection.raw_start != 0 || selection.raw_end != 0);
    return exists;
}

int px_edit_delete(element_rec& element, int key) { return delete_selection(element, key, nullptr); }

int px_edit_copy(element_rec& element) {
    int result = px_ok;
    std::optional<SelectionRequest> selection = existing_selection(element, result);
    if (!selection) return result;
    const int answer = px_send(PX_OP_CLIP_PUT, 0, *selection);
    // Another program may hold the clipboard open. The user is told on the status line, which waits for nothing: the
    // command may come from inside a window procedure.
    if (answer == px_clipboard_refused) msg_show_quietly(sm_msg_get(SM_CLIPBOARD_BUSY));
    return answer == px_ok ? px_ok : px_system_failure;
}

int px_edit_cut(element_rec& element) {
    // Taking the clipboard tells the program that held it, and messages that other programs send are taken in
    // meanwhile: what they ask for (a DDE conversation on another screen) may close the element's screen or make
    // another current, and the selection is then not deleted.
    const ScreenHandle handle = element.field->owner->handle;
    const bool was_current = current_screen == element.field->owner && current_screen->current_element == &element;
    if (px_edit_copy(element) != px_ok) return px_failed;
    const screen_rec* screen = find_screen(handle);
    if (!screen || (was_current && (current_screen != screen || screen->current_element != &element)))
        return px_no_window;
    px_edit_delete(element, 0);
    return px_ok;
}

int px_edit_paste(element_rec& element, PasteSource source) {
    SelectionRequest request = px_edit_request(element, false);
    if (!request.field) return px_no_window;
    const bool from_clipboard = source == PasteSource::clipboard;
    // Reading the clipboard may take in messages that other programs send, and what they ask for (a DDE conversation
    // on another screen) may close the element's screen or make another current: the text then goes nowhere.
    const screen_rec* screen = element.field->owner;
    const ScreenHandle handle = screen->handle;
    const bool was_current = current_screen == screen && screen->current_element == &element;
    px_send(from_clipboard ? PX_OP_CLIP_GET : PX_OP_DROP_GET, 0, request);
    if (!request.text) return px_system_failure;
    const bool still_current =
        current_screen && current_screen->handle == handle && current_screen->current_element == &element;
    if (from_clipboard && was_current && !still_current) return px_no_window;
    if (!request.flags.has(SelectionFlag::word_wrapped) && still_current && refuses_whole(element, request)) {
        px_send(from_clipboard ? PX_OP_CLIP_FREE : PX_OP_DROP_FREE, 0, request);
        return px_ok;
    }
    std::string deleted;
    const bool replaces_selection = delete_selection(element, 0, &deleted) != 0;
    queue_pasted_text(request, replaces_selection ? std::optional(std::move(deleted)) : std::nullopt);
    px_send(from_clipboard ? PX_OP_CLIP_FREE : PX_OP_DROP_FREE, 0, request);
    return px_ok;
}

int px_edit_clear(element_rec& element) {
    int result = px_ok;
    std::optional<SelectionRequest> selection = existing_selection(element, result);
    if (!selection) return result;
    const TextPosition caret{fld_occurrence_of_element(element) - 1, px_elem_text_column(element)};
    const bool wrapped = selection->flags.has(SelectionFlag::word_wrapped);
    if (selection->flags.has(SelectionFlag::all_occurrences) && !wrapped) delete_leading_lines(element, *selection);

    const int start = selection->start.character;
    const int end = selection->end.character;
    if (!wrapped && px_field_is_right_aligned(element)) {
        // Overtyping the last position of a right-aligned text would move the text before it, so the selection is
        // deleted, and the text before it is pushed back into place by blanks inserted at the gap.
        delete_in_line(element, *selection, selection->end.line, start, end);
        px_inq_put(PX_KEY_INS_PACKET);
        queue_goto(element, *selection, {selection->end.line, edge_position(element, start, end)});
        queue_keys(' ', typed_positions(element, start, end));
    } else {
        queue_goto(element, *selection, selection->start);
        px_inq_put(PX_KEY_OVERWRITE_PACKET);
        queue_keys(' ', wrapped ? selection->raw_end - selection->raw_start : typed_positions(element, start, end));
    }
    px_inq_put(PX_KEY_END_PACKET);
    clear_window_selection(*selection);
    queue_goto(element, *selection, caret);
    return px_ok;
}

int px_edit_clear_selection(element_rec& element) {
    int result = px_no_window;
    if (!px_array_of(*element.field)) return result;
    if (std::optional<SelectionRequest> selection = existing_selection(element, result))
        clear_window_selection(*selection);
    return result;
}

int px_edit_select_all(element_rec& element, SelectionRequest& selection) {
    selection = px_edit_request(element, true);
    if (!selection.field) return px_no_window;
    px_field_apply_changes(selection.field->form());
    px_edit_query(selection);
    clear_window_selection(selection);
    selection.flags.clear(SelectionFlag::raw_offsets);
    if (selection.flags.has(SelectionFlag::word_wrapped)) {
        selection.flags.set(SelectionFlag::raw_offsets);
        selection.raw_start = 0;
        selection.raw_end = scrl_wrap_length(element);
        if (selection.raw_end == 0) return px_ok;
    } else {
        const bool several = selection.flags.has(SelectionFlag::all_occurrences) &&
                             !selection.flags.has(SelectionFlag::within_occurrence);
        several ? select_all_occurrences(element, selection) : select_occurrence(element, selection);
        if (selection.start >= selection.end) return px_ok;
    }
    px_send(PX_OP_SEL_SET, 0, selection);
    px_caret_selection_made();
    return px_ok;
}

int px_edit_select_all_move(element_rec& element) {
    SelectionRequest selection;
    if (const int failure = px_edit_select_all(element, selection)) return failure;
    const bool one_line =
        !selection.flags.has(SelectionFlag::all_occurrences) || selection.flags.has(SelectionFlag::within_occurrence);
    if (selection.flags.has(SelectionFlag::word_wrapped)) return px_ok;
    if (one_line || (px_field_is_right_aligned(element) && selection.end.line > 0)) {
        queue_goto(element, selection, selection.end);
    }
    return px_ok;
}

bool px_edit_has_selection(element_rec& element) {
    int result = px_ok;
    return existing_selection(element, result).has_value();
}

int px_edit_selection_length(element_rec& element, int& start) {
    px_caret_select_ahead(element);
    int result = px_ok;
    const std::optional<SelectionRequest> selection = existing_selection(element, result);
    if (!selection || selection->start.line != selection->end.line) return 0;
    start = selection->start.character;
    return selection->end.character - start;
}

}  // namespace kov
