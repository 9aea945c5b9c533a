// Codes that the shell sends through the installed window-system dispatch rather than handling them itself, so that
// an application that installs a dispatch of its own, in front of ours, hears of these moments. Ours answers 0 to
// each. Handles travel in the data, never in the integer argument.
#pragma once

#include <windows.h>

#include <type_traits>

#include "px/dispatch.h"

namespace kov {

struct mw_screen_window_rec;
struct mw_window_rec;

// A field's or widget's window exists. D: its record, which holds the window and the object.
inline constexpr Opcode<const mw_window_rec> MW_HOST_WIDGET_WINDOW_CREATED{0xc002};
// A screen's window exists. D: its record, which holds the window and the form.
inline constexpr Opcode<mw_screen_window_rec> MW_HOST_FORM_WINDOW_CREATED{0xc003};
// A label's window exists. D: its record, which holds the window and the label.
inline constexpr Opcode<const mw_window_rec> MW_HOST_LABEL_WINDOW_CREATED{0xc004};
// The shell is shutting down.
inline constexpr Opcode<> MW_HOST_SHUTDOWN{0xc005};
// Files were dropped on the frame. D: the drop.
inline constexpr Opcode<std::remove_pointer_t<HDROP>> MW_HOST_FILES_DROPPED{0xc009};
// Whether a control is to be drawn greyed: non-zero for yes. D: the control's window record.
inline constexpr Opcode<const mw_window_rec> MW_HOST_CONTROL_GREYED{0xc00a};

}  // namespace kov
