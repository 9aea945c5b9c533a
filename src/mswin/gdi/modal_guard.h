#pragma once

#include <windows.h>

#include "mswin/services/status_times.h"
#include "screen/windows/screen_hold.h"

namespace kov {

// The state in which a modal dialog of the system runs, until the scope ends: the frame is disabled, the busy cursor
// is off, activations select no screen, and the status line's clock goes on. Guards may nest.
class [[nodiscard]] ModalGuard {
public:
    ModalGuard();
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;
    ~ModalGuard();

    // The window that was active, or while another program is in front the one of this program that takes the input, to
    // own the dialog: it takes the activation back as the dialog ends.
    HWND owner() const { return owner_; }

private:
    ScreenHold hold_;
    StatusTimesGoOn times_;
    HWND owner_ = nullptr;
    HWND focus_ = nullptr;
    int busy_cursor_;
    bool was_activating_;
    bool disabled_frame_;
};

}  // namespace kov
