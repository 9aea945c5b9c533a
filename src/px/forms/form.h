// The interface's record of a screen and its window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "objects/screen.h"
#include "px/dispatch.h"
#include "px/forms/object_queue.h"
#include "px/geometry.h"
#include "px/layout/auto_resize.h"
#include "px/services/status_line.h"
#include "px/settings/colors.h"
#include "px/settings/memo.h"
#include "runtime/display_hook.h"

namespace kov {

enum class FormFlag : std::uint32_t {
    closed = 0x1,
    has_window = 0x2,
    held_hidden = 0x4,  // its screen is closed but kept
    updating = 0x20,
    busy = 0x80,         // a synchronisation further up is working on it
    suppressed = 0x100,  // never a stacked window
    laid_out = 0x200,
    iconic = 0x400,  // the window system's to set
    auto_resized = 0x2000,
    centre = 0x4000,
    cell_differs_from_font = 0x8000,
    loading = 0x10000,
    applying_changes = 0x20000,
    in_pane = 0x40000,
};

// What must be brought up to date at the next synchronisation.
enum class FormChange : std::uint32_t {
    colors = 0x1,
    layout = 0x2,
    style = 0x4,
    wallpaper = 0x8,
    title = 0x10,
    window_size = 0x20,
    cursor = 0x80,
    font = 0x100,
    icon = 0x200,
    look = 0x400,
    widgets = 0x800,
    contents_size = 0x1000,
    position = 0x2000,
};

enum class FormStyle : std::uint16_t {
    no_maximize = 0x1,
    no_minimize = 0x2,
    start_maximized = 0x4,
    start_minimized = 0x8,
    no_close = 0x10,
    no_move = 0x20,
    no_system_menu = 0x40,
    no_caption = 0x80,
    no_border = 0x100,
    no_sizing = 0x200,
    topmost = 0x400,
    top_level = 0x800,
    owned_by_frame = 0x1000,
};

struct GeometryRequest {
    std::optional<ScreenArea> old_area;  // none for a window that is being opened
    bool existed = false;
    bool centre = false;
};

// Shared by its screen and by the pending requests, because the window outlives the screen until the next
// synchronisation.
struct px_form_rec : std::enable_shared_from_this<px_form_rec> {
    bool has(Flags<FormFlag> any) const { return flags.has(any); }
    bool is_live() const { return has(FormFlag::has_window) && !has(FormFlag::closed); }

    WindowDataSlot wdata;
    screen_rec* screen = nullptr;  // null once the form is closed
    ScreenHandle last_handle = no_screen_handle;
    Flags<FormFlag> flags;
    Flags<FormChange> changes;
    px_widget_memo_rec memo;
    std::optional<px_color_rec> colors;
    StatusRequest status;

    PixelSize cell{1, 1};
    PixelSize base_cell{1, 1};  // that the objects' pixel positions were made for
    PixelSize client_size;      // of the contents
    PixelSize window_size;      // as requested for the client area; 0 where nothing is
    PixelSize stored_size;      // of the contents, as saved with the screen, until the next layout
    PixelSize resized_from;     // the window size that an automatic resize waiting for its layout started from
    // Where the objects have taken their size from the window's, so that the contents' size is no longer the screen's.
    PerAxis<bool> followed_window;
    // The room that the first layout in pixels left before the first object and after the last; kept from then on.
    std::optional<PerAxis<std::pair<int, int>>> layout_bounds;
    PerAxis<std::optional<int>> recorded_position;
    std::optional<GeometryRequest> geometry;
    std::optional<WindowViewport> requested_viewport;
    PerAxis<std::string> requested_size;  // measures
    std::vector<void (*)(px_form_rec&)> callbacks;

    ObjectQueue new_arrays, unshown_arrays, changed_arrays, new_labels, changed_labels, new_widgets, changed_widgets;
    // What the rows of an array or widget held back when it was taken down to be made again, until it is.
    std::unordered_map<const object_rec*, RowsHeldBack> remade_rows_held_back;
};

// An array or widget is taken down. One made again gets back what its rows held back (`held`; null when it had no
// record); for any other that is forgotten.
inline void px_form_keep_rows_held_back(px_form_rec& form, const object_rec& object, const RowsHeldBack* held,
                                        bool again) {
    if (!again) {
        form.remade_rows_held_back.erase(&object);
    } else if (held) {
        form.remade_rows_held_back[&object] = *held;
    }
}

// The form of a screen, or of the screen that holds an object; null when it has none.
px_form_rec* px_form_of_object(const object_rec* object);

// The screen is only displayed, as in an editor: its widgets take no input.
inline bool px_screen_is_hidden(const screen_rec& screen) { return screen.has(ScreenFlag::display_only); }

// The screen's own choice of the 3-D look; nothing when it takes the application's.
std::optional<bool> px_screen_three_d(const screen_rec& screen);

// Whether the two are the same window or siblings.
bool px_screens_in_one_group(const screen_rec& one, const screen_rec& other);
// Whether the screen is a dialog that stays open below the current screen, which was brought up over it, with no dialog
// above it: its window takes clicks, and a click brings it up again, as its close box closes it.
bool px_dialog_open_below(const screen_rec& screen);

std::string px_form_get_title(const px_form_rec& form);
// A dialog window, which blocks those below.
bool px_form_is_stacked(const px_form_rec& form);
Flags<FormStyle> px_form_style_flags(const px_form_rec& form);
// True for the windows inside the frame.
bool px_form_can_resize(const px_form_rec& form);

// For the window system to report what the user did to a window.
void px_form_resized(px_form_rec& form);
void px_form_moved(px_form_rec& form);
// `offset` is the new scroll position and `extent` the size of the client area along the axis.
void px_form_scrolled(px_form_rec& form, Axis axis, int offset, int extent);

// How far the form's objects reach, at least 1 by 1; nothing while it has no window.
std::optional<PixelSize> px_form_content_extent(px_form_rec& form);

}  // namespace kov
