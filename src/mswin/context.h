// The process-wide state of the Windows layer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include <kov/toolbar_library.h>

#include "px/handler_table.h"
#include "runtime/flags.h"

namespace kov {

enum class ShellFlag : std::uint32_t {
    quit = 0x1,  // the process ends after the message in hand
    busy_cursor = 0x4,
    common_dialog = 0x10,
    handling_size = 0x20,
    interface_sizing = 0x40,  // a screen window is being resized for the interface, not by the user
    mouse_held = 0x80,
    screens_3d = 0x100,
    dialogs_3d = 0x200,
    wallpaper_centred = 0x400,
    keep_in_mdi = 0x800,
    activating = 0x1000,  // activations are our own doing, and select no screen
    destroying = 0x2000,  // a screen window is being destroyed
    ole_started = 0x4000,
    several_monitors = 0x8000,
    extended_display_bug = 0x10000,
    common_controls_6 = 0x20000,
    visual_styles = 0x40000,
    exiting = 0x80000,  // the process is ending already
};

struct ControlMetrics {
    int left_margin = 8;  // of field controls
    int right_margin = 8;
    int check_box_width = 0;
};

// The shell's whole state. Its head, with the instance, the show command (0: the frame is not shown), the frame
// window and the flag word, is the record that the toolbar library reads.
struct ShellContext : mw_context_rec {
    ShellContext() : mw_context_rec{} {}

    bool has(Flags<ShellFlag> any) const { return shell_flags().has(any); }
    void set(Flags<ShellFlag> some, bool on = true) {
        Flags<ShellFlag> word = shell_flags();
        word.set(some, on);
        flags = word.bits();
    }
    void clear(Flags<ShellFlag> some) { set(some, false); }
    Flags<ShellFlag> shell_flags() const { return Flags<ShellFlag>::from_bits(flags); }

    HINSTANCE prev_instance = nullptr;

    std::string app_name;
    std::string frame_title;
    std::string ini_file;  // as the profile functions take it
    std::string help_file;
    int move_threshold = 0;  // pixels before a press becomes a drag

    HWND client_wnd = nullptr;
    HWND status_wnd = nullptr;
    HWND intro_wnd = nullptr;
    HWND tooltip_wnd = nullptr;
    HWND hover_window = nullptr;  // the control last hit-tested
    // The MDI child that had the input as the program last came to the front, until a child is next activated.
    HWND child_at_front = nullptr;
    // The frame's bar while no screen has one: it holds `frame_menu`, which takes the MDI client's window list, as
    // the client needs some bar and takes its own entries out of one only when it is given another.
    HMENU placeholder_bar = nullptr;
    HMENU frame_menu = nullptr;
    HACCEL accelerators = nullptr;

    HDC display_ic = nullptr;  // for measuring
    HICON app_icon = nullptr;
    HBITMAP wallpaper = nullptr;
    HCURSOR arrow_cursor = nullptr;
    HCURSOR busy_cursor = nullptr;  // these two only while they are on
    HCURSOR help_cursor = nullptr;
    ControlMetrics control_metrics;
};

// Both outlive static destruction, since shut-down runs from atexit.
ShellContext& mw_context();
// Whether the window in front is one of the program's, in the window system's own word: asked while the program is
// busy, its own queue's active window may not have heard yet that another program has come in front.
bool mw_program_in_front();
// The opcodes of the window system. Each component adds its own before sm_px_setup.
HandlerTable& mw_handlers();

// Sets a flag of the context until the scope ends.
class [[nodiscard]] ShellFlagScope {
public:
    explicit ShellFlagScope(ShellFlag flag, bool on = true) : flag_(flag), was_set_(mw_context().has(flag)) {
        mw_context().set(flag, on || was_set_);
    }
    ShellFlagScope(const ShellFlagScope&) = delete;
    ShellFlagScope& operator=(const ShellFlagScope&) = delete;
    ~ShellFlagScope() { mw_context().set(flag_, was_set_); }

private:
    ShellFlag flag_;
    bool was_set_;
};

// When a component starts or stops, among the shell's own steps.
enum class ShellStage {
    register_classes,  // the options are read; there is no window yet
    frame_created,     // before it is shown, and before the MDI client
    client_created,
    started,  // the frame, the status line and the hooks exist
    closing,  // the frame still exists
    closed,
};

// Actions of one stage run in the order they were added.
void mw_at_stage(ShellStage stage, void (*action)());
void mw_run_stage(ShellStage stage);

}  // namespace kov
