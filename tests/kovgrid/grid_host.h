#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <kov/grid.h>

namespace kov::test {

// The least host: a frame with one grid of 400 by 200 pixels. It paints, draws texts and supplies an edit control.
class GridHost {
public:
    struct Message {
        UINT code;
        WPARAM wparam;
        LPARAM lparam;
        bool operator==(const Message&) const = default;
    };

    GridHost(DWORD style, int columns, int rows, DWORD style_ex = 0) {
        frame = CreateWindowExA(WS_EX_TOPMOST, "#32770", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50, 600, 400,
                                nullptr, nullptr, nullptr, nullptr);
        kg_create_rec create{serve, this, style, style_ex, columns, rows, 0, 0, {}, KG_DEFAULT_MARGIN};
        grid =
            CreateWindowA(KG_CLASS_NAME, "", WS_CHILD | WS_VISIBLE, 20, 20, 400, 200, frame, nullptr, nullptr, &create);
        SetWindowLongPtrA(grid, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrA(grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch));
        SetForegroundWindow(frame);
        SetFocus(grid);
    }
    GridHost(const GridHost&) = delete;
    GridHost& operator=(const GridHost&) = delete;
    ~GridHost() { DestroyWindow(frame); }

    HWND frame;
    HWND grid;

    // These are asked first, for host codes and for the grid's own messages.
    std::map<int, std::function<LRESULT(WPARAM, LPARAM)>> answers;
    bool records = true;
    std::vector<Message> messages;  // the grid's own
    std::vector<std::string> drawn_texts;

private:
    static LRESULT serve(void* data, int code, WPARAM wparam, LPARAM lparam) {
        GridHost& host = *static_cast<GridHost*>(data);
        if (host.answers.contains(code)) return host.answers[code](wparam, lparam);
        if (code == KG_HOST_PAINT) {
            const auto& paint = *reinterpret_cast<kg_paint_rec*>(wparam);
            paint.paint(nullptr, paint.request.hdc, &paint.request.rcPaint, reinterpret_cast<HWND>(lparam));
        } else if (code == KG_HOST_DRAW_TEXT) {
            const auto& line = *reinterpret_cast<kg_text_line_rec*>(lparam);
            ExtTextOutA(reinterpret_cast<HDC>(wparam), line.x, line.y, line.options, &line.clip, line.text, line.length,
                        nullptr);
            if (host.records) host.drawn_texts.emplace_back(line.text, line.length);
        } else if (code == KG_HOST_CREATE_EDITOR) {
            const auto& at = *reinterpret_cast<kg_edit_place_rec*>(lparam);
            constexpr DWORD style = WS_CHILD | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL;
            return reinterpret_cast<LRESULT>(CreateWindowA("edit", "", style, at.x, at.y, at.width, at.height,
                                                           host.grid, nullptr, nullptr, nullptr));
        } else if (code == KG_HOST_FILL_EDITOR) {
            SetWindowTextA(reinterpret_cast<HWND>(wparam), reinterpret_cast<const char*>(lparam));
        }
        return code == KG_HOST_COLUMNS_MOVABLE || code == KG_HOST_SORT_ARROW_HIDDEN;
    }

    static LRESULT CALLBACK watch(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        GridHost& host = *reinterpret_cast<GridHost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message >= WM_USER && host.records) host.messages.push_back({message, wparam, lparam});
        if (message >= WM_USER && host.answers.contains(message)) return host.answers[message](wparam, lparam);
        return KGTBLWindowProc(window, message, wparam, lparam);
    }
};

}  // namespace kov::test
