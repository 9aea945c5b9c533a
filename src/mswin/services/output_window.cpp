#include "mswin/services/output_window.h"

#include <algorithm>
#include <utility>

#include "mswin/boundary.h"
#include "mswin/context.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "screen/dialogue/screen_manager.h"

namespace kov {
namespace {

constexpr const char* window_class = "Output Messages From ";
constexpr UINT update_message = WM_USER + 1;
constexpr size_t most_characters = 1 << 20;

struct Output {
    HWND window = nullptr;
    HWND edit = nullptr;
    std::string pending;   // printed, and not yet given to a window
    std::string buffered;  // waiting for the update message
    bool update_posted = false;
    bool out_of_space = false;
};

Output& output() { return immortal<Output>(); }

void replace(size_t start, size_t end, const std::string& text) {
    SendMessageA(output().edit, EM_SETSEL, start, static_cast<LPARAM>(end));
    SendMessageA(output().edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

// When the control is full, its oldest fifth gives way. Text that still finds no room waits for the next update,
// and of that only the newest that the control could ever hold.
void flush() {
    constexpr int most_attempts = 6;
    std::string& text = output().buffered;
    text.erase(0, text.size() - std::min(text.size(), most_characters));
    for (int attempt = 0; attempt < most_attempts && !text.empty(); ++attempt) {
        const auto length = static_cast<size_t>(GetWindowTextLengthA(output().edit));
        output().out_of_space = length + text.size() > most_characters;
        if (!output().out_of_space) {
            replace(length, length, text);
            text.clear();
        } else {
            replace(0, std::max(length / 5, text.size() + 1), "");
        }
    }
    SendMessageA(output().edit, EM_SCROLLCARET, 0, 0);
}

bool create_edit(HWND parent) {
    constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_READONLY | ES_MULTILINE;
    output().edit = CreateWindowExA(0, "EDIT", "", style, 0, 0, 0, 0, parent, nullptr, mw_context().instance, nullptr);
    SendMessageA(output().edit, EM_SETLIMITTEXT, most_characters, 0);
    return output().edit != nullptr;
}

LRESULT CALLBACK output_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary(
        [&]() -> LRESULT {
            switch (message) {
                case WM_CREATE: return create_edit(window) ? 0 : -1;
                case WM_DESTROY:
                    output().window = output().edit = nullptr;
                    output().buffered.clear();
                    output().update_posted = false;
                    return 0;
                case WM_SIZE: MoveWindow(output().edit, -1, -1, LOWORD(lparam) + 2, HIWORD(lparam) + 2, TRUE); return 0;
                case WM_ERASEBKGND: return 1;
                case WM_COMMAND:
                    if (HIWORD(wparam) == EN_ERRSPACE) output().out_of_space = true;
                    return 0;
                case update_message:
                    output().update_posted = false;
                    flush();
                    ShowWindow(window, SW_SHOW);
                    SetActiveWindow(window);
                    return 0;
                default: return DefWindowProcA(window, message, wparam, lparam);
            }
        },
        message == WM_CREATE ? -1 : 0);
}
KOV_BOUNDARY(0)

HWND create_window() {
    const WNDCLASSA description{.lpfnWndProc = output_procedure,
                                .hInstance = mw_context().instance,
                                .hIcon = LoadIconA(nullptr, IDI_APPLICATION),
                                .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                .hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                                .lpszClassName = window_class};
    RegisterClassA(&description);
    return CreateWindowExA(0, window_class, (window_class + mw_context().app_name).c_str(), WS_OVERLAPPEDWINDOW,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                           mw_context().instance, nullptr);
}

void append(std::string_view text) {
    if (!output().window) output().window = create_window();
    if (!output().window) return;
    output().buffered += with_windows_line_ends(text);
    if (std::exchange(output().update_posted, true)) return;
    if (!PostMessageA(output().window, update_message, 0, 0)) SendMessageA(output().window, update_message, 0, 0);
}

}  // namespace

int mw_output_print(const char* text, int newline) {
    output().pending += text_view(text);
    if (newline) output().pending += '\n';
    return 0;
}

void mw_output_show_pending() {
    if (output().pending.empty()) return;
    const std::string text = std::exchange(output().pending, {});
    const ShellContext& context = mw_context();
    if (rt_screen_manager_running()) {
        append(text);
    } else if (!context.has(ShellFlag::quit)) {
        MessageBoxA(context.intro_wnd ? context.intro_wnd : context.frame_wnd, text.c_str(), context.app_name.c_str(),
                    MB_OK);
    }
}

void mw_output_close() {
    mw_output_show_pending();
    if (output().window) DestroyWindow(output().window);
}

std::string with_windows_line_ends(std::string_view text) {
    return replace_all(replace_all(replace_all(text, "\r\n", "\n"), "\r", "\n"), "\n", "\r\n");
}

}  // namespace kov
