#include "rw/output/progress_window.h"

#include <string>

#include "kov/fields.h"
#include "kov/keys.h"
#include "kov/properties.h"
#include "kov/report.h"
#include "kov/screens.h"
#include "kov/status_line.h"
#include "objects/screen.h"
#include "runtime/qz/search.h"
#include "rw/output/device_record.h"
#include "rw/output/raise.h"
#include "screen/windows/window_stack.h"

namespace kov {

constexpr const char* progress_screen = "rwviewst";
constexpr int default_poll_frequency = 10;

struct rw_progress_window {
    int screen = 0;            // the window's object id while it shows
    bool unavailable = false;  // the library has no such screen: output goes on without one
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
    if (!qz_find_open(progress_screen, FileKind::screen) || sm_r_window(progress_screen, 0, 0) != 0) {
        window.unavailable = true;
        return false;
    }
    window.screen = sm_prop_id_screen("@current", 0);
    window.record = current_screen;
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

// True when the user closed the window.
bool user_closed() {
    while (sm_keyhit(0)) {
        const int key = sm_getkey();
        if (key == EXIT || key == CLWIN) return true;
    }
    return false;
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

int rw_device_preview_poll(rw_device_rec* device, std::string_view driver_label) {
    if (!device || device->no_cancel) return 0;
    if (!device->progress) {
        device->progress = std::make_shared<rw_progress_window>();
        if (!open_window(*device, driver_label)) return 0;
        device->preview_countdown = 0;
    }
    rw_progress_window& window = *device->progress;
    if (window.unavailable || window.screen == 0) return 0;
    if (--device->preview_countdown > 0) return 0;
    device->preview_countdown = poll_frequency();
    win_link_on_top(*window.record);
    show(*device);
    if (!user_closed()) {
        win_unlink(*window.record);
        return 0;
    }
    sm_close_window();
    window.screen = 0;
    window.record = nullptr;
    rw_output_raise(rw_stop(ErrorClass::end_report_quiet));
    return 1;
}

}  // namespace kov
