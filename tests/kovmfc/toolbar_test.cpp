#include <algorithm>
#include <functional>
#include <map>
#include <new>
#include <ranges>
#include <string>
#include <vector>

#include <kov/menus.h>

#include "kovmfc/library_test.h"
#include "mswin/gdi/handles.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

class Toolbars : public LibraryTest {
protected:
    static constexpr POINT gripper{-6, 10};

    static RECT button_rect(HWND bar, int index) {
        RECT rect{};
        SendMessageA(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    static bool has_state(HWND bar, int command, int state) {
        return (SendMessageA(bar, TB_GETSTATE, static_cast<WPARAM>(command), 0) & state) != 0;
    }
    // To a point of the frame's client area.
    void drag_to(HWND window, POINT from, POINT to) const {
        MapWindowPoints(window, frame, &from, 1);
        drag(frame, from, to);
    }
};

TEST_F(Toolbars, EachButtonShowsItsOwnPictureAndSendsItsCommand) {
    constexpr COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    ToolbarChain* chain = sm_PxMfcCreateToolBar(&table);
    add_button(chain, 0, 1000, "", 0);
    add_button(chain, 1, 1003, "", blue);
    add_button(chain, 1, 1001, "", red);
    sm_PxMfcCreateTBSeparator(chain, "", 2, MAKELONG(0, 1002), &table);
    sm_PxMfcDisplayToolBar(chain, &table);
    EXPECT_FALSE(toolbar());
    sync();

    HWND bar = toolbar();
    EXPECT_EQ(size_of(button_rect(bar, 1)), std::pair(31, 31));
    EXPECT_EQ(size_of(button_rect(bar, 2)).first, 8);
    EXPECT_EQ(Picture::of_client(bar).at(middle_of(button_rect(bar, 1))), red);
    EXPECT_EQ(Picture::of_client(bar).at(middle_of(button_rect(bar, 3))), blue);
    // Printed, as a picture of the window is taken, the bar draws its background with the buttons.
    constexpr COLORREF unpainted = RGB(1, 2, 3);
    RECT area{};
    GetClientRect(bar, &area);
    const Picture printed = Picture::drawn(area.right, area.bottom, [&](HDC dc) {
        const GdiObject<HBRUSH> left_as_it_was(CreateSolidBrush(unpainted));
        FillRect(dc, &area, left_as_it_was.get());
        SendMessageA(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
    EXPECT_EQ(printed.count(unpainted), 0);
    EXPECT_EQ(printed.at(middle_of(button_rect(bar, 1))), red);
    click(bar, middle_of(button_rect(bar, 3)));
    sm_PxMfcSetButtonActive(chain, 1, false);
    click(bar, middle_of(button_rect(bar, 1)));
    EXPECT_EQ(commands, std::vector{1003});

    sm_PxMfcSetButtonChecked(chain, 3, true);
    sm_PxMfcDeleteTool(chain, 0);
    sm_PxMfcDeleteTool(chain, 9);
    sm_PxMfcChangeButtonImage(chain, 2, std::to_string(red).c_str(), nullptr, nullptr, nullptr);
    set(PR_TOOLBAR_SHOW_LABELS, 1);
    sync();
    EXPECT_TRUE(has_state(bar, 1003, TBSTATE_CHECKED));
    EXPECT_FALSE(has_state(bar, 1001, TBSTATE_ENABLED));
    EXPECT_EQ(Picture::of_client(bar).count(blue), 0);
    EXPECT_GT(size_of(button_rect(bar, 0)), std::pair(40, 0));
    sm_PxMfcSysColorChange(&table);
    pump_messages();
    EXPECT_EQ(Picture::of_client(bar).at(middle_of(button_rect(bar, 2))), red);

    sm_PxMfcDestroyToolBar(chain);
    sync();
    EXPECT_EQ(table.live_toolbars, 0);
    EXPECT_EQ(client_area.top, 0);
}

TEST_F(Toolbars, AToolGivenNoChainStartsOneThatShowsNothing) {
    add_button(nullptr, 0, 1000, "loose");
    add_button(nullptr, 0, 1001, "loose");
    EXPECT_EQ(table.live_toolbars, 2);
    sync();
    EXPECT_FALSE(toolbar("loose"));
    EXPECT_EQ(client_area.top, 0);
}

TEST_F(Toolbars, AServiceThatRunsOutOfMemoryFailsOnlyItsCallAndLeavesNothingHalfMade) {
    ToolbarChain* chain = show_chain();
    const runtime_service_table sound = table;
    table.output_text = [](int, const char*) -> const char* { return nullptr; };
    table.allocate = [](std::size_t) -> void* { return nullptr; };
    add_button(chain, 1, 1001);
    int value = 0;
    EXPECT_EQ(sm_PxMfcToolBarGetInfo("new", PR_TOOLBAR_ALLOWED_SITES, &value, &table), -1);

    table.output_text = sound.output_text;
    table.allocate = sound.allocate;
    EXPECT_NE(get(PR_TOOLBAR_ALLOWED_SITES, "new"), 0);
    add_button(chain, 1, 1001);
    sync();
    EXPECT_EQ(SendMessageA(toolbar(), TB_BUTTONCOUNT, 0, 0), 2);
}

TEST_F(Toolbars, TooltipShowsTheTextAndSelectsTheMenuItem) {
    ToolbarChain* chain = show_chain();
    sm_PxMfcChangeButtonTips(chain, 0, std::string(100, 'x').c_str());
    // The display outlives a test, so the pointer may start anywhere, even on the button with a tooltip coming: it
    // first goes where no tooltip belongs, and only the selections made after that count.
    const POINT away{300, 300};
    const auto tooltip_shows = [] { return !child_windows(nullptr, TOOLTIPS_CLASSA).empty(); };
    move_mouse(frame, away);
    ASSERT_TRUE(wait_until([&] { return !tooltip_shows(); }));
    pump_messages();
    selections.clear();

    const POINT middle = middle_of(button_rect(toolbar(), 0));
    move_mouse(toolbar(), {middle.x - 1, middle.y});
    move_mouse(toolbar(), middle);
    ASSERT_TRUE(wait_until([&] { return std::ranges::find(selections, 1000) != selections.end(); }));
    move_mouse(frame, away);
    ASSERT_TRUE(wait_until([&] { return !tooltip_shows() && !selections.empty() && selections.back() == -1; }));

    NMTTDISPINFOA request{.hdr = {.code = TTN_GETDISPINFOA}};
    EXPECT_EQ(sm_PxMfcNotify(1000, &request.hdr, &table), 1);
    EXPECT_EQ(request.lpszText, std::string(79, 'x'));
    table.tooltips_on = 0;
    sm_PxMfcNotify(1000, &request.hdr, &table);
    EXPECT_EQ(request.lpszText, nullptr);
}

TEST_F(Toolbars, PreTranslationKeepsTheHostsKeysAndSendsTypingOnAFloatingToolbarToTheFrame) {
    MSG kick{.hwnd = frame, .message = 0x36A};
    EXPECT_EQ(sm_PxMfcPreTranslateMessage(&kick, &table), 1);
    show_chain();
    set(PR_TOOLBAR_ALLOWED_SITES, PV_TOOLBAR_TOP | PV_TOOLBAR_FLOAT);
    sm_PxMwFloatToolBar("", 300, 200, &table);
    sync();
    MSG on_screen{.hwnd = frame, .message = WM_KEYDOWN, .wParam = 'A'};
    EXPECT_EQ(sm_PxMfcPreTranslateMessage(&on_screen, &table), 0);
    EXPECT_EQ(on_screen.hwnd, frame);

    MSG typed{.hwnd = toolbar(), .message = WM_KEYDOWN, .wParam = 'A'};
    SetActiveWindow(GetAncestor(toolbar(), GA_ROOT));
    EXPECT_EQ(sm_PxMfcPreTranslateMessage(&typed, &table), 0);
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_NE(typed.hwnd, toolbar());

    DestroyWindow(frame);
    EXPECT_EQ(sm_PxMfcPreTranslateMessage(&on_screen, &table), 1);
}

TEST_F(Toolbars, IdlePassFollowsTheEditMenuAndOtherwiseChangesNothing) {
    AppendMenuA(GetMenu(frame), MF_GRAYED, MT_EDIT_CUT, "Cut");
    add_button(show_chain(), 1, 1001, "", 1, MT_EDIT_CUT);
    sync();
    sm_PxMfcToolBarProcessOnIdle(&table);
    EXPECT_FALSE(has_state(toolbar(), MT_EDIT_CUT, TBSTATE_ENABLED));
    EnableMenuItem(GetMenu(frame), MT_EDIT_CUT, MF_ENABLED);
    sm_PxMfcToolBarProcessOnIdle(&table);
    EXPECT_TRUE(has_state(toolbar(), MT_EDIT_CUT, TBSTATE_ENABLED));

    pump_messages();
    layouts = 0;
    sm_PxMfcToolBarProcessOnIdle(&table);
    sm_PxMfcSyncToolBar(&table);
    EXPECT_EQ(layouts, 0);
    EXPECT_FALSE(GetUpdateRect(toolbar(), nullptr, FALSE));
}

TEST_F(Toolbars, DraggedToASideFloatedAndDockedAgain) {
    add_button(show_chain(), 1, 1001);
    sync();
    HWND bar = toolbar();
    EXPECT_EQ(client_area.top, size_of(window_rect(bar)).second);

    drag_to(bar, gripper, {3, 150});
    EXPECT_EQ(get(PR_TOOLBAR_CURRENT_SITE), PV_TOOLBAR_LEFT);
    EXPECT_EQ(std::pair(client_area.left, client_area.top), std::pair(LONG{size_of(window_rect(bar)).first}, 0L));
    EXPECT_GT(button_rect(bar, 1).top, button_rect(bar, 0).top);

    drag_to(bar, {10, -6}, {250, 200});
    EXPECT_EQ(get(PR_TOOLBAR_CURRENT_SITE), PV_TOOLBAR_FLOAT);
    EXPECT_EQ(client_area.left, 0);
    EXPECT_EQ(button_rect(bar, 1).top, button_rect(bar, 0).top);

    const LONG bottom = client_area.bottom;
    drag_to(bar, {8, -12}, {200, bottom - 3});
    EXPECT_EQ(get(PR_TOOLBAR_CURRENT_SITE), PV_TOOLBAR_BOTTOM);
    EXPECT_LT(client_area.bottom, bottom);

    const RECT place = window_rect(bar);
    add_button(show_chain(), 1, 1001);
    sync();
    const RECT after = window_rect(toolbar());
    EXPECT_NE(toolbar(), bar);
    EXPECT_TRUE(EqualRect(&place, &after));
}

// Its buttons give the frame's commands, and a dialog or a box that holds the frame disables it: the floating bar's
// window is disabled with it, as the frame's own windows are, and so is one floated meanwhile. It gives no command, is
// neither dragged by its caption nor closed, and does not become the active window; a press begun on a button before
// gives nothing when let go. Enabled again with the frame, it is dragged, gives its command and closes.
TEST_F(Toolbars, AFloatingToolbarIsDisabledWithItsFrame) {
    add_button(show_chain(), 1, 1001);
    EnableWindow(frame, FALSE);
    sm_PxMwFloatToolBar("", 250, 200, &table);
    sync();
    HWND bar = toolbar();
    HWND floating = GetAncestor(bar, GA_ROOT);
    ASSERT_NE(floating, frame);
    EXPECT_FALSE(IsWindowEnabled(floating));
    EnableWindow(frame, TRUE);
    EXPECT_TRUE(IsWindowEnabled(floating));

    RECT area{};
    GetClientRect(floating, &area);
    const POINT caption{area.right / 2, -GetSystemMetrics(SM_CYSMCAPTION) / 2};
    const auto hit = [&](POINT point) {
        ClientToScreen(floating, &point);
        return SendMessageA(floating, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    };
    ASSERT_EQ(hit(caption), HTCAPTION);
    POINT close = caption;
    while (close.x < area.right + GetSystemMetrics(SM_CXSIZEFRAME) && hit(close) != HTCLOSE) ++close.x;
    ASSERT_EQ(hit(close), HTCLOSE);
    const POINT button = middle_of(button_rect(bar, 1));
    const POINT moved{caption.x + 60, caption.y + 40};

    EnableWindow(frame, FALSE);
    EXPECT_FALSE(IsWindowEnabled(floating));
    click(bar, button);
    double_click(bar, button);
    const RECT place = window_rect(floating);
    drag(floating, caption, moved);
    click(floating, close);
    pump_messages();
    EXPECT_TRUE(commands.empty());
    const RECT kept = window_rect(floating);
    EXPECT_TRUE(EqualRect(&place, &kept));
    EXPECT_TRUE(IsWindowVisible(floating));
    EXPECT_EQ(GetActiveWindow(), frame);

    EnableWindow(frame, TRUE);
    move_mouse(bar, button);
    button_down();
    EnableWindow(frame, FALSE);
    button_up();
    EXPECT_TRUE(commands.empty());

    EnableWindow(frame, TRUE);
    EXPECT_TRUE(IsWindowEnabled(floating));
    drag(floating, caption, moved);
    EXPECT_EQ(window_rect(floating).left, place.left + 60);
    click(bar, button);
    EXPECT_EQ(commands, std::vector{1001});
    click(floating, close);
    EXPECT_FALSE(IsWindowVisible(floating));
}

// A window that the frame owns lies over it. As a dialog of the frame's closes, the window system activates the frame
// in its place, and can leave it over the floating bar a moment later, as the thread takes its messages, with no
// message to either: the bar was then hidden behind the frame, and a click on it went to the frame. The host's idle
// pass puts the bar back over the frame, and so does the next mouse message as it is taken: the move onto the bar
// before a press that follows at once, or the one that the window system sends to a pointer left on the bar. A press
// that the user made as the dialog closed, and that the thread takes only once the frame lies over the bar, is given
// the frame as it is taken, and goes on to the bar.
TEST_F(Toolbars, AFloatingToolbarComesBackOverTheFrameAsADialogCloses) {
    add_button(show_chain(), 1, 1001);
    sm_PxMwFloatToolBar("", 250, 200, &table);
    sync();
    const HWND bar = toolbar();
    const POINT button = middle_of(button_rect(bar, 1));
    const auto bar_shows = [&] {
        POINT on_display = button;
        ClientToScreen(bar, &on_display);
        return WindowFromPoint(on_display) == bar;
    };
    // Pressed where the pointer rests, with no move, and queued behind what the thread has still to take.
    const auto queue_press = [] {
        INPUT press{.type = INPUT_MOUSE};
        press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        SendInput(1, &press, sizeof press);
    };
    // The messages that are no input: the press stays queued.
    const auto pump_besides_input = [] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE | PM_QS_PAINT))
            DispatchMessageA(&message);
    };
    const auto close_a_dialog = [&](HWND pointer_on, POINT pointer, bool pressed_as_it_closes = false) {
        move_mouse(pointer_on, pointer);
        HWND dialog = CreateWindowExA(WS_EX_DLGMODALFRAME, "AfxWnd", "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100,
                                      100, 300, 200, frame, nullptr, GetModuleHandleA(nullptr), nullptr);
        EnableWindow(frame, FALSE);
        SetActiveWindow(dialog);
        pump_messages();
        EnableWindow(frame, TRUE);
        DestroyWindow(dialog);
        if (pressed_as_it_closes) queue_press();
        // Until the frame comes over the bar, on a window system that puts it there.
        constexpr DWORD most_ms = 300;
        for (const DWORD start = GetTickCount(); bar_shows() && GetTickCount() - start < most_ms; Sleep(1))
            pressed_as_it_closes ? pump_besides_input() : pump_messages();
    };
    constexpr POINT away{20, 20};

    close_a_dialog(frame, away);
    sm_PxMfcToolBarProcessOnIdle(&table);
    EXPECT_TRUE(bar_shows()) << "the idle pass leaves the floating bar under the frame";
    close_a_dialog(frame, away);
    click(bar, button);
    EXPECT_EQ(commands, std::vector{1001});
    close_a_dialog(bar, button);
    button_down();
    button_up();
    EXPECT_EQ(commands, std::vector({1001, 1001}));
    close_a_dialog(bar, button, true);
    button_up();
    EXPECT_EQ(commands, std::vector({1001, 1001, 1001}));
    EXPECT_TRUE(clicks.empty()) << "a press went to the frame";
}

TEST_F(Toolbars, RequestsTakeEffectAtTheSynchronisationWithinTheAllowedSites) {
    show_chain();
    set(PR_TOOLBAR_ALLOWED_SITES, PV_TOOLBAR_TOP);
    set(PR_TOOLBAR_CURRENT_SITE, PV_TOOLBAR_FLOAT);
    sync();
    EXPECT_EQ(get(PR_TOOLBAR_CURRENT_SITE), PV_TOOLBAR_TOP);

    set(PR_TOOLBAR_ALLOWED_SITES, PV_TOOLBAR_TOP | PV_TOOLBAR_FLOAT);
    sm_PxMwFloatToolBar("", 300, 200, &table);
    sync();
    HWND floating = GetAncestor(toolbar(), GA_ROOT);
    EXPECT_EQ(window_rect(floating).left, 300);
    EXPECT_EQ(get(PR_TOOLBAR_CURRENT_SITE), PV_TOOLBAR_FLOAT);

    SendMessageA(floating, WM_CLOSE, 0, 0);
    EXPECT_EQ(get(PR_TOOLBAR_HIDDEN), 1);
    sm_PxMwShowToolBar("", true, &table);
    sync();
    EXPECT_TRUE(IsWindowVisible(floating));
    EXPECT_EQ(get(PR_TOOLBAR_Y_POSITION), 200);
}

TEST_F(Toolbars, DockTargetIsPlacedFirstOrDoneWithout) {
    const char* const long_name = "a name of more than twenty-nine characters";
    sm_PxMwDockToolBar("A", PV_TOOLBAR_TOP, long_name, &table);
    sm_PxMwDockToolBar(long_name, PV_TOOLBAR_RIGHT, nullptr, &table);
    sm_PxMwDockToolBar("B", PV_TOOLBAR_BOTTOM, "Hidden", &table);
    sm_PxMwDockToolBar("C", PV_TOOLBAR_TOP, "Absent", &table);
    sm_PxMwShowToolBar("Hidden", false, &table);
    show_chain({"A", long_name, "B", "C", "Hidden"});
    EXPECT_EQ(get(PR_TOOLBAR_CURRENT_SITE, "A"), PV_TOOLBAR_RIGHT);
    EXPECT_EQ(get(PR_TOOLBAR_X_POSITION, "A"), get(PR_TOOLBAR_X_POSITION, long_name));
    EXPECT_EQ(GetDlgCtrlID(GetParent(toolbar("B"))), 0xE81E);
    EXPECT_FALSE(toolbar("C"));
}

// Bars docked at the top and on the left and one floating, with the whole frame minimised while a synchronisation
// puts them away: restored, the frame's client is laid out once, with every bar already in its place, and the next
// synchronisation moves nothing. So too when the frame comes back maximised, when the application switches a bar off or
// shows another set of bars or none while the frame is minimised, and for several restores in a row.
TEST_F(Toolbars, BarsPutAwayWhileTheFrameIsMinimisedArePlacedBeforeItsClientIsLaidOutAgain) {
    const std::vector<const char*> names{"Top", "Left", "Floating"};
    const auto places = [&] {
        std::map<std::string, RECT> shown;
        for (const char* name : names) {
            if (HWND bar = toolbar(name); bar && IsWindowVisible(bar)) shown[name] = window_rect(bar);
        }
        return shown;
    };
    const auto same = [](const std::map<std::string, RECT>& one, const std::map<std::string, RECT>& other) {
        return std::ranges::equal(one, other, [](const auto& a, const auto& b) {
            return a.first == b.first && EqualRect(&a.second, &b.second);
        });
    };
    const struct {
        const char* what;
        int shown = SW_RESTORE;                                           // before the frame is minimised
        std::function<void()> minimised = [] {};                          // what the application does meanwhile
        std::vector<std::string> restored = {"Floating", "Left", "Top"};  // the bars that then show
        int restores = 1;
    } cases[] = {
        {"restored"},
        {"maximised", SW_MAXIMIZE},
        {"a bar switched off", SW_RESTORE, [&] { sm_PxMwShowToolBar("Left", false, &table); }, {"Floating", "Top"}},
        {"another set of bars",
         SW_RESTORE,
         [&] {
             show_chain({"Top", "Floating"});
         },
         {"Floating", "Top"}},
        {"a screen with no bars", SW_RESTORE, [&] { sm_PxMfcDisplayToolBar(nullptr, &table); }, {}},
        {"restored three times", SW_RESTORE, [] {}, {"Floating", "Left", "Top"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShowWindow(frame, SW_RESTORE);
        sm_PxMwShowToolBar("Left", true, &table);
        sm_PxMwDockToolBar("Left", PV_TOOLBAR_LEFT, nullptr, &table);
        sm_PxMwFloatToolBar("Floating", 300, 200, &table);
        show_chain(names);
        ShowWindow(frame, c.shown);
        sync();
        ASSERT_EQ(places().size(), names.size());
        for (int restore = 0; restore < c.restores; ++restore) {
            const RECT in_sight = client_area;
            const std::map<std::string, RECT> bars = places();
            ShowWindow(frame, SW_MINIMIZE);
            pump_messages();
            ASSERT_TRUE(IsIconic(frame));
            c.minimised();
            sync();
            EXPECT_TRUE(places().empty()) << "bars show over the minimised frame";
            const int before = layouts;
            ShowWindow(frame, SW_RESTORE);
            pump_messages();
            EXPECT_EQ(IsZoomed(frame) != FALSE, c.shown == SW_MAXIMIZE);
            const RECT restored = client_area;
            const std::map<std::string, RECT> placed = places();
            EXPECT_EQ(layouts - before, 1);

            // Where the same bars are laid out in sight.
            sync();
            EXPECT_EQ(layouts - before, 1) << "the client was laid out again";
            EXPECT_TRUE(EqualRect(&restored, &client_area))
                << "laid out at " << restored.left << "," << restored.top << ", then at " << client_area.left << ","
                << client_area.top;
            EXPECT_TRUE(same(placed, places()));
            EXPECT_TRUE(std::ranges::equal(std::views::keys(placed), c.restored));
            if (placed.size() == names.size()) {
                EXPECT_TRUE(EqualRect(&in_sight, &restored));
                EXPECT_TRUE(same(bars, placed));
            }
        }
    }
}

TEST_F(Toolbars, OldMenuStyleIsSmallAndStaysAtTheTop) {
    old_menu_style = true;
    show_chain();
    EXPECT_EQ(size_of(button_rect(toolbar(), 0)), std::pair(23, 21));
    drag_to(toolbar(), {200, 10}, {3, 150});
    sync();
    EXPECT_EQ(client_area.top, 27);
    EXPECT_EQ(get(PR_TOOLBAR_CURRENT_SITE), PV_TOOLBAR_TOP);
}

TEST_F(Toolbars, StatusBarKeepsItsOwnHeightOrAFixedOne) {
    HWND status = CreateWindowA("static", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 15, frame, nullptr, nullptr, nullptr);
    sm_PxMfcAddStatusBar(status, &table);
    const auto taken = [&] {
        RECT rest{0, 0, 100, 100};
        sm_PxMfcStatusBarWndProc(status, 0x361, 0, reinterpret_cast<LPARAM>(&rest));
        return 100 - rest.bottom;
    };
    EXPECT_EQ(taken(), 15);
    EXPECT_EQ(sm_PxMfcStatusBarWndProc(status, SB_SETMINHEIGHT, 22, 0), 1);
    EXPECT_EQ(taken(), 22);
    sm_PxMfcStatusBarWndProc(status, SB_SETMINHEIGHT, 0xFFFF, 0);
    SetWindowPos(status, nullptr, 0, 0, 10, 18, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(taken(), 18);
    EXPECT_EQ(sm_PxMfcStatusBarWndProc(status, WM_PAINT, 0, 0), 0);
}

}  // namespace
}  // namespace kov::test
