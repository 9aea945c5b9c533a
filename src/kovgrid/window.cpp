// The window class: the life of a grid, and its messages.
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "kovgrid/cells.h"
#include "kovgrid/editor.h"
#include "kovgrid/geometry.h"
#include "kovgrid/keyboard.h"
#include "kovgrid/mouse.h"
#include "kovgrid/scrolling.h"
#include "kovgrid/sizes.h"

#ifndef _WIN64
static_assert(sizeof(kg_create_rec) == 11 * 4 && sizeof(kg_attr_rec) == 13 * 4 && sizeof(kg_cell_display_rec) == 8 * 4);
static_assert(sizeof(kg_text_line_rec) == 9 * 4 && sizeof(kg_edit_place_rec) == 6 * 4 &&
              sizeof(kg_print_job_rec) == 18 * 4);
static_assert(offsetof(kg_paint_rec, paint) == 16 * 4);
static_assert(offsetof(kg_create_rec, columns) == 4 * 4 && offsetof(kg_create_rec, vertical_margin) == 10 * 4);
static_assert(offsetof(kg_attr_rec, face_name) == 3 * 4 && offsetof(kg_attr_rec, font) == 9 * 4 &&
              offsetof(kg_attr_rec, join) == 11 * 4);
static_assert(offsetof(kg_cell_display_rec, check_box) == 7 * 4 && offsetof(kg_text_line_rec, text) == 7 * 4);
static_assert(offsetof(kg_print_job_rec, scroll_x) == 11 * 4 && offsetof(kg_print_job_rec, last_row) == 16 * 4);
#endif

namespace kov::grid {
namespace {

constexpr int standard_row_height = 20;
constexpr int standard_column_width = 80;
constexpr int margin_beside_lines = 2;
constexpr DWORD creation_only_styles = 0x30000000;

constexpr kg_attr_rec standard_cell_attr{.flags = KG_ATTR_FROM_TOP | KG_ATTR_STANDARD,
                                         .text_color = black,
                                         .background_color = default_background,
                                         .face_name = "MS Sans Serif",
                                         .size = 80,
                                         .margin = 2};

// The window's extra word points at one of these.
using Owner = std::shared_ptr<Grid>;

ATOM grid_class = 0;

// Shared by all grids, as the mouse is.
bool mouse_is_over_cells = false;
bool just_double_clicked = false;

Owner* owner_of(HWND window) {
    return GetClassWord(window, GCW_ATOM) == grid_class ? reinterpret_cast<Owner*>(GetWindowLongPtrA(window, 0))
                                                        : nullptr;
}

kg_attr_rec in_button_colors(kg_attr_rec attr) {
    attr.text_color = GetSysColor(COLOR_BTNTEXT);
    attr.background_color = GetSysColor(COLOR_BTNFACE);
    return attr;
}

kg_attr_rec standard_label_attr() {
    kg_attr_rec attr = in_button_colors(standard_cell_attr);
    attr.flags |= KG_ALIGN_CENTER;
    attr.bold = TRUE;
    return attr;
}

// False when memory runs out, which fails the window's creation; WM_DESTROY then frees what was made.
bool create(HWND window, const CREATESTRUCTA& parameters) noexcept {
    try {
        const auto* const given = static_cast<const kg_create_rec*>(parameters.lpCreateParams);
        const kg_create_rec create = given ? *given : kg_create_rec{};
        auto owner = std::make_unique<Owner>(std::make_shared<Grid>(window, create));
        Grid& grid = **owner;
        SetWindowLongPtrA(window, 0, as_parameter(owner.release()));
        set_counts(grid, create.columns, std::max(create.rows, 0));
        if (create.style_flags & KG_LABEL_SIZES_GIVEN) {
            set_row_height(grid, 0, create.label_height);
            set_column_width(grid, 0, create.label_width);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void destroy(Grid& grid) {
    end_edit(grid, false);
    if (grid.tracking.state != TrackState::none) on_button_up(grid, {}, true);
    grid.host_callback = nullptr;
    const std::unique_ptr<Owner> owner(reinterpret_cast<Owner*>(SetWindowLongPtrA(grid.window, 0, 0)));
}

// The host paints the cells through it.
int paint_for_host(void*, HDC dc, const RECT* clip, HWND window) try {
    return KGTBLPaint(window, dc, clip);
} catch (...) {
    return 0;
}

void paint(const Grid& grid) {
    kg_paint_rec request{.paint = paint_for_host};
    BeginPaint(grid.window, &request.request);
    grid.ask_host(KG_HOST_PAINT, as_parameter(&request), as_parameter(grid.window));
    EndPaint(grid.window, &request.request);
    grid.send(KGM_PAINTED);
}

void scroll(Grid& grid, void (*handle)(Grid&, WPARAM), WPARAM wparam, LPARAM lparam) {
    grid.send(KGM_BEFORE_SCROLL, wparam, lparam);
    handle(grid, wparam);
    grid.send(KGM_AFTER_SCROLL, wparam, lparam);
}

void handle_mouse(Grid& grid, UINT message, WPARAM keys, LPARAM place) {
    const POINT point{GET_X_LPARAM(place), GET_Y_LPARAM(place)};
    if (message == WM_LBUTTONUP) {
        post_mouse_notice(grid, KGM_BUTTON_UP, keys, point);
        return on_button_up(grid, point, static_cast<int>(keys) == -1 && static_cast<int>(place) == -1);
    }
    const bool after_double_click = std::exchange(just_double_clicked, message == WM_LBUTTONDBLCLK);
    if (message == WM_MOUSEMOVE) {
        if (after_double_click) return;
        mouse_is_over_cells = true;
        post_mouse_notice(grid, KGM_MOUSE_MOVE, keys, point);
        return on_mouse_move(grid, point);
    }
    SetFocus(grid.window);
    post_mouse_notice(grid, message == WM_LBUTTONDBLCLK ? KGM_DOUBLE_CLICK : KGM_BUTTON_DOWN, keys, point);
    if (message == WM_LBUTTONDOWN) on_button_down(grid, keys, point);
    if (message == WM_RBUTTONDOWN && !is_on_a_cell(grid, from_client(grid, point)))
        grid.ask_host(KG_HOST_RIGHT_CLICK_OUTSIDE);
}

// The shape follows where the mouse is, not where the last move reported it: that report can come late, and a press
// that follows it shows what it is on.
void set_cursor(Grid& grid, WPARAM window, LPARAM hit) {
    if (reinterpret_cast<HWND>(window) == grid.window && LOWORD(hit) == HTCLIENT) follow_cursor(grid);
    if (mouse_is_over_cells || !grid.tracking.cursor) {
        apply_cursor(grid);
    } else {
        choose_cursor(grid, KG_HIT_NONE);
    }
}

// Nothing when the default procedure is to handle the message, or to handle it too.
std::optional<LRESULT> handle_input(Grid& grid, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_KEYDOWN:
            if (wparam == VK_ESCAPE && on_escape(grid)) return 0;
            return on_key_down(grid, wparam) ? std::optional<LRESULT>(0) : std::nullopt;
        case WM_CHAR: on_character(grid, wparam, lparam); return 0;
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK: handle_mouse(grid, message, wparam, lparam); return 0;
        case WM_NCMOUSEMOVE: mouse_is_over_cells = false; return std::nullopt;
        case WM_SETCURSOR: set_cursor(grid, wparam, lparam); return 0;
        case WM_CAPTURECHANGED: on_capture_lost(grid, reinterpret_cast<HWND>(lparam)); return 0;
        case WM_TIMER: on_auto_scroll_timer(grid); return 0;
        case WM_HSCROLL: scroll(grid, on_horizontal_scroll, wparam, lparam); return 0;
        case WM_VSCROLL: scroll(grid, on_vertical_scroll, wparam, lparam); return 0;
        case WM_MOUSEWHEEL: scroll(grid, on_wheel, wparam, lparam); return 0;
        default: return std::nullopt;
    }
}

std::optional<LRESULT> handle_window(Grid& grid, UINT message, WPARAM wparam, LPARAM lparam) {
    const bool is_from_editor = grid.edit.window && lparam == as_parameter(grid.edit.window);
    switch (message) {
        case WM_DESTROY: destroy(grid); return std::nullopt;
        case WM_SIZE:
            if (grid.has(KG_RIGHT_TO_LEFT)) grid.invalidate();
            [[fallthrough]];
        case WM_SHOWWINDOW: update_scroll_range(grid); return std::nullopt;
        case WM_WINDOWPOSCHANGED: move_editor_to_cell(grid); return std::nullopt;
        case WM_KILLFOCUS:
            if (grid.tracking.moves_columns()) grid.send(KGM_TRACKING_LOST_FOCUS);
            [[fallthrough]];
        case WM_SETFOCUS: invalidate_cell(grid, grid.current); return 0;
        case WM_PAINT: paint(grid); return 0;
        case WM_PRINTCLIENT: KGTBLPaint(grid.window, reinterpret_cast<HDC>(wparam), nullptr); return 0;
        case WM_SYSCOLORCHANGE:
            set_default_look(grid, *grid.label_look, in_button_colors(grid.label_look->attr()));
            return 0;
        case WM_COMMAND:
            if (is_from_editor && HIWORD(wparam) == EN_UPDATE) fit_row_to_editor(grid);
            return 0;
        case WM_CTLCOLOREDIT:
            return is_from_editor ? as_parameter(color_editor(grid, reinterpret_cast<HDC>(wparam))) : 0;
        default: return handle_input(grid, message, wparam, lparam);
    }
}

// The grid's own answers to what it sends itself. All that is not here is answered with 0.
std::optional<LRESULT> handle_message(Grid& grid, UINT message, WPARAM wparam, LPARAM lparam) {
    const auto* const cell = reinterpret_cast<const kg_cell_text_rec*>(lparam);
    if (message >= KGM_FIRST_QUERY && message <= KGM_LAST_QUERY) return TRUE;
    switch (message) {
        case KGM_START_EDIT:
            if (cell) start_edit(grid, {cell->column, cell->row}, cell->text);
            return 0;
        case KGM_STORE_TEXT:
            if (cell) set_text_and_fit(grid, {cell->column, cell->row}, cell->text);
            return 0;
        case KGM_MAY_RESIZE_COLUMN:
        case KGM_MAY_RESIZE_ROW: return TRUE;
        case KGM_COLUMN_RESIZED:
            apply_dragged_width(grid, static_cast<int>(wparam), static_cast<int>(lparam));
            return 0;
        case KGM_ROW_RESIZED: apply_dragged_height(grid, static_cast<int>(wparam), static_cast<int>(lparam)); return 0;
        case KGM_CHOOSE_CURSOR: choose_cursor(grid, wparam); return 0;
        default: return handle_window(grid, message, wparam, lparam);
    }
}

template <typename Change>
void restyle(HWND window, Change change) {
    with_grid(window, [&](Grid& grid) {
        change(grid);
        grid.invalidate();
    });
}

}  // namespace

kg_grid_rec::kg_grid_rec(HWND grid_window, const kg_create_rec& create)
    : window(grid_window),
      host_callback(create.host_callback),
      host_data(create.host_data),
      style_flags(create.style_flags & ~creation_only_styles),
      style_flags_ex(create.style_flags_ex),
      vertical_margin(create.vertical_margin),
      rows(standard_row_height + line_height(), standard_row_height + line_height()),
      columns(standard_column_width / 2, standard_column_width),
      attr_pool(grid_window),
      cell_look(attr_pool.intern(standard_cell_attr)),
      label_look(attr_pool.intern(standard_label_attr())) {}

int kg_grid_rec::text_margin() const {
    if (LOWORD(vertical_margin) != KG_DEFAULT_MARGIN) return static_cast<int16_t>(vertical_margin);
    return style_flags_ex & KG_EX_HORIZONTAL_LINES ? margin_beside_lines : 0;
}

std::shared_ptr<Grid> grid_of(HWND window) {
    const Owner* const owner = owner_of(window);
    return owner ? *owner : nullptr;
}

}  // namespace kov::grid

using namespace kov::grid;

LRESULT CALLBACK KGTBLWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    constexpr LRESULT creation_failed = -1;
    if (message == WM_CREATE && !create(window, *reinterpret_cast<const CREATESTRUCTA*>(lparam))) {
        return creation_failed;
    }
    const std::optional<LRESULT> answer =
        with_grid(window, [&](Grid& grid) { return handle_message(grid, message, wparam, lparam); });
    return answer ? *answer : DefWindowProcA(window, message, wparam, lparam);
} catch (...) {
    return {};
}

void KGTBLSetFlags(HWND window, DWORD flags) try {
    restyle(window, [&](Grid& grid) { grid.style_flags = flags; });
} catch (...) {
}
void KGTBLSetFlagsEx(HWND window, DWORD flags) try {
    restyle(window, [&](Grid& grid) { grid.style_flags_ex = flags; });
} catch (...) {
}
DWORD KGTBLGetFlags(HWND window) try {
    return with_grid(window, [](Grid& grid) { return grid.style_flags; });
} catch (...) {
    return {};
}
DWORD KGTBLGetFlagsEx(HWND window) try {
    return with_grid(window, [](Grid& grid) { return grid.style_flags_ex; });
} catch (...) {
    return {};
}
void KGTBLSetOutsideColor(HWND window, COLORREF color) try {
    restyle(window, [&](Grid& grid) { grid.outside_color = color; });
} catch (...) {
}
void KGTBLSetGridColor(HWND window, COLORREF horizontal, COLORREF vertical) try {
    restyle(window, [&](Grid& grid) {
        grid.rows.line_color = horizontal;
        grid.columns.line_color = vertical;
    });
} catch (...) {
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    const WNDCLASSA description{.style = CS_GLOBALCLASS | CS_DBLCLKS,
                                .lpfnWndProc = KGTBLWindowProc,
                                .cbWndExtra = sizeof(Owner*),
                                .hInstance = instance,
                                .lpszClassName = KG_CLASS_NAME};
    grid_class = RegisterClassA(&description);
    if (!grid_class)
        MessageBoxA(nullptr, "DllMain(): RegisterClass() failed", "Error - KOVGRID.DLL", MB_ICONEXCLAMATION);
    return grid_class != 0;
}
