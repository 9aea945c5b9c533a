#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <kov/grid.h>

#include "runtime/text.h"
#include "support/table_of_cases.h"
#include "support/windows/held_pipe.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"
#include "widgets/text/text_control.h"

namespace kov::test {
namespace {

const std::string stock_head = bordered_screen("Stock", 14, 60) + R"toml(kpl = '''
vars i
for i = 1 while i <= 1000
{
    item[i] = "item " ## (1001 - i + 1000)
    count[i] = i
}
proc tell
    @app()->title = item->grid_column ## " " ## item->length ## " " ## sm_occur_no() ## " " ## item[2] ## "/" ## count[2]
proc check
    parms field, text
    if text == "13"
    {
        @app()->title = "unlucky"
        return 1
    }
proc change
    call sm_i_doccur("item", 1, 997)
    count->hidden = 1
proc doubled
    @app()->title = "double click " ## sm_occur_no()
)toml";

// The rest of the screen, after the procedure that PF7 runs.
constexpr const char* stock_rest = R"toml('''
[keys]
PF5 = "^tell"
PF6 = "^change"
PF7 = "^later"

[[field]]
name = "item"
type = "single_line_text"
length = 12
max_occurrences = 2000
column_title = "Item"
double_click = "^doubled"
column_click_action = "PV_SORT"
sort_order = "PV_LEXICOGRAPHIC"

[[field]]
name = "count"
type = "single_line_text"
length = 8
max_occurrences = 2000
column_title = "Count"
double_click = "^doubled"
justification = "PV_RIGHT"
validation_func = "check"

[[box]]
type = "grid"
line = 1
column = 2
lines = 9
max_occurrences = 2000
members = ["item", "count"]
column_titles = "PV_PER_COLUMN"
row_titles = "PV_AUTO_NUMBER"
row_separators = true
column_separators = true
column_move_resize = true
)toml";

// PF7 waits for the pipe's line, as a procedure waits for a database or another program; then it shows what it has
// done so far and moves the cursor to the third item.
std::string stock_screen(const HeldPipe& pipe) {
    return std::string(stock_head) + "proc later\n" + pipe.read_in_kpl() +
           "    call sm_flush()\n    call sm_i_gofield(\"item\", 3)\n" + stock_rest;
}

class Grid : public KovrunTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(pipe.waits());
        start(stock_screen(pipe));
        const HWND form = screen("Stock");
        ASSERT_TRUE(wait_until([&] { return !child_windows(form, KG_CLASS_NAME).empty(); }));
        grid = child_windows(form, KG_CLASS_NAME).front();
        ASSERT_TRUE(edits("item 2000"));
        first_cell = editor_rect();
        press_key(VK_TAB);
        ASSERT_TRUE(edits("1"));
        second_cell = editor_rect();
        press_key(VK_DOWN);
        ASSERT_TRUE(edits("2"));
        row_height = editor_rect().top - second_cell.top;
    }

    HWND editor() const {
        const std::vector<HWND> editors = child_windows(grid, text_window_class);
        return editors.empty() ? nullptr : editors.front();
    }
    RECT editor_rect() const {
        RECT rect{};
        GetWindowRect(editor(), &rect);
        MapWindowPoints(nullptr, grid, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    bool edits(std::string_view text) const {
        return wait_until([&] { return editor() && trim(window_text(editor())) == text; });
    }

    // Row 0 is that of the titles.
    POINT cell(int row, const RECT& column) const {
        const POINT first = middle_of(column);
        return {first.x, first.y + (row - 1) * row_height};
    }
    // The first member's column and length, the cursor's row, and the second row.
    bool state_is(std::string_view state) const {
        return wait_until([&] {
            press_key(VK_F5);
            return window_text(frame()) == state;
        });
    }

    // Asked again until it is done: the window system may still be giving the front to the one asked for before. The
    // desktop's coming in front asks the window system alone, so also while the program is held.
    bool desktop_in_front() const {
        return wait_until([&] { return SetForegroundWindow(GetDesktopWindow()) && GetForegroundWindow() != frame(); });
    }
    bool goes_away() const {
        return desktop_in_front() && wait_until([&] { return !editor(); });
    }
    bool comes_back() const {
        return wait_until([&] { return SetForegroundWindow(frame()) && GetForegroundWindow() == frame(); });
    }
    bool editor_back() const {
        return wait_until([&] { return editor() != nullptr; }) && program().comes_to_rest();
    }
    // Of the editor's text, as the start and the end of what it shows selected.
    std::pair<DWORD, DWORD> selection() const {
        DWORD start = 0, end = 0;
        SendMessageA(editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    bool selected() const { return selection().second > selection().first; }

    HeldPipe pipe;
    HWND grid = nullptr;
    RECT first_cell{};
    RECT second_cell{};
    int row_height = 0;
};

// The editor of a right-aligned cell reaches one pixel further left, and so is two pixels wider than the cell's own
// room; that of a left-aligned cell is one pixel wider.
TEST_F(Grid, AColumnIsAsWideAsItsCharactersAndFivePixels) {
    const int item_room = static_cast<int>(first_cell.right - first_cell.left) - 1;
    const int count_room = static_cast<int>(second_cell.right - second_cell.left) - 2;
    constexpr int item_length = 12, count_length = 8;
    ASSERT_EQ((item_room - count_room) % (item_length - count_length), 0) << item_room << " " << count_room;
    const int character = (item_room - count_room) / (item_length - count_length);
    EXPECT_GT(character, 0);
    EXPECT_EQ(second_cell.left + 1 - first_cell.left, item_length * character + 5);
}

TEST_F(Grid, CellsAreEditedInPlaceAndValidated) {
    press_key(VK_BACK);
    type_text("13");
    ASSERT_TRUE(edits("13"));
    press_key(VK_TAB);
    ASSERT_TRUE(frame_title_becomes("unlucky"));
    EXPECT_TRUE(edits("13"));
    type_text("4");

    click(grid, cell(4, first_cell));
    EXPECT_TRUE(edits("item 1997"));
    EXPECT_TRUE(state_is("1 12 4 item 1999/134")) << window_text(frame());
}

// The grid closes a cell's editor when the program loses the keyboard, and the cell has one again once the program is
// back: what the closed editor showed selected shows so again, and what is typed takes its place, also when it comes
// before the new editor. A key that has moved the cursor since leaves nothing selected.
TEST_F(Grid, ACellKeepsItsSelectionWhileTheProgramIsInTheBackground) {
    const auto away_and_back = [&] { return goes_away() && comes_back(); };
    const auto is_selected = [&] { return selected(); };

    press_on_keyboard('A', {VK_CONTROL});
    ASSERT_TRUE(wait_until(is_selected));
    ASSERT_TRUE(away_and_back());
    ASSERT_TRUE(editor_back());
    EXPECT_TRUE(selected());
    type_text("7");
    EXPECT_TRUE(edits("7"));

    press_on_keyboard('A', {VK_CONTROL});
    ASSERT_TRUE(wait_until(is_selected));
    ASSERT_TRUE(away_and_back());
    type_text("8");
    EXPECT_TRUE(edits("8"));

    press_on_keyboard('A', {VK_CONTROL});
    ASSERT_TRUE(wait_until(is_selected));
    press_key(VK_RIGHT);
    ASSERT_TRUE(wait_until([&] { return !selected(); }));
    ASSERT_TRUE(away_and_back());
    ASSERT_TRUE(editor_back());
    EXPECT_FALSE(selected());
    type_text("9");
    EXPECT_TRUE(edits("89"));
}

// A program that comes back to the front with no further input has the keyboard and the caret in the cell's editor
// again. The activations come sent by the program that gives the front back, while this one waits for input: they did
// not end the wait, so the editor and the caret waited for the next message, such as the pointer's move.
TEST_F(Grid, TheCellHasItsEditorAndCaretBackWithNoFurtherInput) {
    const auto caret_in_editor = [&] {
        const RECT caret = program().caret();
        return editor() && program().focus() == editor() && !IsRectEmpty(&caret);
    };
    ASSERT_TRUE(wait_until(caret_in_editor));
    for (const char* round : {"first", "second"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(goes_away());
        ASSERT_TRUE(comes_back());
        EXPECT_TRUE(wait_until(caret_in_editor)) << "editor " << editor() << ", keyboard in " << program().focus();
    }
}

// A program that moves the cursor after the user has gone to another program leaves the keyboard there: the cell's
// editor and the caret come back with the program. Taking the keyboard made the program's window active again behind
// the one in front, and told the program that it had come back, with the caret shown in a window that no key reaches.
TEST_F(Grid, TheCursorMovedInTheBackgroundLeavesTheKeyboardToTheProgramInFront) {
    press_key(VK_F7);
    ASSERT_TRUE(pipe.held());
    ASSERT_TRUE(desktop_in_front());
    ASSERT_TRUE(pipe.release());
    ASSERT_TRUE(program().comes_to_rest());
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(program().focus(), nullptr);
    EXPECT_NE(GetForegroundWindow(), frame());

    ASSERT_TRUE(comes_back());
    EXPECT_TRUE(edits("item 1998"));
    EXPECT_TRUE(wait_until([&] { return program().focus() == editor(); }));
}

// The program that was in front while the cursor moved closes, or hides its window: the window system gives the front
// back to the program, and the cell's editor and the caret come back with no further input.
TEST_F(Grid, TheCursorMovedBehindAnotherProgramComesBackAsThatOneLeaves) {
    const struct {
        const char* name;
        void (*leave)(HWND window);
    } ways[] = {
        {"closed", [](HWND window) { DestroyWindow(window); }},
        {"hidden", [](HWND window) { ShowWindow(window, SW_HIDE); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        press_key(VK_F7);
        ASSERT_TRUE(pipe.held());
        const HWND other = CreateWindowExA(0, "STATIC", "In front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 300, 300,
                                           200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(other);
        ASSERT_TRUE(wait_until([&] { return SetForegroundWindow(other) && GetForegroundWindow() == other; }));
        ASSERT_TRUE(pipe.release());
        ASSERT_TRUE(program().comes_to_rest());
        EXPECT_EQ(program().focus(), nullptr);

        way.leave(other);
        pump_messages();
        EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == frame(); }))
            << "in front: " << GetForegroundWindow() << " " << window_text(GetForegroundWindow());
        EXPECT_TRUE(edits("item 1998"));
        EXPECT_TRUE(wait_until([&] { return program().focus() == editor(); }));
        if (IsWindow(other)) DestroyWindow(other);
        press_key(VK_UP);
        ASSERT_TRUE(edits("item 1999"));
        ASSERT_TRUE(pipe.waits());
    }
}

// A click into the cell puts the caret where it lands, a drag selects what it goes over and a double click the word
// there, whatever the cell showed selected when the program went to the background: also when the click is what brings
// the program back, and so comes before the cell has its editor again.
TEST_F(Grid, AClickIntoTheCellPlacesTheCaretAfterTheProgramIsBack) {
    const POINT inside = cell(2, first_cell);
    const POINT near_start{first_cell.left + 2, inside.y};
    click(grid, inside);
    ASSERT_TRUE(edits("item 1999"));
    ASSERT_TRUE(program().comes_to_rest());
    const std::pair<DWORD, DWORD> clicked = selection();
    ASSERT_EQ(clicked.first, clicked.second);
    ASSERT_TRUE(clicked.first >= 5 && clicked.first < 9) << clicked.first << ": the click is to land in the number";
    const std::pair<DWORD, DWORD> number{5, 9};
    drag_to_rest(grid, inside, near_start);
    ASSERT_TRUE(program().comes_to_rest());
    const std::pair<DWORD, DWORD> dragged = selection();
    ASSERT_TRUE(dragged.first < 2 && dragged.second == clicked.first) << dragged.first << " " << dragged.second;

    // Whether the program is back before the gesture, and with the cell's editor; or the gesture brings it back.
    enum class Back { first, with_the_editor_first, by_the_gesture };
    enum class Gesture { click, drag, double_click };
    const struct {
        Back back;
        Gesture gesture;
        std::pair<DWORD, DWORD> selection;
    } returns[] = {
        {Back::first, Gesture::click, clicked},
        {Back::with_the_editor_first, Gesture::click, clicked},
        {Back::by_the_gesture, Gesture::click, clicked},
        {Back::with_the_editor_first, Gesture::drag, dragged},
        // The press falls on the grid, which opens the editor there and goes on with the drag as its own.
        {Back::by_the_gesture, Gesture::drag, clicked},
        {Back::with_the_editor_first, Gesture::double_click, number},
    };
    const auto way_back = [](const auto& row) {
        const std::string gesture = row.gesture == Gesture::click  ? "a click"
                                    : row.gesture == Gesture::drag ? "a drag"
                                                                   : "a double click";
        switch (row.back) {
            case Back::first: return "back, then " + gesture;
            case Back::with_the_editor_first: return "back, the editor too, then " + gesture;
            case Back::by_the_gesture: break;
        }
        return gesture + " brings it back";
    };
    ASSERT_NO_FATAL_FAILURE(for_each_case(returns, way_back, [&](const auto& row) {
        press_on_keyboard('A', {VK_CONTROL});
        ASSERT_TRUE(wait_until([&] { return selected(); }));
        ASSERT_TRUE(goes_away());
        switch (row.back) {
            case Back::first: ASSERT_TRUE(comes_back()); break;
            case Back::with_the_editor_first: ASSERT_TRUE(comes_back() && editor_back()); break;
            case Back::by_the_gesture: break;
        }
        switch (row.gesture) {
            case Gesture::click: click(grid, inside); break;
            case Gesture::drag: drag_to_rest(grid, inside, near_start); break;
            case Gesture::double_click: double_click(grid, inside); break;
        }
        ASSERT_TRUE(wait_until([&] { return editor() != nullptr; }));
        ASSERT_TRUE(program().comes_to_rest());
        EXPECT_EQ(selection(), row.selection);
    }));
    type_text("x");
    EXPECT_TRUE(edits("item x"));
}

// The press on the editor that a click on a cell opened makes a double click with it by the window system's rule, from
// the two presses' own times and places: not two quick clicks at two places of the cell; and a double click that a
// busy program takes late still counts.
TEST_F(Grid, ADoubleClickOnACellCountsByThePressesTimesAndPlaces) {
    constexpr int apart = 20;
    const POINT middle = cell(4, first_cell);
    quick_clicks(grid, {middle.x - apart, middle.y}, {middle.x + apart, middle.y});
    ASSERT_TRUE(edits("item 1997"));
    ASSERT_TRUE(program().comes_to_rest());
    EXPECT_FALSE(window_text(frame()).starts_with("double click")) << window_text(frame());

    click(grid, cell(3, first_cell));
    ASSERT_TRUE(edits("item 1998"));
    ASSERT_TRUE(program().comes_to_rest());
    {
        const HeldThread busy(frame());
        click_again(grid, cell(3, first_cell));
        Sleep(2 * GetDoubleClickTime());
    }
    EXPECT_TRUE(frame_title_becomes("double click 3")) << window_text(frame());
}

TEST_F(Grid, TitlesSortResizeAndMoveColumns) {
    click(grid, cell(0, first_cell));
    EXPECT_TRUE(state_is("1 12 2 item 1002/999")) << window_text(frame());

    const int title = cell(0, first_cell).y;
    const int edge = second_cell.left - 3;
    move_mouse(grid, {edge, title});
    drag(grid, {edge, title}, {(first_cell.left + edge) / 2 + 2, title});
    EXPECT_TRUE(state_is("1 6 2 item 1002/999")) << window_text(frame());

    drag(grid, {first_cell.left + 8, title}, {edge, title});
    EXPECT_TRUE(state_is("2 6 2 item 1002/999")) << window_text(frame());
}

// Esc, pressed while a title's edge or a title is dragged, ends the drag and leaves the columns as they were.
TEST_F(Grid, EscapeCancelsADragOfATitleOrItsEdge) {
    const int title = cell(0, first_cell).y;
    const int edge = second_cell.left - 3;
    const struct {
        const char* name;
        POINT from;
        POINT to;
    } drags[] = {
        {"a resize", {edge, title}, {(first_cell.left + edge) / 2 + 2, title}},
        {"a move", {first_cell.left + 8, title}, {edge, title}},
    };
    for (const auto& [name, from, to] : drags) {
        SCOPED_TRACE(name);
        move_mouse(grid, from);
        button_down();
        move_mouse(grid, {(from.x + to.x) / 2, title});
        move_mouse(grid, to);
        press_key(VK_ESCAPE);
        button_up();
        EXPECT_TRUE(state_is("1 12 2 item 1999/2")) << window_text(frame());
    }
}

// A report of a move can come late, from where the mouse was before: a click on a title still sorts.
TEST_F(Grid, AClickOnATitleSortsWhereverTheLastMoveWasReported) {
    const POINT title = cell(0, first_cell);
    move_mouse(grid, title);
    SendMessageA(grid, WM_MOUSEMOVE, 0, MAKELPARAM(second_cell.left - 3, title.y));
    button_down();
    button_up();
    EXPECT_TRUE(state_is("1 12 2 item 1002/999")) << window_text(frame());
}

TEST_F(Grid, FollowsScrollingAndChangesOfItsMembers) {
    for (int i = 0; i < 10; ++i) press_key(VK_DOWN);
    EXPECT_TRUE(edits("12"));
    for (int i = 0; i < 2; ++i) SendMessageA(grid, WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_TRUE(edits("5")) << "the cursor stays in view";
    click(grid, cell(3, first_cell));
    EXPECT_TRUE(edits("item 1998"));

    press_key(VK_F6);
    EXPECT_TRUE(edits("item 1001"));
    click(grid, cell(1, first_cell));
    EXPECT_TRUE(edits("item 1003"));
}

constexpr const char* striped_screen = R"toml(
title = "Rows"
border = true
lines = 10
columns = 40

[[field]]
name = "code"
type = "single_line_text"
length = 6
max_occurrences = 50
column_title = "Code"

[[field]]
name = "name"
type = "single_line_text"
length = 10
max_occurrences = 50
column_title = "Name"

[[box]]
type = "grid"
line = 1
column = 2
lines = 6
max_occurrences = 50
members = ["code", "name"]
column_titles = "PV_PER_COLUMN"
stripe_current_row = true
)toml";

// How many pixels of the block from `left` to `right` and down to `bottom` are darker than `level` in every colour.
int dark_pixels(const Picture& shown, int left, int right, int bottom, int level) {
    int count = 0;
    for (int x = left; x < right; ++x) {
        for (int y = 0; y < bottom; ++y) {
            const COLORREF pixel = shown.at({x, y});
            count += GetRValue(pixel) < level && GetGValue(pixel) < level && GetBValue(pixel) < level;
        }
    }
    return count;
}

class GridRows : public KovrunTest {
protected:
    // The first grid of the named screen once it is shown; null when none comes.
    HWND grid_on(const char* title) {
        const HWND form = screen(title);
        if (!wait_until([&] { return !child_windows(form, KG_CLASS_NAME).empty(); })) return nullptr;
        return child_windows(form, KG_CLASS_NAME).front();
    }

    // Where the grid's cell editor stands in the grid; empty while it has none.
    static RECT editor_in(HWND grid) {
        const std::vector<HWND> editors = child_windows(grid, text_window_class);
        RECT rect{};
        if (editors.empty()) return rect;
        GetWindowRect(editors.front(), &rect);
        MapWindowPoints(nullptr, grid, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    // With the cursor entering the first column of a grid of two, the line after that column is drawn where it was when
    // the cursor goes on to the last, and the last column's editor lies inside the grid.
    void expect_the_columns_stay_when_the_last_is_entered(HWND grid) {
        const auto editor_rect = [&] { return editor_in(grid); };
        RECT client{};
        GetClientRect(grid, &client);
        // The dark pixels down one column of pixels: many where a column's line runs.
        const auto ink_at = [&](LONG x) {
            return dark_pixels(Picture::of_screen(grid), static_cast<int>(x), static_cast<int>(x) + 1, client.bottom,
                               96);
        };
        ASSERT_TRUE(wait_until([&] { return editor_rect().right > 0; }));
        const RECT first = editor_rect();
        // The line after the first column, near the right edge of its editor.
        LONG line = first.right;
        ASSERT_TRUE(wait_until([&] {
            for (LONG x = first.right - 3; x <= first.right + 3; ++x) {
                if (ink_at(x) > ink_at(line)) line = x;
            }
            return ink_at(line) > client.bottom / 2;
        })) << ink_at(line);
        const int ink = ink_at(line);

        press_key(VK_TAB);
        ASSERT_TRUE(wait_until([&] { return editor_rect().left > first.left; }));
        EXPECT_LE(editor_rect().right, client.right + 1);
        EXPECT_TRUE(wait_until([&] { return ink_at(line) == ink; })) << ink_at(line) << " of " << ink;
    }
};

// The cursor's row is drawn selected beside the cell that it edits, and scrolling follows it past the last row shown.
TEST_F(GridRows, TheCursorsRowIsSelectedAndScrolledIntoView) {
    start(striped_screen);
    const HWND grid = grid_on("Rows");
    ASSERT_NE(grid, nullptr);
    const auto editor_rect = [&] { return editor_in(grid); };
    ASSERT_TRUE(wait_until([&] { return editor_rect().right > 0; }));
    const RECT first = editor_rect();
    const COLORREF selected = GetSysColor(COLOR_HIGHLIGHT);
    // The middle of the second column in the row of a cell of the first.
    const auto beside = [&](const RECT& cell) {
        RECT client{};
        GetClientRect(grid, &client);
        return RECT{cell.right + 8, cell.top + 2, std::min(cell.right + 40, client.right - 20), cell.bottom - 2};
    };
    const auto is_selected = [&](const RECT& area) {
        return Picture::of_screen(grid).part(area).count(selected) >
               (area.right - area.left) * (area.bottom - area.top) / 2;
    };
    EXPECT_TRUE(wait_until([&] { return is_selected(beside(first)); }));

    press_key(VK_DOWN);
    ASSERT_TRUE(wait_until([&] { return editor_rect().top > first.top; }));
    const RECT second = editor_rect();
    EXPECT_TRUE(wait_until([&] { return is_selected(beside(second)) && !is_selected(beside(first)); }));

    for (int i = 0; i < 10; ++i) press_key(VK_DOWN);
    EXPECT_TRUE(wait_until([&] {
        const RECT now = editor_rect();
        return now.bottom > 0 && now.top > second.top && is_selected(beside(now));
    }));
}

// A member that sets only its background keeps it as its highlighted text, on the system's highlight.
TEST_F(GridRows, AHighlightedCellTakesTheSystemsColourForTheOneItLeavesUnset) {
    std::string source = striped_screen;
    source.replace(source.find("column_title = \"Name\""), 0, "bg_color_name = \"0/150/0\"\n");
    start(source);
    const HWND grid = grid_on("Rows");
    ASSERT_NE(grid, nullptr);
    RECT client{};
    GetClientRect(grid, &client);
    // The name column of the first row, which is the current one.
    const auto selected_pixels = [&] {
        const Picture shown = Picture::of_screen(grid);
        int count = 0;
        for (int x = client.right / 2; x < client.right - 20; ++x) {
            for (int y = 0; y < client.bottom / 3; ++y) count += shown.at({x, y}) == GetSysColor(COLOR_HIGHLIGHT);
        }
        return count;
    };
    EXPECT_TRUE(wait_until([&] { return selected_pixels() > 100; })) << selected_pixels();
}

// A colour that the member names is set, even when it is the system's own: highlighted, it takes the other's place.
TEST_F(GridRows, AHighlightedCellKeepsAColourThatIsTheSystemsOwn) {
    std::string source = striped_screen;
    source.replace(source.find("column_title = \"Name\""), 0, "fg_color_name = \"0/0/0\"\n");
    start(source);
    const HWND grid = grid_on("Rows");
    ASSERT_NE(grid, nullptr);
    RECT client{};
    GetClientRect(grid, &client);
    ASSERT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    // The name column of the first row, which is the current one, is black with the text in the highlight's.
    const auto black_pixels = [&] {
        const Picture shown = Picture::of_screen(grid);
        int count = 0;
        for (int x = client.right / 2; x < client.right - 20; ++x) {
            for (int y = 0; y < client.bottom / 3; ++y) count += shown.at({x, y}) == RGB(0, 0, 0);
        }
        return count;
    };
    EXPECT_TRUE(wait_until([&] { return black_pixels() > 200; })) << black_pixels();
}

// How many lines of pixels the dark text between two columns of pixels spans.
int ink_height(const Picture& shown, int left, int right, int bottom) {
    int first = bottom;
    int last = -1;
    for (int y = 0; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const COLORREF pixel = shown.at({x, y});
            if (GetRValue(pixel) >= 64 || GetGValue(pixel) >= 64 || GetBValue(pixel) >= 64) continue;
            first = std::min(first, y);
            last = y;
        }
    }
    return last - first + 1;
}

// A member's title takes the member's font, the grid naming none.
TEST_F(GridRows, ATitleIsInItsMembersFont) {
    std::string source = striped_screen;
    source.replace(source.find("column_title = \"Name\""), 0, "point_size = 20\n");
    start(source);
    const HWND grid = grid_on("Rows");
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(wait_until([&] { return Picture::of_screen(grid).count(RGB(0, 0, 0)) > 50; }));
    RECT client{};
    GetClientRect(grid, &client);
    const Picture shown = Picture::of_screen(grid);
    // The code column, without the cursor's caret at its left; the title of the name column.
    const int code_title = ink_height(shown, 12, client.right / 3, client.bottom);
    const int name_title = ink_height(shown, client.right / 2, client.right - 20, client.bottom);
    EXPECT_GT(name_title, code_title + 5) << code_title;
}

// The cursor starts outside the grid, so that no editor covers a cell.
constexpr const char* labelled_screen = R"toml(
title = "Labels"
border = true
lines = 10
columns = 40
kpl = '''
code[1] = "c1"
name[1] = "n1"
'''

[[field]]
name = "other"
line = 1
column = 2
length = 4

[[field]]
name = "code"
type = "single_line_text"
length = 6
max_occurrences = 5
point_size = 20

[[field]]
name = "name"
type = "single_line_text"
length = 20
max_occurrences = 5
justification = "PV_RIGHT"

[[box]]
type = "grid"
line = 2
column = 2
lines = 5
columns = 22
max_occurrences = 5
members = ["code", "name"]
row_titles = "PV_FIRST_COLUMN"
)toml";

// The first member gives the row labels in its own font, the grid naming none.
TEST_F(GridRows, ARowLabelIsInItsMembersFont) {
    start(labelled_screen);
    const HWND grid = grid_on("Labels");
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(wait_until([&] { return Picture::of_screen(grid).count(RGB(0, 0, 0)) > 20; }));
    RECT client{};
    GetClientRect(grid, &client);
    const Picture shown = Picture::of_screen(grid);
    // The label at the left of the first row; the right-aligned name at the right of the second column, short of the
    // line that ends the grid.
    const int label_height = ink_height(shown, 1, client.right / 5, client.bottom);
    const int name_height = ink_height(shown, client.right / 2, client.right - 8, client.bottom);
    EXPECT_GT(label_height, name_height + 5) << name_height;
}

// Pieces of the screens below, in the TOML of screen sources. A `key = value` line:
std::string setting(std::string_view key, int value) { return std::string(key) + " = " + std::to_string(value) + "\n"; }

// A bordered screen's heading, with the KPL it runs when it opens.
std::string bordered_screen(std::string_view title, int lines, int columns, std::string_view kpl) {
    return "title = \"" + std::string(title) + "\"\nborder = true\n" + setting("lines", lines) +
           setting("columns", columns) + "kpl = '''\n" + std::string(kpl) + "'''\n";
}

// The plain field at the top left where the cursor starts, so that no editor covers a cell.
constexpr std::string_view outside_field = "\n[[field]]\nname = \"other\"\nline = 1\ncolumn = 2\nlength = 4\n";

// A field of `type`, with its further settings as TOML lines.
std::string field(std::string_view name, std::string_view type, std::string_view more) {
    return "\n[[field]]\nname = \"" + std::string(name) + "\"\ntype = \"" + std::string(type) + "\"\n" +
           std::string(more);
}

// A one-line text member of `length` and `occurrences`, titled `title` when it is not empty.
std::string text_member(std::string_view name, int length, int occurrences, std::string_view title = "") {
    std::string more = setting("length", length) + setting("max_occurrences", occurrences);
    if (!title.empty()) more += "column_title = \"" + std::string(title) + "\"\n";
    return field(name, "single_line_text", more);
}

// Where a box stands on its screen, and its size, in cells.
struct Place {
    int line;
    int column;
    int lines;
    int columns;
};

// A box of `type` holding `members` (a TOML list), with its further settings as TOML lines.
std::string box(std::string_view type, const Place& place, std::string_view members, std::string_view more) {
    return "\n[[box]]\ntype = \"" + std::string(type) + "\"\n" + setting("line", place.line) +
           setting("column", place.column) + setting("lines", place.lines) + setting("columns", place.columns) +
           std::string(more) + "members = " + std::string(members) + "\n";
}

// Where a screen with a grid of two members that fill its width stands, and what it has beside them.
struct FilledLayout {
    int lines = 10;
    int columns = 44;
    Place grid{2, 2, 6, 38};
    std::string_view kpl;
    std::string_view members = R"(["no", "part"])";
    std::string grid_more;
    std::string more;
};

// Two members whose lengths fill the grid's width, which gives no room of its own.
std::string filled_screen(const FilledLayout& layout = {}) {
    const std::string kpl = "no[1] = \"1\"\npart[1] = \"Hex bolt\"\n" + std::string(layout.kpl);
    const std::string grid_settings =
        "max_occurrences = 5\ncolumn_titles = \"PV_PER_COLUMN\"\nrow_separators = true\n"
        "column_separators = true\n" +
        layout.grid_more;
    return bordered_screen("Filled", layout.lines, layout.columns, kpl) + std::string(outside_field) +
           text_member("no", 6, 5, "No.") + text_member("part", 30, 5, "Part") + layout.more +
           box("grid", layout.grid, layout.members, grid_settings);
}

// The window is made before its members: it still shows all their columns whole, and entering the last one moves none.
TEST_F(GridRows, MembersThatFillItsWidthShowWholeAndStayWhereTheyAreWhenEntered) {
    start(filled_screen());
    const HWND grid = grid_on("Filled");
    ASSERT_NE(grid, nullptr);
    press_key(VK_TAB);
    expect_the_columns_stay_when_the_last_is_entered(grid);
}

// The same on a card that is shown later, and beside a member that is hidden from the start.
TEST_F(GridRows, MembersThatFillItsWidthShowWholeOnACardOrBesideAHiddenMember) {
    FilledLayout beside_hidden;
    beside_hidden.kpl = "extra->hidden = 1\n";
    beside_hidden.members = R"(["no", "extra", "part"])";
    beside_hidden.more = text_member("extra", 8, 5);
    FilledLayout on_card;
    on_card.lines = 16;
    on_card.columns = 50;
    on_card.grid = {5, 3, 6, 38};
    on_card.grid_more = "card = \"parts\"\n";
    on_card.more = box("tab_control", {3, 1, 12, 44}, R"(["front", "parts"])", "") +
                   field("front", "tab_card", "text = \"Front\"\n") + field("parts", "tab_card", "text = \"Parts\"\n");
    const std::string hidden = filled_screen(beside_hidden);
    const std::string card = filled_screen(on_card);
    const std::tuple<const char*, std::string, bool> cases[] = {
        {"beside a hidden member", hidden, false},
        {"on a card shown later", card, true},
    };
    for (const auto& [name, screen_source, behind_a_tab] : cases) {
        SCOPED_TRACE(name);
        start(screen_source);
        const HWND form = screen("Filled");
        ASSERT_NE(form, nullptr);
        if (behind_a_tab) {
            const std::vector<HWND> tabs = child_windows(form, "SysTabControl32");
            ASSERT_EQ(tabs.size(), 1u);
            click(tabs.front(), {70, 10});
        }
        const auto shown_grid = [&]() -> HWND {
            const std::vector<HWND> grids = child_windows(form, KG_CLASS_NAME);
            return !grids.empty() && IsWindowVisible(grids.front()) ? grids.front() : nullptr;
        };
        ASSERT_TRUE(wait_until([&] { return shown_grid() != nullptr; }));
        const HWND grid = shown_grid();
        click(grid, {12, 30});
        expect_the_columns_stay_when_the_last_is_entered(grid);
    }
}

// Four members of which the grid has room for two; the last comes in later.
constexpr const char* wide_screen = R"toml(
title = "Wide"
border = true
lines = 10
columns = 50
kpl = '''
vars i
for i = 1 while i <= 3
{
    a[i] = "a" ## i
    d[i] = "d" ## i
}
d->hidden = 1
proc show_last
    d->hidden = 0
'''
[keys]
PF2 = "^show_last"

[[field]]
name = "other"
line = 1
column = 2
length = 4

[[field]]
name = "a"
type = "single_line_text"
length = 10
max_occurrences = 3
column_title = "A"

[[field]]
name = "b"
type = "single_line_text"
length = 10
max_occurrences = 3
column_title = "B"

[[field]]
name = "c"
type = "single_line_text"
length = 10
max_occurrences = 3
column_title = "C"

[[field]]
name = "d"
type = "single_line_text"
length = 10
max_occurrences = 3
column_title = "D"

[[box]]
type = "grid"
line = 2
column = 2
lines = 5
columns = 24
max_occurrences = 3
members = ["a", "b", "c", "d"]
column_titles = "PV_PER_COLUMN"
)toml";

// A member that comes in past the columns that the grid had is scrolled into view, title first.
TEST_F(GridRows, AMemberShownPastTheLastColumnIsScrolledIntoView) {
    start(wide_screen);
    const HWND grid = grid_on("Wide");
    ASSERT_NE(grid, nullptr);
    RECT client{};
    GetClientRect(grid, &client);
    // The dark pixels of the texts of the first column's cells, at the left of the grid, and of the whole grid.
    const auto ink = [&](int right) { return dark_pixels(Picture::of_screen(grid), 2, right, client.bottom, 64); };
    ASSERT_TRUE(wait_until([&] { return ink(25) > 20; })) << "the first column is in view";
    const int all = ink(client.right - 2);

    press_key(VK_F2);
    EXPECT_TRUE(wait_until([&] { return ink(25) == 0 && ink(client.right - 2) > all / 2; }))
        << ink(25) << " " << ink(client.right - 2) << " of " << all;
}

// Under the widget sizes of older releases the grid fits itself to the member that comes in again.
TEST_F(GridRows, AMemberShownAgainRefitsAGridThatFollowsItsMembers) {
    std::string source = wide_screen;
    source.replace(source.find("d->hidden = 1"), 0, "@app()->thv420_widget_size = 1\nb->hidden = 1\nc->hidden = 1\n");
    source.replace(source.find("columns = 24"), std::string_view("columns = 24").size(), "columns = 40");
    // A key that the screen takes only once it has done all it does on entry.
    source.replace(source.find("proc show_last"), 0, "proc settled\n    @app()->title = \"settled\"\n");
    source.replace(source.find("PF2 ="), 0, "PF3 = \"^settled\"\n");
    start(source);
    const HWND grid = grid_on("Wide");
    ASSERT_NE(grid, nullptr);
    const auto width = [&] {
        RECT rect{};
        GetWindowRect(grid, &rect);
        return static_cast<int>(rect.right - rect.left);
    };
    press_key(VK_F3);
    ASSERT_TRUE(frame_title_becomes("settled"));
    const int before = width();
    press_key(VK_F2);
    EXPECT_TRUE(wait_until([&] { return width() == before + 5; })) << before << " to " << width();
}

constexpr const char* single_member_screen = R"toml(
title = "Single"
border = true
lines = 10
columns = 40
kpl = '''
vars i
for i = 1 while i <= 30
    code[i] = "c" ## i
proc hide
    code->hidden = 1
proc show
    code->hidden = 0
'''
[keys]
PF2 = "^hide"
PF3 = "^show"

[[field]]
name = "other"
line = 1
column = 2
length = 4

[[field]]
name = "code"
type = "single_line_text"
length = 6
max_occurrences = 30
column_title = "Code"

[[box]]
type = "grid"
line = 3
column = 2
lines = 6
max_occurrences = 30
members = ["code"]
column_titles = "PV_PER_COLUMN"
)toml";

// Without a member left to show, the grid keeps one empty column, and takes the member back in its place. The cursor
// starts outside the grid, in the field above it, which comes first: the cell editor's blinking caret counts neither
// before nor after.
TEST_F(GridRows, AGridWhoseOnlyMemberHidesShowsNoCells) {
    start(single_member_screen);
    const HWND grid = grid_on("Single");
    ASSERT_NE(grid, nullptr);
    const auto text_pixels = [&] { return Picture::of_screen(grid).count(GetSysColor(COLOR_WINDOWTEXT)); };
    ASSERT_TRUE(wait_until([&] {
        const HWND focus = program().focus();
        return focus && focus != grid && !IsChild(grid, focus);
    }));
    ASSERT_TRUE(wait_until([&] { return text_pixels() > 50; }));
    ASSERT_TRUE(painted(grid));
    const int shown = text_pixels();

    press_key(VK_F2);
    EXPECT_TRUE(wait_until([&] { return text_pixels() < shown / 10; })) << text_pixels() << " of " << shown;
    EXPECT_FALSE(program().exit_code());
    press_key(VK_F3);
    EXPECT_TRUE(wait_until([&] { return text_pixels() >= shown - 5; })) << text_pixels() << " of " << shown;
}

// A quantity that is typed over when its cell is entered: its data shows selected whichever way the cursor comes, by
// Tab or by Up and Down, so that a digit typed then takes its place.
TEST_F(GridRows, ACellTypedOverOnEntryIsSelectedAlsoWhenUpOrDownEntersIt) {
    const std::string kpl =
        "code[1] = \"A1\"\ncode[2] = \"B2\"\ncode[3] = \"C3\"\n"
        "quantity[1] = \"9\"\nquantity[2] = \"4\"\nquantity[3] = \"12\"\n";
    const std::string quantity = setting("length", 8) + setting("max_occurrences", 5) +
                                 "column_title = \"Quantity\"\njustification = \"PV_RIGHT\"\n"
                                 "keystroke_filter = \"PV_DIGITS_ONLY\"\nselect_on_entry = true\n";
    start(bordered_screen("Lines", 10, 30, kpl) + text_member("code", 6, 5, "Code") +
          field("quantity", "single_line_text", quantity) +
          box("grid", {2, 2, 6, 24}, R"(["code", "quantity"])",
              "max_occurrences = 5\ncolumn_titles = \"PV_PER_COLUMN\"\nrow_separators = true\n"));
    const HWND grid = grid_on("Lines");
    ASSERT_NE(grid, nullptr);
    const auto editor = [&] {
        const std::vector<HWND> editors = child_windows(grid, text_window_class);
        return editors.empty() ? nullptr : editors.front();
    };
    // The editor's text and what of it shows selected, blanks cut off.
    const auto shown = [&] {
        const HWND window = editor();
        if (!window) return std::string("(no editor)");
        DWORD start = 0, end = 0;
        SendMessageA(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const std::string text = window_text(window);
        const std::string selected = text.substr(std::min<size_t>(start, text.size()), end - start);
        return std::string(trim(text)) + " [" + std::string(trim(selected)) + "]";
    };
    const auto shows = [&](std::string_view expected) {
        return wait_until([&] { return shown() == expected && static_cast<bool>(program().comes_to_rest()); }) &&
               shown() == expected;
    };
    ASSERT_TRUE(wait_until([&] { return trim(window_text(editor())) == "A1"; }));

    // Each key that enters the next cell, and what that cell then shows, with its selection in brackets.
    const std::pair<WORD, std::string_view> roads[] = {
        {VK_TAB, "9 [9]"}, {VK_DOWN, "4 [4]"}, {VK_DOWN, "12 [12]"}, {VK_UP, "4 [4]"}};
    for_each_case(
        roads, [](const auto& road) { return road.second; },
        [&](const auto& road) {
            press_key(road.first);
            EXPECT_TRUE(shows(road.second)) << shown();
        });
    type_text("2");
    EXPECT_TRUE(shows("2 []")) << shown();
}

// The text that the clipboard holds, as another program reads it.
std::string clipboard_text() {
    if (!OpenClipboard(nullptr)) return {};
    const HANDLE block = GetClipboardData(CF_TEXT);
    const char* text = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    std::string copied = text ? text : "";
    if (text) GlobalUnlock(block);
    CloseClipboard();
    return copied;
}

using GridCopy = KovrunTest;

// Select All and Copy from the Edit menu's keys copy the cell of the cursor's row, in a column protected from entry,
// whose cells take no editor, and in one whose cell has its editor. Before, the protected column copied its first
// row's text, cut to the length of the cursor's.
TEST_F(GridCopy, SelectAllAndCopyTakeTheCursorsCell) {
    start(
        bordered_screen("Copied", 10, 40, "proc tell\n    @app()->title = sm_getcurno() ## \" \" ## sm_occur_no()\n") +
        "keys = {PF5 = \"^tell\"}\n" + text_member("customer", 20, 3, "Customer") +
        "input_protection = true\ntext = [\"Alder & Finch\", \"Harbor\", \"Cedar\"]\n" +
        text_member("quantity", 6, 3, "Quantity") + "text = [\"1\", \"22\", \"333\"]\n" + R"toml(
[[box]]
type = "grid"
line = 1
column = 2
lines = 7
members = ["customer", "quantity"]
column_titles = "PV_PER_COLUMN"
)toml");
    ASSERT_TRUE(screen("Copied"));
    // The field's number, counted along the rows, and its occurrence.
    const auto cursor_at = [&](std::string_view place) {
        return wait_until([&] {
            press_key(VK_F5);
            return window_text(frame()) == place;
        });
    };
    ASSERT_TRUE(cursor_at("1 1")) << window_text(frame());
    const std::pair<WORD, std::string_view> cells[] = {{VK_DOWN, "Harbor"}, {VK_TAB, "22"}};
    for_each_case(
        cells, [](const auto& cell) { return cell.second; },
        [&](const auto& cell) {
            press_key(cell.first);
            ASSERT_TRUE(cursor_at(cell.first == VK_DOWN ? "3 2" : "4 2")) << window_text(frame());
            press_on_keyboard('A', {VK_CONTROL});
            press_on_keyboard('C', {VK_CONTROL});
            EXPECT_TRUE(wait_until([&] { return clipboard_text() == cell.second; }))
                << "the clipboard holds \"" << clipboard_text() << '"';
        });
}

}  // namespace
}  // namespace kov::test
