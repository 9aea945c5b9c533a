// The "Report" menu of the system menu bar and the dialogs it opens: the run-report dialog, the empty viewer and the
// print dialogs, each run modally.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

// Loads the menu script, adds "Report" to the system menu bar and installs the dialogs' KPL functions.
void rw_report_menu_start();
void rw_report_menu_shutdown();

// Opens a dialog screen modally; "viewer" opens the empty viewer. The open's result (0 for "viewer").
int rw_browse_menu(std::string_view name);

// Hides every window but the viewer (1), or shows again those it hid (0).
void rw_windows_hide(bool hide);
// Runs the current window until it closes; the last key.
int rw_modal_loop();

// What the run-report dialog remembers from one use to the next.
struct rw_browse_state {
    std::string file;
    std::string report;
    std::vector<std::string> args;  // each with every double quote and backslash escaped
    bool no_warnings = false;
    int send = 1;  // 1 view, 2 print, 3 print to file
};
rw_browse_state& rw_browse_kept();

// The invocation the dialog runs: the file and report as typed, whatever they hold, and the arguments as kept; a
// destination other than print or print to file becomes view. None for a report name with a blank or tab, which the
// invocation cannot carry.
std::optional<std::string> rw_browse_invocation(rw_browse_state& state);

}  // namespace kov
