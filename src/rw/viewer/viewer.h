// The report viewer: one window, "rwview", that shows a report metafile page by page, follows a run that is still
// writing it, and saves, copies and prints what it shows. The page itself is drawn by the presenter in rw_view_hook.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rw/viewer/print_commands.h"
#include "rw/viewer/viewer_seam.h"
#include "screen/messages/status_line.h"

namespace kov {

struct screen_rec;

class rw_metafile_reader;

inline constexpr const char* rw_viewer_screen = "rwview";
inline constexpr const char* rw_viewer_menu_script = "rwviewmn";
inline constexpr const char* rw_viewer_template_screen = "rwviewtp";

// The commands of the viewer's menus, by item name; their codes are also the zoom modes.
enum class ViewCommand : int {
    file_exit = 0,
    file_open = 1,
    file_save = 2,
    file_save_pdf = 3,
    first_page = 4,
    previous_page = 5,
    next_page = 6,
    last_page = 7,
    go_to_page = 8,
    scroll_down = 9,
    scroll_up = 10,
    zoom_in = 11,
    zoom_out = 12,
    actual_size = 13,
    whole_page = 14,
    zoom_fit = 15,
    edit_copy = 16,
};

// What the viewer shows; read by tests and the print commands.
struct rw_viewer_view {
    std::string file_name;
    bool temporary = false;  // a run's output, deleted when the viewer lets it go
    int first_page = 1;
    int current_page = 0;
    int last_page = 0;
    int shown_page = -1;
    int zoom_mode = 13;
    std::string title_suffix;
    bool window_parked = false;
};

// Loads the viewer's menu script, chooses the presenter and fills the viewer's slots and KPL functions.
void rw_viewer_start();
// Unloads the menu script and lets the document go.
void rw_viewer_shutdown();

// Opens `file` as the document (an empty name closes it), narrows the pages to `range`, then opens the window
// (mode 0) or only keeps the file as a run's output (mode 1). A run whose output the viewer showed stops at its next
// notice. 0 when the viewer holds the document, also when its window cannot come to the front now (a live run that
// parked it brings it back); viewer_refused when the file is no metafile (the user has been told, the shown document
// stays); 1 when it could not be shown otherwise.
int rw_viewer_show_document(std::string_view file, int mode, rw_viewer_range range = {});
// Narrows the pages of the run's output that the viewer follows, as it grows, to those its invocation asks for.
void rw_viewer_limit_live(rw_viewer_range range);
// Runs a menu command; -1 for a name that is none.
int rw_viewer_command(std::string_view name);
// The viewer's one leaving, on every road that closes it: when the current screen is the viewer, closes it and
// answers true. A viewer that a run brought back over its screens was never entered, and a window that was not
// entered runs no exit as it closes, so it is left here first. False, and nothing done, for any other screen.
bool rw_viewer_close();
// Told when application code closes a report screen under its run, as a jump to a form closes every window: a viewer
// off the stack then (parked between a run's pages, or not opened yet for its document) goes before it would come back,
// as it would have gone on the stack, and the runs that show in it stop.
void rw_viewer_report_screen_closed();
// Told of every screen whose records are freed, while they are whole: the viewer's window, freed by any road, is left
// if nothing left it, and the viewer keeps no pointer to it.
void rw_viewer_screen_freed(screen_rec& screen);
// Told when the current screen is covered by a window opened over it, or `uncovered` again, whatever the application's
// option for screen functions: the viewer's keys are its own only while it has the keyboard.
void rw_viewer_exposed(const screen_rec& screen, bool uncovered);

// When the open viewer found `note` on the status line as it opened, it gives back `behind` when it closes instead:
// a note that the viewer's caller showed only while the run went on.
void rw_viewer_restore_behind(std::string_view note, const std::optional<StatusMessage>& behind);

rw_metafile_reader* rw_viewer_metafile();
// The document on show while the viewer is the current window, the one the user looks at; null while another window
// is over the viewer, or there is no document.
rw_metafile_reader* rw_viewer_metafile_in_front();
// While the viewer is the current window, its status line shows the page on show again, in place of what a command
// said there before.
void rw_viewer_show_page_status();
// While the viewer is the current window, shows what a command did on its status line, until the next page shows.
void rw_viewer_show_done(const std::string& text);
rw_viewer_view rw_viewer_current();
// While the document is a run's output to which the run may still add pages, keeps `output` (a save or a print the
// user asked for) to be done once the run has written the whole document, after those asked before it, and answers
// true. Closed first by any road, the program's end included, or taken by another document, the viewer does it then,
// with the pages written so far; a run that fails takes it along undone. `output` is told whether it may show a
// progress window. False when the document is whole, and `output` is to be done now.
bool rw_viewer_when_complete(std::function<void(ReplayProgress)> output);

}  // namespace kov
