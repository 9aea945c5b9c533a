// The window class of the text control, and its messages.
#include <algorithm>
#include <climits>
#include <utility>

#include "mswin/boundary.h"
#include "runtime/boundary.h"
#include "runtime/text.h"
#include "widgets/fields/placement.h"
#include "widgets/record_window.h"
#include "widgets/text/text_control.h"

namespace kov {
namespace {

ATOM class_atom = 0;

LRESULT CALLBACK text_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    const auto create = [window](const CREATESTRUCTA& request) -> std::unique_ptr<TextControl> {
        const auto* settings = static_cast<const wc_text_create_rec*>(request.lpCreateParams);
        if (!settings || !settings->owner) return nullptr;
        return std::make_unique<TextControl>(window, *settings);
    };
    return mw_within_boundary(
        [&] { return wc_record_window_message<TextControl>(window, message, wparam, lparam, create); },
        message == WM_CREATE ? -1 : 0);
}
KOV_BOUNDARY(0)

}  // namespace

bool wc_text_register_class(HINSTANCE instance) {
    WNDCLASSA description{};
    description.style = CS_DBLCLKS;
    description.lpfnWndProc = text_procedure;
    description.cbWndExtra = sizeof(TextControl*);
    description.hInstance = instance;
    description.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    description.lpszClassName = text_window_class;
    if (class_atom == 0) class_atom = RegisterClassA(&description);
    return class_atom != 0;
}

TextControl* TextControl::of(HWND window) {
    if (!window || GetClassWord(window, GCW_ATOM) != class_atom) return nullptr;
    return reinterpret_cast<TextControl*>(GetWindowLongPtrA(window, 0));
}

std::optional<LRESULT> TextControl::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SIZE: lay_out(); return 0;
        case WM_SETFONT:
            if (std::exchange(font_, reinterpret_cast<HFONT>(wparam)) == reinterpret_cast<HFONT>(wparam)) return 0;
            measure_font();
            lay_out();
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
        case WM_SETFOCUS:
        case WM_KILLFOCUS: on_focus(message == WM_SETFOCUS); return 0;
        case WM_PAINT: paint(); return 0;
        case WM_PRINTCLIENT: print(reinterpret_cast<HDC>(wparam)); return 0;
        case WM_ERASEBKGND: erase(reinterpret_cast<HDC>(wparam)); return 1;
        case WM_NCPAINT: return paint_themed_frame(wparam) ? std::optional<LRESULT>(0) : std::nullopt;
        case WM_VSCROLL: on_vertical_scroll(LOWORD(wparam)); return 0;
        case WM_HSCROLL: on_horizontal_scroll(LOWORD(wparam)); return 0;
        case WM_MOUSEWHEEL: on_wheel(GET_WHEEL_DELTA_WPARAM(wparam)); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE: on_mouse(message, wparam, lparam); return 0;
        case WM_WINDOWPOSCHANGING:
            if (GetCapture() == window_) ReleaseCapture();
            return std::nullopt;
        default: break;
    }
    const bool is_private = message >= text_set_line_width && message <= text_last_reserved;
    return is_private ? handle_private_message(message, wparam, lparam) : handle_edit_message(message, wparam, lparam);
}

// Messages count the lines of an unwrapped text without a position between them.
int TextControl::from_message_position(int position) {
    if (is_wrapped()) return position;
    const int line = std::clamp(position / settings_.line_width, 0, last_line());
    return position_of({line, position - line * settings_.line_width});
}

int TextControl::to_message_position(int position) { return is_wrapped() ? position : position - line_of(position); }

std::optional<LRESULT> TextControl::handle_edit_message(UINT message, WPARAM wparam, LPARAM lparam) {
    const int first = static_cast<int>(wparam);
    switch (message) {
        case WM_SETTEXT: set_text(text_view(reinterpret_cast<const char*>(lparam))); return TRUE;
        case WM_GETTEXT: return get_text(wparam, reinterpret_cast<char*>(lparam));
        case WM_GETTEXTLENGTH:
            return is_wrapped() ? position_of({last_line(), INT_MAX}) : (settings_.line_width + 2) * (last_line() + 1);
        case EM_GETSEL: {
            const auto start = static_cast<DWORD>(to_message_position(std::min(anchor_, caret_)));
            const auto end = static_cast<DWORD>(to_message_position(std::max(anchor_, caret_)));
            if (wparam) *reinterpret_cast<DWORD*>(wparam) = start;
            if (lparam) *reinterpret_cast<DWORD*>(lparam) = end;
            return MAKELRESULT(start, end);
        }
        case EM_SETSEL: {
            const int end = static_cast<int>(lparam);
            select(from_message_position(first), end < 0 ? INT_MAX : from_message_position(end));
            return 0;
        }
        case EM_REPLACESEL:
            replace(std::min(anchor_, caret_), std::max(anchor_, caret_),
                    text_view(reinterpret_cast<const char*>(lparam)));
            return 0;
        case EM_GETRECT: *reinterpret_cast<RECT*>(lparam) = text_rect_; return 0;
        case EM_LINESCROLL: scroll_lines(static_cast<int>(lparam)); return TRUE;
        case EM_SCROLLCARET: place_caret(); return 0;
        case EM_GETLINECOUNT: return last_line() + 1;
        case EM_GETFIRSTVISIBLELINE: return top_;
        case EM_LINEINDEX:
            return first > last_line() ? -1 : to_message_position(line_start(first < 0 ? caret().line : first));
        case EM_LINELENGTH: return line_length(line_of(from_message_position(first)));
        case EM_LINEFROMCHAR: return line_of(from_message_position(first));
        default: return std::nullopt;
    }
}

std::optional<LRESULT> TextControl::handle_private_message(UINT message, WPARAM wparam, LPARAM lparam) {
    const int first = static_cast<int>(wparam);
    const int second = static_cast<int>(lparam);
    switch (message) {
        case text_set_line_width: set_line_width(first); return 0;
        case text_set_anchor: select(position_from(first, second), caret_); return second;
        case text_set_caret: select(anchor_, position_from(first, second)); return 0;
        case text_get_anchor: return get_position(anchor_, lparam);
        case text_get_caret: return get_position(caret_, lparam);
        case text_place_caret: place_caret(); return 0;
        case text_insert_lines: insert_lines(first, second); return 0;
        case text_get_edges: {
            const auto [left, right] = edge_columns(first);
            return MAKELRESULT(left, right);
        }
        case text_apply_scroll: return 0;  // no scroll is ever left pending
        default: return -1;
    }
}

int TextControl::position_from(int column, int line) { return is_wrapped() ? column : position_of({line, column}); }

LRESULT TextControl::get_position(int position, LPARAM line_pointer) {
    const TextPosition place = is_wrapped() ? TextPosition{0, position} : place_of(position);
    if (line_pointer) *reinterpret_cast<int*>(line_pointer) = place.line;
    return place.character;
}

// Unlike a standard control's, the answer counts the terminator.
LRESULT TextControl::get_text(std::size_t size, char* buffer) {
    if (size == 0) return -1;
    std::string text;
    for (int line = 0; line <= last_line() && text.size() < size; ++line) text += line_text(line);
    return static_cast<LRESULT>(copy_text({buffer, size}, text) + 1);
}

void TextControl::set_text(std::string_view text) {
    if (is_wrapped()) return;
    const std::size_t width = settings_.line_width;
    text = text.substr(0, width * lines_.size());
    const bool multi_line = (wc_window_style(window_) & ES_MULTILINE) != 0;
    settings_.last_line = multi_line ? static_cast<int>(text.size() / width) : 0;
    const bool moved_down = std::exchange(top_, 0) != 0;
    const bool moved_across = std::exchange(offset_, 0) != 0;
    caret_ = anchor_;
    for (std::string& line : lines_) {
        line = text.substr(0, width);
        text.remove_prefix(line.size());
        line.resize(width, ' ');
    }
    update_scroll_bars();
    InvalidateRect(window_, nullptr, TRUE);
    if (moved_down) notify_parent(EN_VSCROLL);
    if (moved_across) notify_parent(EN_HSCROLL);
}

}  // namespace kov
