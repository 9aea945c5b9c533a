#include "kovgrid/editor.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "kovgrid/cells.h"
#include "kovgrid/geometry.h"
#include "kovgrid/keyboard.h"
#include "kovgrid/scrolling.h"
#include "kovgrid/selection.h"
#include "kovgrid/sizes.h"
#include "kovgrid/text_layout.h"

namespace kov::grid {
namespace {

constexpr int horizontal_margin = 2;
// The property by which an editor knows its grid's window.
constexpr const char* owner_property = "KovGridOwner";

std::string text_in(HWND editor) {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(editor)), '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(editor, text.data(), static_cast<int>(text.size()) + 1)));
    return text;
}

// In client coordinates; empty when the cell is out of the page.
RECT editor_room(const Grid& grid, kg_cell_point cell) {
    RECT room = shrunk(cell_rect(grid, cell), horizontal_margin + 1, grid.text_margin());
    room.bottom -= grid.line_height();
    // A scrolling cell is also hidden by the fixed ones.
    const RECT page = page_rect(grid), scrolling = scroll_area(grid);
    const auto edge = [](const Direction& direction, int index, LONG data, LONG scrolled) {
        return index < direction.labels ? 0 : direction.scrolls(index) ? std::max(data, scrolled) : data;
    };
    const RECT visible{edge(grid.columns, cell.column, page.left, scrolling.left),
                       edge(grid.rows, cell.row, page.top, scrolling.top), page.right, page.bottom};
    return to_client(grid, intersection(room, visible));
}

// The room with as much taken off above and below as centres one line. Several lines need all of it.
RECT editor_rect(const Grid& grid, const RECT& room, const Look& look, HFONT font) {
    const WindowDc dc(grid.window);
    const Selected selected(dc, font);
    int padding = half_of(height_of(room) - grid.text_margin() - text_metrics(dc).tmHeight + 2);
    if (!(grid.style_flags_ex & (KG_EX_HORIZONTAL_LINES | KG_EX_LINES_INSIDE))) --padding;
    return shrunk(room, 0, look.has(KG_ATTR_MULTILINE) ? std::min(padding, 0) : padding);
}

void release_editor(HWND editor, WNDPROC own_procedure) {
    SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own_procedure));
    RemovePropA(editor, owner_property);
}

// One message to the editor. Handling it may close the editor, which then must not be called any more.
class EditorMessage {
public:
    EditorMessage(Grid& grid, UINT message, WPARAM wparam, LPARAM lparam)
        : grid_(grid), edit_(grid.edit), message_(message), wparam_(wparam), lparam_(lparam) {}

    LRESULT handle() {
        switch (message_) {
            case WM_KILLFOCUS: PostMessageA(edit_.window, KGM_EDITOR_LOST_FOCUS, wparam_, lparam_); return 0;
            case KGM_EDITOR_LOST_FOCUS: end_edit(grid_, false); return 0;
            case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN: return on_key(KGM_EDITOR_KEY_DOWN);
            case WM_KEYUP:
            case WM_SYSKEYUP: return on_key(KGM_EDITOR_KEY_UP);
            case WM_CHAR: return on_character();
            case WM_MOUSEMOVE: return on_mouse_move();
            case WM_MOUSEWHEEL: return SendMessageA(grid_.window, message_, wparam_, lparam_);
            case WM_NCDESTROY: return on_destroyed_by_host();
            default: return pass_on(message_);
        }
    }

private:
    bool is_open() const { return grid_.edit.window == edit_.window; }

    LRESULT pass_on(UINT message) const {
        return is_open() ? CallWindowProcA(edit_.own_procedure, edit_.window, message, wparam_, lparam_) : 0;
    }

    LRESULT on_key(kg_message notice) {
        const bool shift = is_held(VK_SHIFT), control = is_held(VK_CONTROL), alt = HIWORD(lparam_) & KF_ALTDOWN;
        grid_.post(notice, wparam_, (shift ? KG_SHIFT : 0) | (control ? KG_CTRL : 0) | (alt ? KG_ALT : 0));
        if (message_ != WM_KEYDOWN) return pass_on(message_);

        const bool multiline = edit_.look->has(KG_ATTR_MULTILINE);
        if (wparam_ == VK_ESCAPE || (wparam_ == VK_RETURN && !multiline)) {
            end_edit(grid_, wparam_ == VK_RETURN);
            return 0;
        }
        const std::optional<Move> move = move_of(wparam_, shift);
        const bool moves_caret =
            move == Move::left || move == Move::right || (multiline && (move == Move::up || move == Move::down));
        if (!move || (moves_caret && !control)) return pass_on(message_);
        move_current_cell(grid_, *move);
        return 0;
    }

    LRESULT on_character() {
        if (wparam_ == '\t') return 0;
        grid_.post(KGM_EDITOR_CHARACTER, wparam_);
        const LRESULT result = pass_on(message_);
        const kg_attr_rec attr = edit_.look->attr();
        if (!is_open() || !edit_.look->has(KG_ATTR_TEXT_LIMIT) || !edit_.look->has(KG_ATTR_AUTO_TAB) ||
            attr.text_limit == 0)
            return result;
        if (LOWORD(Edit_GetSel(edit_.window)) >= attr.text_limit) move_current_cell(grid_, Move::tab);
        return result;
    }

    // A drag that leaves the editor goes on as the grid's selection.
    LRESULT on_mouse_move() {
        const RECT client = client_rect(edit_.window);
        const RECT near_enough = shrunk(client, -2 * horizontal_margin, -grid_.text_margin());
        if (!(wparam_ & MK_LBUTTON) || PtInRect(&near_enough, {GET_X_LPARAM(lparam_), GET_Y_LPARAM(lparam_)}))
            return pass_on(message_);
        const RECT place = to_window(client, edit_.window, grid_.window);
        const LRESULT result = pass_on(WM_LBUTTONUP);
        Edit_SetSel(edit_.window, 0, 0);
        grid_.tracking.hit = KG_HIT_CELL;
        PostMessageA(grid_.window, WM_LBUTTONDOWN, wparam_,
                     MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2));
        return result;
    }

    LRESULT on_destroyed_by_host() {
        release_editor(edit_.window, edit_.own_procedure);
        const LRESULT result = pass_on(message_);
        grid_.edit = {.cell = edit_.cell};
        return result;
    }

    Grid& grid_;
    const kg_edit_rec edit_;
    UINT message_;
    WPARAM wparam_;
    LPARAM lparam_;
};

LRESULT CALLBACK editor_procedure(HWND editor, UINT message, WPARAM wparam, LPARAM lparam) try {
    const std::shared_ptr<Grid> grid = grid_of(static_cast<HWND>(GetPropA(editor, owner_property)));
    if (!grid || grid->edit.window != editor) return DefWindowProcA(editor, message, wparam, lparam);
    return EditorMessage(*grid, message, wparam, lparam).handle();
} catch (...) {
    // Memory has run out: the edit control handles the message as it would without a grid.
    const auto own = reinterpret_cast<WNDPROC>(GetClassLongPtrA(editor, GCLP_WNDPROC));
    return own ? CallWindowProcA(own, editor, message, wparam, lparam)
               : DefWindowProcA(editor, message, wparam, lparam);
}

// Each step runs code of the host's, which may close the editor again.
void set_up_editor(Grid& grid, HWND editor, const std::string& text, HFONT font) {
    const auto is_open = [&] { return grid.edit.window == editor && IsWindow(editor); };
    grid.ask_host(KG_HOST_FILL_EDITOR, as_parameter(editor), as_parameter(text.c_str()));
    if (is_open()) SetFocus(editor);
    if (is_open()) SetWindowFont(editor, font, TRUE);
    if (const LONG style = GetWindowLongA(editor, GWL_STYLE); is_open() && (style & WS_BORDER)) {
        SetWindowLongA(editor, GWL_STYLE, style & ~WS_BORDER);
    }
    if (is_open())
        SetWindowPos(editor, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    if (!is_open()) {
        if (grid.edit.window == editor) grid.edit = {.cell = grid.edit.cell};
        return;
    }
    SetPropA(editor, owner_property, grid.window);
    grid.edit.own_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editor_procedure)));
}

}  // namespace

void request_edit(Grid& grid, kg_cell_point cell, const char* text) {
    cell = grid.clamp(cell);
    const bool row_label = cell.column < grid.columns.labels, column_label = cell.row < grid.rows.labels;
    if (!grid.has(KG_EDIT) || (row_label && column_label)) return;
    if ((row_label && !grid.has(KG_EDIT_ROW_LABELS)) || (column_label && !grid.has(KG_EDIT_COLUMN_LABELS))) return;
    const std::string initial = text ? text : cell_at(grid, cell).text;
    const kg_cell_text_rec request{cell.row, cell.column, initial.c_str()};
    grid.send(KGM_START_EDIT, 0, as_parameter(&request));
}

void start_edit(Grid& grid, kg_cell_point cell, const char* text) {
    const std::string given = text ? text : "";
    end_edit(grid, true);
    cell = grid.clamp(cell);
    const int min_height = row_text_height(grid, cell.row, cell.column);
    if (!grid.ask_host(KG_HOST_KEEP_SCROLL) || cell.column != grid.edit.cell.column) show_cell(grid, cell);

    std::string hosts_text;
    const HostDisplay display(grid, nullptr, cell, hosts_text);
    const kg_cell_rec contents = cell_at(grid, cell);
    const HFONT font = display.font_or(contents.look->font());
    const RECT room = editor_room(grid, cell);
    if (is_empty(room) || grid.edit.window) return;

    clear_selection(grid);
    grid.current = grid.edit.cell = cell;
    const RECT rect = editor_rect(grid, room, *contents.look, font);
    const kg_edit_place_rec place{rect.left, rect.top, width_of(rect), height_of(rect), cell.row, cell.column};
    const auto editor =
        reinterpret_cast<HWND>(grid.ask_host(KG_HOST_CREATE_EDITOR, as_parameter(grid.window), as_parameter(&place)));
    if (!editor) return;
    grid.edit = {.window = editor, .cell = cell, .look = contents.look, .min_height = min_height};
    set_up_editor(grid, editor, given.empty() ? contents.text : given, font);
}

bool end_edit(Grid& grid, bool keep_text) {
    if (!grid.edit.window || std::exchange(grid.edit.closing, true)) return false;
    const kg_edit_rec edit = grid.edit;
    grid.send(KGM_EDITOR_CLOSING, grid.current.row, grid.current.column);
    {
        const SelectionChange change(grid);
        grid.edit = {.cell = edit.cell};
    }
    if (edit.own_procedure) release_editor(edit.window, edit.own_procedure);
    keep_text = keep_text && IsWindow(edit.window);
    const std::string text = keep_text ? text_in(edit.window) : std::string();
    DestroyWindow(edit.window);

    const kg_cell_text_rec edited{edit.cell.row, edit.cell.column, text.c_str()};
    if (keep_text) grid.send(KGM_STORE_TEXT, 0, as_parameter(&edited));
    if (edit.cell.row < grid.rows.labels)
        set_current_cell(grid, {edit.cell.column, grid.rows.first_scrolled_into_view()});
    if (edit.cell.column < grid.columns.labels)
        set_current_cell(grid, {grid.columns.first_scrolled_into_view(), edit.cell.row});
    return true;
}

void move_editor_to_cell(Grid& grid) {
    if (!grid.edit.window) return;
    const kg_edit_rec edit = grid.edit;
    const RECT room = editor_room(grid, edit.cell);
    if (is_empty(room)) {
        end_edit(grid, false);
        return;
    }
    const HostDisplay display(grid, nullptr, edit.cell);
    const RECT rect = editor_rect(grid, room, *edit.look, display.font_or(edit.look->font()));
    MoveWindow(edit.window, rect.left, rect.top, width_of(rect) - 1, height_of(rect), TRUE);
}

HBRUSH color_editor(const Grid& grid, HDC dc) {
    const Look& look = *grid.edit.look;
    SetTextColor(dc, look.attr().text_color);
    SetBkColor(dc, look.attr().background_color);
    UnrealizeObject(look.brush());
    SetBrushOrgEx(dc, 0, 0, nullptr);
    return look.brush();
}

void fit_row_to_editor(Grid& grid) {
    const kg_edit_rec edit = grid.edit;
    if (!edit.look->has(KG_ATTR_SHRINK_ROW | KG_ATTR_GROW_ROW)) return;
    const std::string text = text_in(edit.window);
    const int wanted = std::max(edit.min_height, text_height(grid, edit.cell, text.c_str()));
    const int height = grid.rows.axis.size(edit.cell.row);
    if (edit.look->has(wanted < height ? KG_ATTR_SHRINK_ROW : KG_ATTR_GROW_ROW))
        set_row_height(grid, edit.cell.row, wanted);
}

}  // namespace kov::grid

using namespace kov::grid;

void KGTBLStartEditRequest(HWND window, int row, int column, const char* text) try {
    with_grid(window, [&](Grid& grid) { request_edit(grid, {column, row}, text); });
} catch (...) {
}
void KGTBLStartEdit(HWND window, int row, int column, const char* text) try {
    with_grid(window, [&](Grid& grid) { start_edit(grid, {column, row}, text); });
} catch (...) {
}
int KGTBLEndEdit(HWND window, int keep_text) try {
    return with_grid(window, [&](Grid& grid) { return end_edit(grid, keep_text != 0); });
} catch (...) {
    return {};
}
int KGTBLInEdit(HWND window) try { return KGTBLGetEditHandle(window) != nullptr; } catch (...) {
    return {};
}
HWND KGTBLGetEditHandle(HWND window) try {
    return with_grid(window, [](Grid& grid) { return grid.edit.window; });
} catch (...) {
    return {};
}
