// The windows in the panes of splitters. All of it does nothing for a screen without splitters or a pane. Opening,
// selecting and closing windows runs the application's screen functions.
#pragma once

namespace kov {

struct pane_rec;
struct screen_rec;
struct splitter_rec;

// Nests the screen's splitters as their panes ask and, with `open_screens`, opens the screens of the other panes as
// siblings. A pane stays empty when its content would contain the pane itself.
void splitter_open_panes(screen_rec& screen, bool open_screens);

// Replaces the screen in a pane by the one that the pane's `form_name` property now names.
void splitter_reopen_pane(pane_rec& pane);

// Brings all windows of the current screen's split window to the top. False when it belongs to none.
bool splitter_select_group();

// The topmost window without splitters that lies, at any depth, in a pane of the screen; null when there is none.
screen_rec* splitter_active_window(const screen_rec& screen);

// The screen whose splitters hold the given one, at the outermost level; the screen itself when it is in no pane.
screen_rec& splitter_top_screen(screen_rec& screen);

// Closes the windows in a splitter's panes and frees it with the splitters nested in it.
void splitter_free(splitter_rec& splitter, bool screen_closing);

// For a screen that closes: takes it out of its pane, and frees its splitters.
void splitter_free_screen(screen_rec& screen);

}  // namespace kov
