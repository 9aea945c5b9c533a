#include "rw/output/progress_window.h"

#include <optional>
#include <string>

#include "kov/dialogue.h"
#include "kov/fields.h"
#include "kov/keys.h"
#include "kov/properties.h"
#include "kov/report.h"
#include "kov/screens.h"
#include "kov/status_line.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/qz/search.h"
#include "rw/errors/errors.h"
#include "rw/output/device_record.h"
#include "rw/output/raise.h"
#include "rw/screens/screen_services.h"
#include "screen/keys/key_reader.h"
#include "screen/windows/window_stack.h"

namespace kov {

bool rw_progress_closing_key(int key) { return key == EXIT || key == CLWIN; }

constexpr const char* progress_screen = "rwviewst";
constexpr int default_poll_frequency = 10;
constexpr int pending_key_interval = 5;  // tenths of a second
// Shown, centred, without notices before and after and without the transaction manager's hook.
constexpr int32_t open_flags =
    rw_open_flag::shown | rw_open_flag::no_notice | rw_open_flag::without_tm | rw_open_flag::centred;

// From the opening of the window to its end, keys typed for the windows behind it wait for them: the window may only
// flash up, and takes no keys but its Cancel's.
class TypeAheadHold {
public:
    explicit TypeAheadHold(ScreenHandle window) : window_(window) { send_notice(PX_EV_HOLD_TYPE_AHEAD, window_); }
    ~TypeAheadHold() { send_notice(PX_EV_RELEASE_TYPE_AHEAD, window_); }
    TypeAheadHold(const TypeAheadHold&) = delete;
    TypeAheadHold& operator=(const TypeAheadHold&) = delete;

private:
    ScreenHandle window_;
};

struct rw_progress_window {
    std::optional<TypeAheadHold> hold;  // released after the window has closed
    int screen = 0;                     // the window's object id while it shows
    bool unavailable = false;           // the library has no such screen: output goes on without one
    int shown_page = 0;
    screen_rec* record = nullptr;  // kept off the window stack between showings, so that the report stays current
};

namespace {

int poll_frequency() {
    const int frequency = sm_prop_get_int(sm_prop_id_app(), PR_RW_POLL_FREQUENCY);
    return frequency > 0 ? frequency : default_poll_frequency;
}

bool open_window(rw_device_rec& device, std::string_view label) {
    rw_progress_window& window = *device.progress;
    // Found among the open libraries: the report writer's own holds it. Without it the output goes on unwatched.
    if (!qz_find_open(progress_screen, FileKind::screen) || rw_screen_open(progress_screen, open_flags) != 0) {
        window.unavailable = true;
        return false;
    }
    window.screen = sm_prop_id_screen("@current", 0);
    window.record = current_screen;
    window.hold.emplace(current_screen->handle);
    sm_n_putfield("driver", std::string(label).c_str());
    sm_n_putfield("output", (device.output.empty() ? device.spool : device.output).c_str());
    win_unlink(*window.record);
    return true;
}

void show(rw_device_rec& device) {
    rw_progress_window& window = *device.progress;
    if (device.page_count + 1 > window.shown_page) {
        window.shown_page = device.page_count + 1;
        sm_n_putfield("page", std::to_string(window.shown_page).c_str());
    }
    if (!device.title.empty()) sm_prop_set_str(window.screen, PR_TITLE, device.title.c_str());
    sm_flush();
}

bool is_bound(int key) {
    for (const int table : {0, 1}) {
        const char* bound = sm_getjctrl(key, table);
        if (bound && *bound) return true;
    }
    return false;
}

bool is_window_key(int key) {
    return rw_progress_closing_key(key) || key == NL || key == XMIT || key == MOUS || is_bound(key);
}

// On the character display no window system holds keys back. The window takes those that close it or press its
// Cancel, and those bound to control strings; any other was typed for the windows behind, and waits for them. A key
// that closes the window still cancels behind such keys: it goes ahead of them.
bool window_key_waiting() {
    if (display_hook || sm_keyhit(0) == 0) return true;
    return is_window_key(key_next_waiting()) || key_bring_forward(rw_progress_closing_key);
}

// True when the user closed the window, which is then the current one.
bool user_closed() {
    if (!window_key_waiting()) return false;
    const int windows = sm_wcount();
    rw_pending_keys(pending_key_interval);
    return sm_wcount() < windows;
}

}  // namespace

void rw_progress_close(rw_device_rec& device) {
    if (!device.progress || device.progress.use_count() > 1) return;
    if (device.progress->screen != 0 && device.progress->record) {
        // It may be the only window left: the report screens close before their output.
        win_link_on_top(*device.progress->record);
        sm_close_screen();
    }
    device.progress.reset();
}

namespace {

// The window's turn: opened at the first poll, shown at every one that the countdown lets through.
[[gnu::noinline]] int poll(rw_device_rec* device, std::string_view driver_label) {
    if (!device->progress) {
        device->progress = std::make_shared<rw_progress_window>();
        if (!open_window(*device, driver_label)) return 0;
        device->preview_countdown = 0;
    }
    rw_progress_window& window = *device->progress;
    // Without a window the countdown still starts again, so that it never runs below zero.
    device->preview_countdown = poll_frequency();
    if (window.unavailable || window.screen == 0) return 0;
    win_bring_back(*window.record);
    show(*device);
    if (!user_closed()) {
        win_unlink(*window.record);
        return 0;
    }
    // The pending keys closed it.
    window.screen = 0;
    window.record = nullptr;
    window.hold.reset();
    rw_output_raise(rw_stop(ErrorClass::end_report_quiet));
    return 1;
}

}  // namespace

int rw_device_preview_poll(rw_device_rec* device, std::string_view driver_label) {
    if (!device || device->no_cancel) return 0;
    if (device->progress && --device->preview_countdown > 0) return 0;
    // What the keys read meanwhile do is none of the driver's operation that polls: it tells its troubles at once.
    const rw_error_display_free keys_apart;
    // The window comes and goes in front of the report's screen, which stays current.
    const rw_current_screen_kept report_screen;
    return poll(device, driver_label);
}

}  // namespace kov
