#include "px/input/typed_run.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <kov/cursor.h>
#include <kov/keys.h>

#include "fields/field_info.h"
#include "menus/wrap/wrap.h"
#include "px/fields/field_data.h"
#include "px/input/queue.h"
#include "px/menus/bars.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_reader.h"

namespace kov {
namespace {

struct RunTarget {
    ScreenHandle screen;
    int field_number;  // of the field's first element
    int occurrence;
};

struct TypedRun {
    bool open = false;
    bool mode_toggled = false;
    bool rang_bell = false;
    std::optional<RunTarget> target;
    std::string replaced;  // the selection that a paste into a word-wrapped field deleted
    // In a word-wrapped field: the offset where the line being typed began, whether a line break of the run went in
    // before it, and the last key, which broke a line when it was WNL.
    std::optional<int> line_start;
    bool past_first_line = false;
    int last_key = 0;
    // In overtype: the line being typed as it read before the run typed over it, from its start to its line break.
    std::string line_overtyped;
};

TypedRun run;

void begin_run(std::optional<bool> insert_mode) {
    px_end_typed_run();
    run.open = true;
    run.mode_toggled = insert_mode && *insert_mode != inp_insert_mode();
    if (run.mode_toggled) inp_toggle_insert_mode();
}

field_rec* target_field() {
    const bool still_there = current_screen && current_screen->handle == run.target->screen;
    return still_there ? current_screen->field(run.target->field_number) : nullptr;
}

// Who tells the user of text that a run drops: the run itself, or the field, which refuses the key it has no room
// for.
enum class Teller { run, field };

// Takes keys off the queue up to the end of the run, or up to `stop`. True when it was `stop`. Dropping more than
// empty lines loses text.
bool discard_keys(Teller teller, int stop = PX_KEY_END_PACKET) {
    bool text_lost = false;
    bool stopped = false;
    while (!px_inq_empty()) {
        const int key = px_inq_get().key;
        if (key == PX_KEY_END_PACKET) break;
        if (key == stop) {
            stopped = true;
            break;
        }
        text_lost |= key != PX_KEY_NEXT_OCC;
    }
    // A paste or edit command that loses some of its text rings the bell, as a key that finds no room does.
    if (text_lost && teller == Teller::run) sm_bel();
    if (!stopped) px_end_typed_run();
    return stopped;
}

// The text from `offset` to the end of its line.
std::string rest_of_line(const element_rec& element, int offset) {
    std::string text = scrl_wrap_read(element, offset, INT32_MAX);
    text.erase(std::min(text.find_first_of("\r\n"), text.size()));
    return text;
}

// Every key of a run before one that the field refused went in: a refusal for room ends the run.
void follow_wrapped_lines(const element_rec& element, int key) {
    if (!run.line_start || run.last_key == WNL) {
        run.past_first_line = run.line_start.has_value();
        run.line_start = scrl_wrap_cursor_offset(element);
        if (!inp_insert_mode()) run.line_overtyped = rest_of_line(element, *run.line_start);
    }
    run.last_key = key;
}

// The characters of the line being typed that the field did not take: the one it refused and those queued after it,
// which are taken off the queue.
std::string rest_of_unfinished_line() {
    std::string rest;
    if (run.last_key == 0 || !key_is_character(run.last_key)) return rest;
    rest += static_cast<char>(run.last_key);
    while (!px_inq_empty() && px_inq_peek().key != 0 && key_is_character(px_inq_peek().key)) {
        rest += static_cast<char>(px_inq_get().key);
    }
    return rest;
}

// The longest beginning of `line` that the field's lines hold at `offset` with a line break after it, cut at the end
// of a word where it can be. Each character more takes as many lines or more, so it is found by halving.
std::string_view part_that_fits(element_rec& element, int offset, std::string_view line) {
    const std::string line_end = scrl_wrap_line_end(element);
    const auto fits = [&](std::size_t count) {
        return scrl_wrap_would_hold(element, offset, std::string(line.substr(0, count)) + line_end);
    };
    std::size_t fitting = 0;
    for (std::size_t beyond = line.size() + 1; beyond - fitting > 1;) {
        const std::size_t middle = (fitting + beyond) / 2;
        (fits(middle) ? fitting : beyond) = middle;
    }
    if (fitting < line.size() && line[fitting] != ' ') {
        const std::size_t blank = line.substr(0, fitting).find_last_of(' ');
        if (blank != std::string_view::npos) fitting = blank;
    }
    return line.substr(0, fitting);
}

// Puts back at `offset` the selection that the paste deleted, with the caret before it.
void put_back_replaced(element_rec& element, int offset) {
    if (scrl_wrap_insert(element, offset, run.replaced)) scrl_wrap_cursor_to_offset(element, offset);
}

// Typing over a line replaces its characters from the start and adds to its end, so what follows the caret there is
// the end of the line as it was: the characters before that end are the ones that the unfinished line replaced.
std::optional<std::string> overtyped_part(const element_rec& element, int caret) {
    const std::string left = rest_of_line(element, caret);
    if (!run.line_overtyped.ends_with(left)) return std::nullopt;
    return run.line_overtyped.substr(0, run.line_overtyped.size() - left.size());
}

// A word-wrapped field found no room for a key of the line being typed, so that line cannot end as the run has it.
// Where text follows the caret on its line, what went in of the unfinished line is taken back, since it would run
// on into that text; in overtype the characters it typed over come back with it. After the first line, a line too
// long for the room may have taken lines that are free again without it: in insert mode as much of it as they hold
// goes back in with a line break of its own, so that a cut paste fills the field's lines, as it does at the end of
// the text. A first line that does not fit leaves the text as it was, without a line break that the paste did not
// bring and with the selection that the paste was to replace; so does a paste of which nothing went in, wherever it
// stands.
void take_back_unfinished_line() {
    element_rec* element = current_screen ? current_screen->current_element : nullptr;
    if (!element || !run.line_start) return;
    const int start = *run.line_start;
    const int caret = scrl_wrap_cursor_offset(*element);
    const std::string next = scrl_wrap_read(*element, caret, 1);
    if (caret < start) return;
    if (next.empty() || next == "\n" || next == "\r") {
        if (caret == start && !run.past_first_line) put_back_replaced(*element, start);
        return;
    }
    const bool overtyping = !inp_insert_mode();
    const std::optional<std::string> overtyped = overtyping ? overtyped_part(*element, caret) : std::string();
    if (!overtyped) return;
    const std::string unfinished = scrl_wrap_read(*element, start, caret - start) + rest_of_unfinished_line();
    if (caret > start) {
        const auto from = scrl_wrap_locate(*element, start);
        const auto to = scrl_wrap_locate(*element, caret);
        if (!from || !to || scrl_wrap_delete_range(*element, *from, *to) != 0) return;
    }
    if (overtyping) {
        if (scrl_wrap_insert(*element, start, *overtyped)) scrl_wrap_cursor_to_offset(*element, start);
    } else if (run.past_first_line) {
        const std::string_view part = part_that_fits(*element, start, unfinished);
        if (!part.empty()) scrl_wrap_insert(*element, start, std::string(part) + scrl_wrap_line_end(*element));
    } else {
        put_back_replaced(*element, start);
    }
}

void go_to_next_occurrence() {
    const field_rec* field = target_field();
    if (field && ++run.target->occurrence <= fld_max_occurrences(*field)) {
        sm_o_gofield(run.target->field_number, run.target->occurrence);
    } else {
        discard_keys(Teller::run);
    }
}

}  // namespace

bool px_in_typed_run() { return run.open; }

bool px_typed_run_lets_bell_ring() { return !run.open || !std::exchange(run.rang_bell, true); }

void px_end_typed_run() {
    if (run.mode_toggled) inp_toggle_insert_mode();
    run = {};
}

bool px_absorb_state_packets() {
    for (; !px_inq_empty(); px_inq_get()) {
        switch (px_inq_peek().key) {
            case PX_KEY_BEG_PACKET: begin_run(std::nullopt); break;
            case PX_KEY_INS_PACKET:
                begin_run(true);
                if (const auto* replaced = std::get_if<std::string>(&px_inq_peek().arguments)) run.replaced = *replaced;
                break;
            case PX_KEY_OVERWRITE_PACKET: begin_run(false); break;
            case PX_KEY_END_PACKET: px_end_typed_run(); break;
            case PX_KEY_MENU_HELP_START: px_menu_help_item_take(); break;
            case PX_KEY_MENU_HELP_END: px_menu_help_item_clear(); break;
            default: return true;
        }
    }
    return false;
}

int px_typed_run_check(int key) {
    const element_rec* element = current_screen ? current_screen->current_element : nullptr;
    if (element && !run.target) {
        run.target = {current_screen->handle, element->field->number(), fld_occurrence_of_element(*element)};
    }
    if (!element || element->field != target_field()) {
        discard_keys(Teller::run);
        return 0;
    }
    if (px_field_is_wordwrap(*element)) follow_wrapped_lines(*element, key);
    if (key != PX_KEY_NEXT_OCC) return key;
    go_to_next_occurrence();
    return 0;
}

bool px_typed_run_skip() {
    if (!run.open || !run.target) {
        px_end_typed_run();
        return false;
    }
    // A word-wrapped field skips when a key finds no room, and refuses that key itself.
    const field_rec* field = target_field();
    const bool wrapped = field && px_field_is_wordwrap(field->first());
    if (wrapped) take_back_unfinished_line();
    if (discard_keys(wrapped ? Teller::field : Teller::run, PX_KEY_NEXT_OCC)) go_to_next_occurrence();
    return true;
}

}  // namespace kov
