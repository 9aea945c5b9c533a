// Process-wide modes that every area may ask about.
#pragma once

#include <string_view>

#include "runtime/flags.h"

namespace kov {

inline constexpr int exit_code_failure = 2;

enum class BusyFlag : int {
    busy = 0x1,
    no_screen_functions = 0x4,
    no_presentation = 0x8,  // no centring, menus or external-control notices
};
// Empty in ordinary use; set while screens are opened for another purpose than a dialogue (a report). Modal
// sub-dialogues clear it for their duration.
inline Flags<BusyFlag> rt_busy_flags;

// A silent operation is running: message boxes answer with their default button.
inline bool rt_quiet_mode = false;
// There is no display: questions and messages go to the error log.
inline bool rt_batch_mode = false;

enum class StartupFlag : int {
    own_startup = 0x1,
    keep_setup_texts = 0x2,
    database_manager = 0x8,            // the DM messages are to be loaded
    application_focus_events = 0x100,  // screen functions hear when the application gains or loses the focus
};
inline Flags<StartupFlag> rt_startup_flags;

inline constexpr std::string_view rt_version_text = "5.00";

// Where the Windows layer keeps the frame window's handle; null without one.
inline void* const* cfg_main_window_ref = nullptr;

}  // namespace kov
