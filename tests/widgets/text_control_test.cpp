#include "widgets/text/text_control.h"

#include <gtest/gtest.h>

#include "mswin/context.h"
#include "mswin/monitors.h"
#include "runtime/scope_guard.h"
#include "support/windows/desktop.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

struct Lines : TextOwner {
    std::string read_line(int line) override { return lines.at(line); }
    std::string read_text(int offset, int count) override { return text.substr(offset, count); }
    int text_length() override { return static_cast<int>(text.size()); }
    void followed_caret(int top) override { tops.push_back(top); }

    std::vector<std::string> lines;
    std::string text;
    std::vector<int> tops;
};

// A control of five rows and ten columns in a font of fixed width, on twenty lines of thirty characters.
class TextControlTest : public testing::Test {
protected:
    ~TextControlTest() override { DestroyWindow(parent); }

    void create(DWORD style, bool word_wrap = false) {
        mw_context().display_ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_TRUE(wc_text_register_class(GetModuleHandleA(nullptr)));
        const HGDIOBJ font = GetStockObject(ANSI_FIXED_FONT);
        SelectObject(mw_context().display_ic, font);
        GetTextExtentPoint32A(mw_context().display_ic, "x", 1, &cell);

        for (int line = 0; line < 20; ++line)
            owner->lines.push_back("line " + std::to_string(line) + " of some length");
        wc_text_create_rec settings{owner, (style & ES_MULTILINE) != 0 ? 19 : 0, 30, word_wrap, false, {}};
        parent =
            CreateWindowA("#32770", "", WS_POPUP | WS_VISIBLE, 50, 50, 300, 300, nullptr, nullptr, nullptr, nullptr);
        window = CreateWindowA(text_window_class, "", WS_CHILD | WS_VISIBLE | style, 40, 40, 10 * cell.cx + 4,
                               5 * cell.cy + 4, parent, nullptr, GetModuleHandleA(nullptr), &settings);
        send(WM_SETFONT, reinterpret_cast<WPARAM>(font));
        SetForegroundWindow(parent);
        SetFocus(window);
        pump_messages();
    }

    LRESULT send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
        return SendMessageA(window, message, wparam, lparam);
    }
    TextControl& control() { return *TextControl::of(window); }
    POINT at(int row, int column) const { return {2 + column * cell.cx, 2 + row * cell.cy + cell.cy / 2}; }

    std::shared_ptr<Lines> owner = std::make_shared<Lines>();
    HWND parent = nullptr;
    HWND window = nullptr;
    SIZE cell{};
};

// A text control needs its settings and their owner to be made; without them no window is left.
TEST(TextControlWithoutAnOwner, IsRefused) {
    ASSERT_TRUE(wc_text_register_class(GetModuleHandleA(nullptr)));
    wc_text_create_rec no_owner{nullptr, 0, 30, false, false, {}};
    for (wc_text_create_rec* settings : {static_cast<wc_text_create_rec*>(nullptr), &no_owner}) {
        EXPECT_EQ(CreateWindowA(text_window_class, "", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr,
                                GetModuleHandleA(nullptr), settings),
                  nullptr);
    }
}

TEST_F(TextControlTest, ScrollsByPagesNotchesAndTheCaret) {
    create(ES_MULTILINE);
    const struct {
        UINT message;
        WPARAM wparam;
        int top;
    } steps[] = {
        {WM_VSCROLL, SB_PAGEDOWN, 4},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 7},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 7},
        {WM_VSCROLL, SB_BOTTOM, 15},
        {WM_VSCROLL, SB_LINEDOWN, 15},
    };
    for (const auto& step : steps) {
        send(step.message, step.wparam);
        EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), step.top);
    }

    send(text_insert_lines, 2, -2);
    EXPECT_EQ(control().top(), 13);
    EXPECT_EQ(send(EM_GETLINECOUNT), 18);
    EXPECT_EQ(send(EM_LINEINDEX, 18), -1);

    send(text_set_anchor, 0, 3);
    send(text_set_caret, 0, 3);
    send(text_place_caret);
    EXPECT_EQ(control().top(), 3);
    EXPECT_EQ(owner->tops, std::vector{3});
}

// The caret stands in the pixel before its character, where no letter draws: one that begins at the edge of its cell,
// as a D's stem does, would hide it in its own stroke. Before, the caret at the start of a note that began with a D
// showed nowhere.
TEST_F(TextControlTest, TheCaretStandsJustBeforeItsCharacter) {
    create(ES_MULTILINE);
    for (const int column : {0, 4}) {
        send(text_set_anchor, column, 1);
        send(text_set_caret, column, 1);
        send(text_place_caret);
        POINT caret{};
        ASSERT_TRUE(GetCaretPos(&caret));
        EXPECT_EQ(caret.x, at(1, column).x - 1) << "column " << column;
        EXPECT_EQ(caret.y, 2 + cell.cy) << "column " << column;
    }
}

TEST_F(TextControlTest, DraggingSelectsAndScrollsAndADoubleClickTakesAWord) {
    create(ES_MULTILINE);
    drag(window, at(1, 6), at(1, 2));
    EXPECT_EQ(send(EM_GETSEL), MAKELRESULT(32, 36));
    UpdateWindow(window);
    const Picture shown = Picture::of_client(window);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const RECT span{at(1, 2).x, 2 + cell.cy, at(1, 6).x, 2 + 2 * cell.cy};
    EXPECT_GT(shown.count(highlight), 0);
    EXPECT_EQ(shown.part(span).count(highlight), shown.count(highlight));

    double_click(window, at(2, 1));
    EXPECT_EQ(send(EM_GETSEL), MAKELRESULT(60, 64));

    move_mouse(window, at(0, 0));
    button_down();
    rest_mouse_on(window, at(7, 3));  // scrolls while the last move it was told of lies outside
    EXPECT_TRUE(wait_until([&] { return control().top() == 15; }));
    button_up();
    EXPECT_EQ(control().anchor(), (TextPosition{0, 0}));
    EXPECT_EQ(control().caret(), (TextPosition{19, 3}));
}

TEST_F(TextControlTest, ALineTakesReplacementsAndARightAlignedOneScrollsFromTheRight) {
    create(ES_RIGHT);
    EXPECT_EQ(control().edge_columns(0), (std::pair{20, 30}));
    send(EM_SETSEL, 5, 6);
    send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("X"));
    send(text_place_caret);
    EXPECT_EQ(control().edge_columns(0).first, 4);

    char buffer[8];
    EXPECT_EQ(send(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 8);
    EXPECT_STREQ(buffer, "line X ");
    EXPECT_EQ(send(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), -1);

    send(EM_SETSEL, 0, -1);
    EXPECT_EQ(send(EM_GETSEL), MAKELRESULT(0, 30));
}

TEST_F(TextControlTest, AnswersItsMessagesAndIgnoresKeys) {
    create(ES_MULTILINE);
    EXPECT_EQ(send(text_set_anchor, 5, 2), 2);
    send(text_set_caret, 3, 1);
    DWORD start = 0;
    DWORD end = 0;
    EXPECT_EQ(send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)), MAKELRESULT(33, 65));
    EXPECT_EQ(std::pair(start, end), std::pair(DWORD{33}, DWORD{65}));
    int line = 0;
    EXPECT_EQ(send(text_get_anchor, 0, reinterpret_cast<LPARAM>(&line)), 5);
    EXPECT_EQ(line, 2);

    EXPECT_EQ(send(EM_LINEINDEX, 20), -1);
    EXPECT_EQ(send(EM_LINEINDEX, 19), 19 * 30);
    EXPECT_EQ(send(EM_LINELENGTH, 45), 30);
    EXPECT_EQ(send(EM_LINEFROMCHAR, 45), 1);
    EXPECT_EQ(send(WM_GETTEXTLENGTH), 32 * 20);
    for (const UINT reserved : {0x509u, 0x50eu}) EXPECT_EQ(send(reserved), -1) << reserved;

    char buffer[4] = "abc";
    EXPECT_EQ(send(WM_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 1);
    EXPECT_STREQ(buffer, "");

    // Keys belong to the screen manager: the control changes nothing for them.
    send(WM_KEYDOWN, 'Q');
    send(WM_CHAR, 'Q');
    char line_0[31];
    send(WM_GETTEXT, sizeof line_0, reinterpret_cast<LPARAM>(line_0));
    EXPECT_EQ(line_0, owner->lines[0] + std::string(30 - owner->lines[0].size(), ' '));

    // A selection being dragged keeps its view.
    SetCapture(window);
    EXPECT_EQ(send(EM_LINESCROLL, 0, 4), 1);
    EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), 0);
    ReleaseCapture();
    EXPECT_EQ(send(EM_LINESCROLL, 0, 4), 1);
    EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), 4);
}

// The parent hears of every move of the top line, as the screen manager keeps the view it last saw.
TEST_F(TextControlTest, ItsParentHearsOfEveryMoveOfItsTopLine) {
    create(ES_MULTILINE);
    static std::vector<int> moves;
    moves.clear();
    SetWindowLongPtrA(parent, DWLP_DLGPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND, UINT message, WPARAM wparam, LPARAM) -> INT_PTR {
                          if (message == WM_COMMAND && HIWORD(wparam) == EN_VSCROLL) moves.push_back(1);
                          return FALSE;
                      }));
    send(EM_LINESCROLL, 0, 10);
    ASSERT_EQ(send(EM_GETFIRSTVISIBLELINE), 10);
    moves.clear();

    owner->lines.insert(owner->lines.begin() + 2, {"new a", "new b", "new c"});
    send(text_insert_lines, 2, 3);
    EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), 13);
    EXPECT_EQ(moves.size(), 1u);

    owner->lines.erase(owner->lines.begin(), owner->lines.begin() + 2);
    send(text_insert_lines, 0, -2);
    EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), 11);
    EXPECT_EQ(moves.size(), 2u);

    // A change within the view leaves the top where it is.
    owner->lines.insert(owner->lines.begin() + 12, "new d");
    send(text_insert_lines, 12, 1);
    EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), 11);
    EXPECT_EQ(moves.size(), 2u);

    // A new text starts again from the top.
    send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("all new"));
    EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), 0);
    EXPECT_EQ(moves.size(), 3u);
}

TEST_F(TextControlTest, ASingleLineTakesOnlyOneLineOfText) {
    create(0);
    send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::string(100, 'x').c_str()));
    EXPECT_EQ(send(EM_GETLINECOUNT), 1);
    char text[100];
    EXPECT_EQ(send(WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 31);
    EXPECT_EQ(std::string(text), std::string(30, 'x'));
}

TEST_F(TextControlTest, AWrappedTextReflowsAndMovesByItsOwnLines) {
    owner->text = "0123456789 abc tail";
    create(ES_MULTILINE, true);
    EXPECT_EQ(send(EM_GETLINECOUNT), 2);

    owner->text.insert(14, "\n");
    control().replace(14, 14, "\n");
    EXPECT_EQ(send(EM_LINEINDEX, 2), 15);
    EXPECT_EQ(send(EM_LINEFROMCHAR, 999), 2);
    EXPECT_EQ(control().move_by_lines(9, 1), 14);  // the end of the short line, not the start of the next
    EXPECT_EQ(control().move_by_lines(2, 9), 17);
}

// Narrowed to nothing, a control does not cut its text into lines of one character each.
TEST_F(TextControlTest, AWrappedTextWithoutRoomIsNotMeasured) {
    owner->text = std::string(200, 'x');
    create(ES_MULTILINE, true);
    EXPECT_GT(send(EM_GETLINECOUNT), 1);
    MoveWindow(window, 40, 40, 3, 5 * cell.cy + 4, TRUE);
    EXPECT_EQ(send(EM_GETLINECOUNT), 1);
    EXPECT_EQ(send(EM_LINEFROMCHAR, 150), 0);
    MoveWindow(window, 40, 40, 10 * cell.cx + 4, 5 * cell.cy + 4, TRUE);
    EXPECT_EQ(send(EM_GETLINECOUNT), 20);
}

// Only a themed frame looks otherwise with the focus, and it is drawn again as the focus comes and goes. The text stays
// as it was painted, which marked for painting again would paint a second time, after whatever keys were typed ahead.
TEST_F(TextControlTest, TakingOrLosingTheFocusDrawsOnlyTheFrameAgain) {
    mw_context().set(ShellFlag::visual_styles, true);
    const ScopeExit plain([] { mw_context().clear(ShellFlag::visual_styles); });
    create(WS_BORDER);
    ASSERT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    // The frame's top row; the caret blinks inside.
    const auto frame = [&] { return Picture::of_screen(window).part({0, 0, width_of(window_rect(window)), 1}); };
    const Picture focused = frame();
    for (const HWND focus : {HWND{}, window}) {
        const char* const step = focus ? "taking the focus" : "losing the focus";
        SetFocus(focus);
        EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << step;
        pump_messages();
        EXPECT_EQ(frame() == focused, focus == window) << step;
    }
}

}  // namespace
}  // namespace kov::test
