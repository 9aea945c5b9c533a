#include "screen/display/output.h"

#include <algorithm>
#include <array>

#include <kov/characters.h>
#include <kov/cursor.h>
#include <kov/display_attributes.h>

#include "kpl/functions/dispatcher.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/platform_hook.h"
#include "runtime/setup/video.h"
#include "runtime/text.h"
#include "screen/dialogue/terminal_output.h"
#include "screen/display/display.h"
#include "screen/display/marks.h"
#include "screen/mouse/mouse_hook.h"

namespace kov {
namespace {

constexpr int low_character_sets = 4;

// For each cell of the display, the count of terminal writes when it was last written; for each line, the latest of
// its cells, so that a line written before a count costs one look; and when the whole terminal last was.
struct TerminalWrites {
    uint64_t count = 0;
    uint64_t whole_written_at = 0;
    std::array<uint64_t, display_capacity> line_written_at{};
    std::array<std::array<uint64_t, display_capacity>, display_capacity> written_at{};
};
TerminalWrites terminal_writes;

void note_written(int line, int first, int last) {
    if (line < 0 || line >= display_capacity) return;
    const uint64_t count = ++terminal_writes.count;
    terminal_writes.line_written_at[static_cast<size_t>(line)] = count;
    auto& stamps = terminal_writes.written_at[static_cast<size_t>(line)];
    std::fill(stamps.begin() + std::max(first, 0), stamps.begin() + std::min(last, display_capacity - 1) + 1, count);
}

// For each display line, the cells as the display last wrote them to the terminal, and which of them it has written
// since the terminal was last cleared.
struct TerminalPicture {
    std::array<ComposedLine, display_capacity> lines{};
    std::array<std::array<bool, display_capacity>, display_capacity> known{};
};
TerminalPicture& terminal_picture() { return immortal<TerminalPicture>(); }

void note_picture(int line, int first, int last) {
    if (line < 0 || line >= display_capacity) return;
    ComposedLine& shown = terminal_picture().lines[static_cast<size_t>(line)];
    std::array<bool, display_capacity>& known = terminal_picture().known[static_cast<size_t>(line)];
    const ComposedLine& written = display_state.line;
    for (auto column = static_cast<size_t>(std::max(first, 0)); column <= static_cast<size_t>(last); ++column) {
        shown.text[column] = written.text[column];
        shown.attributes[column] = written.attributes[column];
        known[column] = true;
    }
}

// Unchanged cells between two changes that are cheaper to write again than to move the cursor over.
constexpr int unchanged_cells_written = 4;

// The last column of a segment that ends at `last`, as the terminal may be written.
int writable_last(int line, int last) {
    const DisplayState& display = display_state;
    const bool is_last_cell = scr_terminal_line(line) == display.total_lines - 1 && last == display.columns - 1;
    return is_last_cell && !video_setup().can_write_last_cell ? last - 1 : last;  // it would scroll the terminal
}

// The set that the terminal is known to write in.
int selected_set = 0;

void send_set(TerminalOp base, int set) {
    platform_request(PlatformRequest::terminal_control, static_cast<int>(base) + set);
}

// A terminal that does not keep a set needs it selected for every character.
void select_character_set(int set) {
    if (set == selected_set) return;
    send_set(TerminalOp::select_low_character_set, set < low_character_sets ? set : 0);
    if (set >= low_character_sets) send_set(TerminalOp::select_high_character_set, set);
    selected_set = video_setup().keeps_character_set ? set : 0;
}

DisplayCharacter terminal_form(char character) {
    auto code = static_cast<unsigned char>(character);
    if (const unsigned char* table = translation_table(XLATE_OUTPUT)) code = table[code];
    if (!video_setup().characters) return {0, is_control(static_cast<char>(code)) ? uint8_t{' '} : code};

    DisplayCharacter form = (*video_setup().characters)[code];
    if (form.display_byte == 0) form.display_byte = ' ';
    return form;
}

void advance_cursor() {
    DisplayState& display = display_state;
    if (++display.cursor_column < display.columns) return;
    if (!video_setup().cursor_wraps) return display.forget_cursor();

    display.cursor_line = scr_display_line((scr_terminal_line(display.cursor_line) + 1) % display.total_lines);
    display.cursor_column = 0;
}

}  // namespace

void rt_put_char(int character) {
    if (display_state.output_suspended) return;
    if (single_hook(HookKind::character_output) && run_single_hook(HookCall::character_output(character)) != 0) return;
    platform_request(PlatformRequest::put_char, character);
}

void rt_flush_output() { platform_request(PlatformRequest::flush); }

uint32_t scr_character_set_attribute(char character) {
    const size_t set = terminal_form(character).character_set;
    return set < character_set_count ? video_setup().character_set_attributes[set] : 0;
}

void scr_write_cell(int line, int column, char character, uint32_t attribute) {
    scr_place_display_cursor(line, column);
    if ((attribute & BLANK) != 0) character = ' ';
    const bool cannot_underline = (video_setup().attribute_mask & UNDERLN) == 0;
    if (character == ' ' && (attribute & UNDERLN) != 0 && cannot_underline) character = '_';
    scr_set_display_attr(attribute);

    const DisplayCharacter form = terminal_form(character);
    select_character_set(form.character_set);
    rt_put_char(form.display_byte);
    advance_cursor();
}

uint64_t scr_terminal_writes() { return terminal_writes.count; }

bool scr_written_since(CellRect cells, uint64_t writes) {
    if (terminal_writes.whole_written_at > writes) return true;
    const int left = std::max(cells.left, 0);
    const int right = std::min(cells.right, display_capacity - 1);
    for (int line = std::max(cells.top, 0); line <= std::min(cells.bottom, display_capacity - 1); ++line) {
        if (terminal_writes.line_written_at[static_cast<size_t>(line)] <= writes) continue;
        const auto& stamps = terminal_writes.written_at[static_cast<size_t>(line)];
        for (int column = left; column <= right; ++column) {
            if (stamps[static_cast<size_t>(column)] > writes) return true;
        }
    }
    return false;
}

void scr_note_whole_terminal_written() {
    terminal_writes.whole_written_at = ++terminal_writes.count;
    scr_forget_terminal_picture();
}

void scr_forget_terminal_picture() {
    for (std::array<bool, display_capacity>& known : terminal_picture().known) known.fill(false);
}

void scr_write_segment(int line, int first, int last) {
    last = writable_last(line, last);
    if (first > last || display_state.output_suspended) return;

    note_written(line, first, last);
    note_picture(line, first, last);
    int segment[] = {line, first, last - first + 1};
    CellRect cells{line, first, line, last};
    if (mouse_hook) mouse_hook(MouseRequest::limit_pointer, &cells);
    terminal_control(TerminalOp::write_segment, segment);
}

void scr_write_changed_cells(int line, int first, int last) {
    if (line < 0 || line >= display_capacity) return;
    last = std::min(writable_last(line, last), display_capacity - 1);
    const ComposedLine& shown = terminal_picture().lines[static_cast<size_t>(line)];
    const std::array<bool, display_capacity>& known = terminal_picture().known[static_cast<size_t>(line)];
    const ComposedLine& wanted = display_state.line;
    const auto shows_already = [&](int column) {
        const auto cell = static_cast<size_t>(column);
        return known[cell] && shown.text[cell] == wanted.text[cell] &&
               shown.attributes[cell] == wanted.attributes[cell];
    };
    for (int column = std::max(first, 0); column <= last;) {
        if (shows_already(column)) {
            ++column;
            continue;
        }
        // A stretch of changes, ended by more unchanged cells than are worth writing again.
        int end = column;
        for (int unchanged = 0, next = column + 1; next <= last && unchanged <= unchanged_cells_written; ++next) {
            if (shows_already(next)) {
                ++unchanged;
            } else {
                unchanged = 0;
                end = next;
            }
        }
        scr_write_segment(line, column, end);
        column = end + 1;
    }
}

}  // namespace kov

using namespace kov;

void sm_bel(void) try {
    if (video_setup().bell.empty()) return;
    select_character_set(0);
    terminal_control(TerminalOp::bell);
}
KOV_BOUNDARY_VOID
