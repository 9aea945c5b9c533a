// The controls of the running program, worked with the mouse and the keyboard.
#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <type_traits>

#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"
#include "widgets/controls/slider_window.h"

namespace kov::test {
namespace {

constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 255);

class Controls : public KovrunTest {
protected:
    // F2 reports the value of the KPL expression `report`; F3 runs `action`.
    void open(const std::string& widgets, const std::string& report = "0", const std::string& action = "") {
        start(
            "title = 'Main'\nborder = true\nlines = 16\ncolumns = 70\nkpl = '''\n"
            "proc report\n@app()->title = \"[\" ## " +
            report + " ## \"]\"\nproc action\n" + action +
            "\nreturn 0\n'''\n[keys]\nPF2 = '^report'\nPF3 = '^action'\n" + widgets);
        main_ = screen("Main");
        ASSERT_NE(main_, nullptr) << "kovrun is " << program().state();
        ASSERT_TRUE(wait_until([&] { return IsChild(main_, program().focus()); })) << "kovrun is " << program().state();
    }

    HWND control(const char* class_name, size_t index = 0) const {
        std::vector<HWND> windows = child_windows(main_, class_name);
        std::ranges::sort(windows, {}, GetDlgCtrlID);
        return windows.at(index);
    }

    testing::AssertionResult reports(const std::string& value) const {
        SetWindowTextA(frame(), "");
        press_key(VK_F2);
        const bool answered = wait_until([&] { return !window_text(frame()).empty(); });
        if (answered && window_text(frame()) == "[" + value + "]") return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the program says " << window_text(frame());
    }

    static bool shows(HWND window, COLORREF color, bool wanted = true) {
        return wait_until([&] { return (Picture::of_screen(window).count(color) > 0) == wanted; });
    }

    static bool is_on_top(HWND window) {
        RECT rect;
        GetWindowRect(window, &rect);
        return WindowFromPoint(middle_of(rect)) == window;
    }

    static POINT row(HWND list, int index) { return {10, ListBox_GetItemHeight(list, 0) * index + 3}; }

    // The text of the tooltip that shows once the mouse rests at the point of the window, after leaving all tips.
    std::string tip_over(HWND window, POINT point) const {
        move_mouse(frame(), {5, 5});
        EXPECT_TRUE(wait_until([&] { return !program().window(TOOLTIPS_CLASSA); }));
        move_mouse(window, point);
        move_mouse(window, {point.x + 2, point.y + 2});
        HWND tip = program().wait_for_window(TOOLTIPS_CLASSA);
        char text[64] = "";
        SendMessageA(tip, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        return std::string(text);
    }

    static void choose(HWND combo, int index) {
        RECT rect;
        GetClientRect(combo, &rect);
        click(combo, {rect.right - 8, rect.bottom / 2});
        ASSERT_TRUE(wait_until([&] { return ComboBox_GetDroppedState(combo); }));
        click(combo, {10, rect.bottom + ComboBox_GetItemHeight(combo) * index + 6});
        ASSERT_TRUE(wait_until([&] { return !ComboBox_GetDroppedState(combo); }));
    }

    HWND main_ = nullptr;
};

std::string field(const std::string& name, const std::string& type, int line, const std::string& more = "") {
    return "[[field]]\nname = '" + name + "'\ntype = '" + type + "'\ncolumn = 3\nline = " + std::to_string(line) +
           "\n" + more + "\n";
}

std::string group(const std::string& name, const std::string& members, const std::string& choice) {
    return "[[group]]\nname = '" + name + "'\nmembers = [" + members + "]\nchoice = '" + choice + "'\n";
}

TEST_F(Controls, APushButtonActsOnlyWhenItIsActiveAndReleasedInside) {
    open(field("count", "single_line_text", 1, "length = 4\ntext = '0'") +
             field("go", "push_button", 3, "text = 'Go'\ncontrol_string = '^action'") +
             field("no", "push_button", 5, "text = 'No'\ncontrol_string = '^action'\nactive = false"),
         "count", "count = count + 1");
    click(child_with_text(main_, "No"));
    drag(child_with_text(main_, "Go"), {5, 5}, {200, 5});
    EXPECT_TRUE(reports("0"));
    click(child_with_text(main_, "Go"));
    EXPECT_TRUE(reports("1"));
}

TEST_F(Controls, CheckRadioAndToggleButtonsShowTheirGroupsSelection) {
    open(field("check", "check_box", 1, "text = 'Check'") + field("one", "radio_button", 3, "text = 'One'") +
             field("two", "radio_button", 5, "text = 'Two'") + field("toggle", "toggle_button", 7, "text = 'Toggle'") +
             group("checks", "'check'", "any") + group("radios", "'one', 'two'", "one") +
             group("toggles", "'toggle'", "any"),
         "check->selected ## two->selected ## toggle->selected");
    const auto is_checked = [&](const char* text) { return Button_GetCheck(child_with_text(main_, text)) != 0; };
    const HWND toggle = child_with_text(main_, "Toggle");
    EXPECT_TRUE(reports("000"));
    const Picture raised = Picture::of_screen(toggle);
    for (const char* text : {"Toggle", "Check", "Two"}) click(child_with_text(main_, text));
    EXPECT_TRUE(reports("111"));
    EXPECT_TRUE(wait_until([&] { return is_checked("Check") && is_checked("Two") && !is_checked("One"); }));
    EXPECT_TRUE(wait_until([&] { return Picture::of_screen(toggle) != raised; }));
}

// Every ampersand of a caption is doubled so that none of them marks a mnemonic, however long that makes it.
TEST_F(Controls, ALongCaptionKeepsAllItsAmpersands) {
    const std::string ampersands(150, '&');
    open(field("many", "check_box", 1, "length = 160\ntext = '" + ampersands + " end'"));
    const HWND box = control("Button");
    EXPECT_TRUE(text_becomes(box, ampersands + ampersands + " end"));
}

TEST_F(Controls, APictureButtonShowsThePictureOfItsState) {
    constexpr COLORREF green = RGB(0, 255, 0);
    for (const auto& [name, color] : {std::pair("a.bmp", red), {"b.bmp", blue}, {"c.bmp", green}}) {
        Picture::drawn(20, 20, [&](HDC dc) {
            SetBkColor(dc, color);
            const RECT all{0, 0, 20, 20};
            ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
        }).save(name);
    }
    open(field("text", "single_line_text", 1, "length = 4") +
             field("go", "push_button", 3,
                   "text = 'Go'\nactive_pixmap = 'a.bmp'\narmed_pixmap = 'b.bmp'\ninactive_pixmap = 'c.bmp'"),
         "0", "call sm_n_gofield(\"text\")\ngo->active = PV_NO");
    const HWND button = control("Button");
    EXPECT_TRUE(shows(button, red));
    move_mouse(button, {10, 10});
    button_down();
    EXPECT_TRUE(shows(button, blue));
    button_up();
    EXPECT_TRUE(shows(button, red));
    press_key(VK_F3);
    EXPECT_TRUE(shows(button, green));
}

TEST_F(Controls, DropDownsChangeTheirFields) {
    const std::string choices =
        "length = 10\ndrop_down_source = 'PV_CONSTANT_DATA'\ndrop_down_data = ['red', 'Red', 'Blue']\n";
    open(field("menu", "option_menu", 1, choices + "text = 'Other'") + field("combo", "combo_box", 4, choices),
         "menu ## \"/\" ## combo", "menu = \"Red\"");
    const HWND menu = control("ComboBox", 0);
    const HWND combo = control("ComboBox", 1);
    EXPECT_EQ(window_text(menu), "Other");
    choose(menu, 2);
    EXPECT_TRUE(reports("Blue/"));
    press_key(VK_F3);
    EXPECT_TRUE(wait_until([&] { return ComboBox_GetCurSel(menu) == 1; }));

    choose(combo, 0);
    EXPECT_TRUE(reports("Red/red"));
    click(combo, {60, 8});
    press_key(VK_END);
    type_text("dish");
    EXPECT_TRUE(reports("Red/reddish"));
    EXPECT_TRUE(text_becomes(combo, "reddish"));
}

// The first click on a drop-down's arrow, made while the cursor is in another field, drops its list and keeps it. A
// key handled just before leaves the click to the program's next look for messages, right after it has brought the
// windows in line; the caret, placed then on the field being left, took the focus away and closed the list.
TEST_F(Controls, AFirstClickOnADropDownsArrowKeepsItsListDown) {
    const std::string choices =
        "length = 10\ndrop_down_source = 'PV_CONSTANT_DATA'\ndrop_down_data = ['red', 'Red', 'Blue']\n";
    open(field("since", "single_line_text", 1, "length = 10\ntext = '2026-12-31'") +
             field("menu", "option_menu", 4, choices),
         "menu");
    const HWND menu = control("ComboBox");
    RECT rect;
    GetClientRect(menu, &rect);
    ASSERT_NE(program().focus(), menu);
    {
        const HeldThread held(frame());
        press_key(VK_END);
        click(menu, {rect.right - 8, rect.bottom / 2});
    }
    // The arrow's release hands the mouse to the list, which it does only while the list is down.
    const auto list_kept = [&] {
        GUITHREADINFO thread{.cbSize = sizeof thread};
        GetGUIThreadInfo(GetWindowThreadProcessId(menu, nullptr), &thread);
        return ComboBox_GetDroppedState(menu) && program().focus() == menu &&
               window_class(thread.hwndCapture) == "ComboLBox";
    };
    ASSERT_TRUE(wait_until(list_kept)) << "the list is " << (ComboBox_GetDroppedState(menu) ? "down" : "up")
                                       << " and the focus is in " << window_class(program().focus());
    click(menu, {10, rect.bottom + ComboBox_GetItemHeight(menu) * 2 + 6});
    ASSERT_TRUE(wait_until([&] { return !ComboBox_GetDroppedState(menu); }));
    EXPECT_TRUE(reports("Blue"));
}

constexpr const char* five_items =
    "length = 10\nelements = 3\nmax_occurrences = 'unlimited'\ntext = ['a', 'b', 'c', 'd', 'e']";

TEST_F(Controls, ListBoxesSelectOneOrSeveralOccurrences) {
    open(field("one", "list_box", 1, five_items) + field("many", "list_box", 7, five_items) +
             group("single", "'one'", "one") + group("several", "'many'", "any"),
         "single ## \"/\" ## several[1] ## several[2]");
    click(control("ListBox", 0), row(control("ListBox", 0), 1));
    const HWND many = control("ListBox", 1);
    click(many, row(many, 0));
    {
        const HeldOnKeyboard control_key{VK_CONTROL};
        click(many, row(many, 2));
    }
    press_key(VK_TAB);
    EXPECT_TRUE(reports("2/13"));
    EXPECT_EQ(ListBox_GetCurSel(control("ListBox", 0)), 1);
    EXPECT_EQ(ListBox_GetSelCount(many), 2);
}

TEST_F(Controls, AListBoxFollowsTheCursorAndStaysFilledToItsBottom) {
    open(field("list", "list_box", 1, five_items) + group("single", "'list'", "one"), "0",
         "call sm_i_doccur(\"list\", 5, 1)\nlist[3] = \"changed\"");
    const HWND list = control("ListBox");
    for (int press = 0; press < 4; ++press) press_key(VK_DOWN);
    EXPECT_TRUE(wait_until([&] { return ListBox_GetTopIndex(list) == 2; }));
    press_key(VK_F3);
    EXPECT_TRUE(wait_until([&] { return ListBox_GetCount(list) == 4 && ListBox_GetTopIndex(list) == 1; }));
    EXPECT_TRUE(wait_until([&] { return ListBox_FindStringExact(list, -1, "changed") == 2; }));
}

TEST_F(Controls, ABoundedListBoxHasAnItemForEachOccurrence) {
    open(field("list", "list_box", 1, "length = 10\nelements = 3\nmax_occurrences = 8\ntext = ['a', 'b', 'c']"), "0",
         "call sm_i_doccur(\"list\", 1, 1)\ncall sm_i_ioccur(\"list\", 1, 2)");
    const HWND list = control("ListBox");
    EXPECT_EQ(ListBox_GetCount(list), 8);
    press_key(VK_F3);
    EXPECT_TRUE(wait_until([&] { return ListBox_FindStringExact(list, -1, "b") == 2; }));
    EXPECT_EQ(ListBox_GetCount(list), 8);
}

TEST_F(Controls, AListBoxTakesFiftyThousandItems) {
    open(field("list", "list_box", 1, five_items), "0", "vars i\nfor i = 1 while i <= 50000 step 1\nlist[i] = i");
    press_key(VK_F3);
    EXPECT_TRUE(wait_until([&] { return ListBox_GetCount(control("ListBox")) == 50000; }));
    EXPECT_EQ(ListBox_FindStringExact(control("ListBox"), 49990, "50000"), 49999);
}

TEST_F(Controls, SlidersChangeTheirFieldsByOnePageOrToTheThumb) {
    open(field("across", "horizontal_scale", 1,
               "length = 60\nminimum_value = '100000'\nmaximum_value = '100100'\ntext = '100050'") +
             field("down", "vertical_scale", 5,
                   "length = 3\nheight = 8\nminimum_value = '0'\nmaximum_value = '50'\ntext = '0'"),
         "across ## \"/\" ## down");
    const HWND across = GetDlgItem(control(slider_window_class, 0), slider_bar_id);
    const HWND down = GetDlgItem(control(slider_window_class, 1), slider_bar_id);
    RECT bar;
    GetClientRect(across, &bar);
    // A bar pressed beside its thumb pages towards the pointer again while it is held, and on a move the pointer
    // reports then, until the thumb has reached the pointer. So the click is less than a page (a tenth of the bar)
    // beyond the thumb, which stands in the middle.
    click(across, {bar.right / 2 + bar.right / 16, 10});
    EXPECT_TRUE(reports("100060/0"));
    GetClientRect(down, &bar);
    move_mouse(down, {10, bar.bottom - 12});
    button_down();
    move_mouse(down, {10, bar.bottom / 2});
    // The bar ends a drag where its thumb last followed the pointer, which a loaded desktop can report after the
    // release; and the thumb follows the moves alone, one of which the window system can lose.
    rest_mouse_on(down, {10, 0});
    EXPECT_TRUE(text_becomes(GetDlgItem(control(slider_window_class, 1), slider_edit_id), "50"));
    button_up();
    EXPECT_TRUE(reports("100060/50"));
}

TEST_F(Controls, ATabClickSwapsTheCardsWidgetsAndLeavesNothingBehind) {
    open(field("text", "single_line_text", 0, "length = 4") + R"(
[[box]]
type = 'tab_control'
line = 2
column = 1
lines = 12
columns = 50
members = ['first', 'second']
[[box]]
line = 8
column = 20
lines = 3
columns = 10
bg_color_name = '255/0/0'
card = 'second'
[[field]]
name = 'first'
type = 'tab_card'
text = 'First'
[[field]]
name = 'second'
type = 'tab_card'
text = 'Second'
)" + field("a", "push_button", 5, "text = 'A'\ncard = 'first'") +
             field("b", "push_button", 5, "text = 'B'\ncard = 'second'"),
         "0", "first->hidden = PV_YES");
    const HWND tabs = control(WC_TABCONTROLA);
    const HWND a = child_with_text(main_, "A");
    const HWND b = child_with_text(main_, "B");
    EXPECT_TRUE(is_on_top(a));
    click(tabs, {80, 10});
    EXPECT_TRUE(wait_until([&] { return is_on_top(b) && TabCtrl_GetCurSel(tabs) == 1; }));
    EXPECT_TRUE(shows(tabs, red));
    click(tabs, {15, 10});
    EXPECT_TRUE(wait_until([&] { return is_on_top(a); }));
    EXPECT_TRUE(shows(tabs, red, false));

    press_key(VK_F3);
    EXPECT_TRUE(wait_until([&] { return TabCtrl_GetItemCount(tabs) == 1 && is_on_top(b); }));
}

TEST_F(Controls, LinesAndBoxesFollowTheirProperties) {
    open(field("text", "single_line_text", 0, "length = 4") + R"(
[[box]]
name = 'frame'
line = 2
column = 2
lines = 5
columns = 20
bg_color_name = '255/0/0'
[[box]]
name = 'rule'
type = 'line'
line = 9
column = 2
columns = 20
style = 'single'
fg_color_name = '0/0/255'
[[box]]
line = 11
column = 2
lines = 3
columns = 60
mnemonic_position = 190
title = ')" + std::string(200, '&') +
             R"('
)",
         "0", "frame->hidden = PV_YES\nrule->fg_color_name = \"0/255/0\"");
    EXPECT_TRUE(shows(main_, red));
    EXPECT_TRUE(shows(main_, blue));
    press_key(VK_F3);
    EXPECT_TRUE(shows(main_, red, false));
    EXPECT_TRUE(shows(main_, RGB(0, 255, 0)));
}

// A long amount in a right-aligned label or read-only field ends inside its window, one blank column short of the
// edge, and keeps all its digits.
TEST_F(Controls, RightAlignedAmountsEndInsideTheirWindows) {
    const std::string right = "justification = 'PV_RIGHT'\n";
    open(field("entry", "single_line_text", 7, "length = 4") +
             field("label", "dynamic_label", 1, right + "length = 16\ntext = '1,234,567,890.00'") +
             "[[field]]\nname = 'shown'\nline = 3\ncolumn = 3\nlength = 14\ntext = '9876543210.00'\n" + right +
             "input_protection = true\nfocus_protection = true\nclearing_protect = true\n" +
             field("short", "dynamic_label", 5, right + "length = 16\ntext = '5'"),
         "0", "label = \"9,999,999,999.99\"");
    std::vector<HWND> statics = child_windows(main_, "Static");
    ASSERT_EQ(statics.size(), 3U);
    std::ranges::sort(statics, {}, GetDlgCtrlID);
    const auto text_right_edge = [](const Picture& shown) {
        const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
        for (int x = shown.width() - 1; x >= 0; --x) {
            for (int y = 0; y < shown.height(); ++y) {
                if (shown.at({x, y}) == text) return shown.width() - x;
            }
        }
        return 0;
    };
    // A control paints a while after its text is set: the text is looked at once it shows, in a picture other than
    // `before`.
    const auto ends_inside = [&](HWND window, const Picture& before = {}) {
        int from_edge = 0;
        const bool painted = wait_until([&] {
            const Picture shown = Picture::of_screen(window);
            return shown != before && (from_edge = text_right_edge(shown)) != 0;
        });
        EXPECT_TRUE(painted) << window_text(window) << " never shows";
        EXPECT_GE(from_edge, 2) << window_text(window);
        EXPECT_LE(from_edge, 4) << window_text(window);
    };
    for (const HWND window : statics) ends_inside(window);
    const Picture before = Picture::of_screen(statics[0]);
    press_key(VK_F3);
    ASSERT_TRUE(wait_until([&] { return window_text(statics[0]) == "9,999,999,999.99"; }));
    ends_inside(statics[0], before);
}

// A label shows its caption as the face draws it, whole and with no gap opened inside a word, within the room that it
// measures, as the same caption does in a wider label. A face can draw at other advances than it measures: the
// control's own drawing cut the last stroke of the "m" in "bottom", and letters put at the measured advances showed
// "Custom siz e".
TEST_F(Controls, LabelsShowTheirCaptionsAsTheFaceDrawsThemWithinTheirRoom) {
    const char* const words[] = {"bottom", "Custom size", "Orientation"};
    std::string labels;
    int line = 0;
    for (const char* justification : {"PV_LEFT", "PV_CENTER", "PV_RIGHT"}) {
        for (const char* word : words) {
            for (const char* width : {"", "gui_width = '120p'\n"}) {
                labels += "[[label]]\nline = " + std::to_string(++line) + "\ncolumn = 3\nfont_name = 'Tahoma-9'\n" +
                          width + "justification = '" + justification + "'\ntext = '" + word + "'\n";
            }
        }
    }
    open(field("entry", "single_line_text", 20, "length = 4") + labels);
    std::vector<HWND> statics = child_windows(main_, "Static");
    ASSERT_EQ(statics.size(), 6 * std::size(words));
    std::ranges::sort(statics, {}, [](HWND window) {
        RECT rect;
        GetWindowRect(window, &rect);
        return rect.top;
    });
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    // The rows that show the text's colour, column by column from the first that shows it to the last.
    struct Ink {
        int first = 0;
        std::vector<uint32_t> columns;
        int end() const { return first + static_cast<int>(columns.size()); }
    };
    const auto ink_of = [&](const Picture& shown) {
        Ink ink;
        for (int x = 0; x < shown.width(); ++x) {
            uint32_t rows = 0;
            for (int y = 0; y < std::min(shown.height(), 32); ++y) rows |= shown.at({x, y}) == text ? 1U << y : 0;
            if (rows == 0 && ink.columns.empty()) ink.first = x + 1;
            if (rows != 0 || !ink.columns.empty()) ink.columns.push_back(rows);
        }
        while (!ink.columns.empty() && ink.columns.back() == 0) ink.columns.pop_back();
        return ink;
    };
    const auto shown_by = [&](HWND window) {
        Ink ink;
        EXPECT_TRUE(wait_until([&] { return !(ink = ink_of(Picture::of_screen(window))).columns.empty(); }))
            << window_text(window) << " never shows";
        return ink;
    };
    // Tahoma at 9 points, on a display of 96 dots to the inch.
    const std::unique_ptr<std::remove_pointer_t<HFONT>, decltype(&DeleteObject)> font(
        CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma"), &DeleteObject);
    const auto drawn_by_the_face = [&](HWND window) {
        const std::string caption = window_text(window);
        return ink_of(Picture::drawn(200, 32, [&](HDC dc) {
            SelectObject(dc, font.get());
            SetTextColor(dc, text);
            SetBkMode(dc, TRANSPARENT);
            RECT room{0, 0, 200, 32};
            DrawTextA(dc, caption.data(), static_cast<int>(caption.size()), &room, DT_SINGLELINE | DT_NOPREFIX);
        }));
    };
    for (std::size_t at = 0; at < statics.size(); at += 2) {
        const HWND measured = statics[at];
        RECT room;
        GetClientRect(measured, &room);
        const Ink shown = shown_by(measured);
        EXPECT_EQ(shown.columns, drawn_by_the_face(measured).columns) << window_text(measured);
        EXPECT_EQ(shown.columns, shown_by(statics[at + 1]).columns) << window_text(measured);
        EXPECT_LE(shown.end(), room.right) << window_text(measured);
    }
}

TEST_F(Controls, TheStatusBarShowsTheStatusTextAndItsIndicators) {
    open(field("text", "single_line_text", 0, "length = 4\nstatus_line_text = 'Type here'"), "0",
         "call sm_sb_insert(0, SBS_TEXT, 10)\ncall sm_sb_insert(0, SBS_CAPS, 3)");
    const HWND bar = child_windows(frame(), STATUSCLASSNAMEA).at(0);
    EXPECT_TRUE(wait_until([&] { return window_text(bar).starts_with("Type here"); }));
    press_key(VK_F3);
    EXPECT_TRUE(wait_until([&] { return SendMessageA(bar, SB_GETPARTS, 0, 0) == 3; }));

    const int dark = Picture::of_screen(bar).count(GetSysColor(COLOR_BTNTEXT));
    press_key(VK_CAPITAL);
    EXPECT_TRUE(wait_until([&] { return window_text(bar).ends_with("CAP"); }));
    EXPECT_TRUE(wait_until([&] { return Picture::of_screen(bar).count(GetSysColor(COLOR_BTNTEXT)) > dark; }));
    press_key(VK_CAPITAL);
    EXPECT_TRUE(wait_until([&] { return !window_text(bar).ends_with("CAP"); }));
}

TEST_F(Controls, ATooltipHasOneLineForEachPartOfItsText) {
    open(field("one", "single_line_text", 1, "length = 9\ntooltip_text = 'one'") +
         field("three", "push_button", 8, "text = 'Button'\ntooltip_text = 'one%Ntwo%Nthree'"));
    const auto tip_height = [&](HWND window) {
        move_mouse(main_, {300, 5});
        EXPECT_TRUE(wait_until([&] { return !program().window(TOOLTIPS_CLASSA); }));
        move_mouse(window, {8, 8});
        move_mouse(window, {10, 10});
        RECT rect{};
        GetWindowRect(program().wait_for_window(TOOLTIPS_CLASSA), &rect);
        return rect.bottom - rect.top;
    };
    const int one_line = tip_height(control("ThalvenMultitext"));
    EXPECT_GT(one_line, 0);
    EXPECT_GT(tip_height(control("Button")), 2 * one_line);
}

// The screen, a label and a field each hand the mouse to the tooltip control themselves. The screen shows the tooltip
// of its source, and then the one that KPL gives it.
TEST_F(Controls, TheScreenALabelAndAFieldShowTheirOwnTooltips) {
    start(R"(
        title = "Main"
        border = true
        lines = 10
        columns = 40
        tooltip_text = "the screen"
        keys = {PF3 = "^change"}
        kpl = '''
        proc change
            @screen("first")->tooltip_text = "changed"
            @app()->title = "given"
        '''
        [[field]]
        name = "caption"
        type = "dynamic_label"
        line = 1
        column = 3
        length = 10
        text = "Caption"
        tooltip_text = "the label"
        [[field]]
        name = "entry"
        type = "single_line_text"
        line = 4
        column = 3
        length = 10
        tooltip_text = "the field")");
    main_ = screen("Main");
    ASSERT_TRUE(main_);
    EXPECT_EQ(tip_over(control("Static"), {8, 8}), "the label");
    EXPECT_EQ(tip_over(control("ThalvenMultitext"), {8, 8}), "the field");
    RECT area{};
    GetClientRect(main_, &area);
    EXPECT_EQ(tip_over(main_, {area.right - 20, area.bottom - 20}), "the screen");
    press_key(VK_F3);
    ASSERT_TRUE(frame_title_becomes("given"));
    EXPECT_EQ(tip_over(main_, {area.right - 20, area.bottom - 20}), "changed");
}

// A screen that hides itself as it opens, before its window is made, shows its own tooltips and those of its label and
// field once it is shown, and again after it was hidden once more.
TEST_F(Controls, AScreenMadeHiddenShowsItsTooltipsOnceShown) {
    add_screen("later", R"(
        title = "Later"
        border = true
        lines = 8
        columns = 30
        tooltip_text = "the later screen"
        entry_function = "enter"
        keys = {PF4 = "^reveal", PF5 = "^conceal"}
        kpl = '''
        proc enter(screen, flags)
            if !(flags & K_EXPOSE)
                @screen("later")->hidden = PV_YES
            return 0
        proc reveal
            @screen("later")->hidden = PV_NO
        proc conceal
            @screen("later")->hidden = PV_YES
        '''
        [[field]]
        name = "later_caption"
        type = "dynamic_label"
        line = 1
        column = 3
        length = 10
        text = "Caption"
        tooltip_text = "the later label"
        [[field]]
        name = "later_entry"
        type = "single_line_text"
        line = 4
        column = 3
        length = 10
        tooltip_text = "the later field")");
    open(field("text", "single_line_text", 0, "length = 4"), "0", "call sm_jwindow(\"later\")");
    press_key(VK_F3);
    press_key(VK_F4);
    const HWND later = screen("Later");
    ASSERT_TRUE(later);
    ASSERT_TRUE(wait_until([&] { return IsWindowVisible(later) != 0; }));
    const auto child = [&](const char* class_name) {
        const std::vector<HWND> windows = child_windows(later, class_name);
        return windows.empty() ? nullptr : windows.front();
    };
    ASSERT_TRUE(child("Static"));
    ASSERT_TRUE(child("ThalvenMultitext"));
    RECT area{};
    GetClientRect(later, &area);
    // Hidden again and shown once more, with the windows that it had, it shows them still.
    for (int showing = 0; showing < 2; ++showing) {
        EXPECT_EQ(tip_over(child("Static"), {8, 8}), "the later label");
        EXPECT_EQ(tip_over(child("ThalvenMultitext"), {8, 8}), "the later field");
        EXPECT_EQ(tip_over(later, {area.right - 20, area.bottom - 20}), "the later screen");
        press_key(VK_F5);
        ASSERT_TRUE(wait_until([&] { return !IsWindowVisible(later); }));
        press_key(VK_F4);
        ASSERT_TRUE(wait_until([&] { return IsWindowVisible(later) != 0; }));
    }
}

}  // namespace
}  // namespace kov::test
