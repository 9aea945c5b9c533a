// What makes a screen ready for use once its records are there.
#pragma once

namespace kov {

struct screen_rec;

// Completes the current screen, just read from a file of that version: its groups, tabs, colours, indicators and the
// texts that its edits call for.
void scr_prepare_read_screen(screen_rec& screen, int file_version);

// Removes the sizes and positions that a screen with the add-in byte must not keep.
void scr_drop_addin_settings(screen_rec& screen);

// These two are undone when a screen closes, even one that is kept.

void scr_start_widget_timeouts(const screen_rec& screen);

// Loads and installs the menu that the current screen names. A failure is shown, and the screen does without.
void scr_install_screen_menu(screen_rec& screen);

}  // namespace kov
