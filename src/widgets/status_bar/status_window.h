// A window that shows the status line in panes, one for each section of the current layout. It is either a common
// status bar, which draws the frames and leaves the texts to us, or a window of our own class that paints everything.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mswin/gdi/gdi_cache.h"
#include "mswin/shell_hooks.h"

namespace kov {

inline constexpr const char* status_window_class = "kovmessagetext";

// The window's own messages. Sizes are answered as MAKELONG(width, height).
inline constexpr UINT status_bar_inner_size = WM_USER + 100;
inline constexpr UINT status_bar_text_extent = WM_USER + 101;    // of wParam characters at lParam
inline constexpr UINT status_bar_size_for = WM_USER + 102;       // wParam characters
inline constexpr UINT status_bar_truncate_runs = WM_USER + 104;  // at column wParam
inline constexpr UINT status_bar_insert_run = WM_USER + 105;     // the StatusRun at lParam, or a plain one at wParam
inline constexpr UINT status_bar_set_kinds = WM_USER + 111;      // wParam SBS_ kinds at lParam
inline constexpr UINT status_bar_initialise = WM_USER + 112;  // the StatusBarSettings at lParam, a first text at wParam

// The colours of the text from a column on, up to the next run.
struct StatusRun {
    int start = 0;
    int background_mode = TRANSPARENT;
    unsigned flags = 0;  // of StatusBarFlag
    COLORREF text = 0;
    COLORREF background = 0;
};

class wc_statusbar_rec {
public:
    static void register_class(HINSTANCE instance);
    // Puts a common status bar under our procedure.
    static wc_statusbar_rec& adopt(HWND common_bar, const StatusBarSettings& settings);
    // Null for any other window.
    static wc_statusbar_rec* of(HWND window);

    // Each repaints only from the first column that changes.
    void set_text(std::string_view text);
    // A run ends all that begin at or after it. The caller has the columns repainted.
    void insert_run(const StatusRun& run);
    void truncate_runs(int column);
    void invalidate_from(int column) const;
    StatusRun plain_run(int start) const;

    void set_font(Font font);
    // Divides the width among the sections of the current layout.
    void lay_out();
    void draw_pane(HDC dc, int pane) const;

private:
    wc_statusbar_rec(HWND window, WNDPROC previous, const StatusBarSettings& settings);
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    bool paints_itself() const { return previous_ == nullptr; }
    std::optional<LRESULT> handle(const WindowMessage& event);
    std::optional<LRESULT> handle_private(const WindowMessage& event);
    std::optional<LRESULT> handle_as_own_window(const WindowMessage& event);
    std::optional<LRESULT> paint_in_own_colors(const WindowMessage& event);
    std::optional<LRESULT> paint_as_common_bar(const WindowMessage& event) const;
    LRESULT pass_on(const WindowMessage& event) const;
    void set_control_height(int height) const;
    void report_mouse(const WindowMessage& event);
    int column_at(POINT point) const;
    LRESULT size_for(int characters) const;

    int pane_count() const { return static_cast<int>(edges_.size()); }
    int kind_of(int pane) const;
    RECT pane_rect(int pane) const;
    RECT inner_rect() const;
    TEXTMETRICA text_metrics() const;
    int text_width(std::string_view text) const;
    int section_width(int kind, int characters) const;
    // The pane's part of the text, and the column that it begins at.
    std::pair<std::string_view, int> pane_text(int pane) const;

    void paint(HDC dc) const;
    void fill_background(HDC dc) const;
    void draw_frame(HDC dc, const RECT& outer) const;
    void draw_runs(HDC dc, int pane, const RECT& area) const;

    HWND window_;
    WNDPROC previous_;  // null in a window of our own class
    StatusBarSettings settings_;
    int border_;
    HFONT font_;
    Font kept_font_;
    std::string text_;
    std::vector<StatusRun> runs_;  // by their start; the first is at column 0
    std::vector<int> edges_;       // the right one of each pane
    std::vector<int> kinds_;
    std::optional<WindowMessage> mouse_;  // while the parent is being told of it
};

// The word of an indicator section; empty for any other kind.
std::string_view wc_statusbar_indicator_word(int kind);

}  // namespace kov
