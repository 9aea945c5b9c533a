// What the shell's window procedures and message loop ask of the components above it: the native controls, the menus
// and the toolbar library. A component fills its slots before sm_px_setup; an empty slot does nothing and answers 0.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "mswin/edit_commands.h"
#include "mswin/window_records.h"

namespace kov {

struct mw_screen_window_rec;

template <typename Signature>
class ShellHook;

template <typename Result, typename... Parameters>
class ShellHook<Result(Parameters...)> {
public:
    void operator=(Result (*function)(Parameters...)) { function_ = function; }
    explicit operator bool() const { return function_ != nullptr; }
    Result operator()(Parameters... arguments) const { return function_ ? function_(arguments...) : Result(); }

private:
    Result (*function_)(Parameters...) = nullptr;
};

enum class StatusBarFlag : unsigned { system_colors = 0x1, pure_colors = 0x2, etched_in = 0x100 };

// As the INI file gives them.
struct StatusBarSettings {
    static constexpr int automatic_height = -1;

    COLORREF background = 0;
    COLORREF highlight = 0;
    COLORREF shadow = 0;
    COLORREF text = 0;
    int height = automatic_height;
    int shadow_width = 0;
    unsigned flags = 0;  // of StatusBarFlag
    std::string font;
};

// What the application has set for all tooltips; 0 where it has set nothing.
struct TooltipSettings {
    int style = 0;
    int initial_delay = 0;
    int autopop_delay = 0;
};
extern TooltipSettings mw_tooltip_settings;

// The notification code of the WM_COMMAND by which the status bar reports the mouse, and the message that it answers
// meanwhile with the character under the pointer and, in the high word, the mouse message.
inline constexpr int status_bar_mouse_code = 1;
inline constexpr UINT status_bar_query_mouse = WM_USER + 103;

// Asks the text control for its caret: it answers the column (word-wrapped: the offset) and writes the line, from 0,
// to the int that lParam points to.
inline constexpr UINT text_get_caret = 0x504;

// Posted to the frame to show help: on the highlighted menu item when wParam is MSGF_MENU, else on the current field.
inline constexpr UINT frame_help_message = WM_USER + 100;

// The WM_COMMAND ids of the accelerator table, which the Edit menu shares.
inline constexpr int edit_cut_command = EDIT_CUT_COMMAND;
inline constexpr int edit_delete_command = EDIT_DELETE_COMMAND;
inline constexpr int edit_paste_command = EDIT_PASTE_COMMAND;
inline constexpr int edit_copy_command = EDIT_COPY_COMMAND;

enum class TabSelectionStep { before_change = 1, after_change = 2 };

// A bool answer says that the message was dealt with.
struct ShellHooks {
    // The status bar. Without one, the MDI client fills the frame.
    ShellHook<HWND(HWND frame, const StatusBarSettings&)> status_bar_create;
    ShellHook<void(std::string_view font)> status_bar_set_font;
    ShellHook<void()> status_bar_fit_client;
    ShellHook<void(const DRAWITEMSTRUCT&)> status_bar_draw_pane;
    ShellHook<void(int virtual_key)> status_bar_show_lock_key;

    // Controls and graphs.
    ShellHook<bool(const MSG&, int filter_code)> help_key_filter;
    ShellHook<HBRUSH(HDC)> dialog_3d_color;
    ShellHook<void(const DRAWITEMSTRUCT&)> draw_button;
    ShellHook<void(mw_screen_window_rec&, HDC)> paint_graphs;  // those that lie on no tab card
    ShellHook<bool(const WindowMessage&)> screen_tooltip_text;
    ShellHook<void(const WindowMessage&)> screen_tooltip_relay;  // any message of a screen window
    ShellHook<void(mw_window_rec&)> screen_tooltip_add;          // a screen's window that has just been made
    ShellHook<bool()> combo_close_drop_down;
    ShellHook<int(mw_window_rec&)> combo_load_choices;  // answers their number
    ShellHook<void(mw_window_rec&)> combo_finish_mouse;
    ShellHook<void(mw_window_rec&, int occurrence)> list_pressed;
    // A tab control's selection is about to change, or has changed.
    ShellHook<void(HWND tab_control, TabSelectionStep)> tab_selection;

    // Grids, by their window.
    ShellHook<bool()> grid_cancel_capture;  // true when a grid had the mouse
    ShellHook<bool(HWND)> grid_is_editing;
    // Whether a press on the grid's editor makes a double click with the last press on its cells.
    ShellHook<bool(HWND, const MousePress&)> grid_click_completed;
    ShellHook<int(HWND)> grid_current_row;  // from 1
    ShellHook<void(mw_screen_window_rec&)> grid_refresh_editor;

    // Menus.
    ShellHook<bool(const WindowMessage&)> menu_command;
    ShellHook<void(HMENU)> edit_menu_update;
    ShellHook<bool(const WindowMessage&)> menu_select;
    // For the parameters of the last WM_MENUSELECT; false when they name no entry of the application's.
    ShellHook<bool(WPARAM item, HMENU)> menu_help;

    // The toolbar library.
    ShellHook<void()> toolbars_idle;
    ShellHook<bool(MSG&)> toolbars_pre_translate;
    ShellHook<bool(const WindowMessage&)> toolbars_notify;
    ShellHook<void()> toolbars_colors_changed;
    ShellHook<void()> toolbars_tooltips_changed;  // see mw_tooltip_settings
    ShellHook<void(HWND)> toolbars_add_status_bar;
    ShellHook<bool(const WindowMessage&)> toolbars_status_bar_message;
    ShellHook<void(RECT&)> toolbars_client_rect;  // lays the bars out and gives what they leave of the frame
    // The window for a screen that is shown in a pane, or null; `outer` receives the pane's.
    ShellHook<HWND(mw_screen_window_rec&, HWND& outer)> pane_window_create;
    ShellHook<bool(mw_screen_window_rec&)> pane_window_destroy;

    // Data exchange with other programs: a screen's window has gone.
    ShellHook<void(const std::string& screen_name)> screen_window_destroyed;
};

inline ShellHooks mw_hooks;

}  // namespace kov
