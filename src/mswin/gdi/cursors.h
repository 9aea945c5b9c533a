// The mouse cursor and named cursors. The help cursor overrides the busy cursor, and both override a window's own.
#pragma once

#include <windows.h>

#include <string_view>

namespace kov {

// 0 switches it off, 1 on, anything else only asks. Returns the previous state.
int mw_busy_cursor(int state);
// Also enables the protected controls of the current screen meanwhile, so that they take the click.
void mw_help_cursor(bool on);

// Shows the help cursor, the busy cursor or the arrow.
void mw_cursor_apply();
// For WM_SETCURSOR: true when the help or the busy cursor is on, and has been shown.
bool mw_cursor_override();

// A cursor resource of the program or of a loaded library; null when none has it.
HCURSOR mw_cursor_by_name(std::string_view name);
// For a form's cursor name: the arrow when it is empty, a standard cursor ("IDC_HAND"), a named one, else `previous`.
HCURSOR mw_form_cursor(std::string_view name, HCURSOR previous);

}  // namespace kov
