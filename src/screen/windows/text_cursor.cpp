#include "screen/windows/text_cursor.h"

#include <optional>

#include <kov/screens.h>

#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/platform_hook.h"
#include "screen/keys/key_reader.h"

namespace kov {
namespace {

// What the terminal was last told.
std::optional<bool> cursor_shown;
std::optional<bool> shape_is_insert;

void set_cursor_hidden(bool hidden) {
    if (current_screen) current_screen->flags.set(ScreenFlag::cursor_hidden, hidden);
}

}  // namespace

void scr_cursor_sync() {
    const bool visible = current_screen && !current_screen->has(ScreenFlag::cursor_hidden);
    const bool inserting = inp_insert_mode();

    if (shape_is_insert != inserting) {
        shape_is_insert = inserting;
        terminal_control(inserting ? TerminalOp::insert_cursor : TerminalOp::overwrite_cursor);
        send_notice(PX_EV_CARET_MODE, inserting);
    }
    if (cursor_shown != visible) {
        cursor_shown = visible;
        terminal_control(visible ? TerminalOp::show_cursor : TerminalOp::hide_cursor);
        send_notice(PX_EV_CARET_SHOW, visible);
        send_notice(PX_EV_CARET_MODE, inserting);
    }
}

}  // namespace kov

void sm_c_on() try { kov::set_cursor_hidden(false); }
KOV_BOUNDARY_VOID
void sm_c_off() try { kov::set_cursor_hidden(true); }
KOV_BOUNDARY_VOID
