// A host for the toolbar and splitter library, with a frame window and no run-time.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <kov/properties.h>

#include "kovmfc/service_table.h"
#include "support/windows/desktop.h"

namespace kov {

// The library sees none of the host's records from inside, so these are the test's own.
struct picture_rec {
    COLORREF color;
};
struct object_rec {
    std::map<std::pair<int, int>, std::string> sizes;
    bool fixed = false;
    RECT rect{};
};
struct screen_rec {
    PaneElement* pane = nullptr;
    bool hidden = false;
};
struct px_form_rec {};
struct KFILE {
    std::string bytes;
    size_t position = 0;
    int error = 0;
};

namespace test {

inline RECT window_rect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

inline std::pair<int, int> size_of(const RECT& rect) { return {rect.right - rect.left, rect.bottom - rect.top}; }

class LibraryTest : public ::testing::Test {
protected:
    static constexpr int picture_side = 24;
    static constexpr SIZE cell{8, 16};

    LibraryTest() {
        host = this;
        const WNDCLASSA description{.lpfnWndProc = procedure,
                                    .hInstance = context.instance,
                                    .hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE),
                                    .lpszClassName = "kovform"};
        RegisterClassA(&description);
        frame = context.frame_wnd = CreateWindowA("kovform", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 600, 450,
                                                  nullptr, CreateMenu(), context.instance, nullptr);
        fill_table();
        sm_PxMfcInitToolBar(&table);
        sm_PxMwRegisterSplitter(context.instance, &table);
        SetForegroundWindow(frame);
        pump_messages();
    }
    ~LibraryTest() override {
        sm_PxMfcCleanUp(&table);
        DestroyWindow(frame);
    }

    // A picture's name is its colour as a number.
    void add_button(ToolbarChain* chain, int position, int id, const char* toolbar = "", COLORREF color = 0xFF,
                    int edit_command = 0) {
        sm_PxMfcCreateTBbutton(chain, toolbar, position, true, false, MAKELONG(edit_command, id),
                               color ? std::to_string(color).c_str() : "", "", "", "", "tip", "Long label", &table);
    }
    // One button on each toolbar, with the ids 1000 and up.
    ToolbarChain* show_chain(const std::vector<const char*>& names = {""}) {
        ToolbarChain* chain = sm_PxMfcCreateToolBar(&table);
        int position = 0;
        for (const char* name : names) {
            add_button(chain, position, 1000 + position, name);
            ++position;
        }
        sm_PxMfcDisplayToolBar(chain, &table);
        sync();
        return chain;
    }
    void sync() {
        sm_PxMfcSyncToolBar(&table);
        pump_messages();
    }
    int get(int property, const char* name = "") {
        int value = 0;
        EXPECT_EQ(sm_PxMfcToolBarGetInfo(name, property, &value, &table), KOVMFC_PROPERTY_DONE);
        return value;
    }
    void set(int property, int value, const char* name = "") { sm_PxMfcToolBarSetInfo(name, property, &value, &table); }
    // Null unless it shows.
    HWND toolbar(const char* title = "Toolbar") const {
        HWND floating = child_with_text(nullptr, title);
        return child_with_text(floating ? floating : frame, title);
    }

    static inline LibraryTest* host = nullptr;
    mw_context_rec context{.instance = GetModuleHandleA(nullptr)};
    runtime_service_table table{};
    int mode = 0;
    HWND frame = nullptr;
    bool old_menu_style = false;
    RECT client_area{};  // as last given
    int layouts = 0;
    std::vector<int> commands, selections;
    std::vector<LPARAM> clicks;
    std::vector<std::string> calls;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (window == host->frame && host->table.library) {
            switch (message) {
                case WM_SIZE:
                    ++host->layouts;
                    sm_PxMfcGetClientRect(&host->client_area, &host->table);
                    break;
                case WM_COMMAND: host->commands.push_back(LOWORD(wparam)); break;
                case WM_MENUSELECT: host->selections.push_back(static_cast<int>(wparam)); break;
                case WM_LBUTTONDOWN: host->clicks.push_back(lparam); break;
                case WM_NOTIFY:
                    return sm_PxMfcNotify(static_cast<int>(wparam), reinterpret_cast<NMHDR*>(lparam), &host->table);
            }
        }
        return DefWindowProcA(window, message, wparam, lparam);
    }

    void fill_table() {
        table.context = &context;
        table.allocate = std::malloc;
        table.free = std::free;
        table.mode = &mode;
        table.widget_hook = &no_hook;
        table.report_hook = &no_hook;
        table.tooltips_on = 1;
        table.get_int = [](int, int) { return int{host->old_menu_style}; };
        table.output_text = [](int, const char* text) { return text; };
        table.load_picture = [](const char* name, int) { return new picture_rec{std::strtoul(name, nullptr, 10)}; };
        table.release_picture = [](picture_rec* picture, int) { delete picture; };
        table.picture_size = [](const picture_rec*, int* width, int* height) { *width = *height = picture_side; };
        table.draw_picture = [](HDC dc, int, const RECT* target, const picture_rec* picture) {
            SetBkColor(dc, picture->color);
            ExtTextOutA(dc, 0, 0, ETO_OPAQUE, target, "", 0, nullptr);
        };
        table.install_widget_handler = [] {};
    }

    static constexpr int (*no_hook)(int, int, void*) = nullptr;
};

}  // namespace test
}  // namespace kov
