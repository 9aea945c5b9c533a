#include "screen/mouse/window_sizing.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include <kov/cursor.h>
#include <kov/display_attributes.h>
#include <kov/help.h>
#include <kov/keys.h>
#include <kov/menus.h>
#include <kov/messages.h>
#include <kov/mouse.h>
#include <kov/options.h>

#include "menus/menu/character_menus.h"
#include "menus/menu/manager.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "screen/cursor/current_field.h"
#include "screen/dialogue/dialogue_loop.h"
#include "screen/display/display.h"
#include "screen/display/emphasis.h"
#include "screen/display/marks.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_reader.h"
#include "screen/messages/status_line.h"
#include "screen/mouse/mouse_state.h"
#include "screen/objects/labels.h"
#include "screen/windows/open_options.h"
#include "screen/windows/viewport.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_open.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr const char* sizing_menu = "sm_win_size_menu";
constexpr const char* sizing_help_screen = "kmviewhl";
constexpr int all_the_way = max_screen_size;

enum class SizingMode { move, resize, offset };

// The window along the lines or along the columns.
struct SizingAxis {
    void step(SizingMode mode, int count) {
        if (mode == SizingMode::move) {
            position = std::max(display_begin, std::min(position + count, display_end - size));
        } else if (mode == SizingMode::resize) {
            const int largest = std::min(display_end - position, screen_size);
            size = std::min(std::max(size + count, least_size), largest);
            offset = std::min(offset, screen_size - size);
        } else {
            offset = std::clamp(offset + count, 0, screen_size - size);
        }
    }

    int last() const { return position + size - 1; }
    // The stride of the paging and tab keys: a share of the display, but no more than the window.
    int stride(int shares) const { return std::min(std::max(display_end / shares, 2), size); }

    int position;  // on the display
    int size;
    int offset;  // of the first visible cell within the screen
    int least_size;
    int screen_size;
    int display_begin;
    int display_end;
};

// The stars that show the window's four corners and the handle that the keys work on. Each is a window of its own;
// memory that runs out as they are made takes away those made already.
class SizingMarkers {
    static constexpr size_t marker_count = 5;

public:
    SizingMarkers() {
        const ScopedValue internal(scr_internal_open, true);
        const ScopedValue plain_window(win_open_options, {});
        try {
            for (ScreenHandle& handle : handles_) open_marker(handle);
        } catch (const std::exception&) {
            take_away();
            throw;
        }
    }
    SizingMarkers(const SizingMarkers&) = delete;
    SizingMarkers& operator=(const SizingMarkers&) = delete;

    ~SizingMarkers() { take_away(); }

    void place(const SizingAxis& lines, const SizingAxis& columns, SizingMode mode) const {
        const int middle_line = (lines.position + lines.last()) / 2;
        const int handle_line = mode == SizingMode::move     ? lines.position
                                : mode == SizingMode::resize ? lines.last()
                                                             : middle_line;
        const ScreenPoint points[marker_count] = {{lines.position, columns.position},
                                                  {lines.position, columns.last()},
                                                  {lines.last(), columns.position},
                                                  {lines.last(), columns.last()},
                                                  {handle_line, (columns.position + columns.last()) / 2}};
        for (size_t index = 0; index < handles_.size(); ++index) {
            screen_rec* marker = find_screen(handles_[index]);
            if (marker) win_set_viewport(*marker, {.line = points[index].line, .column = points[index].column});
        }
    }

private:
    static void open_marker(ScreenHandle& handle) {
        auto marker = std::make_unique<screen_rec>();
        marker->lines = marker->columns = 1;
        marker->attribute = WHITE;
        marker->flags.set(ScreenFlag::cursor_hidden);
        {
            // The stack owns the marker once it is on it.
            const ScopeExit to_the_stack([&] {
                if (win_stack_number(*marker) < 0) return;
                handle = marker->handle;
                static_cast<void>(marker.release());
            });
            win_open_screen(*marker, {0, 0}, false);
        }
        scr_label_create(*find_screen(handle), 0, 0, 1, HILIGHT | WHITE, "*");
    }

    // Whatever memory does.
    void take_away() noexcept {
        for (auto handle = handles_.rbegin(); handle != handles_.rend(); ++handle) {
            if (screen_rec* marker = find_screen(*handle)) {
                current_screen = marker;
                win_discard_screen();
            }
        }
    }

    std::array<ScreenHandle, marker_count> handles_{};
};

// The menu bar, the status line and the emphasis for as long as a window is being sized.
class SizingSurroundings {
public:
    explicit SizingSurroundings(screen_rec& window) {
        win_emphasis_off(window);
        emphasis_ = std::exchange(options[EMPHASIS], 0);
        change_item("sm_wsz_next", MNI_ACTIVE, window.below != nullptr);
        has_menu_ = sm_menu_install(MNS_OVERRIDE, MNL_APPLIC, system_menu_script, sizing_menu) == MNERR_OK;
    }
    SizingSurroundings(const SizingSurroundings&) = delete;
    SizingSurroundings& operator=(const SizingSurroundings&) = delete;

    ~SizingSurroundings() {
        options[EMPHASIS] = emphasis_;
        if (current_screen) win_emphasis_on(*current_screen);
        if (has_menu_) sm_menu_remove(MNS_OVERRIDE);
        scr_status_text_restore(message_);
    }

    static void show_mode(SizingMode mode) {
        change_item("sm_wsz_move", MNI_INDICATOR, mode == SizingMode::move);
        change_item("sm_wsz_resize", MNI_INDICATOR, mode == SizingMode::resize);
        change_item("sm_wsz_offset", MNI_INDICATOR, mode == SizingMode::offset);
        const int message = mode == SizingMode::move     ? SM_WINDOW_MOVE
                            : mode == SizingMode::resize ? SM_WINDOW_RESIZE
                                                         : SM_WINDOW_OFFSET;
        sm_d_msg_line(sm_msg_get(message), WHITE);
    }

private:
    static void change_item(const char* item, int property, bool on) {
        sm_n_mnitem_change(MNL_APPLIC, system_menu_script, sizing_menu, item, property, on, nullptr);
    }

    const std::optional<StatusMessage> message_ = scr_status_text_get();
    int emphasis_ = 0;
    bool has_menu_ = false;
};

bool has_fixed_size(const screen_rec& window) {
    return window.has(ScreenFlag::not_resizable) && !window.has(ScreenFlag::display_only);
}

class WindowSizing {
public:
    WindowSizing(const screen_rec& window, SizingMode mode, std::optional<FrameGrip> grip)
        : handle_(window.handle),
          border_(window.style.has(ScreenStyle::border) ? 1 : 0),
          fixed_size_(has_fixed_size(window)),
          start_(win_viewport_of(window)),
          lines_{start_.line,
                 start_.lines,
                 window.first_visible_line,
                 1 + 2 * border_,
                 window.lines,
                 menu_char_reserved_lines(),
                 display_state.usable_lines},
          columns_{start_.column,        start_.columns, window.first_visible_column,
                   1 + 2 * border_,      window.columns, 0,
                   display_state.columns},
          mode_(mode),
          grip_(grip) {}

    int run() {
        {
            const SizingMarkers markers;
            std::optional<SizingMode> shown;
            do {
                screen_rec* window = find_screen(handle_);
                if (!window) return -1;
                if (std::exchange(shown, mode_) != mode_) SizingSurroundings::show_mode(mode_);
                win_set_viewport(*window, viewport());
                markers.place(lines_, columns_, mode_);
            } while (take(sm_getkey()));
        }
        return apply();
    }

private:
    Viewport viewport() const {
        return {lines_.position, columns_.position,       lines_.size,
                columns_.size,   lines_.offset + border_, columns_.offset + border_};
    }

    void step(int lines, int columns) {
        lines_.step(mode_, lines);
        columns_.step(mode_, columns);
    }

    // False when the key ends the sizing.
    bool take(int key) {
        if (key == close_application_key) sm_ungetkey(key);
        if (key == close_application_key || key == ABORT) return false;
        if (grip_) return key == MOUS && follow_pointer();
        return take_movement(key) || take_command(key);
    }

    bool follow_pointer() {
        const bool sideways = grip_ == FrameGrip::top || grip_ == FrameGrip::corner;
        step(mouse_state.line - pointer_.line, sideways ? mouse_state.column - pointer_.column : 0);
        pointer_ = {mouse_state.line, mouse_state.column};
        return mouse_state.left.down;
    }

    bool take_movement(int key) {
        constexpr int page_shares = 3;
        constexpr int tab_shares = 10;
        switch (key) {
            case LARR: step(0, -1); break;
            case RARR: step(0, 1); break;
            case UARR: step(-1, 0); break;
            case DARR: step(1, 0); break;
            case HOME: step(-all_the_way, -all_the_way); break;
            case EMOH: step(all_the_way, all_the_way); break;
            case BACK: step(0, -columns_.stride(tab_shares)); break;
            case TAB: step(0, columns_.stride(tab_shares)); break;
            case SPGU: step(-lines_.stride(page_shares), 0); break;
            case SPGD: step(lines_.stride(page_shares), 0); break;
            case ZOOM:
                for (SizingAxis* axis : {&lines_, &columns_}) {
                    axis->step(SizingMode::move, -all_the_way);
                    if (!fixed_size_) axis->step(SizingMode::resize, all_the_way);
                }
                break;
            default: return false;
        }
        return true;
    }

    bool take_command(int key) {
        switch (key) {
            case PF2: mode_ = SizingMode::move; break;
            case PF3: mode_ = fixed_size_ ? SizingMode::move : SizingMode::resize; break;
            case PF4: mode_ = SizingMode::offset; break;
            case VWPT:
                if (mode_ == SizingMode::offset) return false;
                mode_ = mode_ == SizingMode::move && !fixed_size_ ? SizingMode::resize : SizingMode::offset;
                break;
            case HELP:
            case FHLP: sm_hlp_by_name(sizing_help_screen); break;
            case JCTL: app_run_key_ctrl_nested(JCTL); break;
            case MOUS: break;
            case EXIT:
            case XMIT:
            case NL:
            case PF5: return false;
            default: sm_bel(); break;
        }
        return true;
    }

    int apply() const {
        screen_rec* window = find_screen(handle_);
        const bool resized = lines_.size != start_.lines || columns_.size != start_.columns;
        if (!window || (resized && scr_set_size_of(*window, lines_.size, columns_.size) < 0)) return -1;

        win_set_viewport(*window, viewport());
        if (window == current_screen) win_keep_cursor_visible();
        return 0;
    }

    const ScreenHandle handle_;
    const int border_;
    const bool fixed_size_;
    const Viewport start_;
    SizingAxis lines_;
    SizingAxis columns_;
    SizingMode mode_;
    const std::optional<FrameGrip> grip_;
    ScreenPoint pointer_{mouse_state.line, mouse_state.column};
};

int win_size_loop(SizingMode mode, std::optional<FrameGrip> grip) {
    static bool running = false;
    const bool in_exchange = !inp_input_state.empty() && !inp_input_state.has(InputState::message_window);
    if (display_hook || running || in_exchange || !stack_top) return -1;

    screen_rec& window = *stack_top;
    if (mode == SizingMode::move && window.has(ScreenFlag::no_empty_test)) return -1;
    if (mode == SizingMode::resize && has_fixed_size(window)) return -1;

    const ScopedValue guard(running, true);
    current_screen = &window;
    const SizingSurroundings surroundings(window);
    return WindowSizing(window, mode, grip).run();
}

}  // namespace

int win_size_with_mouse(FrameGrip grip) {
    const SizingMode mode = grip == FrameGrip::top     ? SizingMode::move
                            : grip == FrameGrip::right ? SizingMode::offset
                                                       : SizingMode::resize;
    return win_size_loop(mode, grip);
}

}  // namespace kov

int sm_winsize(void) try { return kov::win_size_loop(kov::SizingMode::move, std::nullopt); }
KOV_BOUNDARY(-1)
