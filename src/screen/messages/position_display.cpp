// The cursor's line and column at the right of the status line, kept up to date by the keyboard timeout hook.
#include <algorithm>
#include <climits>
#include <optional>

#include <kov/status_line.h>

#include "kpl/functions/registry.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/video.h"
#include "screen/cursor/current_field.h"
#include "screen/display/display.h"
#include "screen/windows/text_cursor.h"

namespace kov {
namespace {

constexpr int position_width = 7;
constexpr int until_next_wait = -1;

int interval = 0;  // tenths of a second; 0 while the display is off
std::optional<installed_function_rec> application_timeout;
std::optional<CaretCell> shown_position;

void write_position() {
    static bool writing = false;  // writing calls the status-line hook, which writes the position
    if (writing) return;
    const ScopedValue guard(writing, true);
    const std::string text =
        shown_position ? format_text("%3d,%3d", shown_position->line + 1, shown_position->column + 1) : "";
    sm_msg(display_state.columns - position_width - 1, position_width, text.c_str());
}

int obj_show_cursor_pos() {
    if (!current_screen) return until_next_wait;
    scr_update_cursor_position(*current_screen);
    const CaretCell position{current_screen->cursor_line, current_screen->cursor_column};
    if (!shown_position || shown_position->line != position.line || shown_position->column != position.column) {
        shown_position = position;
        write_position();
    }
    return until_next_wait;
}

int scr_cursor_pos_restore() {
    if (shown_position) write_position();
    return 0;
}

void switch_on() {
    interval = std::clamp(video_setup().cursor_position_interval, 0, UCHAR_MAX);
    const installed_function_rec* timeout = single_hook(HookKind::key_timeout);
    application_timeout = timeout ? std::optional(*timeout) : std::nullopt;
    scr_cursor_position_display(PositionDisplay::on);
}

void switch_off() {
    scr_cursor_position_display(PositionDisplay::off);
    if (application_timeout) install_single_hook(HookKind::key_timeout, *application_timeout);
    interval = 0;
}

}  // namespace

void scr_cursor_position_display(PositionDisplay mode) {
    if (interval == 0) return;
    remove_single_hook(HookKind::key_timeout);
    if (mode == PositionDisplay::off) {
        remove_single_hook(HookKind::status_line);
        shown_position.reset();
        write_position();
        return;
    }

    install_single_hook(HookKind::status_line, hook_row("scr_cursor_pos_restore", scr_cursor_pos_restore));
    if (mode == PositionDisplay::on) {
        const auto tenths = static_cast<std::uint8_t>(interval);
        install_single_hook(HookKind::key_timeout, hook_row("obj_show_cursor_pos", obj_show_cursor_pos, tenths));
        shown_position.reset();
        obj_show_cursor_pos();
    }
}

}  // namespace kov

void sm_c_vis(int on) try {
    const bool is_on = kov::interval != 0;
    if (on && !is_on) kov::switch_on();
    if (!on && is_on) kov::switch_off();
}
KOV_BOUNDARY_VOID
