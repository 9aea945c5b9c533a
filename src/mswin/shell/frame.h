// The application's main window.
#pragma once

namespace kov {

struct FrameProperty;

// Both are false when Windows refuses.
bool mw_register_frame_class();
// With its MDI client. It is shown unless the program was started hidden.
bool mw_create_frame();

// Creates the status bar as the INI file describes it.
void mw_create_status_line();

// Reads or sets the title, the help file, the application's font or that of the status line.
void mw_frame_property(bool setting, FrameProperty& property);

}  // namespace kov
