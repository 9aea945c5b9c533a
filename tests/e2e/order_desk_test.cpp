#include "order_desk.h"

#include <windows.h>

#include <commctrl.h>
#include <ddeml.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <map>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/files.h"
#include "runtime/non_copyable.h"
#include "runtime/text.h"
#include "support/paths.h"
#include "support/windows/drawn_pictures.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

// The status line's texts over the customers and over the orders.
constexpr const char* in_customers = "Double-click or press Enter to open the customer";
constexpr const char* in_orders = "Double-click or Enter opens an order";

// The example takes a line of its own, so that the box never breaks its sentence.
constexpr const char* bad_date = "Error: The date or time is not valid.\nEnter it like ";

// The desk on each of its stores: its own file, and SQLite and PostgreSQL through ODBC.
class OnStore : public OrderDesk, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "Sqlite") use_odbc("sqlite");
        if (GetParam() == "Postgres") use_odbc("postgres");
    }
    std::string store_name() const {
        return GetParam() == "Kdb" ? "orders.db" : GetParam() == "Sqlite" ? "sqlite (ODBC)" : "postgres (ODBC)";
    }
    // Opens order 40, in `form`, and puts a line of FC100 in between its two lines with ShCtrl Ins pressed in the
    // second line's product or quantity; the cursor then waits in the new line's quantity.
    void order_40_with_a_line_put_in_between(HWND& form, bool from_the_quantity = false) {
        form = order_40_at_its_first_product();
        ASSERT_TRUE(form);
        press_on_keyboard(VK_DOWN);
        ASSERT_TRUE(focus_shows("SH100"));
        if (from_the_quantity) {
            press_on_keyboard(VK_TAB);
            ASSERT_TRUE(focus_shows("4"));
        }
        press_on_keyboard(VK_INSERT, {VK_SHIFT, VK_CONTROL});
        ASSERT_TRUE(focus_shows(""));
        type_on_keyboard("fc100");
        press_on_keyboard(VK_TAB);
        ASSERT_TRUE(status_says("How many"));
    }
};

// Where a click on the window's caption closes it, in its client coordinates; nothing when it has no close box.
std::optional<POINT> close_box(HWND window) {
    constexpr LONG caption_reach = 40;
    RECT place{};
    GetWindowRect(window, &place);
    POINT origin{};
    ClientToScreen(window, &origin);
    for (LONG y = place.top; y < place.top + caption_reach; ++y) {
        for (LONG x = place.right - 1; x > place.right - caption_reach; --x) {
            if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE)
                return POINT{x - origin.x, y - origin.y};
        }
    }
    return std::nullopt;
}

// Where the window that shows that text ends on the display; -1 when none does.
LONG right_edge(HWND window, std::string_view text) {
    for (const HWND control : child_windows(window)) {
        if (shown_text(control) != text) continue;
        RECT place{};
        GetWindowRect(control, &place);
        return place.right;
    }
    return -1;
}

// Whether the whole window lies inside the frame's client area, where a user looks for the desk's windows.
::testing::AssertionResult lies_in_frame(HWND window, HWND frame) {
    RECT area{};
    GetClientRect(frame, &area);
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&area), 2);
    RECT place{};
    GetWindowRect(window, &place);
    if (place.left >= area.left && place.top >= area.top && place.right <= area.right && place.bottom <= area.bottom) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the window (" << place.left << ", " << place.top << ") - (" << place.right
                                         << ", " << place.bottom << ") leaves the frame's client area (" << area.left
                                         << ", " << area.top << ") - (" << area.right << ", " << area.bottom << ")";
}

// How many rows the grid shows: the runs of cells in the window's colour down a line through its second column, on
// a row that shows no text there.
int shown_rows(HWND grid) {
    constexpr int least_row_height = 8;
    const Picture picture = Picture::of_screen(grid);
    const int x = picture.width() * 2 / 5;
    int rows = 0;
    for (int y = 0, run = 0; y < picture.height(); ++y) {
        run = picture.at({x, y}) == GetSysColor(COLOR_WINDOW) ? run + 1 : 0;
        if (run == least_row_height) ++rows;
    }
    return rows;
}

// Whether the grid's columns reach the right end of its client area, but for less than a character, which columns as
// wide as their characters cannot always fill: their lines show there. Room left of a grid's width shows no line.
bool columns_fill(HWND grid) {
    constexpr int narrower_than_a_character = 6;
    RECT cells{};
    GetClientRect(grid, &cells);
    MapWindowPoints(grid, nullptr, reinterpret_cast<POINT*>(&cells), 2);
    RECT outer{};
    GetWindowRect(grid, &outer);
    const Picture picture = Picture::of_screen(grid);
    for (int x = cells.right - outer.left - narrower_than_a_character; x < cells.right - outer.left; ++x) {
        for (int y = cells.top - outer.top; y < cells.bottom - outer.top; ++y) {
            if (is_dark(picture.at({x, y}))) return true;
        }
    }
    return false;
}

// The pixel columns between those x in which the row through that height shows ink: some pixel of a few lines about
// its middle differs from the row's own colour, which most of them show. Nothing when the row is blank there.
std::optional<std::pair<LONG, LONG>> ink_between(HWND grid, LONG y, LONG from, LONG to) {
    constexpr LONG band = 2;
    const ClientPicture picture(grid);
    std::map<COLORREF, int> colours;
    for (LONG x = from; x < to; ++x) ++colours[picture.at(x, y - band)];
    if (colours.empty()) return std::nullopt;
    const COLORREF ground =
        std::ranges::max_element(colours, {}, [](const auto& entry) { return entry.second; })->first;
    std::optional<std::pair<LONG, LONG>> ink;
    for (LONG x = from; x < to; ++x) {
        for (LONG line = y - band; line <= y + band; ++line) {
            if (picture.at(x, line) == ground) continue;
            ink = {ink ? ink->first : x, x};
            break;
        }
    }
    return ink;
}

// Whether the grid shows what it shows once painted anew, so that every change of a cell that it was told of has
// reached the display. Its cell editor, whose caret blinks, is left out.
::testing::AssertionResult shows_what_a_repaint_shows(HWND grid) {
    RECT frame{};
    GetWindowRect(grid, &frame);
    RECT cells{};
    GetClientRect(grid, &cells);
    MapWindowPoints(grid, nullptr, reinterpret_cast<POINT*>(&cells), 2);
    OffsetRect(&cells, -frame.left, -frame.top);
    for (const HWND editor : child_windows(grid)) {
        RECT place{};
        GetWindowRect(editor, &place);
        cells.left = std::max(cells.left, place.right - frame.left);
    }
    if (::testing::AssertionResult done = painted(grid); !done) return done;
    const Picture shown = Picture::of_screen(grid).part(cells);
    InvalidateRect(grid, nullptr, TRUE);
    if (::testing::AssertionResult done = painted(grid); !done) return done;
    if (Picture::of_screen(grid).part(cells) == shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the grid painted anew differs from what it showed";
}

// Whether the grid's row above (or below) the one that its cell editor stands on shows no text: down each column of
// its pixels, all are dark where a line runs between cells, or none. Rows are told by the lines between them, which are
// dark for a stretch that no text is.
enum class Beside { above, below };
bool row_beside_the_editor_is_empty(HWND grid, Beside beside = Beside::above) {
    constexpr LONG line_stretch = 30;
    const std::vector<HWND> editors = child_windows(grid);
    if (editors.empty()) return false;
    RECT frame{};
    GetWindowRect(grid, &frame);
    RECT editor{};
    GetWindowRect(editors.front(), &editor);
    OffsetRect(&editor, -frame.left, -frame.top);
    RECT cells{};
    GetClientRect(grid, &cells);
    MapWindowPoints(grid, nullptr, reinterpret_cast<POINT*>(&cells), 2);
    OffsetRect(&cells, -frame.left, -frame.top);
    const Picture shown = Picture::of_screen(grid);
    const auto is_line = [&](LONG y) {
        for (LONG x = editor.right + 3; x < editor.right + 3 + line_stretch; ++x) {
            if (!is_dark(shown.at({x, y}))) return false;
        }
        return true;
    };
    const LONG step = beside == Beside::above ? -1 : 1;
    const auto line_from = [&](LONG y) {
        while (y >= cells.top && y < cells.bottom && !is_line(y)) y += step;
        return y;
    };
    const LONG edge = line_from(beside == Beside::above ? editor.top - 1 : editor.bottom);
    const LONG other_edge = line_from(edge + 2 * step);
    const LONG top = std::min(edge, other_edge), bottom = std::max(edge, other_edge);
    if (top < cells.top || bottom >= cells.bottom) return false;
    for (LONG x = cells.left; x < cells.right; ++x) {
        LONG dark = 0;
        for (LONG y = top + 1; y < bottom; ++y) dark += is_dark(shown.at({x, y}));
        if (dark != 0 && dark != bottom - top - 1) return false;
    }
    return true;
}

class CustomerChange : public OnStore {};

// A customer whom another program left without a name opens with F3 as any other, for the clerk to name them: a form
// that reads no name is not taken for one whose customer another desk deleted meanwhile. Before, the desk said that the
// customer no longer exists, and the form went.
TEST_P(CustomerChange, ACustomerThatAnotherProgramLeftWithoutANameOpens) {
    ASSERT_NO_FATAL_FAILURE(
        started_after_another_program("\n    sql update customers set name = '' where customer_no = 1\n"));
    const HWND form = opened_by(VK_F3, "Customer 1");
    ASSERT_TRUE(form) << boxes_and_front(program());
    ASSERT_TRUE(went_idle(program(), "with the form open"));
    EXPECT_FALSE(program().window("#32770")) << boxes_and_front(program());
    ASSERT_TRUE(IsWindow(form));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A click on a check box at once after a choice of payment terms ticks the box, the choice clicked in the dropped list
// or taken by the keyboard, also where both clicks wait for the desk together; both are kept.
TEST_P(CustomerChange, ABoxClickedAtOnceAfterAChoiceOfTermsTicks) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = opened_by(VK_F3, "Customer 1");
    ASSERT_TRUE(form) << boxes_and_front(program());
    ASSERT_TRUE(focus_shows("Alder & Finch Architects"));
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(focus_shows("06/02/2009"));
    const std::vector<HWND> combos = child_windows(form, "ComboBox");
    ASSERT_EQ(combos.size(), 1u);
    const HWND terms = combos.front();
    const HWND by_email = child_with_text(form, "Send invoices by e-mail");
    ASSERT_TRUE(by_email);
    const auto ticked = [&] { return SendMessageA(by_email, BM_GETCHECK, 0, 0) == BST_CHECKED; };
    const auto dropped = [&] { return SendMessageA(terms, CB_GETDROPPEDSTATE, 0, 0) != 0; };
    // What a choice that did not come shows instead: the entry before the keys, one that the pointer passed over on
    // its way to the box, or none.
    const auto terms_shown = [&] { return "the terms show \"" + shown_text(terms) + "\"; " + desk_state(program()); };
    ASSERT_TRUE(ticked());

    click(terms);
    ASSERT_TRUE(wait_until(dropped)) << desk_state(program());
    const HWND list = program().window("ComboLBox");
    ASSERT_TRUE(list);
    const auto row = static_cast<LONG>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    click(list, {row, 3 * row + row / 2});  // Net 60 days
    click(by_email);
    ASSERT_TRUE(wait_until([&] { return !ticked(); })) << desk_state(program());
    ASSERT_TRUE(shows(form, "Net 60 days")) << terms_shown();
    EXPECT_TRUE(focus_shows("Send invoices by e-mail"));

    click(terms);
    ASSERT_TRUE(wait_until(dropped)) << desk_state(program());
    press_key(VK_UP);
    press_key(VK_RETURN);
    // As a user sees the list close before clicking beside it: a pointer over the list still dropped would choose the
    // row under it, should the click's move reach the list before the Return.
    ASSERT_TRUE(wait_until([&] { return !dropped(); })) << desk_state(program());
    click(by_email);
    ASSERT_TRUE(wait_until(ticked)) << desk_state(program());
    ASSERT_TRUE(shows(form, "Net 30 days")) << terms_shown();
    // Both clicks come together to a desk held as a loaded machine holds it.
    click(terms);
    ASSERT_TRUE(wait_until(dropped)) << desk_state(program());
    const HWND list_again = program().window("ComboLBox");
    ASSERT_TRUE(list_again);
    RECT box{};
    GetClientRect(by_email, &box);
    {
        const HeldThread held(frame());
        ASSERT_TRUE(held);
        move_mouse(list_again, {row, row + row / 2});  // Net 10 days
        button_down();
        button_up();
        move_mouse(by_email, middle_of(box));
        button_down();
        button_up();
    }
    ASSERT_TRUE(wait_until([&] { return !ticked(); })) << desk_state(program());
    ASSERT_TRUE(shows(form, "Net 10 days")) << terms_shown();

    click(child_with_text(form, "Save"));
    ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(reports_the_value("terms(16), by_email",
                                             "select terms, by_email from customers where customer_no = 1")),
              "Net 10 days|0\r\n");
}

// Puts the text on the clipboard, as another program would.
void put_on_clipboard(const std::string& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    ASSERT_TRUE(memory);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    EXPECT_TRUE(SetClipboardData(CF_TEXT, memory));
    CloseClipboard();
}

// The customer's name keeps its apostrophe, a phone number typed replaces the one there, words pasted over it do not,
// the date is refused until it is one, a letter in it as it is typed, the list takes the cursor back without an
// editor, and the change outlives the program. Before, the words emptied the phone, and a letter was refused only as
// the date was left.
TEST_P(CustomerChange, IsRefusedABadDateSavedAndFoundAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The store has a pane of its own; the clock may already stand after it.
    EXPECT_NE(status_line().find(store_name()), std::string::npos) << status_line();
    ASSERT_TRUE(search("o'brien", "1 found"));
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(DeskGrid::customers));
    const HWND form = window_titled("Customer 15");
    ASSERT_TRUE(form);
    ASSERT_TRUE(focus_shows("O'Brien & Daughters"));
    EXPECT_TRUE(lies_in_frame(form, frame()));
    // The buttons, which end where the tab control does on the screen's lines, stand under its right end, not far
    // beyond it.
    const std::vector<HWND> tabs = child_windows(form, "SysTabControl32");
    ASSERT_EQ(tabs.size(), 1u);
    RECT tab{};
    RECT cancel{};
    GetWindowRect(tabs.front(), &tab);
    GetWindowRect(child_with_text(form, "Cancel"), &cancel);
    EXPECT_LT(cancel.right - tab.right, (cancel.right - cancel.left) / 2);
    // The customer's fields look as fields that take typing do, not greyed.
    const Picture name = Picture::of_screen(program().focus());
    EXPECT_EQ(name.at({name.width() - 4, name.height() / 2}), GetSysColor(COLOR_WINDOW));
    type_on_keyboard("O'Brien & Sons");
    ASSERT_TRUE(focus_shows("O'Brien & Sons"));
    // A number typed into the phone, which is full, takes the place of the one it had.
    press_on_keyboard(VK_TAB);
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(focus_shows("(617) 555-0101"));
    // Words pasted over it are refused, saying why, and leave it as it was, still selected.
    ASSERT_NO_FATAL_FAILURE(put_on_clipboard("call me"));
    press_on_keyboard('V', {VK_CONTROL});
    ASSERT_TRUE(status_says("Error: That character is not allowed here."));
    ASSERT_TRUE(focus_shows("(617) 555-0101"));
    type_on_keyboard("6175550199");
    ASSERT_TRUE(focus_shows("(617) 555-0199"));

    press_on_keyboard(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(focus_shows("04/16/2023"));
    // A letter is refused as it is typed, saying why, and the date stays as it was.
    type_on_keyboard("x");
    ASSERT_TRUE(status_says("Error: That character is not allowed here."));
    ASSERT_TRUE(focus_shows("04/16/2023"));
    keep_picture("customer_letter_typed_into_the_date_" + GetParam());
    type_on_keyboard("13/45/2020");
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(message_box_says(bad_date, "OK"));
    ASSERT_TRUE(focus_shows("13/45/2020"));
    // The date typed next takes the refused one's place. Before, it was added after it.
    type_on_keyboard("03/17/2015");
    ASSERT_TRUE(focus_shows("03/17/2015"));
    click(child_with_text(form, "Save"));
    ASSERT_TRUE(closes(form));
    ASSERT_TRUE(shows(customers(), "Orders of O'Brien && Sons"));
    // The list's cells are protected from entry, so the cursor comes back to it without an editor.
    EXPECT_TRUE(child_windows(customer_grid()).empty());
    ASSERT_NO_FATAL_FAILURE(quit());

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(search("sons", "1 found"));
    const HWND again = opened_by(VK_F3, "Customer 15");
    ASSERT_TRUE(again);
    EXPECT_TRUE(focus_shows("O'Brien & Sons"));
    press_on_keyboard(VK_TAB);
    press_on_keyboard(VK_TAB);
    EXPECT_TRUE(focus_shows("(617) 555-0199"));
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    EXPECT_TRUE(focus_shows("03/17/2015"));
    press_on_keyboard(VK_ESCAPE);
    EXPECT_TRUE(closes(again));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A text pasted into a note that is nearly full shows whole, and the note is refused as longer than the column keeps,
// saying by how much; so is one four times as long pasted after it. A paste of many short lines that the column would
// keep is refused saying that it takes no more lines, and, where they run past the field's lines (a line for each
// character that the column keeps, and one), that what came past them was not taken in. The note in the database
// stays as it was, and one of as many lines as a note takes is kept. Before, what came past the note's twelve lines was
// dropped without a word, and the refusal counted only what was left; later, a paste of thirty short lines was saved as
// its first 22, with the rest and the note's own end run together into its last line and cut; then a note of 24 lines
// was refused, saying that what came past them was not taken in; and the long paste's first part ran on into the note's
// end in the middle of a word.
TEST_F(OrderDesk, ANotePastedPastItsLinesIsRefusedSayingWhatWasNotTakenIn) {
    // Words of seven letters, a blank after each.
    std::string pasted;
    while (pasted.size() < 598) pasted += pasted.size() % 8 == 7 ? ' ' : static_cast<char>('a' + pasted.size() % 8);
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = into_northfields_note();
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(put_on_clipboard(pasted));
    press_on_keyboard('V', {VK_CONTROL});
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(
        message_box_says("A note holds at most 600 characters, and this one has 662: shorten it by 62.", "&OK"));
    const std::string over = "A note takes at most 24 lines, and this one runs past them: shorten it to 24.";
    const std::string lost = "Anything typed or pasted past the field's last line was not taken in.";
    EXPECT_EQ(boxes_and_front(program()).find(over), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(put_on_clipboard(pasted + pasted + pasted + pasted));
    press_on_keyboard('V', {VK_CONTROL});
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(wait_until([&] { return box_saying(program(), "A note holds at most 600 characters"); }));
    EXPECT_NE(boxes_and_front(program()).find("this one has 3054: shorten it by 2454."), std::string::npos)
        << boxes_and_front(program());
    EXPECT_NE(boxes_and_front(program()).find(over), std::string::npos) << boxes_and_front(program());
    ASSERT_TRUE(message_box_says("A note holds at most 600 characters", "&OK"));
    ASSERT_TRUE(IsWindow(form));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(message_box_says("Abandon", "&Yes"));
    ASSERT_TRUE(closes(form));

    // Pasted before the note, short lines take the field's lines: 55 and 30 run past a note's 24, and 21 make a note
    // of 24 with the empty line that the paste leaves after them and the note's own two. A paragraph after 598 of them
    // is longer than the line that they leave of the field's 601: as much of it as that line holds is taken in, so that
    // the note runs past the field's lines. Before, the paragraph was taken back whole, and the note of the 22 lines
    // was saved with only the bell to say that it was cut.
    const auto short_lines = [](int count) {
        std::string lines;
        for (int line = 1; line <= count; ++line) lines += "line " + std::to_string(line) + "\r\n";
        return lines;
    };
    const auto into_the_note_pasted = [&](const std::string& text) {
        const HWND opened = opened_by(VK_F3, "Customer 14");
        EXPECT_TRUE(opened);
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        EXPECT_TRUE(status_says("Enter starts a line, Tab indents"));
        put_on_clipboard(text);
        press_on_keyboard('V', {VK_CONTROL});
        press_on_keyboard('T', {VK_CONTROL});
        return opened;
    };
    // Each paste, and whether what came past the field's lines was not taken in; so many lines are also longer than
    // the column keeps, which the box says first.
    const std::pair<std::string, bool> pastes[] = {
        {short_lines(55), false}, {short_lines(30), false}, {short_lines(598) + pasted.substr(0, 120), true}};
    for (const auto& [text, past_the_field] : pastes) {
        const HWND again = into_the_note_pasted(text);
        ASSERT_TRUE(again);
        const std::string start = past_the_field ? "A note holds at most 600 characters" : over;
        const std::optional<std::string> said = box_words(program(), start);
        ASSERT_TRUE(said) << text.size() << ": " << boxes_and_front(program());
        EXPECT_EQ(said->find(over + " " + lost) != std::string::npos, past_the_field) << *said;
        ASSERT_TRUE(message_box_says(start, "&OK"));
        ASSERT_TRUE(IsWindow(again));
        press_on_keyboard(VK_ESCAPE);
        ASSERT_TRUE(message_box_says("Abandon", "&Yes"));
        ASSERT_TRUE(closes(again));
    }
    EXPECT_EQ(ask_database(reports_the_value("kept",
                                             "select count(*) from customers where customer_no = 14 and note = "
                                             "'Deliver to the loading dock before noon, and call an hour ahead.'")),
              "1\r\n");

    const HWND full = into_the_note_pasted(short_lines(21));
    ASSERT_TRUE(full);
    ASSERT_TRUE(closes(full)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
    const std::string saved = ask_database(
        "proc check()\n    vars kept, saved_note\n    dbms alias kept\n    sql select count(*) from customers where "
        "customer_no = 14 and note like 'line 1%line 20%line 21%Deliver to the loading dock before noon, and call an "
        "hour ahead.%'\n    dbms alias saved_note\n    sql select note from customers where customer_no = 14\n"
        "    dbms alias\n    call report(kept)\n    call report(saved_note)\n");
    // The count, then the note as it was saved.
    EXPECT_TRUE(saved.starts_with("1\r\n"))
        << "the note saved is not the lines pasted before its own: " << saved.substr(saved.find('\n') + 1);
}

// What is typed at the end of a long note is asked about before Esc drops it, as any other change. Before, the form
// told whether the customer had changed by a text of all it showed, which a variable of 255 characters held: Esc left
// a note of 323 characters with words typed at its end, saying nothing, and the words were gone.
TEST_F(OrderDesk, WordsTypedAtTheEndOfALongNoteAreAskedAboutBeforeTheyAreDropped) {
    std::string note;
    while (note.size() < 320) note += "Words of seven letters and more. ";
    note.pop_back();
    ASSERT_NO_FATAL_FAILURE(keep_for_northfields("note = '" + note + "'"));
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = into_northfields_note();
    ASSERT_TRUE(form);
    press_on_keyboard(VK_END, {VK_CONTROL});
    type_on_keyboard(" Call Ann first.");
    const auto typed_shows = [&] {
        return wait_until([&] { return shown_text(program().focus()).ends_with("more. Call Ann first."); });
    };
    ASSERT_TRUE(typed_shows()) << shown_text(program().focus());
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(message_box_says("Abandon the changes to this customer?", "&No"));
    ASSERT_TRUE(typed_shows()) << shown_text(program().focus());
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(message_box_says("Abandon the changes to this customer?", "&Yes"));
    ASSERT_TRUE(closes(form));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A note typed longer than the column keeps is refused, saying by how much, and the same form saves it once it is
// shortened. Before, its lines took more: PostgreSQL refused the save in its own words, and SQLite kept it all.
TEST_P(CustomerChange, ANoteLongerThanItsColumnIsRefusedUntilShortened) {
    // Words of seven letters, a blank after each.
    std::string note;
    while (note.size() < 598) note += note.size() % 8 == 7 ? ' ' : static_cast<char>('a' + note.size() % 8);
    ASSERT_NO_FATAL_FAILURE(keep_for_northfields("note = '" + note + "'"));
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = into_northfields_note();
    ASSERT_TRUE(form);
    const HWND note_field = program().focus();
    // Saved by its key, which cannot overtake the keys typed before it, as a click can.
    type_on_keyboard("Ring first. ");
    press_on_keyboard('T', {VK_CONTROL});
    // Should keys go astray, the note's start tells which.
    ASSERT_TRUE(message_box_says("A note holds at most 600 characters, and this one has 610: shorten it by 10.", "&OK"))
        << "the note starts \"" << shown_text(note_field).substr(0, 24) << '"';
    ASSERT_TRUE(IsWindow(form));
    for (int key = 0; key < 10; ++key) press_on_keyboard(VK_BACK);
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database("proc check()\n    vars kept\n    dbms alias kept\n    sql select count(*) from customers "
                           "where customer_no = 14 and note = 'Ri" +
                           note + "'\n    dbms alias\n    call report(kept)\n"),
              "1\r\n");
}

// Lines of KPL, from a line feed on, that number a note's lines from 1 to `count` in `lines`, each line ended by
// `line_end`, KPL of its characters, but for the last.
std::string numbered_lines(int count, std::string_view line_end) {
    return "\n    vars lines = \"1\", line\n    for line = 2 while line <= " + std::to_string(count) +
           " step 1\n        lines = lines ## " + std::string(line_end) + " ## line\n";
}

// Lines of KPL that keep the text of `lines`, from the lines before them, as Northfield Farms' note.
std::string kept_as_note(std::string_view lines) {
    return std::string(lines) +
           "    dbms declare written cursor for update customers set note = ::lines where customer_no = 14\n"
           "    dbms with cursor written execute using lines\n    dbms close cursor written\n";
}

// For `ask_database`: "1" where Northfield Farms' note is the text of `lines`, KPL from a line feed on.
std::string note_is(std::string_view lines) {
    return "proc check()\n    vars kept" + std::string(lines) +
           "    dbms declare saved cursor for select count(*) from customers where customer_no = 14 and note = "
           "::lines\n    dbms with cursor saved alias kept\n    dbms with cursor saved execute using lines\n"
           "    dbms close cursor saved\n    call report(kept)\n";
}

const std::string line_feed = "int_to_ascii(10)";
const std::string windows_line_end = "int_to_ascii(13) ## int_to_ascii(10)";

// A note that another program wrote of sixty short lines, more than a note takes, with the line feeds that the system
// writes or with a carriage return before each, as Windows programs write them, opens without a word, and the cursor
// reaches all of it: Ctrl End goes to its last line, which takes what is typed there. Changed, the note is refused for
// its lines, not for anything that was not taken in. Before, the field took 49 lines: the form said as it opened that
// the note filled them, the cursor stopped at the 49th, and lines past it took nothing.
TEST_P(CustomerChange, ANoteKeptWithMoreLinesThanANoteTakesIsReachedWholeAndRefusedForItsLines) {
    for (const std::string& line_end : {line_feed, windows_line_end}) {
        SCOPED_TRACE(line_end);
        ASSERT_NO_FATAL_FAILURE(kept_by_another_program(kept_as_note(numbered_lines(60, line_end))));
        ASSERT_NO_FATAL_FAILURE(start());
        const HWND form = into_northfields_note();
        ASSERT_TRUE(form);
        ASSERT_TRUE(went_idle(program(), "with the note entered"));
        EXPECT_FALSE(program().window("#32770")) << boxes_and_front(program());
        press_on_keyboard(VK_END, {VK_CONTROL});
        type_on_keyboard(" ok");
        ASSERT_TRUE(wait_until([&] { return shown_text(program().focus()).ends_with("5960 ok"); }))
            << shown_text(program().focus());
        keep_picture("note_of_60_lines_at_its_end_" + std::to_string(line_end.size()) + "_" + GetParam());
        press_on_keyboard('T', {VK_CONTROL});
        const std::optional<std::string> said =
            box_words(program(), "A note takes at most 24 lines, and this one runs past them: shorten it to 24.");
        ASSERT_TRUE(said) << boxes_and_front(program());
        EXPECT_EQ(said->find("not taken in"), std::string::npos) << *said;
        EXPECT_EQ(said->find("filled the field's lines"), std::string::npos) << *said;
        ASSERT_TRUE(message_box_says("A note takes at most 24 lines", "&OK"));
        ASSERT_TRUE(abandoned(form, "Abandon the changes to this customer?"));
        ASSERT_NO_FATAL_FAILURE(quit());
    }
}

// A note that another program wrote with a carriage return and a line feed after each line, as Windows programs
// write them, takes a line of the field for each of its lines: Ctrl End goes to its last line, which takes what is
// typed there, and a note of no more lines than a note takes saves with its line ends as they were kept. Before, each
// line end took two lines of the field: Ctrl End stopped at the note's 25th line, with the field's lines full, and
// refused what was typed there with the bell alone; a note of 20 lines was refused for running past 24.
TEST_P(CustomerChange, ANoteWrittenWithWindowsLineEndsTakesALineForEachOfItsLines) {
    struct Case {
        int lines;   // that the other program wrote,
        bool saves;  // and whether the note with a word typed at its end saves
    };
    for (const Case& note : {Case{20, true}, Case{30, false}}) {
        SCOPED_TRACE(note.lines);
        const std::string lines = numbered_lines(note.lines, windows_line_end);
        ASSERT_NO_FATAL_FAILURE(kept_by_another_program(kept_as_note(lines)));
        ASSERT_NO_FATAL_FAILURE(start());
        const HWND form = into_northfields_note();
        ASSERT_TRUE(form);
        press_on_keyboard(VK_END, {VK_CONTROL});
        type_on_keyboard(" ok");
        const std::string last = std::to_string(note.lines) + " ok";
        ASSERT_TRUE(wait_until([&] { return shown_text(program().focus()).ends_with(last); }))
            << shown_text(program().focus());
        if (!note.saves) {
            ASSERT_TRUE(refused_and_abandoned(
                form, "A note takes at most 24 lines, and this one runs past them: shorten it to 24.",
                "Abandon the changes to this customer?"));
            ASSERT_NO_FATAL_FAILURE(quit());
            continue;
        }
        press_on_keyboard('T', {VK_CONTROL});
        ASSERT_TRUE(closes(form)) << boxes_and_front(program());
        ASSERT_NO_FATAL_FAILURE(quit());
        EXPECT_EQ(ask_database(note_is(lines + "    lines = lines ## \" ok\"\n")), "1\r\n");
    }
}

// A note that another program wrote with a carriage return and a line feed after each line keeps that line end for the
// lines that the clerk adds: with Enter, with a paste of lines copied from the note itself, and with ShCtrl Ins, so
// that the note is saved with one kind of line end, as it was written. Before, each put a line feed alone.
TEST_P(CustomerChange, ANoteWrittenWithWindowsLineEndsKeepsThemForLinesAdded) {
    ASSERT_NO_FATAL_FAILURE(kept_by_another_program(kept_as_note(numbered_lines(3, windows_line_end))));
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = into_northfields_note();
    ASSERT_TRUE(form);
    press_on_keyboard(VK_END, {VK_CONTROL});
    press_on_keyboard(VK_RETURN);
    type_on_keyboard("4");
    ASSERT_TRUE(wait_until([&] { return shown_text(program().focus()) == "1234"; })) << shown_text(program().focus());
    press_on_keyboard('A', {VK_CONTROL});
    press_on_keyboard('C', {VK_CONTROL});
    press_on_keyboard(VK_END, {VK_CONTROL});
    press_on_keyboard(VK_RETURN);
    press_on_keyboard('V', {VK_CONTROL});
    ASSERT_TRUE(wait_until([&] { return shown_text(program().focus()) == "12341234"; }))
        << shown_text(program().focus());
    press_on_keyboard(VK_HOME, {VK_CONTROL});
    press_on_keyboard(VK_INSERT, {VK_SHIFT, VK_CONTROL});
    type_on_keyboard("0");
    ASSERT_TRUE(wait_until([&] { return shown_text(program().focus()) == "012341234"; }))
        << shown_text(program().focus());
    keep_picture("note_windows_lines_added_" + std::string(GetParam()));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(note_is(numbered_lines(4, windows_line_end) + "    lines = \"0\" ## " + windows_line_end +
                                   " ## lines ## " + windows_line_end + " ## lines\n")),
              "1\r\n");
}

// An e-mail address that another program kept, which the form would refuse as typed, stands as it is kept while the
// clerk changes the rest of the customer, and the save keeps it whole: one that is no address, on every store, and on
// SQLite, which keeps what it is given, one longer than the column's 40 characters, and than the field's 80, which the
// form says it shows cut as it opens. Before, every save of the customer was refused until the clerk had changed the
// address, and then one cut showed so without a word. One that the clerk changes, and nothing else, the save writes.
TEST_P(CustomerChange, AnAddressThatAnotherProgramKeptStandsAsItIsWhileTheRestSaves) {
    std::vector<std::string> addresses = {"orders at northfield farms"};
    const bool on_sqlite = GetParam() == std::string("Sqlite");
    if (on_sqlite) addresses.push_back(std::string(70, 'o') + "@northfieldfarms.example");
    const char* cut_address =
        "The e-mail address of this customer is longer than the form can show: it has 94 characters, and the form "
        "shows its first 80. It is kept as it is unless you type another in its place.";
    std::string contact = "Carl Jensen";
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        const std::string was = std::exchange(contact, "Ann Field " + std::to_string(address.size()));
        ASSERT_NO_FATAL_FAILURE(keep_for_northfields("email = '" + address + "'"));
        const HWND form = open_northfields();
        ASSERT_TRUE(form);
        if (address.size() > 80) {
            ASSERT_TRUE(wait_until([&] { return box_saying(program(), cut_address) != nullptr; }));
            keep_picture("address_cut_told_" + GetParam());
            ASSERT_TRUE(message_box_says(cut_address, "&OK"));
        }
        ASSERT_TRUE(next_retyped(was, contact));
        keep_picture("address_kept_" + std::to_string(address.size()) + "_" + GetParam());
        press_on_keyboard('T', {VK_CONTROL});
        ASSERT_TRUE(closes(form)) << boxes_and_front(program());
        ASSERT_NO_FATAL_FAILURE(quit());
        EXPECT_EQ(ask_database(reports_the_value("kept",
                                                 "select count(*) from customers where customer_no = 14 and "
                                                 "contact = '" +
                                                     contact + "' and email = '" + address + "'")),
                  "1\r\n");
    }
    const HWND form = open_northfields();
    ASSERT_TRUE(form);
    if (on_sqlite) {
        ASSERT_TRUE(message_box_says(cut_address, "&OK"));
    }
    for (int field = 0; field < 3; ++field) press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("An address such as name@example.com"));
    ASSERT_TRUE(retyped("orders@northfieldfarms.example"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
    EXPECT_EQ(ask_database(reports_the_value("kept",
                                             "select count(*) from customers where customer_no = 14 and "
                                             "email = 'orders@northfieldfarms.example' and contact = '" +
                                                 contact + "'")),
              "1\r\n");
}

// A note that another program wrote with a carriage return alone after each line, as older programs write them, shows
// a line for each, as the field breaks them, and End goes to the end of the line, before its line end. Before, the
// note showed as one line with a box for each carriage return, and End went past the line's end, so that what was
// typed there began the next line.
TEST_P(CustomerChange, ANoteWrittenWithCarriageReturnsAloneTakesALineForEachOfItsLines) {
    const std::string lone_return = "int_to_ascii(13)";
    const std::string lines = numbered_lines(3, lone_return);
    ASSERT_NO_FATAL_FAILURE(kept_by_another_program(kept_as_note(lines)));
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = into_northfields_note();
    ASSERT_TRUE(form);
    press_on_keyboard(VK_DOWN);
    press_on_keyboard(VK_END);
    type_on_keyboard("!");
    ASSERT_TRUE(wait_until([&] { return shown_text(program().focus()) == "12!3"; })) << shown_text(program().focus());
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(note_is("\n    vars lines = \"1\" ## " + lone_return + " ## \"2!\" ## " + lone_return +
                                   " ## \"3\"\n")),
              "1\r\n");
}

class Order : public OnStore {};

// An order abandoned leaves nothing behind; one saved is kept with its line and its totals.
TEST_P(Order, IsKeptWholeOrNotAtAll) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND left = take("PO-9001", "ch100", "$189.00");
    ASSERT_TRUE(left);
    ASSERT_TRUE(abandoned(left, "Abandon this order?"));

    const HWND saved = take("PO-9002", "dk100", "$453.60");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(lies_in_frame(saved, frame()));
    // Its twelve lines give the grid eight rows. An order that is not saved has no invoice to preview.
    const std::vector<HWND> grids = child_windows(saved, "KOVGRID");
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(shown_rows(grids.front()), 8);
    EXPECT_TRUE(columns_fill(grids.front()));
    EXPECT_FALSE(IsWindowEnabled(child_with_text(saved, "Preview")));
    type_on_keyboard("2");
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(saved, "$907.20"));
    // The total stands under the net amount, ending where it does.
    EXPECT_EQ(right_edge(saved, "$907.20"), right_edge(saved, "$840.00"));
    EXPECT_EQ(saved_and_asked(saved, R"(
proc check()
    vars orders, abandoned, reference, customer, total, lines
    dbms alias orders
    sql select count(*) from orders
    dbms alias abandoned
    sql select count(*) from orders where reference = 'PO-9001'
    dbms alias reference, customer, total
    sql select reference, customer_no, total from orders where order_no = 41
    dbms alias lines
    sql select count(*) from order_lines where order_no = 41 and code = 'DK100' and quantity = 2
    dbms alias
    total = total * 100
    call report(orders ## " " ## abandoned ## " " ## reference ## " " ## customer ## " " ## total ## " " ## lines)
)"),
              "41 0 PO-9002 1 90720 1\r\n");
}

// An order over the customer's credit limit is refused, naming its total and the limit, and stays open as it was,
// the cursor on its last quantity; made smaller, it is saved. Before, an order was taken whatever the customer's limit.
// An order saved over the limit, as order 27 is, is saved again while its total does not go up: with another
// reference, and with a line added and taken away again; with the line, its save is refused. Before, it could never
// be saved again.
TEST_P(Order, OverTheCreditLimitIsRefusedUntilMadeSmaller) {
    ASSERT_NO_FATAL_FAILURE(start());
    // For Alder & Finch Architects, whom the list shows selected, whose limit is $15,000.00.
    const HWND form = take_and_save("PO-9003", "dk100", "$453.60", "40", "$18,144.00");
    ASSERT_TRUE(form);
    ASSERT_TRUE(
        message_box_says("The order was not saved: its total of $18,144.00 is over the credit limit of Alder & "
                         "Finch Architects, which is $15,000.00.\n\nIt stays open",
                         "&OK"));
    EXPECT_TRUE(shows(form, "$18,144.00"));
    // The cursor is on the quantity, selected: the one typed takes its place.
    ASSERT_TRUE(status_says("How many"));
    ASSERT_TRUE(focus_shows("40"));
    type_on_keyboard("30");
    ASSERT_TRUE(focus_shows("30"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(form, "$13,608.00"));
    click(child_with_text(form, "Save"));
    ASSERT_TRUE(closes(form));

    // The list shows 41, selected, 40 and 27.
    HWND saved = order_opened(2, "Order 27");
    ASSERT_TRUE(saved);
    ASSERT_TRUE(shows(saved, "$74,718.99"));
    ASSERT_TRUE(retyped("PO-4451-B"));
    click(child_with_text(saved, "Save"));
    ASSERT_TRUE(closes(saved)) << boxes_and_front(program());
    saved = order_opened(0, "Order 27");
    ASSERT_TRUE(saved);
    // A chair more.
    ASSERT_TRUE(took_by_f7(saved, 0, "$74,923.11"));
    click(child_with_text(saved, "Save"));
    ASSERT_TRUE(
        message_box_says("The order was not saved: its total of $74,923.11 is over the credit limit of Alder & "
                         "Finch Architects, which is $15,000.00.\n\nIt stays open",
                         "&OK"));
    ASSERT_TRUE(status_says("How many"));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(line_taken_away(saved, "CH100", "$74,718.99"));
    EXPECT_EQ(saved_and_asked(saved, R"(
proc check()
    vars orders, total, lines, renamed, kept
    dbms alias orders
    sql select count(*) from orders
    dbms alias total
    sql select total from orders where order_no = 41 and reference = 'PO-9003'
    dbms alias lines
    sql select count(*) from order_lines where order_no = 41 and code = 'DK100' and quantity = 30
    dbms alias renamed
    sql select count(*) from orders where order_no = 27 and reference = 'PO-4451-B'
    dbms alias kept
    sql select count(*) from order_lines where order_no = 27
    dbms alias
    total = total * 100
    call report(orders ## " " ## total ## " " ## lines ## "; " ## renamed ## " " ## kept)
)"),
              "41 1360800 1; 1 60\r\n");
}

// A save refused over the credit limit leaves the cursor on the quantity of the line that the clerk was changing,
// selected, and the one typed next takes its place. Before, the cursor went to the last line's quantity, so that the
// quantity typed after the box changed another line than the one the clerk had been on.
TEST_F(OrderDesk, OverTheCreditLimitTheCursorStaysOnTheLineItWasOn) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = order_40_at_its_first_product();
    ASSERT_TRUE(form);
    ASSERT_TRUE(next_retyped("3", "30"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(
        message_box_says("The order was not saved: its total of $20,569.68 is over the credit limit of Alder & "
                         "Finch Architects, which is $15,000.00.",
                         "&OK"));
    ASSERT_TRUE(status_says("How many"));
    ASSERT_TRUE(focus_shows("30")) << "the keyboard is in \"" << shown_text(program().focus()) << '"';
    type_on_keyboard("5");
    ASSERT_TRUE(focus_shows("5"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(form, "$3,964.68"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
    EXPECT_EQ(order_total_and_lines("order_no = 40", "order_no = 40 and code = 'DK200' and quantity = 5"),
              "396468 1\r\n");
}

// Page Down and Page Up turn the lines of the long order 27 by the eight rows that its form shows less one, the last
// row shown coming to the top, so that turning the pages shows every line. Before, they turned by nine, as if the grid
// had ten rows, and lines 9 and 18 never showed as the pages turned.
TEST_F(OrderDesk, PagesOfTheLinesShowEveryLine) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = order_opened(1, "Order 27");
    ASSERT_TRUE(form);
    press_on_keyboard(VK_TAB);
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(focus_shows("DK100")) << "the first line shows \"" << shown_text(program().focus()) << '"';
    // Lines 8, 15 and 8 again; lines 10, 19 and 10 before.
    for (const auto& [key, code] : {std::pair{VK_NEXT, "WB100"}, {VK_NEXT, "FC100"}, {VK_PRIOR, "WB100"}}) {
        press_on_keyboard(key);
        EXPECT_TRUE(focus_shows(code)) << "the top line shows \"" << shown_text(program().focus()) << "\", not "
                                       << code;
    }
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(form));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The orders of a customer with many turn by the seven rows that the list shows less one, grown with the frame, the
// last row shown coming to the top, selected. Before, they turned by five, the rows of the list's own lines less one.
TEST_F(OrderDesk, PagesOfALongOrderListShowEveryOrder) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_NO_FATAL_FAILURE(add_orders(101, 120, 1, "'2026/12/30 00::00::00'"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::orders));
    // Orders 120 down to 101, then 40, 27, 14 and 1: a page down shows 114 at the top, and a second 108.
    for (const std::string_view title : {"Order 114", "Order 108"}) {
        press_on_keyboard(VK_NEXT);
        ASSERT_TRUE(opened_and_closed_by_escape(VK_RETURN, title));
    }
    // Down held goes on to the last, order 1, and stops there, though no row below it shows.
    hold_key(VK_DOWN, 30);
    ASSERT_TRUE(went_idle(program(), "after Down held in the orders"));
    ASSERT_TRUE(status_says(in_orders));
    ASSERT_TRUE(opened_and_closed_by_escape(VK_RETURN, "Order 1"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The File menu prints the invoice of the order selected in the list on the default printer: the new order's once it
// is saved and selected, one page, then an older one's, the long order 27 of two pages, and says so. A row below the
// orders prints nothing and says why. Before, the menu wrote the newest order's invoice, whichever was selected, and
// later wrote it to a file, and printed nothing.
TEST_P(Order, PrintsTheInvoiceOfTheSelectedOrder) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND saved = take_and_save("PO-9002", "dk100", "$453.60", "2", "$907.20");
    ASSERT_TRUE(saved);
    ASSERT_TRUE(closes(saved));
    choose_on_keyboard('F', 'I');
    ASSERT_TRUE(message_box_says("The invoice of order 41 is sent to the printer.", "&OK"));
    ASSERT_TRUE(printed(1, {"Order 41", "PO-9002", "Alder & Finch Architects", "Total $907.20"}));
    printer_emptied();

    // Alder & Finch's orders are now 41, 40, 27, 14 and 1. The row three below 27 is the empty one, once the list
    // shows 27 highlighted, below the second row: what the menu prints comes before the list shows it.
    std::optional<POINT> second, third;
    ASSERT_TRUE(wait_until([&] {
        return (second = current_row(order_grid(), 1)) && (third = current_row(order_grid(), 2));
    })) << "the orders show no highlighted row";
    const LONG below_second = (second->y + third->y) / 2;
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::orders, 2));
    choose_on_keyboard('F', 'I');
    ASSERT_TRUE(message_box_says("The invoice of order 27 is sent to the printer.", "&OK"));
    ASSERT_TRUE(printed(2, {"Order 27", "PO-4451", "Alder & Finch Architects", "Total $74,718.99"}));
    ASSERT_TRUE(wait_until([&] { return current_row(order_grid()) && current_row(order_grid())->y > below_second; }))
        << "the highlight does not come to order 27, the third row";
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::orders, 3));
    choose_on_keyboard('F', 'I');
    ASSERT_TRUE(message_box_says("Select an order first.", "&OK"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A customer without orders has no invoice to print: the File menu says so, and prints none. Before, the database
// refused the invoice's query, in its own words, and an empty invoice was left.
TEST_P(Order, PrintsNoInvoiceWithoutAnOrder) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database("proc check()\n    sql delete from order_lines\n    sql delete from orders\n"
                           "    dbms commit\n    call report(\"none\")\n"),
              "none\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    choose_on_keyboard('F', 'I');
    ASSERT_TRUE(message_box_says("Alder & Finch Architects has no orders, so there is no invoice to print.", "&OK"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(read_file(printed_file()).value_or("(none)"), "");
}

class OrderChange : public OnStore {
protected:
    // Opens order 40, goes `fields` fields on with Tab to the line of `code`, takes that line away until the totals
    // show `total`, saves the order and quits; its lines are then kept as `kept` (as order_40_lines reads them).
    void line_of_order_40_taken_away(int fields, std::string_view code, std::string_view total, std::string_view kept,
                                     CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(start());
        const HWND form = open_order_40();
        ASSERT_TRUE(form);
        for (int field = 0; field < fields; ++field) press_on_keyboard(VK_TAB);
        ASSERT_TRUE(line_taken_away(form, code, total));
        EXPECT_EQ(saved_and_asked(form, order_40_lines), std::string(kept) + "\r\n");
    }
};

// An order that is opened again keeps the lines that stay, takes the new one and loses the one whose product was
// taken away, all in one save; a code that is no product is refused where it was typed.
TEST_P(OrderChange, ChangesItsLinesInOneSave) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Order 40, for 3 DK200 and 4 SH100, is the newest of the first customer's, whom the list shows selected.
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    // A click on the list says on the status line what it takes.
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::customers));
    EXPECT_TRUE(status_says(in_customers));
    const std::vector<HWND> grids = child_windows(customers(), "KOVGRID");
    ASSERT_EQ(grids.size(), 2u);
    for (const HWND grid : grids) EXPECT_TRUE(columns_fill(grid));
    const HWND form = open_order_40();
    ASSERT_TRUE(form);
    ASSERT_TRUE(shows(form, "$2,636.28"));
    EXPECT_TRUE(IsWindowEnabled(child_with_text(form, "Preview")));

    press_on_keyboard(VK_TAB);
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(focus_shows("DK200"));
    press_on_keyboard(VK_TAB);
    type_on_keyboard("5");
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(line_taken_away(form, "SH100", "$3,321.00"));
    // The next line, reached from the emptied line's quantity, is empty.
    ASSERT_TRUE(focus_shows(""));
    type_on_keyboard("xx100");
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(message_box_says("There is no product XX100. Add Product (F7) lists them all.", "&OK"));
    ASSERT_TRUE(focus_shows("XX100"));
    // The refused code shows selected: the code typed takes its place. Before, it was typed after the refused one.
    type_on_keyboard("wb100");
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(form, "$3,399.03"));
    // A blank typed into a code that was looked up changes it, so it is looked up again.
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(focus_shows("WB100"));
    press_on_keyboard(VK_HOME);
    type_on_keyboard(" ");
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(message_box_says("There is no product  WB100.", "&OK"));
    press_on_keyboard('A', {VK_CONTROL});
    type_on_keyboard("wb100");
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("How many"));
    EXPECT_EQ(saved_and_asked(form, order_40_lines), "1 DK200 5, 2 WB100 1,   ; PO-4620 339903\r\n");
}

// A saved order keeps the prices that its lines were taken at when it is saved again for another change: here its
// reference, after the price of one of its products went up. Before, the save looked each line's product up again and
// gave it today's price, and the order's totals followed.
TEST_P(OrderChange, KeepsItsLinesPricesWhenSavedAgain) {
    const HWND form = order_40_opened_after("\n    sql update products set price = 1000 where code = 'DK200'\n");
    ASSERT_TRUE(form);
    ASSERT_TRUE(retyped("PO-4621"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(order_40_lines), "1 DK200 3, 2 SH100 4,   ; PO-4621 263628\r\n");
    EXPECT_EQ(ask_database(
                  reports_the_value("price", "select price from order_lines where order_no = 40 and code = 'DK200'")),
              "615\r\n");
}

// A quantity at which the line's amount is more than a line holds, here 999 of a price that another program kept, is
// refused in the desk's words; meanwhile the totals count the line for nothing, and they follow the quantity typed
// over it. Before, the desk's own code stopped with an error box, and the totals stayed at the quantity before.
TEST_P(OrderChange, RefusesAQuantityWhoseAmountIsMoreThanALineHolds) {
    const HWND form = order_40_opened_after("\n    sql update products set price = 9999999.99 where code = 'DK200'\n");
    ASSERT_TRUE(form);
    for (int field = 0; field < 6; ++field) press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("A product code"));
    type_on_keyboard("dk200");
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(form, "$10,802,636.27"));
    type_on_keyboard("999");
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(
        message_box_says("At a quantity of 999 the line's amount is more than a line holds, $999,999,999.99.", "&OK"));
    EXPECT_TRUE(focus_shows("999")) << "the keyboard is in \"" << shown_text(program().focus()) << '"';
    EXPECT_TRUE(shows(form, "$2,636.28")) << "the totals count the refused line";
    type_on_keyboard("9");
    press_on_keyboard(VK_TAB);
    EXPECT_TRUE(shows(form, "$97,202,636.18"));
    ASSERT_TRUE(abandoned(form, "Abandon the changes to this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The last line, its product taken away, leaves the order: it was kept as a line of no product and no quantity, which
// the sales by product then counted as one more product.
TEST_P(OrderChange, LosesItsLastLineTakenAway) {
    ASSERT_NO_FATAL_FAILURE(line_of_order_40_taken_away(4, "SH100", "$1,992.60", "1 DK200 3,   ,   ; PO-4620 199260"));
}

// The first line, its product taken away, leaves the order, and the line after it keeps its own number.
TEST_P(OrderChange, LosesItsFirstLineTakenAway) {
    ASSERT_NO_FATAL_FAILURE(line_of_order_40_taken_away(2, "DK200", "$643.68", "2 SH100 4,   ,   ; PO-4620 64368"));
}

// ShCtrl Del takes the line with the cursor out of the order, and the totals leave it out at once; the line after it
// takes its place, keeping its own number. Before, the totals counted the line taken out until the order was saved.
TEST_P(OrderChange, LosesTheLineThatShiftCtrlDelTakesOut) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = order_40_at_its_first_product();
    ASSERT_TRUE(form);
    press_on_keyboard(VK_DELETE, {VK_SHIFT, VK_CONTROL});
    ASSERT_TRUE(focus_shows("SH100"));
    EXPECT_TRUE(shows(form, "$643.68")) << "the totals still count the line taken out";
    EXPECT_EQ(saved_and_asked(form, order_40_lines), "2 SH100 4,   ,   ; PO-4620 64368\r\n");
}

// An order without lines is not saved, and the refusal says what to do: a new one takes a product, and a saved one
// whose lines were all taken out is deleted from the list; the order stays as it was kept. Before, both were told only
// that the order had no lines.
TEST_P(OrderChange, WithoutLinesItIsRefusedWithTheWayOn) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND taken = new_order();
    ASSERT_TRUE(taken);
    type_on_keyboard("PO-8008");
    ASSERT_TRUE(refused_and_abandoned(taken,
                                      "The order has no lines. Type a product code on a line, or use Add Product (F7).",
                                      "Abandon this order?"));
    const HWND saved = order_40_at_its_first_product();
    ASSERT_TRUE(saved);
    press_on_keyboard(VK_DELETE, {VK_SHIFT, VK_CONTROL});
    ASSERT_TRUE(focus_shows("SH100"));
    press_on_keyboard(VK_DELETE, {VK_SHIFT, VK_CONTROL});
    ASSERT_TRUE(focus_shows(""));
    ASSERT_TRUE(
        refused_and_abandoned(saved,
                              "Order 40 has no lines left, so it cannot be saved.\n\nTo delete the order, leave it "
                              "with Cancel and press ShF4 in the list.",
                              "Abandon the changes to this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(order_40), "1 2\r\n");
}

// A line put in between the lines of a saved order keeps its place once saved: the lines are numbered again as the
// form shows them. Before, it took the number after the highest, and the order read again and its invoice showed it
// last.
TEST_P(OrderChange, KeepsALinePutInBetweenWhereItWasPut) {
    ASSERT_NO_FATAL_FAILURE(start());
    HWND form = nullptr;
    ASSERT_NO_FATAL_FAILURE(order_40_with_a_line_put_in_between(form));
    ASSERT_TRUE(shows(form, "$2,891.16"));
    EXPECT_EQ(saved_and_asked(form, order_40_lines), "1 DK200 3, 2 FC100 1, 3 SH100 4; PO-4620 289116\r\n");
}

// A quantity typed with noughts before it shows as the number that it is once it is left, and counts so. Before, "005"
// and "010" stayed shown so.
TEST_F(OrderDesk, AQuantityTypedWithNoughtsBeforeItShowsAsItsNumber) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = order_40_at_its_first_product();
    ASSERT_TRUE(form);
    std::optional<std::string> quantities;
    const auto retyped_as = [&](std::string_view was, std::string_view typed, std::string_view listed) {
        if (!next_retyped(was, typed)) return false;
        press_on_keyboard(VK_TAB);
        return wait_until(
            [&] { return (quantities = read_from_desk("order", "quantity")) && quantities->starts_with(listed); });
    };
    EXPECT_TRUE(retyped_as("3", "005", "5\r\n4\r\n")) << "shown: " << quantities.value_or("unread");
    EXPECT_TRUE(retyped_as("4", "010", "5\r\n10\r\n")) << "shown: " << quantities.value_or("unread");
    keep_picture("quantities-typed-with-noughts");
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
}

// ShCtrl Ins pressed in a quantity starts the new line at its product: the code typed next is the line's, not a
// quantity of a line without one.
TEST_P(OrderChange, ALinePutInFromAQuantityTakesTheCodeTypedNext) {
    ASSERT_NO_FATAL_FAILURE(start());
    HWND form = nullptr;
    ASSERT_NO_FATAL_FAILURE(order_40_with_a_line_put_in_between(form, true));
    keep_picture("line-put-in-from-a-quantity");
    ASSERT_TRUE(shows(form, "$2,891.16"));
    EXPECT_EQ(saved_and_asked(form, order_40_lines), "1 DK200 3, 2 FC100 1, 3 SH100 4; PO-4620 289116\r\n");
}

// An order saved without a reference, opened again, takes another date and quantity: the date that the desk wrote and
// the empty reference are read back as the form showed them, so the save is not taken for one over another desk's.
TEST_P(OrderChange, AnOrderWithoutAReferenceIsChangedAgain) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(search("northfield", "1 found"));
    const HWND taken = take("", "CH100", "$189.00");
    ASSERT_TRUE(taken);
    click(child_with_text(taken, "Save"));
    ASSERT_TRUE(closes(taken));
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(DeskGrid::orders));
    const HWND form = window_titled("Order 41");
    ASSERT_TRUE(form);
    ASSERT_TRUE(status_says("The customer's own number"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(retyped("11/02/2026"));
    ASSERT_TRUE(quantity_changed(form, 2, "1", "2", "$408.24"));
    EXPECT_EQ(saved_and_asked(form, R"(
proc check()
    vars reference, day, total
    dbms alias reference, day, total
    sql select reference, ordered, total from orders where order_no = 41
    dbms alias
    total = total * 100
    call report("[" ## reference ## "] " ## day ## " " ## total)
)"),
              "[ ] 11/02/2026 00:00:00 40824\r\n");
}

class OrderList : public OnStore {};

// The orders shown are those of the customer that shows selected, read on each store, the newest selected, also once
// a page key has moved the selection, and once an empty row of the list has been selected: after a search that finds
// fewer customers than that row, and after a step back up from it. An order saved from its form stays selected.
TEST_P(OrderList, FollowsTheSelectedCustomer) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND list = customer_grid();
    const auto selected_row_at = [&](LONG y) {
        return wait_until([&] {
            const std::optional<POINT> row = current_row(order_grid());
            return row && row->y == y;
        });
    };
    // The first customer has four orders, the second three: the first's fourth row, selected, gives way to the
    // second's newest.
    std::optional<POINT> newest;
    ASSERT_TRUE(wait_until([&] { return (newest = current_row(order_grid())).has_value(); }));
    std::optional<POINT> top;
    ASSERT_TRUE(wait_until([&] { return (top = current_row(list)).has_value(); }));
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::orders, 3));
    ASSERT_TRUE(wait_until([&] { return current_row(order_grid()) && current_row(order_grid())->y > newest->y; }));
    ASSERT_NO_FATAL_FAILURE(click_current_row(list, 1));
    ASSERT_TRUE(shows(customers(), "Orders of Bayview Dental Group"));
    EXPECT_TRUE(selected_row_at(newest->y));
    // Page Down and Page Up in a list that shows every customer say that there is no more data, and the selection stays
    // on the second row, Bayview Dental Group's, whose orders stay listed. Before, the rows that the list passed on its
    // way to its size as the desk started stayed in its count, and Page Down turned it two rows into blank space,
    // selecting the third customer.
    ASSERT_TRUE(wait_until([&] { return current_row(list) && current_row(list)->y > top->y; }));
    const LONG second = current_row(list)->y;
    for (const int key : {VK_NEXT, VK_PRIOR}) {
        press_on_keyboard(key);
        EXPECT_TRUE(status_says("Error: There is no more data"));
        ASSERT_TRUE(went_idle(program(), "after a page key in the customers"));
        EXPECT_TRUE(shows(customers(), "Orders of Bayview Dental Group"));
        ASSERT_TRUE(current_row(list).has_value());
        EXPECT_EQ(current_row(list)->y, second);
    }
    // Order 16, the second, saved unchanged: the list is read again and 16 stays selected.
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::orders, 1));
    ASSERT_TRUE(wait_until([&] { return current_row(order_grid()) && current_row(order_grid())->y > newest->y; }));
    const LONG second_y = current_row(order_grid())->y;
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(order_grid()));
    const HWND saved = window_titled("Order 16");
    ASSERT_TRUE(saved);
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(saved));
    EXPECT_TRUE(selected_row_at(second_y));

    // The list shows more rows than its sixteen customers.
    RECT area{};
    GetClientRect(list, &area);
    click(list, {area.right / 4, area.bottom - 3});
    ASSERT_TRUE(shows(customers(), "Orders"));
    const std::vector<HWND> fields = child_windows(customers(), "ThalvenMultitext");
    ASSERT_EQ(fields.size(), 1u);
    click(fields.front());
    ASSERT_TRUE(wait_until([&] { return program().focus() == fields.front(); }));
    ASSERT_TRUE(search("bayview", "1 found"));
    ASSERT_TRUE(shows(customers(), "Orders of Bayview Dental Group"));
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(DeskGrid::orders));
    const HWND form = window_titled("Order 29");
    ASSERT_TRUE(form);
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(form));

    ASSERT_NO_FATAL_FAILURE(click_current_row(list, 1));
    ASSERT_TRUE(shows(customers(), "Orders"));
    EXPECT_TRUE(wait_until([&] { return !current_row(order_grid()); }));
    press_on_keyboard(VK_UP);
    ASSERT_TRUE(shows(customers(), "Orders of Bayview Dental Group"));
    EXPECT_TRUE(wait_until([&] { return current_row(order_grid()).has_value(); }));

    // Orders that another program wrote, while the desk runs on a shared store, show whole. A number of seven digits
    // takes more room than one of six, where the column showed the last six of each. Amounts as large as the order
    // form's totals show as dollars, wider than a smaller amount, where they showed as bare digits.
    if (GetParam() == "Kdb") {
        ASSERT_NO_FATAL_FAILURE(quit());
        return;
    }
    ASSERT_EQ(ask_database(reports_once_committed("written", R"(
    sql insert into orders values (1234567, 14, '2026-12-30', 'PO-76', 999999999.99, 999999999.99, 999999999.99)
    sql insert into orders values (123456, 14, '2026-12-30', 'PO-75', 9999899, 9999899, 9999899)
)")),
              "written\r\n");
    click(fields.front());
    ASSERT_TRUE(wait_until([&] { return program().focus() == fields.front(); }));
    press_on_keyboard('A', {VK_CONTROL});
    ASSERT_TRUE(search("northfield", "1 found"));
    ASSERT_TRUE(shows(customers(), "Orders of Northfield Farms"));
    ASSERT_TRUE(painted(order_grid()));
    std::optional<POINT> huge;
    ASSERT_TRUE(wait_until([&] { return (huge = current_row(order_grid())).has_value(); }));
    const LONG smaller = current_row(order_grid(), 1)->y;
    const std::vector<LONG> lines = column_lines(order_grid(), current_row(order_grid(), 3)->y);
    ASSERT_GE(lines.size(), 5u);
    const auto ink_width = [&](LONG y, LONG from, LONG to) {
        const auto ink = ink_between(order_grid(), y, from, to);
        return ink ? ink->second - ink->first : -1;
    };
    EXPECT_GT(ink_width(huge->y, 1, lines[0]), ink_width(smaller, 1, lines[0]));
    for (size_t amount = 2; amount < 5; ++amount) {
        const LONG end = amount + 1 < lines.size() ? lines[amount + 1] : ClientPicture(order_grid()).width;
        EXPECT_GT(ink_width(huge->y, lines[amount] + 1, end), ink_width(smaller, lines[amount] + 1, end))
            << "amount " << amount - 1;
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

class Deletion : public OnStore {};

// What is left of order 40 and its lines, of Northfield Farms, and how many orders there are.
constexpr const char* what_is_left = R"(
proc check()
    vars orders, lines, customers, all_orders
    dbms alias orders
    sql select count(*) from orders where order_no = 40
    dbms alias lines
    sql select count(*) from order_lines where order_no = 40
    dbms alias customers
    sql select count(*) from customers where name = 'Northfield Farms'
    dbms alias all_orders
    sql select count(*) from orders
    dbms alias
    call report(orders ## " " ## lines ## " " ## customers ## " " ## all_orders)
)";

// An order goes with its lines once the user says yes, from its key or the menu, and the order that takes its place in
// the list then shows selected: the next one, the one before where it was the last, none where it was the only one. A
// customer goes only once no order of theirs is kept. No keeps either. Before, the newest order showed selected after
// every delete.
TEST_P(Deletion, TakesAnOrderWithItsLinesAndACustomerOnlyWithoutOrders) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    // Where the middle of each of the orders' first three rows shows, the first highlighted.
    std::vector<LONG> rows;
    ASSERT_TRUE(wait_until([&] {
        rows.clear();
        for (int below = 0; below < 3; ++below) {
            if (const std::optional<POINT> row = current_row(order_grid(), below)) rows.push_back(row->y);
        }
        return rows.size() == 3;
    })) << "the orders show no highlighted row";
    // The row that shows highlighted, counted from 1; 0 while none does.
    const auto highlighted = [&] {
        const std::optional<POINT> shown = current_row(order_grid());
        if (!shown) return 0;
        const auto nearest = std::ranges::min_element(rows, {}, [&](LONG y) { return std::abs(y - shown->y); });
        return static_cast<int>(nearest - rows.begin()) + 1;
    };
    // The order that shows selected on that row opens by a double click on it, and closes again. The desk can be found
    // idle as a delete begins: it brings the display up to date before its statements run, and the idle wait's own
    // messages pass meanwhile. The list then still shows the deleted order on its row, and a click there is taken by
    // the row that shows there once the list is read again. So the click waits until the highlight shows on the row.
    const auto selected = [&](const std::string& number, int row) {
        ASSERT_TRUE(wait_until([&] { return highlighted() == row; }))
            << "the highlight shows on row " << highlighted() << ", not on row " << row;
        ASSERT_NO_FATAL_FAILURE(double_click_current_row(DeskGrid::orders));
        const HWND order = window_titled("Order " + number);
        ASSERT_TRUE(order) << "order " << number << " does not show selected: " << boxes_and_front(program());
        press_on_keyboard(VK_ESCAPE);
        ASSERT_TRUE(closes(order));
    };
    const auto deleted = [&](const std::string& number) {
        press_on_keyboard(VK_F4, {VK_SHIFT});
        ASSERT_TRUE(
            message_box_says("Delete order " + number + " of Alder & Finch Architects, with all its lines?", "&Yes"));
    };
    // Alder & Finch's orders are 40, 27, 14 and 1, the newest first.
    constexpr const char* question = "Delete order 27 of Alder & Finch Architects, with all its lines?";
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::orders, 1));
    press_on_keyboard(VK_F4, {VK_SHIFT});
    ASSERT_TRUE(message_box_says(question, "&No"));
    choose_on_keyboard('F', 'D');
    ASSERT_TRUE(message_box_says(question, "&Yes"));
    ASSERT_NO_FATAL_FAILURE(selected("14", 2));

    press_on_keyboard(VK_F2, {VK_SHIFT});
    ASSERT_TRUE(message_box_says(
        "Alder & Finch Architects has orders, so the customer is kept. Delete the orders first.", "&OK"));
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::orders, 1));
    ASSERT_NO_FATAL_FAILURE(deleted("1"));
    ASSERT_NO_FATAL_FAILURE(selected("14", 2));
    ASSERT_NO_FATAL_FAILURE(deleted("14"));
    ASSERT_NO_FATAL_FAILURE(selected("40", 1));
    ASSERT_NO_FATAL_FAILURE(deleted("40"));
    EXPECT_TRUE(wait_until([&] { return !current_row(order_grid()); })) << "a row of the empty orders shows selected";
    const std::vector<HWND> fields = child_windows(customers(), "ThalvenMultitext");
    ASSERT_EQ(fields.size(), 1u);
    click(fields.front());
    ASSERT_TRUE(wait_until([&] { return program().focus() == fields.front(); }));
    ASSERT_TRUE(search("northfield", "1 found"));
    choose_on_keyboard('F', 'T');
    ASSERT_TRUE(message_box_says("Delete the customer Northfield Farms?", "&No"));
    press_on_keyboard(VK_F2, {VK_SHIFT});
    ASSERT_TRUE(message_box_says("Delete the customer Northfield Farms?", "&Yes"));
    ASSERT_TRUE(shows(customers(), "0 found"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(what_is_left), "0 0 0 36\r\n");
}

// A customer deleted leaves the one who takes their place in the list selected, with their orders: the next one, the
// one before where they were the last. Before, the first customer of the list showed selected after every delete.
TEST_P(Deletion, TheCustomerBesideADeletedOneShowsSelected) {
    ASSERT_NO_FATAL_FAILURE(start());
    for (const char* name : {"Umber Ltd", "Tern Books"}) {
        const HWND form = new_customer_named(name);
        ASSERT_TRUE(form);
        ASSERT_TRUE(closes(form));
        ASSERT_TRUE(shows(customers(), std::string("Orders of ") + name));
    }
    press_on_keyboard(VK_F2, {VK_SHIFT});
    ASSERT_TRUE(message_box_says("Delete the customer Tern Books?", "&Yes"));
    EXPECT_TRUE(shows(customers(), "Orders of Umber Ltd"));
    press_on_keyboard(VK_F2, {VK_SHIFT});
    ASSERT_TRUE(message_box_says("Delete the customer Umber Ltd?", "&Yes"));
    EXPECT_TRUE(shows(customers(), "Orders of Pinecrest Veterinary"));
    EXPECT_TRUE(shows(customers(), "16 found"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The number of a deleted order is not given again, also when it was the highest: its invoice may have gone out.
// Before, the next new order took it.
TEST_P(Deletion, ANumberOnceGivenIsNotGivenAgain) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    press_on_keyboard(VK_F4, {VK_SHIFT});
    ASSERT_TRUE(message_box_says("Delete order 40 of Alder & Finch Architects, with all its lines?", "&Yes"));
    const HWND order = take("PO-86", "CH100", "$189.00");
    ASSERT_TRUE(order);
    ASSERT_NO_FATAL_FAILURE(save_and_quit(order));
    EXPECT_EQ(ask_database(R"(
proc check()
    vars taken, forty
    dbms alias taken
    sql select order_no from orders where reference = 'PO-86'
    dbms alias forty
    sql select count(*) from orders where order_no = 40
    dbms alias
    call report(taken ## " " ## forty)
)"),
              "41 0\r\n");
}

// A delete that the database refuses halfway, once the order's own row is gone and before its lines, undoes the
// order's row too: the order is kept whole, and the refusal says why.
TEST_F(OrderDesk, AnOrderWhoseDeleteFailsHalfwayKeepsItsLines) {
    use_odbc("sqlite");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(reports_once_committed("kept", R"(
    sql create trigger keep_order_40 before delete on order_lines when old.order_no = 40 \
        begin select raise(abort, 'order 40 is kept'); end
)")),
              "kept\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    press_on_keyboard(VK_F4, {VK_SHIFT});
    ASSERT_TRUE(message_box_says("Delete order 40 of Alder & Finch Architects, with all its lines?", "&Yes"));
    ASSERT_TRUE(message_box_says("Order 40 was not deleted: ", "&OK"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(what_is_left), "1 2 1 40\r\n");
}

// A save of an order's changes that the database refuses halfway, once the order's row and its first line are
// written and before its new line, undoes all of it and leaves the form as it was; saved again once the cause has
// gone, it is kept whole, since what the first try wrote is not taken for another desk's change.
TEST_F(OrderDesk, AnOrderWhoseSaveFailsHalfwayIsSavedAgain) {
    use_odbc("sqlite");
    const HWND form = order_40_opened_after(R"(
    sql create trigger no_whiteboards before insert on order_lines when new.code = 'WB100' \
        begin select raise(abort, 'no whiteboards yet'); end
)");
    ASSERT_TRUE(form);
    ASSERT_TRUE(retyped("PO-4141"));
    for (int field = 0; field < 3; ++field) press_on_keyboard(VK_TAB);
    ASSERT_TRUE(focus_shows("3"));
    type_on_keyboard("5");
    for (int field = 0; field < 3; ++field) press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("A product code"));
    type_on_keyboard("wb100");
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(form, "$4,042.71"));
    click(child_with_text(form, "Save"));
    ASSERT_TRUE(message_box_says("The order was not saved: [SQLite]no whiteboards yet", "&OK"));
    EXPECT_EQ(ask_database(order_40), "1 2\r\n");
    ASSERT_EQ(ask_database(reports_once_committed("taking", R"(
    sql drop trigger no_whiteboards
)")),
              "taking\r\n");
    EXPECT_EQ(saved_and_asked(form, order_40_lines), "1 DK200 5, 2 SH100 4, 3 WB100 1; PO-4141 404271\r\n");
}

class EarlierDatabase : public OnStore {
protected:
    // The desk's database becomes one that an earlier desk made, through `earlier`, which reports "earlier"; the desk
    // then takes a new customer and an order for them.
    void takes_a_customer_and_an_order(std::string_view earlier) {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(quit());
        ASSERT_EQ(ask_database(earlier), "earlier\r\n");
        ASSERT_NO_FATAL_FAILURE(start());
        const HWND customer = opened_by(VK_F2, "New Customer");
        ASSERT_TRUE(customer);
        ASSERT_TRUE(retyped("Quarry Lane Bakery"));
        click(child_with_text(customer, "Save"));
        ASSERT_TRUE(closes(customer));
        ASSERT_TRUE(shows(customers(), "Orders of Quarry Lane Bakery"));
        const HWND order = take("PO-85", "CH100", "$189.00");
        ASSERT_TRUE(order);
        ASSERT_NO_FATAL_FAILURE(click_save_and_quit(order));
    }
    // The numbers that the new customer and the order took, and what `numbering` counts, as "CUSTOMER ORDER COUNT".
    std::string numbers_taken(std::string_view numbering) const {
        return ask_database(R"(
proc check()
    vars customer, order, series
    dbms alias customer
    sql select customer_no from customers where name = 'Quarry Lane Bakery'
    dbms alias order
    sql select order_no from orders where reference = 'PO-85' and customer_no = 17
    dbms alias series
    sql )" + std::string(numbering) +
                            R"(
    dbms alias
    call report(customer ## " " ## order ## " " ## series)
)");
    }
};

// A database that an earlier desk made, without the rows that new numbers wait on, gets them when the desk opens it,
// and takes new customers and orders, numbered after the highest.
TEST_P(EarlierDatabase, TakesNewCustomersAndOrders) {
    ASSERT_NO_FATAL_FAILURE(takes_a_customer_and_an_order(reports_once_committed("earlier", R"(
    sql drop table numbering
    sql drop table last_numbers
)")));
    EXPECT_EQ(numbers_taken("select count(*) from numbering"), "17 41 2\r\n");
    EXPECT_EQ(numbers_taken("select count(*) from last_numbers where last_no > 0"), "17 41 2\r\n");
}

// A first start that was stopped once it had made the customers' table, before it made the others and filled them,
// leaves that table empty: the next start makes the others and fills them all. Before, it made the customers' table
// again, which the database refused, and the desk did not start.
TEST_P(EarlierDatabase, AFirstStartStoppedAfterTheCustomersTableIsCompletedByTheNext) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_NO_FATAL_FAILURE(kept_by_another_program(R"(
    sql drop table order_lines
    sql drop table orders
    sql drop table products
    sql delete from customers
)"));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

class EarlierDatabaseOnServer : public EarlierDatabase {
protected:
    // The object that takes the name numbering, as "KIND numbering".
    std::string blocker() const { return GetParam() == "Sqlite" ? "index numbering" : "type numbering"; }
    // Makes the database one that an earlier desk made, whose tables the desk cannot add; reports "earlier".
    std::string made_earlier() const {
        const std::string shape = GetParam() == "Sqlite" ? " on orders (order_no)" : " as (series int)";
        return "proc check()\n    sql drop table numbering\n    sql drop table last_numbers\n    sql create " +
               blocker() + shape + "\n    dbms commit\n    call report(\"earlier\")\n";
    }
    // Starts the desk and deletes order `number`, the newest of Alder & Finch Architects, from its key; the list then
    // selects the next newest, order 27, which opens and closes again.
    void deletes_alder_and_finchs_newest(int number) {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
        press_on_keyboard(VK_F4, {VK_SHIFT});
        ASSERT_TRUE(message_box_says(
            "Delete order " + std::to_string(number) + " of Alder & Finch Architects, with all its lines?", "&Yes"));
        ASSERT_NO_FATAL_FAILURE(double_click_current_row(DeskGrid::orders));
        const HWND next = window_titled("Order 27");
        ASSERT_TRUE(next);
        press_on_keyboard(VK_ESCAPE);
        ASSERT_TRUE(closes(next));
    }
};

// The database as an earlier desk made it, its lines with a key to their orders and none to the products, and a line of
// a product deleted long ago; reports "earlier".
const std::string lines_keyed_to_orders = reports_once_committed("earlier", R"(
    sql alter table order_lines rename to lines_before
    sql create table order_lines (order_no int references orders (order_no), line_no int, code varchar (6), \
        quantity int, price numeric(12,2))
    sql insert into order_lines select * from lines_before
    sql drop table lines_before
    sql insert into order_lines values (40, 9, 'XX999', 1, 1)
)");

// Whether a line of a product that the database does not keep is taken, and how many lines of the product deleted long
// ago there are, as "TAKEN LINES"; the line tried is not kept.
constexpr const char* line_of_no_product_tried = R"(
proc check()
    vars taken = add_line() == 1, lines = 0
    dbms retvar
    dbms onerror
    dbms rollback
    dbms alias lines
    sql select count(*) from order_lines where order_no = 40 and code = 'XX999'
    dbms alias
    call report(taken ## " " ## lines)

// Ends early when the line is refused.
proc add_line()
    vars status
    dbms retvar status
    dbms onerror kpl refused
    sql insert into order_lines values (40, 10, 'ZZ999', 1, 1)
    return 1

proc refused(statement, engine, stage)
    return @dmretcode
)";

// Such a database keeps taking customers and orders, and on the server, which takes a new key on a table, the lines get
// the products' key beside the other, while the old line stays. SQLite takes none, and lets one writer in at a time.
// Before, the server's lines kept only the key to their orders, since the desk looked for any key of the lines.
TEST_P(EarlierDatabaseOnServer, LinesKeyedToTheirOrdersGetTheProductsKeyBesideIt) {
    ASSERT_NO_FATAL_FAILURE(takes_a_customer_and_an_order(lines_keyed_to_orders));
    EXPECT_EQ(ask_database(line_of_no_product_tried), GetParam() == "Postgres" ? "0 1\r\n" : "1 1\r\n");
}

// On PostgreSQL, where constraints of two tables may share a name, a key to the products that another table has under
// the name of the lines' key to their orders is no key of the lines: they still get one of their own. Before, the desk
// counted the other table's key among the lines', and gave them none.
class EarlierDatabaseOnPostgres : public EarlierDatabaseOnServer {};
TEST_P(EarlierDatabaseOnPostgres, LinesGetTheProductsKeyThatAnotherTableHasUnderTheNameOfTheirs) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(lines_keyed_to_orders), "earlier\r\n");
    ASSERT_EQ(ask_database(reports_once_committed("named", R"(
    sql create table stock (code varchar (6) constraint order_lines_order_no_fkey references products (code))
)")),
              "named\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(line_of_no_product_tried), "0 1\r\n");
}

// Such a database's line of the product deleted long ago shows in its order with its code alone, and the save refuses
// it as a product that no longer exists, with the cursor on it; another product typed over it saves the order. Its
// invoice, which would leave the line out, amount and all, is not made meanwhile. Before, the order opened without the
// line, and every save was refused as if another desk had changed its lines.
TEST_P(EarlierDatabaseOnServer, TheLineOfAProductDeletedLongAgoShowsAndTakesAnother) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(lines_keyed_to_orders), "earlier\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    choose_on_keyboard('F', 'I');
    ASSERT_TRUE(message_box_says(
        "The invoice of order 40 cannot be made: its line of XX999 names a product that is no longer kept.", "&OK"));
    const HWND order = open_order_40();
    ASSERT_TRUE(order);
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(message_box_says("The order was not saved: the product XX999 no longer exists.", "&OK"));
    ASSERT_TRUE(focus_shows("XX999"));
    type_on_keyboard("CH100\t");
    ASSERT_TRUE(focus_shows("1"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(order)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(reports_the_value("line",
                                             "select count(*) from order_lines where order_no = 40 and "
                                             "line_no = 9 and code = 'CH100' and price = 189")),
              "1\r\n");
}

// One that the desk cannot give them, as when its user may not create tables (here another object has the name), is
// numbered as the earlier desk numbered it. Before, every new customer and order was refused in the database's words.
TEST_P(EarlierDatabaseOnServer, WithoutNumberingTakesNewCustomersAndOrders) {
    ASSERT_NO_FATAL_FAILURE(takes_a_customer_and_an_order(made_earlier()));
    EXPECT_EQ(numbers_taken("select count(*) from customers where customer_no > 17"), "17 41 0\r\n");
}

// Without last_numbers, the highest order deleted stays as a row that no list shows, so that its number is not given
// again, and only the highest is kept so. Before, the next new order took it.
TEST_P(EarlierDatabaseOnServer, WithoutNumberingTheNumberOfTheHighestOrderDeletedIsNotGivenAgain) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(made_earlier()), "earlier\r\n");
    ASSERT_NO_FATAL_FAILURE(deletes_alder_and_finchs_newest(40));
    const HWND order = take("PO-88", "CH100", "$189.00");
    ASSERT_TRUE(order);
    ASSERT_NO_FATAL_FAILURE(save_and_quit(order));
    EXPECT_EQ(ask_database(R"(
proc check()
    vars taken, forty, lines
    dbms alias taken
    sql select order_no from orders where reference = 'PO-88'
    dbms alias forty
    sql select count(*) from orders where order_no = 40 and customer_no is not null
    dbms alias lines
    sql select count(*) from order_lines where order_no = 40
    dbms alias
    call report(taken ## " " ## forty ## " " ## lines)
)"),
              "41 0 0\r\n");

    // Once 41 is deleted in its turn, its row keeps the number, and the emptied row of 40 below it goes.
    ASSERT_NO_FATAL_FAILURE(deletes_alder_and_finchs_newest(41));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(R"(
proc check()
    vars emptied, kept, lines
    dbms alias emptied
    sql select count(*) from orders where customer_no is null
    dbms alias kept
    sql select max(order_no) from orders
    dbms alias lines
    sql select count(*) from order_lines where order_no = 41
    dbms alias
    call report(emptied ## " " ## kept ## " " ## lines)
)"),
              "1 41 0\r\n");
}

// Another program gives the database both tables, with 50 as the last order number given.
constexpr const char* numbering_from_50 = R"(
    sql create table numbering (series varchar(16) not null primary key)
    sql insert into numbering values ('orders')
    sql insert into numbering values ('customers')
    sql create table last_numbers (series varchar(16) not null primary key, last_no int)
    sql insert into last_numbers values ('orders', 50)
    sql insert into last_numbers values ('customers', 16)
    dbms commit
    call report("made")
)";

// A desk that started without them numbers through them once another program has made them. Before, it numbered
// the earlier way until it was started again, and took 41.
TEST_P(EarlierDatabaseOnServer, NumbersThroughNumberingMadeWhileItRuns) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(made_earlier()), "earlier\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database("proc check()\n    sql drop " + blocker() + numbering_from_50), "made\r\n");
    const HWND order = take("PO-87", "CH100", "$189.00");
    ASSERT_TRUE(order);
    ASSERT_NO_FATAL_FAILURE(save_and_quit(order));
    EXPECT_EQ(ask_database(reports_the_value("taken", "select order_no from orders where reference = 'PO-87'")),
              "51\r\n");
}

class TakenName : public OnStore {
protected:
    // Another program keeps BAYVIEW DENTAL GROUP of Tacoma, customer 18, beside Bayview Dental Group, customer 2, in a
    // database without the key on the names in capitals (`more` runs after, on a server).
    void name_alike_kept(const std::string& more = "", CalledFrom = {}) {
        const std::string without_the_key = GetParam() == "Kdb" ? "" : "\n    sql drop index customers_folded_name";
        const std::string day = GetParam() == "Kdb" ? "2026/12/30 00::00::00" : "2026-12-30";
        ASSERT_EQ(ask_database(reports_once_committed("kept", without_the_key + R"(
    sql insert into customers (customer_no, name, city, since, credit_limit, search_key) values (18, \
        'BAYVIEW DENTAL GROUP', 'Tacoma', ')" + day + R"(', 1000, 'BAYVIEW DENTAL GROUP  TACOMA')
    )" + more + "\n")),
                  "kept\r\n");
    }
    // The box with which a desk on a server says so as it starts.
    static constexpr std::string_view told_alike =
        "These customers share a name in other capitals:\n\nCustomer 2: Bayview Dental Group\nCustomer 18: BAYVIEW "
        "DENTAL GROUP\n\nUntil no two customers share a name so, the database cannot itself keep two desks from saving "
        "one name at the same moment.";
    // The name kept so, and the desk started on it, which on a server says so: customer 2's form, opened from the
    // search, with the keyboard in the credit limit.
    HWND customer_2_beside_a_name_alike(const std::string& more = "") {
        name_alike_kept(more);
        if (HasFatalFailure()) return nullptr;
        launch();
        if (GetParam() != "Kdb" && !message_box_says(told_alike, "&OK")) return nullptr;
        started(false);
        if (!search("okafor", "1 found")) return nullptr;
        const HWND alike = opened_by(VK_F3, "Customer 2");
        if (!alike) return nullptr;
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        press_on_keyboard(VK_TAB);
        return focus_shows("$8,000.00") ? alike : nullptr;
    }
};

class NumberedElsewhere : public OnStore {
protected:
    // Starts and quits, so that the database is made, and then another program runs `kpl` on it, which reports
    // "written". The desk's own file takes a program that writes only while no desk has it open.
    void written_by_another_program(const std::string& kpl) {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(quit());
        ASSERT_EQ(ask_database(kpl), "written\r\n");
    }
    // A date as the store takes it in a statement's text.
    std::string day() const { return GetParam() == "Kdb" ? "2026/12/30 00::00::00" : "2026-12-30"; }
    // Another program writes customer `number` of that name, and runs the statements `more`, while no desk runs; the
    // desk then starts, finds the customer by `word` alone, and F3 opens them as `customer`, showing their name.
    void opened_as_written(const std::string& number, const std::string& name, std::string_view word, HWND& customer,
                           const std::string& more = "", CalledFrom = {}) {
        std::string key = name + " Rosa Lane Bend";
        std::ranges::transform(key, key.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        ASSERT_NO_FATAL_FAILURE(
            written_by_another_program("proc check()\n    sql insert into customers values (" + number + ", '" + name +
                                       "', 'Rosa Lane', '5415550111', NULL, '1 Quarry Road', 'Bend', '" + day() +
                                       "', 3000, 'Net 30 days', 0, 0, NULL, '" + key + "', NULL, NULL)\n" + more +
                                       "    dbms commit\n    call report(\"written\")\n"));
        ASSERT_NO_FATAL_FAILURE(start(false));
        ASSERT_TRUE(search(word, "1 found"));
        customer = opened_by(VK_F3, "Customer " + number);
        ASSERT_TRUE(customer) << boxes_and_front(program());
        ASSERT_TRUE(focus_shows(name));
    }
};

// A customer whom another program numbered beyond six digits opens as themselves, and their new order is kept as
// theirs. Before, the list held the number's first six digits, and F3 opened a customer 123456 who was not there.
TEST_P(NumberedElsewhere, ACustomerBeyondSixDigitsOpensAndTakesOrdersAsThemselves) {
    HWND customer = nullptr;
    ASSERT_NO_FATAL_FAILURE(opened_as_written("1234567", "Quarry Lane Bakery", "quarry", customer));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(customer));
    const HWND order = take("PO-91", "CH100", "$189.00");
    ASSERT_TRUE(order);
    ASSERT_NO_FATAL_FAILURE(save_and_quit(order));
    EXPECT_EQ(ask_database(reports_the_value(
                  "orders", "select count(*) from orders where reference = 'PO-91' and customer_no = 1234567")),
              "1\r\n");
}

// A customer and an order that another program numbered as high as the desk's numbers reach on the store (a whole
// number of 15 digits on SQLite, whose column keeps more; the column's largest elsewhere) open as themselves, and the
// customer's new order, which takes the largest number, is kept as theirs. The next new order, and a new customer, are
// refused in the desk's words and stay open as they were. The invoice of the largest shows its number whole. Before,
// the lists and forms held 11 characters of a number, and on SQLite F3 opened a customer 99999999999 who was not there;
// the order after the largest was refused in the database's words.
TEST_P(NumberedElsewhere, TheLargestNumbersOpenAndTakeOrdersAsThemselves) {
    const std::string largest = GetParam() == "Sqlite" ? "999999999999999" : "2147483647";
    // The order kept has the number below, so that the new one takes the largest.
    const std::string below = GetParam() == "Sqlite" ? "999999999999998" : "2147483646";
    HWND customer = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        opened_as_written(largest, "Quarry Lane Bakery", "quarry", customer,
                          "    sql insert into orders values (" + below + ", " + largest + ", '" + day() +
                              "', 'PO-MAX', 189, 15.12, 204.12)\n    sql insert into order_lines values (" + below +
                              ", 1, 'CH100', 1, 189)\n"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(customer));
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(DeskGrid::orders));
    const HWND kept = window_titled("Order " + below);
    ASSERT_TRUE(kept) << boxes_and_front(program());
    EXPECT_TRUE(shows(kept, "$204.12"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(kept));
    const HWND order = take("PO-91", "CH100", "$189.00");
    ASSERT_TRUE(order);
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(order));
    choose_on_keyboard('F', 'I');
    ASSERT_TRUE(message_box_says("The invoice of order " + largest + " is sent to the printer.", "&OK"));
    ASSERT_TRUE(printed(1, {"Order " + largest, "PO-91", "Quarry Lane Bakery", "Total $204.12"}));
    const HWND next = take("PO-92", "DK100", "$453.60");
    ASSERT_TRUE(next);
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(message_box_says("The order was not saved: order numbers have reached " + largest +
                                     ", the last that can be given, so no new order can be numbered.",
                                 "&OK"));
    EXPECT_TRUE(shows(next, "$453.60"));
    ASSERT_TRUE(abandoned(next, "Abandon this order?"));
    // The customers' numbers have reached the largest too.
    const HWND newcomer = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(newcomer);
    type_on_keyboard("Quarry Hill Dairy");
    ASSERT_TRUE(focus_shows("Quarry Hill Dairy"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(message_box_says("The customer was not saved: customer numbers have reached " + largest +
                                     ", the last that can be given, so no new customer can be numbered.",
                                 "&OK"));
    EXPECT_TRUE(focus_shows("Quarry Hill Dairy"));
    ASSERT_TRUE(abandoned(newcomer, "Abandon this customer?"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(
                  "proc check()\n    vars orders, refused, newcomers\n    dbms alias orders\n    sql select count(*) "
                  "from orders where reference = 'PO-91' and customer_no = " +
                  largest + " and order_no = " + largest +
                  "\n    dbms alias refused\n    sql select count(*) from orders where reference = 'PO-92'\n"
                  "    dbms alias newcomers\n    sql select count(*) from customers where name = 'Quarry Hill "
                  "Dairy'\n    dbms alias\n    call report(orders ## \" \" ## refused ## \" \" ## newcomers)\n"),
              "1 0 0\r\n");
}

// An order that another program numbered 0 opens as itself, with its line, and changes as itself. Before, the desk
// took the number 0 for a new order, and the form opened an empty "New Order".
TEST_P(NumberedElsewhere, AnOrderNumberedZeroOpensAndChangesAsItself) {
    ASSERT_NO_FATAL_FAILURE(written_by_another_program(
        "proc check()\n    sql insert into orders values (0, 14, '" + day() +
        "', 'PO-0', 189, 15.12, 204.12)\n    sql insert into order_lines values (0, 1, 'CH100', 1, 189)\n"
        "    dbms commit\n    call report(\"written\")\n"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(search("northfield", "1 found"));
    ASSERT_TRUE(shows(customers(), "Orders of Northfield Farms"));
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(DeskGrid::orders));
    const HWND order = window_titled("Order 0");
    ASSERT_TRUE(order) << boxes_and_front(program());
    EXPECT_TRUE(shows(order, "$204.12"));
    ASSERT_TRUE(status_says("The customer's own number"));
    ASSERT_TRUE(retyped("PO-0A"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(order));
    EXPECT_EQ(ask_database(R"(
proc check()
    vars changed, orders, lines
    dbms alias changed
    sql select count(*) from orders where order_no = 0 and reference = 'PO-0A'
    dbms alias orders
    sql select count(*) from orders
    dbms alias lines
    sql select count(*) from order_lines where order_no = 0
    dbms alias
    call report(changed ## " " ## orders ## " " ## lines)
)"),
              "1 41 1\r\n");
}

// An order whose line another program wrote with a quantity that the desk refuses opens with totals that are the
// order's as it is kept, 1200 SH100 counted; Save refuses the quantity and takes the user to it, where a quantity that
// the desk takes is then saved. Before, the form left the line out of its totals, and the cursor stayed on Save.
TEST_P(NumberedElsewhere, AQuantityKeptOutOfRangeCountsUntilItIsCorrected) {
    ASSERT_NO_FATAL_FAILURE(written_by_another_program(reports_once_committed("written", R"(
    sql update order_lines set quantity = 1200 where order_no = 40 and line_no = 2
    sql update orders set net = 180645, tax = 14451.6, total = 195096.6 where order_no = 40
)")));
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = open_order_40();
    ASSERT_TRUE(form);
    EXPECT_TRUE(shows(form, "$195,096.60")) << "the totals leave out the quantity kept";
    click(child_with_text(form, "Save"));
    ASSERT_TRUE(message_box_says("The quantity must be a whole number from 1 to 999.", "&OK"));
    EXPECT_TRUE(focus_shows("1200")) << "the keyboard is in \"" << shown_text(program().focus()) << '"';
    EXPECT_TRUE(shows(form, "$195,096.60")) << "the refusal took the quantity kept out of the totals";
    ASSERT_TRUE(status_says("How many"));
    ASSERT_TRUE(retyped("4"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(form, "$2,636.28"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
    EXPECT_EQ(ask_database(order_40_lines), "1 DK200 3, 2 SH100 4,   ; PO-4620 263628\r\n");
}

// A customer whom another program numbered 0 opens as themselves, and a change is saved to them. Before, the desk
// took the number 0 for a new customer, and F3 opened an empty "New Customer", which saved a customer of its own.
TEST_P(NumberedElsewhere, ACustomerNumberedZeroOpensAndChangesAsThemselves) {
    HWND customer = nullptr;
    ASSERT_NO_FATAL_FAILURE(opened_as_written("0", "Zenith Supply", "zenith", customer));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(retyped("Ann Field"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(customer));
    EXPECT_EQ(ask_database(R"(
proc check()
    vars changed, customers
    dbms alias changed
    sql select count(*) from customers where customer_no = 0 and contact = 'Ann Field'
    dbms alias customers
    sql select count(*) from customers
    dbms alias
    call report(changed ## " " ## customers)
)"),
              "1 17\r\n");
}

constexpr const char* name_taken = "The customer was not saved: another customer has this name.";

// Customers' names are kept apart: a new customer with a name that is taken, also in other capitals, is refused in one
// message of the form's own on every store, nothing of it is kept, and the same form saves once the name is changed.
// Before, a name in other capitals was taken, and the lists showed two customers of one name.
TEST_P(TakenName, IsRefusedAndSavedOnceChanged) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Saves the form with the name that is taken, by Ctrl+T from the name or by its Save button, and is `told` so;
    // then types into the name field, where the cursor comes back, the one wanted.
    const auto refused_then_named = [&](HWND form, std::string_view taken, std::string_view wanted, bool by_keys,
                                        std::string_view told = name_taken) {
        type_on_keyboard(taken);
        ASSERT_TRUE(focus_shows(taken));
        if (by_keys) {
            press_on_keyboard('T', {VK_CONTROL});
        } else {
            click(child_with_text(form, "Save"));
        }
        ASSERT_TRUE(message_box_says(told, "&OK"));
        ASSERT_TRUE(IsWindowVisible(form));
        // The cursor waits in the name, which is what must change, and shows it selected: what is typed replaces it.
        ASSERT_TRUE(focus_shows(taken));
        type_on_keyboard(wanted);
        ASSERT_TRUE(focus_shows(wanted)) << "the name reads \"" << shown_text(program().focus()) << '"';
    };
    const HWND form = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(refused_then_named(
        form, "BAYVIEW Dental group", "Bayview Dental Care", true,
        "The customer was not saved: another customer has this name, written Bayview Dental Group."));
    click(child_with_text(form, "Save"));
    ASSERT_TRUE(closes(form));
    ASSERT_TRUE(shows(customers(), "Orders of Bayview Dental Care"));

    // Renamed to a name that is taken, the customer is refused the same way and keeps its own. The heading names the
    // customer on the list's current row, which F3 opens. The same form then saves once it has its own name again and
    // another credit limit: a customer's own name is not taken from it.
    const HWND renamed = opened_by(VK_F3, "Customer 17");
    ASSERT_TRUE(renamed);
    ASSERT_TRUE(focus_shows("Bayview Dental Care"));
    ASSERT_NO_FATAL_FAILURE(refused_then_named(renamed, "Cedar Ridge School", "Bayview Dental Care", false));
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(next_retyped("$5,000.00", "7500"));
    click(child_with_text(renamed, "Save"));
    ASSERT_TRUE(closes(renamed));

    // Its name, in other capitals, is taken too, though the customer has no contact or city after it.
    const HWND another = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(another);
    ASSERT_NO_FATAL_FAILURE(
        refused_then_named(another, "BAYVIEW DENTAL CARE", "Bayview Dental Annex", true,
                           "The customer was not saved: another customer has this name, written Bayview Dental Care."));
    ASSERT_TRUE(abandoned(another, "Abandon this customer?"));
    ASSERT_NO_FATAL_FAILURE(quit());

    EXPECT_EQ(ask_database(R"(
proc check()
    vars customers, name(40), limits
    dbms alias customers
    sql select count(*) from customers
    dbms alias name
    sql select name from customers where customer_no = 17
    dbms alias limits
    sql select count(*) from customers where customer_no = 17 and credit_limit = 7500
    dbms alias
    call report(customers ## " " ## name ## " " ## limits)
)"),
              "17 Bayview Dental Care 1\r\n");

    // Two customers that were kept with names alike before the desk looked for them are saved as they are named:
    // Bayview Dental Group takes another credit limit beside another program's BAYVIEW DENTAL GROUP. On a server that
    // is a database from before the key on the names in capitals, which the desk then cannot give it.
    const HWND alike = customer_2_beside_a_name_alike();
    ASSERT_TRUE(alike);
    ASSERT_NO_FATAL_FAILURE(credit_limit_saved(alike, 2, "9000"));
}

// A name is seen taken however many customers have names that begin with it, or the same letters with other accents:
// here HARBOR BAY, whom another program wrote, comes after Harbor Bay 1 to Harbor Bay 120 and after 120 customers of
// its letters with accents on some of them, each a name of its own. Before, the desk compared only the first hundred
// customers whose search key began with the name, and on the desk's own file saved a second Harbor Bay.
TEST_P(TakenName, IsSeenPastAHundredNamesAlike) {
    constexpr int alike = 120;
    // The name's first a and o, and the a of Bay, each plain or with one of the accents of the desk's code page.
    const std::string a_forms = "a\xe0\xe1\xe2\xe3\xe4\xe5", o_forms = "o\xf2\xf3\xf4\xf5\xf6\xf8";
    std::string statements;
    const auto add = [&](int number, const std::string& name) {
        std::string key = name;
        std::ranges::transform(key, key.begin(), [](unsigned char letter) { return std::toupper(letter); });
        statements +=
            "\n    sql insert into customers (customer_no, name, credit_limit, on_hold, search_key) values (" +
            std::to_string(number) + ", '" + name + "', 1000, 0, '" + key + "')";
    };
    for (int number = 1; number <= alike; ++number) add(100 + number, "Harbor Bay " + std::to_string(number));
    for (int form = 1; form <= alike; ++form) {
        const size_t first = form % 7, second = form / 7 % 7, third = form / 49 % 7;
        add(300 + form, std::string("H") + a_forms[first] + "rb" + o_forms[second] + "r B" + a_forms[third] + "y");
    }
    add(1000, "HARBOR BAY");
    ASSERT_NO_FATAL_FAILURE(started_after_another_program(statements + "\n", false));
    const HWND form = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(form);
    type_on_keyboard("harbor bay");
    ASSERT_TRUE(focus_shows("harbor bay"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(
        message_box_says("The customer was not saved: another customer has this name, written HARBOR BAY.", "&OK"));
    ASSERT_TRUE(abandoned(form, "Abandon this customer?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A new customer whose name is typed with accents is saved as typed on every store, in the desk's code page. Before,
// the tests' PostgreSQL source spoke UTF-8 and refused the accent, and the desk said another customer had the name.
TEST_P(TakenName, ANameTypedWithAccentsIsSavedAsTyped) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string eclair = std::string("\xc9") + "clair Caf\xe9";
    const HWND form = new_customer_named(eclair);
    ASSERT_TRUE(form);
    ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(reports_the_value(
                  "customers", "select count(*) from customers where name = '" + eclair + "' and customer_no = 17")),
              "1\r\n");
}

// The list orders the customers by their names as a clerk looks for them, the same on every store: by the letters,
// whatever capitals or accents they are written in, a blank before any letter, and names alike in other capitals by
// their numbers. A click on the Customer heading sorts them so too, and the next click the other way. Before, the list
// came in the store's own order, capitals first on the desk's own file and SQLite (BAYVIEW DENTAL GROUP before Bayview
// Dental Group, and deVries Bakery after every name that begins with a capital), and the heading sorted them so as
// well; a name that begins with an E with an accent came after every other, and a sharp s after any capital. The City
// heading sorts by the cities so, and those of one city by their names: salem came after every city written with a
// capital. The tests' PostgreSQL source speaks the desk's code page, as a Windows driver does: before, it spoke UTF-8
// and refused the accent.
TEST_P(TakenName, TheListOrdersTheNamesAlikeOnEveryStore) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    // A name that begins with a capital E with an acute accent, as the desk's code page writes it.
    const std::string eclair = std::string("\xc9") + "clair Caf\xe9";
    std::string more = R"(
    sql insert into customers (customer_no, name, city, credit_limit) values (19, 'deVries Bakery', 'salem', 1000)
    sql insert into customers (customer_no, name, credit_limit) values (20, 'Bay View Motel', 1000)
    sql insert into customers (customer_no, name, credit_limit) values (21, 'Alder & Finch', 1000))";
    more += "\n    sql insert into customers (customer_no, name, city, credit_limit) values (22, '" + eclair +
            "', 'Portland', 1000)";
    // A sharp s comes as the SS of its capitals: STRASSBURG before STRAUSS.
    const std::string strassburg = std::string("Stra\xdf") + "burg Deli";
    more += "\n    sql insert into customers (customer_no, name, credit_limit) values (23, 'Strauss Dairy', 1000)";
    more += "\n    sql insert into customers (customer_no, name, credit_limit) values (24, '" + strassburg + "', 1000)";
    ASSERT_NO_FATAL_FAILURE(name_alike_kept(more));
    launch();
    if (GetParam() != "Kdb") {
        ASSERT_TRUE(message_box_says(told_alike, "&OK"));
    }
    ASSERT_NO_FATAL_FAILURE(started(false));
    ASSERT_TRUE(shows(customers(), "23 found"));
    std::vector<std::string> ascending = {"Alder & Finch",          "Alder & Finch Architects",
                                          "Bay View Motel",         "Bayview Dental Group",
                                          "BAYVIEW DENTAL GROUP",   "Cedar Ridge School",
                                          "Delgado Freight",        "deVries Bakery",
                                          "Eastgate Library",       eclair,
                                          "Fairweather Insurance",  "Granite Peak Outfitters",
                                          "Harbor Light Hotel",     "Ironwood Engineering",
                                          "Juniper Health Clinic",  "Kestrel Print Works",
                                          "Lakeshore Credit Union", "Meridian Travel",
                                          "Northfield Farms",       "O'Brien & Daughters",
                                          "Pinecrest Veterinary",   strassburg,
                                          "Strauss Dairy"};
    const auto listed = [] {
        std::vector<std::string> names;
        const std::optional<std::string> read = read_from_desk("customers", "listed_name");
        for (size_t start = 0; read && start < read->size();) {
            const size_t end = std::min(read->find('\r', start), read->size());
            const std::string_view name = trim(std::string_view(*read).substr(start, end - start));
            if (!name.empty() && name.front() != '\0') names.emplace_back(name);
            start = end + 2;
        }
        return names;
    };
    const auto lists = [&](const std::vector<std::string>& names) {
        return comes_to_read(listed, names, "the list reads");
    };
    EXPECT_TRUE(lists(ascending));
    ASSERT_TRUE(wait_until([&] { return current_row(customer_grid(), -1).has_value(); }));
    const LONG heading = current_row(customer_grid(), -1)->y;
    RECT client{};
    GetClientRect(customer_grid(), &client);
    click(customer_grid(), {client.right / 4, heading});
    EXPECT_TRUE(lists(ascending));
    click(customer_grid(), {client.right / 4, heading});
    EXPECT_TRUE(lists({ascending.rbegin(), ascending.rend()}));

    std::vector<std::string> by_city = {"Alder & Finch",
                                        "Bay View Motel",
                                        strassburg,
                                        "Strauss Dairy",
                                        "Cedar Ridge School",
                                        "O'Brien & Daughters",
                                        "Lakeshore Credit Union",
                                        "Eastgate Library",
                                        "Granite Peak Outfitters",
                                        "Delgado Freight",
                                        "Fairweather Insurance",
                                        "Kestrel Print Works",
                                        "Meridian Travel",
                                        "Northfield Farms",
                                        "Ironwood Engineering",
                                        "Alder & Finch Architects",
                                        eclair,
                                        "Harbor Light Hotel",
                                        "Pinecrest Veterinary",
                                        "deVries Bakery",
                                        "Bayview Dental Group",
                                        "BAYVIEW DENTAL GROUP",
                                        "Juniper Health Clinic"};
    const LONG city_heading = client.right * 13 / 20;
    click(customer_grid(), {city_heading, heading});
    EXPECT_TRUE(lists(by_city));
    click(customer_grid(), {city_heading, heading});
    EXPECT_TRUE(lists({by_city.rbegin(), by_city.rend()}));
    ASSERT_NO_FATAL_FAILURE(quit());
}

class TakenNameOnServer : public TakenName {
protected:
    // Another program keeps ACME SUPPLY without a search key (`more` runs before, and the key is dropped where
    // `without_the_key` says), as another desk saving at the same moment would have it as the desk looks.
    void acme_supply_kept(const std::string& more = "", bool without_the_key = false, CalledFrom = {}) {
        ASSERT_EQ(ask_database(reports_once_committed(
                      "kept", more + (without_the_key ? "\n    sql drop index customers_folded_name" : "") + R"(
    sql insert into customers (customer_no, name, credit_limit) values (100, 'ACME SUPPLY', 1000)
)")),
                  "kept\r\n");
    }
    // A new customer typed as Acme Supply is refused, naming ACME SUPPLY, and saved as Acme Supply East; the desk
    // quits.
    void refused_as_acme_supply(CalledFrom = {}) {
        const HWND form = opened_by(VK_F2, "New Customer");
        ASSERT_TRUE(form);
        type_on_keyboard("Acme Supply");
        ASSERT_TRUE(focus_shows("Acme Supply"));
        press_on_keyboard('T', {VK_CONTROL});
        ASSERT_TRUE(message_box_says(
            "The customer was not saved: another customer has this name, written ACME SUPPLY.\n\nThe form stays open",
            "&OK"));
        ASSERT_TRUE(focus_shows("Acme Supply"));
        type_on_keyboard("Acme Supply East");
        ASSERT_TRUE(focus_shows("Acme Supply East"));
        ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
        EXPECT_EQ(ask_database(reports_the_value("names",
                                                 "select count(*) from customers where upper(name) in "
                                                 "('ACME SUPPLY', 'ACME SUPPLY EAST')")),
                  "2\r\n");
    }
    // How the catalog has the key on the names in capitals and the desk's mark that it said why it could not make it,
    // each counted: "1 0" for the key alone.
    std::string key_and_mark() {
        const std::string catalog =
            GetParam() == "Postgres" ? "pg_indexes where indexname" : "sqlite_master where name";
        return ask_database(reports_the_value(
            "standing(8)", "select (select count(*) from " + catalog + " = 'customers_folded_name') || ' ' || " +
                               "(select count(*) from " + catalog + " = 'customers_names_alike')"));
    }
    // A database from before the key, whose customers have names alike: the desk says so as it starts, and marks it;
    // then it starts again, saying nothing.
    void told_once_and_started_again(CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(quit());
        ASSERT_NO_FATAL_FAILURE(name_alike_kept());
        launch();
        ASSERT_TRUE(message_box_says(told_alike, "&OK"));
        ASSERT_NO_FATAL_FAILURE(started(false));
        EXPECT_EQ(key_and_mark(), "0 1\r\n");
        ASSERT_NO_FATAL_FAILURE(quit());
        ASSERT_NO_FATAL_FAILURE(start(false));
        EXPECT_EQ(key_and_mark(), "0 1\r\n");
    }
};
// On a server a unique key keeps two customers from one name in other capitals also where the desk's own look finds
// none: here another program wrote ACME SUPPLY without a search key, as another desk saving at the same moment would
// have it as the desk looks. The key refuses the save, and the desk names the customer who has the name, as its own
// look does, with the cursor back in the name. Before, the customer was saved, and the lists showed two of one name.
// The database is one from before the key, which the desk gives it as it starts, also where another table has a key of
// that name (on PostgreSQL, in another schema).
TEST_P(TakenNameOnServer, IsRefusedByTheKeyOnTheNamesInCapitals) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    const std::string elsewhere = GetParam() != "Postgres" ? "" : R"(
    sql create schema archive
    sql create table archive.customers (name varchar(40))
    sql create index customers_folded_name on archive.customers (name))";
    ASSERT_NO_FATAL_FAILURE(acme_supply_kept(elsewhere, true));
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_NO_FATAL_FAILURE(refused_as_acme_supply());
}
// So too on the database that the desk makes with the key as it starts for the first time. Before, that desk did not
// know of the key, and told the server's refusal in the database's words.
TEST_P(TakenNameOnServer, IsRefusedByTheKeyMadeWithTheTables) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(acme_supply_kept());
    ASSERT_NO_FATAL_FAILURE(refused_as_acme_supply());
}
// In a database from before the key on the names in capitals, whose customers have names alike, a save refused for
// another reason (here a limit that another program's rule refuses) says that reason, not that another customer has
// the name. Before, the desk looked for the name after every refused save on a server and named the other customer.
TEST_P(TakenNameOnServer, ASaveRefusedForAnotherReasonBesideANameAlikeIsNotTakenForTheName) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    const std::string modest_limits =
        GetParam() == "Postgres"
            ? "sql alter table customers add constraint modest_limits check (credit_limit < 8500) not valid"
            : "sql create trigger modest_limits before update on customers when new.credit_limit >= 8500 begin "
              "select raise(abort, 'modest limits only'); end";
    ASSERT_TRUE(customer_2_beside_a_name_alike(modest_limits));
    ASSERT_TRUE(retyped("9000"));
    press_on_keyboard('T', {VK_CONTROL});
    const std::string_view refused = "The customer was not saved: ";
    const std::optional<std::string> said = box_read_and_answered(refused);
    ASSERT_TRUE(said) << boxes_and_front(program());
    EXPECT_EQ(said->find("another customer has this name"), std::string::npos) << *said;
}

// A database from before the key on the names in capitals, whose customers have names alike, cannot take the key. The
// desk says so as it starts, naming them, but once only: it marks the database by an index of its own. It makes the
// key as soon as the names differ, here when the clerk renames one of them. Before, it said nothing, and tried to make
// the key at every start.
TEST_P(TakenNameOnServer, NamesAlikeFromBeforeAreToldOnceAndGetTheKeyOnceRenamed) {
    ASSERT_NO_FATAL_FAILURE(told_once_and_started_again());
    const HWND form = found_customer_opened("tacoma", "Customer 18", "BAYVIEW DENTAL GROUP");
    ASSERT_TRUE(form);
    ASSERT_TRUE(retyped("Bayview Dental Tacoma"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
    EXPECT_EQ(key_and_mark(), "1 0\r\n");
}

// The box names every customer of a name alike, a line each, the names apart, and counts those past the fourteenth,
// for which it has no room on a small display. Before, it named five customers of the first name, and counted the rest.
TEST_P(TakenNameOnServer, NamesAlikeFromBeforeAreEachNamedWhereTheBoxHoldsThem) {
    // Customers from 18 on, kept by another program, and the box's lines then, before what it says of the key.
    struct Case {
        std::vector<std::string> names;
        std::string told;
    };
    // The customers that the box names at the most, and the smallest display that the desk takes, which it fits.
    constexpr unsigned named_at_most = 14;
    constexpr SIZE smallest_display{800, 600};
    // More than the box names: 22 spellings of Bayview Dental Group, each in capitals of its own.
    Case many{{}, "These customers share a name in other capitals:\n\nCustomer 2: Bayview Dental Group\n"};
    for (unsigned spelling = 1; spelling <= 22; ++spelling) {
        std::string name = "bayview dental group";
        for (unsigned letter = 0; letter < 5; ++letter)
            if (spelling & (1U << letter)) name[letter] = static_cast<char>(std::toupper(name[letter]));
        if (spelling < named_at_most) many.told += "Customer " + std::to_string(17 + spelling) + ": " + name + "\n";
        many.names.push_back(std::move(name));
    }
    many.told += "\nAnd 9 more customers share a name so.\n\n";
    // Names of two customers each, from A to the last letter, which a third customer shares where asked; the box
    // names them with a blank line between every two names, and counts those past its room.
    const auto pairs_up_to = [&](char last, bool last_thrice, std::string_view more) {
        Case pairs{{}, "These customers share a name in other capitals:\n"};
        for (char pair = 'A'; pair <= last; ++pair) {
            std::vector<std::string> spellings{std::string("Twin Supply ") + pair, std::string("TWIN SUPPLY ") + pair};
            if (pair == last && last_thrice) spellings.push_back(std::string("twin supply ") + pair);
            for (std::size_t spelling = 0; spelling < spellings.size(); ++spelling) {
                if (pairs.names.size() < named_at_most)
                    pairs.told += (spelling == 0 ? "\n" : "") + std::string("Customer ") +
                                  std::to_string(18 + pairs.names.size()) + ": " + spellings[spelling] + "\n";
                pairs.names.push_back(spellings[spelling]);
            }
        }
        pairs.told += "\n" + std::string(more) + "\n\n";
        return pairs;
    };
    const Case cases[] = {
        {{"BAYVIEW DENTAL GROUP", "bayview dental group", "BayView Dental Group", "Bayview dental group",
          "Bayview Dental group", "BAYVIEW dental group"},
         "These customers share a name in other capitals:\n\nCustomer 2: Bayview Dental Group\nCustomer 18: BAYVIEW "
         "DENTAL GROUP\nCustomer 19: bayview dental group\nCustomer 20: BayView Dental Group\nCustomer 21: Bayview "
         "dental group\nCustomer 22: Bayview Dental group\nCustomer 23: BAYVIEW dental group\n\n"},
        {{"BAYVIEW DENTAL GROUP", "ALDER & FINCH ARCHITECTS", "NORTHFIELD FARMS", "northfield farms"},
         "These customers share a name in other capitals:\n\nCustomer 1: Alder & Finch Architects\nCustomer 19: ALDER "
         "& FINCH ARCHITECTS\n\nCustomer 2: Bayview Dental Group\nCustomer 18: BAYVIEW DENTAL GROUP\n\nCustomer 14: "
         "Northfield Farms\nCustomer 20: NORTHFIELD FARMS\nCustomer 21: northfield farms\n\n"},
        many,
        // The box at its tallest.
        pairs_up_to('K', false, "And 8 more customers share a name so."),
        pairs_up_to('G', true, "And 1 more customer shares a name so."),
    };
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(reports_once_committed("dropped", "\n    sql drop index customers_folded_name\n")),
              "dropped\r\n");
    for (const Case& alike : cases) {
        SCOPED_TRACE(alike.told);
        std::string kept;
        int number = 18;
        for (const std::string& name : alike.names) {
            kept += "\n    sql insert into customers (customer_no, name, credit_limit) values (" +
                    std::to_string(number++) + ", '" + name + "', 1000)";
        }
        ASSERT_EQ(ask_database(reports_once_committed("kept", kept + "\n")), "kept\r\n");
        launch();
        HWND box = nullptr;
        ASSERT_TRUE(
            wait_until([&] { return (box = box_saying(program(), "These customers share a name")) != nullptr; }));
        RECT place{};
        GetWindowRect(box, &place);
        EXPECT_LE(place.right - place.left, smallest_display.cx);
        EXPECT_LE(place.bottom - place.top, smallest_display.cy);
        std::optional<std::string> said = box_read_and_answered("These customers share a name");
        ASSERT_TRUE(said) << boxes_and_front(program());
        std::erase(*said, '\r');
        EXPECT_EQ(said->substr(0, said->find("Until")), alike.told);
        ASSERT_NO_FATAL_FAILURE(started(false));
        ASSERT_NO_FATAL_FAILURE(quit());
        // As it was, for the next: the desk says it again once its mark has gone.
        ASSERT_EQ(ask_database(reports_once_committed("emptied",
                                                      "\n    sql delete from customers where customer_no >= 18\n"
                                                      "    sql drop index customers_names_alike\n")),
                  "emptied\r\n");
    }
}

// The same once the clerk deletes one of them.
TEST_P(TakenNameOnServer, NamesAlikeFromBeforeGetTheKeyOnceOneOfThemIsDeleted) {
    ASSERT_NO_FATAL_FAILURE(told_once_and_started_again());
    ASSERT_TRUE(search("tacoma", "1 found"));
    press_on_keyboard(VK_F2, {VK_SHIFT});
    ASSERT_TRUE(message_box_says("Delete the customer BAYVIEW DENTAL GROUP?", "&Yes"));
    ASSERT_TRUE(shows(customers(), "0 found"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(key_and_mark(), "1 0\r\n");
}

// Down held in a list moves the cursor a row for every repeat of the key, and stops on the last row that holds
// something, or in an order's lines on the line where the next product is typed. Before, it went on past the last
// customer, order, product or line into the empty rows, scrolling the list, and then on to the fields below and round
// again: held, the key seemed to move it by a few of its repeats.
TEST_F(OrderDesk, AKeyHeldInAListMovesARowForEachRepeatAndStopsOnTheLastRow) {
    ASSERT_NO_FATAL_FAILURE(start());
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says(in_customers));
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    // From the first of the sixteen customers, thirty repeats.
    hold_key(VK_DOWN, 30);
    ASSERT_TRUE(went_idle(program(), "after Down held in the customers"));
    ASSERT_TRUE(status_says(in_customers));
    ASSERT_TRUE(shows(customers(), "Orders of Pinecrest Veterinary"));
    ASSERT_TRUE(lists_rows(customer_grid(), 1)) << "the last customer does not show selected";
    // The press and five repeats of Up: six rows, to Juniper Health Clinic, whose orders are 32, 19 and 6.
    hold_key(VK_UP, 5);
    ASSERT_TRUE(shows(customers(), "Orders of Juniper Health Clinic"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says(in_orders));
    hold_key(VK_DOWN, 10);
    ASSERT_TRUE(went_idle(program(), "after Down held in the orders"));
    ASSERT_TRUE(status_says(in_orders));
    ASSERT_TRUE(opened_and_closed_by_escape(VK_RETURN, "Order 6"));

    // The eight products, of which the list shows seven: the last, WB100, is taken.
    const HWND form = new_order();
    ASSERT_TRUE(form);
    type_on_keyboard("PO-9");
    ASSERT_TRUE(focus_shows("PO-9"));
    const HWND products = opened_by(VK_F7, "Products");
    ASSERT_TRUE(products);
    hold_key(VK_DOWN, 20);
    ASSERT_TRUE(went_idle(program(), "after Down held in the products"));
    ASSERT_TRUE(status_says("Double-click a product"));
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(closes(products));
    ASSERT_TRUE(shows(form, "$78.03"));
    // In the order's lines it stops on the line below the last, where the next product is typed.
    hold_key(VK_DOWN, 3);
    ASSERT_TRUE(went_idle(program(), "after Down held in the lines"));
    ASSERT_TRUE(status_says("A product code"));
    type_on_keyboard("ch100\t");
    ASSERT_TRUE(shows(form, "$282.15"));
    EXPECT_EQ(saved_and_asked(form, R"(
proc check()
    vars first, second
    dbms alias first
    sql select code from order_lines where order_no = 41 and line_no = 1
    dbms alias second
    sql select code from order_lines where order_no = 41 and line_no = 2
    dbms alias
    call report(first ## " " ## second)
)"),
              "WB100 CH100\r\n");
}

// Whether the desk validates the cursor's moves from its start, as an application's start-up may have it.
class MovesValidated : public OrderDesk, public ::testing::WithParamInterface<bool> {};

// Up held on the first row of a list stays there, as Down held on the last does. Before, it left the customers for the
// search field and went on round to the screen's foot, left the orders for the customers, and the products for their
// buttons. A list validates moves while the cursor is in it, and puts back what it found as the cursor leaves: before,
// it turned validation off, where the desk had it on.
TEST_P(MovesValidated, UpHeldOnTheFirstRowOfAListStaysThere) {
    // Up held in the list whose status text shows, which still shows once the desk has taken every repeat.
    const auto held_up_in = [&](const char* list, std::string_view status) {
        hold_key(VK_UP, 10);
        if (auto idle = went_idle(program(), std::string("after Up held in the ") + list); !idle) return idle;
        keep_picture(std::string("up-held-in-the-") + list);
        return status_says(status);
    };
    const bool validated = GetParam();
    if (validated) {
        ScratchDirectory::write("validated.kpl", "call sm_option(IN_VALID, OK_VALID)\n");
        SetEnvironmentVariableA("SMINITKPL", "validated.kpl");
    }
    start();
    SetEnvironmentVariableA("SMINITKPL", nullptr);
    if (HasFatalFailure()) return;
    for (const auto& [list, status] : {std::pair{"customers", in_customers}, std::pair{"orders", in_orders}}) {
        press_on_keyboard(VK_TAB);
        ASSERT_TRUE(status_says(status));
        ASSERT_TRUE(held_up_in(list, status));
    }
    // A form opened over the list, which the list leaves first, moves as the desk would: Down from its name, which is
    // required, asks for one where moves are validated, and goes on where they are not.
    const HWND customer = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(customer);
    ASSERT_TRUE(status_says("The name on invoices"));
    const HWND name = program().focus();
    press_on_keyboard(VK_DOWN);
    if (validated) {
        ASSERT_TRUE(message_box_says("Error: An entry is required.", "OK"));
        ASSERT_TRUE(status_says("The name on invoices"));
        EXPECT_EQ(program().focus(), name);
    } else {
        ASSERT_TRUE(wait_until([&] { return program().focus() != name; })) << boxes_and_front(program());
    }
    keep_picture(validated ? "down-validated" : "down-not-validated");
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(customer)) << boxes_and_front(program());
    ASSERT_TRUE(status_says(in_orders));
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    ASSERT_TRUE(opened_and_closed_by_escape(VK_RETURN, "Order 40"));

    // Task chair, the first product, at $189 and its tax.
    const auto [form, products] = products_over_a_new_order();
    ASSERT_TRUE(products);
    ASSERT_TRUE(held_up_in("products", "Double-click a product"));
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(closes(products));
    ASSERT_TRUE(shows(form, "$204.12"));
}
INSTANTIATE_TEST_SUITE_P(FromTheStart, MovesValidated, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Validated" : "NotValidated"; });

// The status bar's clock shows the time from the desk's first line on, and beside the messages, which take only their
// own part of the bar. Before, its part stood blank for the first second, until its timer first went, which is when
// a list's quiet message showed in a test there.
TEST_F(OrderDesk, TheClockShowsTheTimeFromTheStartAndBesideAMessage) {
    static const std::regex ends_with_clock("orders\\.db *[A-Z][a-z]{2} [0-9]{1,2} [A-Z][a-z]{2} [0-9]{2}:[0-9]{2}$");
    launch();
    const HWND frame = program().wait_for_window("kovframe");
    ASSERT_TRUE(frame) << "no frame: the desk is " << program().state();
    std::string first;
    ASSERT_TRUE(wait_until([&] {
        const std::vector<HWND> bars = child_windows(frame, "msctls_statusbar32");
        first = bars.empty() ? std::string() : window_text(bars.front());
        return first.find("orders.db") != std::string::npos;
    })) << "the status bar never names the database: "
        << program().state();
    EXPECT_TRUE(std::regex_search(first, ends_with_clock)) << first;
    ASSERT_NO_FATAL_FAILURE(started());

    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says(in_customers));
    press_on_keyboard(VK_NEXT);
    ASSERT_TRUE(status_says("Error: There is no more data."));
    keep_picture("clock-beside-a-message");
    EXPECT_TRUE(std::regex_search(status_line(), ends_with_clock)) << status_line();
}

// A clerk without a mouse: Tab goes from the search to the customers, on to the selected customer's orders, to Find
// and back to the search, and Shift+Tab the other way, each list taking the cursor at its selected row; Enter opens
// that row.
TEST_F(OrderDesk, TheListsAreReachedAndOpenedByKeyboard) {
    ASSERT_NO_FATAL_FAILURE(start());
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says(in_customers));
    press_on_keyboard(VK_DOWN);
    ASSERT_TRUE(shows(customers(), "Orders of Bayview Dental Group"));
    // Its orders, newest first, are 29, 16 and 3.
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says(in_orders));
    press_on_keyboard(VK_DOWN);
    const HWND order = opened_by(VK_RETURN, "Order 16");
    ASSERT_TRUE(order);
    ASSERT_TRUE(status_says("The customer's own number"));
    // Shift+Tab from the first field goes round to the last button, past the links that show nothing.
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(status_says("Leave the order without saving it"));
    // F8 is the form's Preview, which Tab reaches only past every line.
    ASSERT_TRUE(shows(order, "$5,111.64"));
    press_on_keyboard(VK_F8);
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).ends_with("[Report Viewer]"); })) << window_text(frame());
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(
        wait_until([&] { return IsWindowVisible(order) && !window_text(frame()).ends_with("[Report Viewer]"); }));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(order));

    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("Finds the customers"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("Type part of a name"));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(status_says("Finds the customers"));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(status_says(in_orders));
    ASSERT_TRUE(opened_and_closed_by_escape(VK_RETURN, "Order 16"));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(status_says(in_customers));
    ASSERT_TRUE(opened_and_closed_by_escape(VK_RETURN, "Customer 2"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Esc in the search shows every customer again, and the customer selected among those found stays selected, so that
// F4, F3 and F8 go on with them; after a search that found no one, the first is. Before, the first was selected
// whatever the search had found, and F8 showed another customer's invoice.
TEST_F(OrderDesk, EscShowsEveryCustomerWithTheOneSelectedStillSelected) {
    ASSERT_NO_FATAL_FAILURE(start());
    const struct {
        const char* search;
        const char* found;
        int rows_down;  // from the first found
        const char* customer;
    } cases[] = {
        {"northfield", "1 found", 0, "Northfield Farms"},
        {"portland", "2 found", 1, "Harbor Light Hotel"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.search);
        ASSERT_TRUE(typed_in_search(each.search));
        press_on_keyboard(VK_RETURN);
        ASSERT_TRUE(shows(customers(), each.found));
        press_on_keyboard(VK_TAB);
        ASSERT_TRUE(status_says(in_customers));
        for (int row = 0; row < each.rows_down; ++row) press_on_keyboard(VK_DOWN);
        ASSERT_TRUE(shows(customers(), std::string("Orders of ") + each.customer));
        press_on_keyboard(VK_ESCAPE);
        ASSERT_TRUE(shows(customers(), "16 found"));
        ASSERT_TRUE(went_idle(program(), "once Esc showed every customer"));
        EXPECT_TRUE(showing(customers(), std::string("Orders of ") + each.customer));
        ASSERT_TRUE(takes_new_order_for(each.customer));
    }
    ASSERT_TRUE(typed_in_search("zzzz"));
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(shows(customers(), "0 found"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(shows(customers(), "16 found"));
    EXPECT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// An order taken without a mouse: F7 opens the products as Add Product does, Enter takes the one selected, and
// Ctrl+T saves. Ctrl+End goes to the last product, as the guide says. F8, the form's Preview, says that an order not
// yet kept has no invoice.
TEST_F(OrderDesk, AnOrderIsTakenByKeyboardAlone) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = new_order();
    ASSERT_TRUE(form);
    type_on_keyboard("PO-8001");
    // An order has no invoice before it is kept.
    press_on_keyboard(VK_F8);
    ASSERT_TRUE(message_box_says("Save the order first", "&OK"));
    // DK100, the third.
    ASSERT_TRUE(took_by_f7(form, 2, "$453.60"));
    ASSERT_TRUE(retyped("2"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(form, "$907.20"));
    // WB100, the last.
    const HWND products = opened_by(VK_F7, "Products");
    ASSERT_TRUE(products);
    press_on_keyboard(VK_END, {VK_CONTROL});
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(closes(products));
    ASSERT_TRUE(shows(form, "$985.23"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));

    EXPECT_EQ(order_total_and_lines("order_no = 41 and reference = 'PO-8001'",
                                    "order_no = 41 and (code = 'DK100' and quantity = 2 or code = 'WB100')"),
              "98523 2\r\n");
}

// Tab from an order's line where the next product is typed goes on to Add Product, and Shift+Tab from there back to
// that line's product. Before, Tab went on through every empty line below it, two places a line. An empty line put in
// above a line of the order is passed by Tab as any other, on to the line below it.
TEST_F(OrderDesk, TabFromTheLineForTheNextProductGoesOnToAddProduct) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = new_order();
    ASSERT_TRUE(form);
    type_on_keyboard("PO-5\t\tch100\t2\t");
    ASSERT_TRUE(shows(form, "$408.24"));
    ASSERT_TRUE(status_says("A product code"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("Choose a product from the list"));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(status_says("A product code"));
    type_on_keyboard("dk100\t1\t");
    ASSERT_TRUE(shows(form, "$861.84"));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(focus_shows("DK100"));
    press_on_keyboard(VK_INSERT, {VK_SHIFT, VK_CONTROL});
    ASSERT_TRUE(focus_shows(""));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("How many"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(focus_shows("DK100"));
    ASSERT_TRUE(abandoned(form, "Abandon this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Tab goes from the list of products to Add and Cancel, and back into the list at the product selected, whose Add
// takes it. Before, Tab went through the list's cells, three to a product, and took the next product for the one
// selected at every third press.
TEST_F(OrderDesk, TabReachesAddFromTheProductSelectedAndTakesIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    const OrderAndProducts opened = products_over_a_new_order();
    ASSERT_TRUE(opened.products);
    press_on_keyboard(VK_DOWN);
    press_on_keyboard(VK_DOWN);
    const struct {
        bool backward;
        const char* status;
    } steps[] = {
        {false, "Add the selected product"}, {false, "Leave the list"},
        {false, "Double-click a product"},   {true, "Leave the list"},
        {true, "Add the selected product"},  {true, "Double-click a product"},
        {false, "Add the selected product"},
    };
    for (const auto& step : steps) {
        if (step.backward)
            press_on_keyboard(VK_TAB, {VK_SHIFT});
        else
            press_on_keyboard(VK_TAB);
        ASSERT_TRUE(status_says(step.status));
    }
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(closes(opened.products));
    // The oak desk, at $420.00 and its tax.
    ASSERT_TRUE(shows(opened.form, "$453.60"));
    ASSERT_TRUE(abandoned(opened.form, "Abandon this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The highlighted row of a grid, from its top to its bottom on the display, as it shows near the left of the grid's
// first column, where a number is no wider than its room, right of what covers the grid's left on the display up to
// `left`; nothing when none shows there.
std::optional<std::pair<LONG, LONG>> highlighted_band(HWND grid, LONG left) {
    RECT place{};
    GetWindowRect(grid, &place);
    const Picture picture = Picture::of_screen();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const LONG column = std::max(place.left, left) + 6;
    for (LONG y = std::max(place.top, 0L); y < place.bottom && y < picture.height(); ++y) {
        if (picture.at({column, y}) != highlight) continue;
        LONG bottom = y;
        while (bottom + 1 < picture.height() && picture.at({column, bottom + 1}) == highlight) ++bottom;
        return std::pair{y, bottom};
    }
    return std::nullopt;
}

// A frame made as small as 300 by 220 pixels leaves the Customers screen room for a few lines: the lists keep rows
// enough to work in, the screen scrolls to them, and a customer that the arrow keys make current is scrolled into sight
// whole. Before, both lists were squeezed to nothing, and then a row that the keys reached stayed under the screen's
// scroll bar.
TEST_F(OrderDesk, AFrameOf300By220KeepsTheListsRowsInSight) {
    ASSERT_NO_FATAL_FAILURE(start());
    if (IsZoomed(frame())) {
        PostMessageA(frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
        ASSERT_TRUE(wait_until([&] { return !IsZoomed(frame()); }));
    }
    const HWND customer_list = customer_grid(), order_list = order_grid();
    RECT place{};
    GetWindowRect(customer_list, &place);
    const LONG listed_height = place.bottom - place.top;
    SetWindowPos(frame(), nullptr, 0, 0, 300, 220, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(wait_until([&] {
        GetWindowRect(customer_list, &place);
        return place.bottom - place.top < listed_height;
    }));
    ASSERT_TRUE(went_idle(program(), "once the frame is small"));
    // Four rows of customers and two of orders, beside the headings.
    const auto height = [](HWND list) {
        RECT client{};
        GetClientRect(list, &client);
        return client.bottom;
    };
    EXPECT_GE(height(customer_list), 5 * 18) << desk_state(program());
    EXPECT_GE(height(order_list), 3 * 18) << desk_state(program());

    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says(in_customers));
    for (const char* name : {"Bayview Dental Group", "Cedar Ridge School", "Delgado Freight", "Eastgate Library",
                             "Fairweather Insurance", "Granite Peak Outfitters", "Harbor Light Hotel"}) {
        SCOPED_TRACE(name);
        press_on_keyboard(VK_DOWN);
        ASSERT_TRUE(shows(customers(), std::string("Orders of ") + name));
        ASSERT_TRUE(went_idle(program(), "once the row is current"));
        RECT shown{};
        GetClientRect(customers(), &shown);
        MapWindowPoints(customers(), nullptr, reinterpret_cast<POINT*>(&shown), 2);
        const std::optional<std::pair<LONG, LONG>> band = highlighted_band(customer_list, shown.left);
        ASSERT_TRUE(band) << "no current row shows";
        EXPECT_GE(band->first, shown.top);
        EXPECT_LT(band->second, shown.bottom);
        EXPECT_GE(band->second - band->first + 1, 16) << "the row shows only in part";
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The sales show as they stand whenever their window comes forward again, also when it is open already from before an
// order was saved: by F6, by a click on it and through the Window menu. Thirty oak desks more each time change what
// the list shows. The window stays where the user put it, beside the customers.
TEST_F(OrderDesk, TheSalesCountAnOrderSavedWhileTheyWereOpen) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND sales = sales_tiled_beside_customers();
    ASSERT_TRUE(sales);
    // Where the user put the window.
    RECT place{};
    ASSERT_TRUE(GetWindowRect(sales, &place));
    // What the list shows once it has settled: the same twice over.
    std::optional<Picture> shown;
    const auto settle = [&] {
        return wait_until([&] {
            const Picture now = Picture::of_screen(sales_list(frame()));
            const bool settled = shown == now;
            shown = now;
            return settled;
        });
    };
    ASSERT_TRUE(settle());
    // Each way of bringing the window forward again, after an order of 30 more desks.
    const std::vector<std::pair<const char*, std::function<void()>>> roads{
        {"F6", [] { press_on_keyboard(VK_F6); }},
        {"a click on the chart",
         [&] {
             RECT client{};
             GetClientRect(sales, &client);
             click(sales, POINT{client.right * 3 / 4, client.bottom / 2});
         }},
        {"the Window menu", [] { choose_on_keyboard('W', '2'); }},
    };
    for (const auto& [road, bring_forward] : roads) {
        SCOPED_TRACE(road);
        press_on_keyboard(VK_F5);
        ASSERT_TRUE(status_says("Type part of a name"));
        ASSERT_TRUE(taken_and_saved_by_ctrl_t("PO-8002", "dk100", "$453.60", "30", "$13,608.00"));
        bring_forward();
        EXPECT_TRUE(wait_until([&] {
            const HWND list = sales_list(frame());
            return list && IsWindowVisible(list) && Picture::of_screen(list) != *shown;
        })) << "the sales show what they showed before the order";
        RECT now{};
        EXPECT_TRUE(GetWindowRect(sales_window(frame()), &now) && EqualRect(&now, &place));
        ASSERT_TRUE(settle());
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// What the window shows once its program has handled all it was sent and the window has settled: the same twice
// over. Nothing, with a failure, where the program does not come to wait for input.
std::optional<Picture> settled_picture(const Program& program, HWND window) {
    if (const auto idle = went_idle(program, "before a picture of its window"); !idle) {
        ADD_FAILURE() << idle.message();
        return std::nullopt;
    }
    std::optional<Picture> shown;
    const bool settled = wait_until([&] {
        const Picture now = Picture::of_screen(window);
        const bool same = shown == now;
        shown = now;
        return same;
    });
    return settled ? shown : std::nullopt;
}

// Tiled beside the customers, the sales count an order as it is saved, and again as it is deleted, without being
// brought forward; the customers stay in front, the keyboard where it was. Before, the sales went on showing the
// figures from before the order until they came forward.
TEST_F(OrderDesk, TheSalesTiledBesideTheCustomersCountAnOrderAsItIsSavedAndDeleted) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(sales_tiled_beside_customers());
    press_on_keyboard(VK_F5);
    ASSERT_TRUE(status_says("Type part of a name"));
    const std::optional<Picture> before = settled_picture(program(), sales_list(frame()));
    ASSERT_TRUE(before);
    const auto customers_in_front = [&] { return wait_until([&] { return IsChild(customers(), program().focus()); }); };

    ASSERT_TRUE(taken_and_saved_by_ctrl_t("PO-8004", "dk100", "$453.60", "30", "$13,608.00"));
    EXPECT_TRUE(wait_until([&] { return Picture::of_screen(sales_list(frame())) != *before; }))
        << "the sales show what they showed before the order";
    ASSERT_TRUE(customers_in_front()) << desk_state(program());
    ASSERT_TRUE(status_says("Type part of a name"));

    press_on_keyboard(VK_F4, {VK_SHIFT});
    ASSERT_TRUE(message_box_says("Delete order 41 of Alder & Finch Architects, with all its lines?", "&Yes"));
    ASSERT_TRUE(went_idle(program(), "once the order was deleted"));
    EXPECT_TRUE(wait_until([&] { return Picture::of_screen(sales_list(frame())) == *before; }))
        << "the sales still count the deleted order";
    ASSERT_TRUE(customers_in_front()) << desk_state(program());
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Another program's order 41 of fifty oak desks, and 43 of a product that is none, with a line that an earlier desk
// left without a product.
const std::string other_orders = reports_once_committed("taken", R"(
    sql insert into orders values (41, 2, NULL, 'PO-8101', 21000, 1680, 22680)
    sql insert into order_lines values (41, 1, 'DK100', 50, 420)
)");
const std::string lines_of_no_product = reports_once_committed("written", R"(
    sql insert into orders values (43, 3, NULL, 'PO-8103', 2000, 160, 2160)
    sql insert into order_lines values (43, 1, 'XX999', 20, 100)
    sql insert into order_lines values (43, 2, ' ', 0, 0)
)");

// The chart counts only the lines of products, as the list beside it does: one of a code that is no product, and one
// left empty, add no bar. The window reads the figures again when this desk has changed orders (above) or the user
// asks for them by F6, and not each time it comes forward: another desk's order counts from the next F6. Before, the
// chart had a bar for each such code, and the window read both panes each time it came forward.
TEST_F(OrderDesk, TheSalesCountOnlyProductsAndAreReadAgainWhenAskedFor) {
    use_odbc();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(lines_of_no_product), "written\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(sales_by_f6());
    ASSERT_TRUE(sales_chart(frame()));
    const std::optional<Picture> chart = settled_picture(program(), sales_chart(frame()));
    const std::optional<Picture> list = settled_picture(program(), sales_list(frame()));
    ASSERT_TRUE(chart && list);

    // Without those lines, read again by F6, the chart is the same.
    ASSERT_EQ(ask_database("proc check()\n    sql delete from order_lines where order_no = 43\n"
                           "    sql delete from orders where order_no = 43\n    dbms commit\n"
                           "    call report(\"gone\")\n"),
              "gone\r\n");
    press_on_keyboard(VK_F6);
    EXPECT_TRUE(settled_picture(program(), sales_chart(frame())) == chart) << "the chart counted what is no product";

    // Another desk's order counts once the user asks for the sales, not when their window only comes forward.
    press_on_keyboard(VK_F5);
    ASSERT_TRUE(status_says("Type part of a name"));
    ASSERT_EQ(ask_database(other_orders), "taken\r\n");
    choose_on_keyboard('W', '2');
    ASSERT_TRUE(wait_until([&] { return program().focus() == sales_list(frame()); })) << desk_state(program());
    EXPECT_TRUE(settled_picture(program(), sales_list(frame())) == list) << "the sales were read again unasked";
    press_on_keyboard(VK_F6);
    EXPECT_TRUE(wait_until([&] { return Picture::of_screen(sales_list(frame())) != *list; }))
        << "F6 did not read the sales again";
    // Counted again with no heading clicked, they come the best first, and say nothing of a sort. Before, the status
    // line said "Error: The property is not known.".
    ASSERT_TRUE(settled_picture(program(), sales_list(frame())));
    EXPECT_TRUE(status_says("What each product has sold"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A bar of the chart, lying, and the label beside it: the rows it takes, where it starts and ends, and where the label
// starts; all in the chart's own pixels.
struct LyingBar {
    LONG top = 0, bottom = 0, start = 0, end = 0, label_start = 0;
};

// The chart's lying bars from the top, in the colour that covers most of the chart after its ground.
std::vector<LyingBar> lying_bars(const Picture& chart) {
    std::map<COLORREF, int> colours;
    for (LONG y = 0; y < chart.height(); ++y)
        for (LONG x = 0; x < chart.width(); ++x) ++colours[chart.at({x, y})];
    std::vector<std::pair<int, COLORREF>> by_count;
    for (const auto& [colour, count] : colours) by_count.emplace_back(count, colour);
    std::ranges::sort(by_count, std::greater{});
    if (by_count.size() < 2) return {};
    const COLORREF ground = by_count[0].second, bar = by_count[1].second;
    constexpr int least_run = 3;
    std::vector<LyingBar> bars;
    bool in_bar = false;
    for (LONG y = 0; y < chart.height(); ++y) {
        LONG start = -1, end = -1;
        for (LONG x = 0; x < chart.width(); ++x) {
            if (chart.at({x, y}) != bar) continue;
            if (start < 0) start = x;
            end = x;
        }
        if (start < 0 || end - start + 1 < least_run) {
            in_bar = false;
            continue;
        }
        if (!in_bar) bars.push_back({y, y, start, end, start});
        in_bar = true;
        bars.back().bottom = y;
    }
    // The label is the ink left of the bar, along its rows.
    for (LyingBar& lying : bars) {
        for (LONG y = lying.top; y <= lying.bottom; ++y) {
            for (LONG x = 0; x < lying.start - 1; ++x) {
                const COLORREF here = chart.at({x, y});
                if (here != ground && here != bar) lying.label_start = std::min(lying.label_start, x);
            }
        }
    }
    return bars;
}

// The chart lays a bar for each product beside its name, the best at the top, as the list beside it shows them. Before,
// standing bars were labelled by the products' codes, "DK200", "DK100" and so on, beside a list of their names.
TEST_F(OrderDesk, TheChartNamesEachProductAsTheListBesideItWithTheBestAtTheTop) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(sales_by_f6());
    ASSERT_TRUE(sales_chart(frame()));
    const std::optional<Picture> chart = settled_picture(program(), sales_chart(frame()));
    ASSERT_TRUE(chart);
    const std::vector<LyingBar> bars = lying_bars(*chart);
    // Standing desk, oak desk, task chair, filing cabinet, bookshelf, visitor chair, whiteboard and desk lamp.
    ASSERT_EQ(bars.size(), 8u) << "the chart shows no lying bar for each product";
    for (size_t below = 1; below < bars.size(); ++below) {
        EXPECT_LE(bars[below].end - bars[below].start, bars[below - 1].end - bars[below - 1].start)
            << "bar " << below + 1 << " is longer than the one above it";
    }
    // "Standing desk" takes more room than "Oak desk" and "Desk lamp": the codes of these products are all about as
    // wide as each other.
    const auto label_width = [&](size_t bar) { return bars[bar].start - bars[bar].label_start; };
    for (const auto& [longer, shorter] : {std::pair{0u, 1u}, std::pair{0u, 7u}}) {
        EXPECT_GT(label_width(longer) * 20, label_width(shorter) * 23)
            << "the labels of bars " << longer + 1 << " and " << shorter + 1 << " are " << label_width(longer)
            << " and " << label_width(shorter) << " pixels wide";
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Whether the chart lies in the sight of the Sales window and fills its pane but for margins at its right and foot no
// wider than twice those at its left and top, as its source places it.
::testing::AssertionResult chart_fills_its_pane(HWND frame) {
    const HWND sales = sales_window(frame);
    const HWND chart = sales_chart(frame);
    RECT window{};
    RECT pane{};
    RECT shown{};
    if (!sales || !chart || !GetClientRect(sales, &window) || !GetClientRect(GetParent(chart), &pane) ||
        !GetWindowRect(chart, &shown))
        return ::testing::AssertionFailure() << "no chart shows";
    RECT in_window = shown;
    MapWindowPoints(HWND_DESKTOP, sales, reinterpret_cast<POINT*>(&in_window), 2);
    MapWindowPoints(HWND_DESKTOP, GetParent(chart), reinterpret_cast<POINT*>(&shown), 2);
    const bool in_sight = in_window.right <= window.right && in_window.bottom <= window.bottom;
    const bool fills = pane.right - shown.right <= 2 * shown.left && pane.bottom - shown.bottom <= 2 * shown.top;
    if (in_sight && fills) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the chart lies at " << shown.left << ", " << shown.top << " to "
                                         << shown.right << ", " << shown.bottom << " in a pane of " << pane.right
                                         << " by " << pane.bottom << ", and ends at " << in_window.right << ", "
                                         << in_window.bottom << " in a window of " << window.right << " by "
                                         << window.bottom;
}

// Tiled beside the customers, the sales show their chart whole and smaller, rather than scrolling it: the chart grows
// and shrinks with its window. Before, it kept its size and ran out of the window's sight.
TEST_F(OrderDesk, TheChartShrinksWithItsWindowTiled) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(sales_tiled_beside_customers());
    EXPECT_TRUE(wait_until([&] { return bool(chart_fills_its_pane(frame())); }))
        << chart_fills_its_pane(frame()).message();
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The sales open maximised, as the customers show, and their chart fills its pane from the first, however the window
// opened. Before, it kept the size of its source until the window was resized.
TEST_F(OrderDesk, TheChartFillsItsPaneAsTheSalesOpenMaximised) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(sales_by_f6());
    ASSERT_TRUE(IsZoomed(sales_window(frame())));
    EXPECT_TRUE(wait_until([&] { return bool(chart_fills_its_pane(frame())); }))
        << chart_fills_its_pane(frame()).message();
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Where the window lies on the display, its frame included, as far as it lies in sight: a maximised frame's edges lie
// beyond the display.
RECT in_sight(HWND window) {
    RECT place{};
    RECT display{};
    GetWindowRect(window, &place);
    GetWindowRect(GetDesktopWindow(), &display);
    IntersectRect(&place, &place, &display);
    return place;
}

// Success once what the window shows has settled and is what it and the windows within it paint, their frames, menu
// bars and scroll bars too: the same as once they have all painted again. Left out are the window that has the
// keyboard, as its caret blinks, and the status line, whose clock may turn meanwhile. A failure says how many pixels
// differ and where the first of them lies, in the window's picture.
::testing::AssertionResult shows_as_it_paints(const Program& program, HWND window) {
    const RECT place = in_sight(window);
    const auto settled = [&] {
        std::optional<Picture> still;
        if (went_idle(program, "before a picture of its window"))
            still = look_once_still(window, [&] { return Picture::of_screen().part(place); });
        return still;
    };
    const std::optional<Picture> shown = settled();
    if (!shown) return ::testing::AssertionFailure() << "the window did not settle";
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    const std::optional<Picture> painted = settled();
    if (!painted) return ::testing::AssertionFailure() << "the window did not settle once painted again";
    std::vector<RECT> left_out;
    for (const HWND part : {program.focus(), FindWindowExA(window, nullptr, STATUSCLASSNAMEA, nullptr)}) {
        RECT rect{};
        if (!part || !GetWindowRect(part, &rect)) continue;
        OffsetRect(&rect, -place.left, -place.top);
        left_out.push_back(rect);
    }
    int differing = 0;
    POINT first{};
    for (LONG y = 0; y < shown->height(); ++y) {
        for (LONG x = 0; x < shown->width(); ++x) {
            const POINT point{x, y};
            if (shown->at(point) == painted->at(point) ||
                std::ranges::any_of(left_out, [&](const RECT& rect) { return PtInRect(&rect, point); }))
                continue;
            if (differing++ == 0) first = point;
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels of the " << window_class(window)
                                         << " show otherwise than it paints, the first at " << first.x << ", "
                                         << first.y;
}

// Ctrl+F6 from the maximised sales brings the customers forward maximised, showing all as they paint it, and back: the
// frame too, with the maximised window's buttons at the right of its menu bar. Before, a strip of the sales' list
// stayed over the customers for good: the client restored the sales with their drawing off before it maximised the
// customers, and the customers were moved along with what the sales had left.
TEST_F(OrderDesk, CtrlF6BetweenMaximisedWindowsShowsEachAsItPaints) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(sales_by_f6());
    ASSERT_TRUE(IsZoomed(sales_window(frame())));
    ASSERT_TRUE(shows_as_it_paints(program(), frame()));
    press_on_keyboard(VK_F6, {VK_CONTROL});
    ASSERT_TRUE(wait_until([&] { return IsChild(customers(), program().focus()); })) << desk_state(program());
    EXPECT_TRUE(IsZoomed(customers()));
    EXPECT_TRUE(shows_as_it_paints(program(), frame()));
    press_on_keyboard(VK_F6, {VK_CONTROL});
    ASSERT_TRUE(wait_until([&] { return program().focus() == sales_list(frame()); })) << desk_state(program());
    EXPECT_TRUE(shows_as_it_paints(program(), frame()));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The customer list in the report viewer, opened over the maximised sales and closed, gives the sales back maximised:
// while the viewer goes, the display shows neither the customers on their own, below the sales that are still to
// come back, nor the sales restored over them until they are maximised again. Before, it showed each in turn.
TEST_F(OrderDesk, TheViewerClosedOverTheMaximisedSalesGivesThemBackMaximised) {
    HWND sales = nullptr;
    HWND viewer = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_viewer_over_maximised_sales(sales, viewer));
    choose_on_keyboard('F', 'C');
    std::string seen;
    const auto back = [&] {
        return IsWindowVisible(sales) && IsZoomed(sales) && !GetUpdateRect(sales, nullptr, FALSE);
    };
    for (const DWORD start = GetTickCount(); !back() && GetTickCount() - start < patience_ms;) {
        const HeldThread held(frame());
        const auto note = [&](const char* shown) {
            if (seen.find(shown) == std::string::npos) seen += std::string(seen.empty() ? "" : ", ") + shown;
        };
        if (IsWindowVisible(customers()) && !IsWindowVisible(sales)) note("the customers alone");
        if (IsWindowVisible(sales) && !IsZoomed(sales)) note("the sales restored");
    }
    ASSERT_TRUE(wait_until(back)) << desk_state(program());
    EXPECT_EQ(seen, "") << "the display showed that on the way";
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A click in the frame as the customer list comes into the viewer, while the frame is held from the display, leaves
// the desk in front: the viewer's File, Close then closes it. Before, the click went to the desktop behind the frame,
// which kept the front, and the keys of File, Close went there too.
TEST_F(OrderDesk, AClickAsTheViewerComesLeavesTheDeskInFront) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == frame(); }));
    choose_on_keyboard('F', 'L');
    ASSERT_TRUE(clicked_while_held_from_display(frame())) << "the frame was never held";
    ASSERT_TRUE(status_says("Page 1 of 1"));
    ASSERT_TRUE(went_idle(program(), "once the viewer shows"));
    EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == frame(); }))
        << window_class(GetForegroundWindow()) << " \"" << window_text(GetForegroundWindow()) << "\" is in front";
    choose_on_keyboard('F', 'C');
    EXPECT_TRUE(status_says("Type part of a name"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Which columns of a picture differ from those of another of its size; all of them when the sizes differ.
std::vector<bool> differing_columns(const Picture& picture, const Picture& other) {
    const bool alike_in_size = picture.width() == other.width() && picture.height() == other.height();
    std::vector<bool> differing(picture.width(), !alike_in_size);
    for (LONG x = 0; alike_in_size && x < picture.width(); ++x) {
        for (LONG y = 0; y < picture.height() && !differing[x]; ++y)
            differing[x] = picture.at({x, y}) != other.at({x, y});
    }
    return differing;
}

// What the frame shows around and in its client: its caption, its menu bar, its tool bar row, its status line's text
// (the line's left half: its right end holds a clock) and the client.
struct FrameLook {
    Picture caption;
    Picture menu_bar;
    Picture tool_bar;
    Picture status;
    Picture client;
    bool operator==(const FrameLook&) const = default;
};
FrameLook frame_look(HWND frame, const Picture& desktop) {
    const HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    RECT outer{};
    RECT inner{};
    RECT area{};
    GetWindowRect(frame, &outer);
    GetWindowRect(client, &inner);
    GetClientRect(frame, &area);
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&area), 2);
    // A maximised frame's edges lie beyond the display.
    const LONG menu_top = area.top - GetSystemMetrics(SM_CYMENU);
    const LONG top = std::max(outer.top, LONG{0});
    return {desktop.part({area.left, top, area.right, menu_top}),
            desktop.part({area.left, menu_top, area.right, area.top}),
            desktop.part({area.left, area.top, area.right, inner.top}),
            desktop.part({area.left, inner.bottom, (area.left + area.right) / 2, area.bottom}), desktop.part(inner)};
}
FrameLook frame_look(HWND frame) { return frame_look(frame, Picture::of_screen()); }

// Takes the look, as `take` gives it, once the window holds still (look_once_still); a failure when it does not.
template <typename Take>
::testing::AssertionResult held_still(HWND window, std::invoke_result_t<Take&>& look, Take take) {
    auto still = look_once_still(window, take);
    if (!still) return ::testing::AssertionFailure() << "the frame does not hold still";
    look = std::move(*still);
    return ::testing::AssertionSuccess();
}

// Once started, the desk waits for its user under the usual cursor, the one that it shows after a key. Before, the
// wait cursor of its start stayed over its windows until the first key or click.
TEST_F(OrderDesk, WaitsForItsUserUnderTheUsualCursor) {
    ASSERT_NO_FATAL_FAILURE(start());
    RECT screen{};
    GetClientRect(customers(), &screen);
    rest_mouse_on(customers(), {screen.right - 10, screen.bottom - 10});
    ASSERT_TRUE(went_idle(program(), "with the mouse over the customers' screen"));
    const HCURSOR started = shown_cursor();
    press_on_keyboard(VK_END);
    ASSERT_TRUE(went_idle(program(), "after End"));
    EXPECT_EQ(shown_cursor(), started);
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Each title of the menu bar, highlighted from the keyboard, says on the status line what its menu holds, as it does
// under the mouse; and once the menu is left, the field's text is back. Before, File, View and Help said nothing of
// their own, and the status line kept the text of the field below.
TEST_F(OrderDesk, EachTitleOfTheMenuBarSaysWhatItsMenuHolds) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(status_says("Type part of a name"));
    // Alt highlights the first title: the system menu of the maximised Customers, which Right passes.
    press_on_keyboard(VK_MENU);
    if (IsZoomed(customers())) press_on_keyboard(VK_RIGHT);
    for (const std::string_view title :
         {"Customers, orders and their invoices", "Cut, copy and paste the text of a field",
          "Go to the customers, or show the sales", "Arrange the windows, or bring one to the front",
          "How to work with the order desk"}) {
        EXPECT_TRUE(status_says(title));
        press_on_keyboard(VK_RIGHT);
    }
    press_on_keyboard(VK_ESCAPE);
    EXPECT_TRUE(status_says("Type part of a name"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The report viewer closed over the maximised sales leaves the frame's bars drawn all along, its own until the client
// shows the sales: no look shows the tool bar row or the menu bar blank, nor the frame's caption, menu bar or tool bar
// of the sales over the viewer. (The bars are drawn as the client has come to show the sales: a look may catch the
// viewer's over them. And the menu's title in the bar, going back from its highlight as the menu closes, may be caught
// between the two, the highlight erased and the title not yet written.) Before, the viewer's bars went as its screen's
// exit took its menu away, and the rows showed blank over the viewer until the sales had come back; the sales then came
// into view with the viewer's tool bar, and their own painted after. And the sales come back with their chart filling
// its pane, as it is laid out for the pane's maximised size: before, the chart came at the size of the sales restored,
// and grew only once the program next synchronised its windows. Once the desk has come to rest, the frame shows as it
// paints, the sales' buttons at the right of its menu bar and their grid's scroll bars drawn whole.
TEST_F(OrderDesk, TheViewerClosedOverTheMaximisedSalesLeavesTheFramesBarsDrawn) {
    constexpr std::size_t most_looks = 400;
    constexpr int looks_once_painted = 20;
    constexpr COLORREF bar_color = RGB(0, 0, 128);
    HWND sales = nullptr;
    HWND viewer = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_viewer_over_maximised_sales(sales, viewer));
    FrameLook before;
    ASSERT_TRUE(held_still(frame(), before, [&] { return frame_look(frame()); }));
    // The menu opened on the way to its Close is no look of the viewer's bars.
    press_on_keyboard('F', {VK_MENU});
    Picture opened;
    ASSERT_TRUE(wait_until([&] { return (opened = frame_look(frame()).menu_bar) != before.menu_bar; }));
    const std::vector<bool> opened_title = differing_columns(opened, before.menu_bar);
    // The viewer's menu bar, its opened menu's title as it may be caught on its way back to plain.
    const auto viewers_menu_bar = [&](const Picture& bar) {
        const std::vector<bool> differing = differing_columns(bar, before.menu_bar);
        if (differing.size() != opened_title.size()) return false;
        for (std::size_t column = 0; column < differing.size(); ++column) {
            if (differing[column] && !opened_title[column]) return false;
        }
        return true;
    };
    press_on_keyboard('C');
    const auto back = [&] {
        return !IsWindow(viewer) && IsZoomed(sales) && IsWindowVisible(sales) && !GetUpdateRect(sales, nullptr, FALSE);
    };
    // The looks go on a while after the sales have come back, until their panes and what lies in them have painted.
    // The display mostly stands still between looks: a look like the one before it keeps that one's picture.
    std::vector<Picture> pictures;
    std::vector<std::size_t> picture_of_look;
    std::optional<std::size_t> back_at;
    int looks_after = 0;
    const auto painted = [&] {
        if (!back_at && back()) back_at = picture_of_look.size();
        return back_at &&
               std::ranges::none_of(child_windows(sales),
                                    [](HWND part) { return GetUpdateRect(part, nullptr, FALSE); }) &&
               ++looks_after > looks_once_painted;
    };
    for (const DWORD start = GetTickCount(); !painted() && GetTickCount() - start < patience_ms;) {
        const HeldThread held(frame());
        if (picture_of_look.size() == most_looks) continue;
        Picture picture = Picture::of_screen();
        if (pictures.empty() || picture != pictures.back()) pictures.push_back(std::move(picture));
        picture_of_look.push_back(pictures.size() - 1);
    }
    std::vector<FrameLook> looks;
    for (const Picture& picture : pictures) looks.push_back(frame_look(frame(), picture));
    const auto look_at = [&](std::size_t look) -> const FrameLook& { return looks[picture_of_look[look]]; };
    ASSERT_TRUE(wait_until(back)) << desk_state(program());
    ASSERT_TRUE(went_idle(program(), "with the viewer closed"));
    FrameLook after;
    ASSERT_TRUE(held_still(frame(), after, [&] { return frame_look(frame()); }));
    ASSERT_NE(after.tool_bar, before.tool_bar);
    ASSERT_NE(after.menu_bar, before.menu_bar);
    EXPECT_TRUE(shows_as_it_paints(program(), frame()));
    // The looks from the one that shows the menu gone on.
    std::size_t first = 0;
    while (first < picture_of_look.size() && look_at(first).menu_bar == opened) ++first;
    const int bars_after = after.client.count(bar_color);
    ASSERT_GT(bars_after, 0) << "the chart shows no bars";
    const auto failure_count = [] {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    };
    bool kept = false;
    for (std::size_t index = first; index < picture_of_look.size(); ++index) {
        const FrameLook& look = look_at(index);
        const std::string which = "look " + std::to_string(index) + " of " + std::to_string(picture_of_look.size());
        const int failures_before = failure_count();
        const bool shows_viewer = look.client == before.client;
        if (!shows_viewer) {
            EXPECT_EQ(look.client.count(bar_color), bars_after)
                << which << " shows the chart's bars as they are not once the sales are back";
        }
        if (index < back_at.value_or(picture_of_look.size())) {
            EXPECT_TRUE(look.tool_bar == before.tool_bar || look.tool_bar == after.tool_bar)
                << which << " shows the tool bar row neither as the viewer's nor as the sales'";
            EXPECT_TRUE(viewers_menu_bar(look.menu_bar) || look.menu_bar == after.menu_bar)
                << which << " shows the menu bar neither as the viewer's nor as the sales'";
            if (shows_viewer) {
                EXPECT_TRUE(look.caption == before.caption) << which << " shows another caption over the viewer";
                EXPECT_TRUE(viewers_menu_bar(look.menu_bar)) << which << " shows another menu bar over the viewer";
                EXPECT_TRUE(look.tool_bar == before.tool_bar) << which << " shows another tool bar over the viewer";
            }
        }
        // The first look found wrong, and the one before it, are kept for a person to look at.
        if (failure_count() != failures_before && !std::exchange(kept, true)) {
            const auto keep = [&](std::size_t shown) {
                keep_picture("viewer-closed-look-" + std::to_string(shown), pictures[picture_of_look[shown]]);
            };
            if (index > 0) keep(index - 1);
            keep(index);
        }
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The frame's tool bar row and the text of its status line.
std::pair<Picture, Picture> frame_bars(HWND frame) {
    const FrameLook look = frame_look(frame);
    return {look.tool_bar, look.status};
}

// The sales closed over the maximised customers leave the frame's tool bar and status line drawn all along: each look
// shows them as they were before or as they are after. Before, the frame, held while the customers came back, had
// its bars erased as it was let go, and they showed blank until they painted again; and then its tool bar and status
// line, laid out again meanwhile, were left to paint after the customers had come into view.
TEST_F(OrderDesk, SalesClosedOverTheMaximisedCustomersLeaveTheFramesBarsDrawn) {
    constexpr std::size_t most_looks = 400;
    constexpr int looks_once_idle = 50;
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(sales_by_f6());
    const HWND sales = sales_window(frame());
    ASSERT_TRUE(IsZoomed(sales));
    ASSERT_TRUE(went_idle(program(), "with the sales open"));
    std::pair<Picture, Picture> before;
    ASSERT_TRUE(held_still(frame(), before, [&] { return frame_bars(frame()); }));
    const auto back = [&] {
        return !IsWindow(sales) && IsZoomed(customers()) && IsChild(customers(), program().focus());
    };
    press_on_keyboard(VK_F4, {VK_CONTROL});
    std::vector<std::pair<Picture, Picture>> looks;
    for (const DWORD start = GetTickCount(); !back() && GetTickCount() - start < patience_ms;) {
        const HeldThread held(frame());
        if (looks.size() < most_looks) looks.push_back(frame_bars(frame()));
    }
    ASSERT_TRUE(wait_until(back)) << desk_state(program());
    // Bars erased wait to be painted again until after the program has gone idle.
    ASSERT_TRUE(went_idle(program(), "with the sales closed"));
    for (int look = 0; look < looks_once_idle; ++look) looks.push_back(frame_bars(frame()));
    std::pair<Picture, Picture> after;
    ASSERT_TRUE(held_still(frame(), after, [&] { return frame_bars(frame()); }));
    for (std::size_t look = 0; look < looks.size(); ++look) {
        EXPECT_TRUE(looks[look].first == before.first || looks[look].first == after.first)
            << "look " << look << " of " << looks.size() << " shows the tool bar neither as before nor as after";
        EXPECT_TRUE(looks[look].second == before.second || looks[look].second == after.second)
            << "look " << look << " of " << looks.size() << " shows the status line neither as before nor as after";
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// No line of a window's text comes nearer its right edge than its lines start from its left one. Before, the guide's
// longest line touched its window's edge.
void keeps_its_margins(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    std::vector<RECT> lines;
    for (const HWND line : child_windows(window, "Static")) {
        RECT rect;
        GetWindowRect(line, &rect);
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
        lines.push_back(rect);
    }
    ASSERT_FALSE(lines.empty());
    const LONG left = std::ranges::min(lines, {}, &RECT::left).left;
    for (const RECT& line : lines) {
        EXPECT_LE(line.right, client.right - (left - client.left))
            << "a line ends " << client.right - line.right << " pixels from the right edge; lines start " << left
            << " from the left one";
    }
}

// F1 shows the guide over every window of the desk. Before, the sales and the list of products said "No help is
// available." on the status line.
TEST_F(OrderDesk, F1ShowsTheGuideOverTheSalesAndTheProducts) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto guide_shows_and_goes = [&](std::string_view over) {
        const HWND guide = opened_by(VK_F1, "Using the Order Desk");
        ASSERT_TRUE(guide) << "over " << over << ": " << desk_state(program());
        ASSERT_NO_FATAL_FAILURE(keeps_its_margins(guide));
        press_on_keyboard(VK_ESCAPE);
        ASSERT_TRUE(closes(guide));
    };
    ASSERT_TRUE(sales_by_f6());
    ASSERT_NO_FATAL_FAILURE(guide_shows_and_goes("the sales"));
    press_on_keyboard(VK_F5);
    ASSERT_TRUE(status_says("Type part of a name"));
    ASSERT_NO_FATAL_FAILURE(over_products_of_a_new_order([&] {
        guide_shows_and_goes("the products");
        // The order under the list still shows in front of the frame.
        HWND order = window_titled("New Order");
        ASSERT_TRUE(order);
        EXPECT_TRUE(lies_in_front_of(order, frame())) << "the order form has gone behind the frame";
    }));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A quantity out of range, or not a whole number, is refused as typed, and while the refusal is up the totals count the
// line as it shows it: for nothing, with no amount. Before, they still counted the quantity that 0 replaced, and then
// counted 1000 desks, $453,600.00, of a quantity refused; "2.5" was taken as 25 and "-2" as 2, with only the bell.
TEST_F(OrderDesk, AQuantityOutOfRangeIsRefusedWithTheTotalsAsTheLineShows) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = take("PO-8003", "dk100", "$453.60");
    ASSERT_TRUE(form);
    for (const char* refused : {"0", "1000", "2.5", "-2"}) {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(retyped(refused));
        press_on_keyboard(VK_TAB);
        ASSERT_TRUE(wait_until([&] { return program().window("#32770") != nullptr; })) << desk_state(program());
        EXPECT_TRUE(shows(form, "$0.00")) << "the totals count a quantity that is not taken";
        ASSERT_TRUE(message_box_says("The quantity must be a whole number from 1 to 999.", "&OK"));
        // The quantity keeps the keyboard, to be corrected.
        ASSERT_TRUE(focus_shows(refused));
    }
    ASSERT_TRUE(retyped("2"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(form, "$907.20"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
}

// The totals follow a quantity as it is typed, deleted, cut and pasted, before Tab. A letter typed or pasted over the
// quantity offered is refused, saying why, and leaves it as it was, still selected: the number typed next takes its
// place. Before, the totals showed the quantity before it until the cursor left it, and the letter emptied the
// quantity, which then was refused at Tab, the order counting the line for nothing; after Delete and a cut they still
// did.
TEST_F(OrderDesk, TheTotalsFollowAQuantityAsItIsTypedAndALetterLeavesIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = take("PO-8010", "dk100", "$453.60");
    ASSERT_TRUE(form);
    type_on_keyboard("x");
    ASSERT_TRUE(status_says("Error: Enter a number."));
    ASSERT_TRUE(focus_shows("1"));
    EXPECT_TRUE(shows(form, "$453.60"));
    keep_picture("desk_letter_over_a_selected_quantity");
    type_on_keyboard("3");
    ASSERT_TRUE(focus_shows("3"));
    EXPECT_TRUE(shows(form, "$1,360.80"));
    keep_picture("desk_totals_follow_a_quantity_typed");
    type_on_keyboard("0");
    EXPECT_TRUE(shows(form, "$13,608.00"));
    press_on_keyboard(VK_BACK);
    press_on_keyboard(VK_BACK);
    ASSERT_TRUE(focus_shows(""));
    EXPECT_TRUE(shows(form, "$0.00"));
    ASSERT_NO_FATAL_FAILURE(put_on_clipboard("12"));
    press_on_keyboard('V', {VK_CONTROL});
    ASSERT_TRUE(focus_shows("12"));
    EXPECT_TRUE(shows(form, "$5,443.20"));
    // A second decimal point is refused, saying why, as a letter is.
    type_on_keyboard(".");
    ASSERT_TRUE(focus_shows("12."));
    EXPECT_TRUE(shows(form, "$0.00"));
    type_on_keyboard(".");
    ASSERT_TRUE(status_says("Error: Enter a number."));
    press_on_keyboard(VK_BACK);
    ASSERT_TRUE(focus_shows("12"));
    EXPECT_TRUE(shows(form, "$5,443.20"));
    // Delete and a cut count them again as well.
    press_on_keyboard(VK_HOME);
    press_on_keyboard(VK_DELETE);
    ASSERT_TRUE(focus_shows("2"));
    EXPECT_TRUE(shows(form, "$907.20")) << "the totals follow Delete";
    press_on_keyboard(VK_END, {VK_SHIFT});
    press_on_keyboard('X', {VK_CONTROL});
    ASSERT_TRUE(focus_shows(""));
    EXPECT_TRUE(shows(form, "$0.00")) << "the totals follow a cut";
    type_on_keyboard("4");
    ASSERT_TRUE(focus_shows("4"));
    EXPECT_TRUE(shows(form, "$1,814.40"));
    // Letters pasted over the quantity selected are refused, saying why, as a letter typed is, and leave it as it was.
    press_on_keyboard(VK_HOME, {VK_SHIFT});
    ASSERT_NO_FATAL_FAILURE(put_on_clipboard("ab"));
    press_on_keyboard('V', {VK_CONTROL});
    ASSERT_TRUE(status_says("Error: Enter a number."));
    ASSERT_TRUE(focus_shows("4"));
    EXPECT_TRUE(shows(form, "$1,814.40"));
    keep_picture("desk_letters_pasted_over_a_selected_quantity");
    type_on_keyboard("5");
    ASSERT_TRUE(focus_shows("5")) << "the quantity stays selected, for the number typed next to take its place";
    // So does Ctrl Del, which erases the quantity from the cursor on, towards its left in a right-justified field.
    press_on_keyboard(VK_END);
    press_on_keyboard(VK_DELETE, {VK_CONTROL});
    ASSERT_TRUE(focus_shows(""));
    EXPECT_TRUE(shows(form, "$0.00")) << "the totals follow Ctrl Del";
    type_on_keyboard("5");
    ASSERT_TRUE(focus_shows("5"));
    press_on_keyboard(VK_TAB);
    EXPECT_TRUE(shows(form, "$2,268.00"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
}

// A refused quantity shows selected, whether Tab, Ctrl T or Save found it: the quantity typed next takes its place, as
// a refused product code does. Before, after Ctrl T it was typed after the refused one, 1000 and 2 making 10002.
TEST_F(OrderDesk, ARefusedQuantityIsTypedOverByTheNextOne) {
    ASSERT_NO_FATAL_FAILURE(each_refused_quantity_typed_over());
}

// A quantity typed while the refusal's OK is taken types over the refused one too, whether Tab, Ctrl T or Save found
// it: the key comes before the quantity has its cell's editor back. Before, after Save, 1000 and 2 made 10002, since
// the refused one was selected while the keyboard was still on the button, and so in no editor.
TEST_F(OrderDesk, ARefusedQuantityIsTypedOverByOneTypedAsTheRefusalCloses) {
    ASSERT_NO_FATAL_FAILURE(each_refused_quantity_typed_over({}, TwoTyped::with_the_answer));
}

// A product code typed while the refusal of the one before is answered takes the refused one's place too. The keys come
// before the caret has come back to the code's cell, which is what shows the refused code selected, and before the
// cell has its editor back. Before, they were typed in ahead of it: "wb" and XX100 made WBXX100, and the rest did not
// fit.
TEST_F(OrderDesk, ARefusedProductCodeIsTypedOverByOneTypedAsTheRefusalCloses) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = take_with_a_refused_code("PO-8006");
    ASSERT_TRUE(form);
    ASSERT_TRUE(message_box_answered_typing("There is no product XX100.", "&OK", "wb100"));
    ASSERT_TRUE(focus_shows("WB100")) << "the keyboard is in \"" << shown_text(program().focus()) << '"';
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("How many"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
}

// The list of products, opened from a refused product code by F7 as the refusal suggests or by Add Product, takes the
// product chosen into the refused code's line, and the order is saved with it. Before, the product went into a new line
// below, and the refused code stayed where it was.
TEST_F(OrderDesk, AProductChosenForARefusedCodeTakesItsLine) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = take_with_a_refused_code("PO-8007");
    ASSERT_TRUE(form);
    const struct {
        const char* way;
        std::function<void()> open;
        int rows_down;  // to the product chosen
        std::string_view total;
    } ways[] = {
        // WB100, the last of the eight, then CH100, the first.
        {"F7", [] { press_on_keyboard(VK_F7); }, 7, "$531.63"},
        {"Add Product", [form] { click(child_with_text(form, "Add Product...")); }, 0, "$735.75"},
    };
    for (const auto& [way, open, rows_down, total] : ways) {
        SCOPED_TRACE(way);
        // The first refused code is typed already; the next goes into the line below.
        if (&way != &ways[0].way) {
            press_on_keyboard(VK_TAB);
            ASSERT_TRUE(focus_shows(""));
            type_on_keyboard("xx100");
            press_on_keyboard(VK_TAB);
        }
        ASSERT_TRUE(message_box_says("There is no product XX100. Add Product (F7) lists them all.", "&OK"));
        ASSERT_TRUE(focus_shows("XX100"));
        open();
        const HWND products = window_titled("Products");
        ASSERT_TRUE(products);
        for (int row = 0; row < rows_down; ++row) press_on_keyboard(VK_DOWN);
        press_on_keyboard(VK_RETURN);
        ASSERT_TRUE(closes(products));
        ASSERT_TRUE(shows(form, total));
        ASSERT_TRUE(status_says("How many"));
    }
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));

    EXPECT_EQ(order_total_and_lines("order_no = 41 and reference = 'PO-8007'",
                                    "order_no = 41 and (line_no = 1 and code = 'DK100' or line_no = 2 and code = "
                                    "'WB100' or line_no = 3 and code = 'CH100')"),
              "73575 3\r\n");
}

// A refused quantity stays selected while the user goes to another program and comes back: the quantity typed next
// still takes its place. The lines' cell loses its editor with the keyboard, and the one it gets back showed nothing
// selected: after Ctrl T, 1000 and 2 made 10002.
TEST_F(OrderDesk, ARefusedQuantityStaysSelectedWhileTheDeskIsInTheBackground) {
    const auto to_another_program_and_back = [&] {
        ASSERT_TRUE(focus_shows("1000"));
        ASSERT_TRUE(program().comes_to_rest());
        // Asked again until it is done: the window system may still be giving the front to the one asked for before.
        ASSERT_TRUE(
            wait_until([&] { return SetForegroundWindow(GetDesktopWindow()) && GetForegroundWindow() != frame(); }));
        ASSERT_TRUE(program().comes_to_rest());
        ASSERT_TRUE(wait_until([&] { return SetForegroundWindow(frame()) && GetForegroundWindow() == frame(); }));
        ASSERT_TRUE(program().comes_to_rest());
    };
    ASSERT_NO_FATAL_FAILURE(each_refused_quantity_typed_over(to_another_program_and_back));
}

// A line of a product whose quantity is taken away is refused as one of 0, and kept once it has one again.
TEST_F(OrderDesk, ALineOfAProductWithoutAQuantityIsRefused) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = take("PO-8004", "dk100", "$453.60");
    ASSERT_TRUE(form);
    press_on_keyboard('A', {VK_CONTROL});
    press_on_keyboard(VK_DELETE);
    ASSERT_TRUE(focus_shows("")) << shown_text(program().focus());
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(wait_until([&] { return program().window("#32770") != nullptr; })) << desk_state(program());
    ASSERT_TRUE(message_box_says("The quantity must be a whole number from 1 to 999.", "&OK"));
    ASSERT_TRUE(focus_shows(""));
    ASSERT_TRUE(retyped("2"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(form, "$907.20"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
}

// Enter on a row that holds nothing opens nothing and says why: on a customer without orders, below a customer's
// orders, and on the customer list's empty rows. F4 then takes the order that the message speaks of.
TEST_F(OrderDesk, AnEmptyRowOpensNothingAndSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Alder & Finch's four orders, and a row below them.
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::orders, 4));
    ASSERT_TRUE(status_says(in_orders));
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(message_box_says("Select an order first.", "&OK"));

    const std::vector<HWND> fields = child_windows(customers(), "ThalvenMultitext");
    ASSERT_EQ(fields.size(), 1u);
    click(fields.front());
    ASSERT_TRUE(wait_until([&] { return program().focus() == fields.front(); }));
    ASSERT_TRUE(search("northfield", "1 found"));
    ASSERT_TRUE(shows(customers(), "Orders of Northfield Farms"));
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::customers));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says(in_orders));
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(message_box_says("Northfield Farms has no orders yet. F4 takes a new one.", "&OK"));
    ASSERT_TRUE(takes_new_order_for("Northfield Farms"));

    // The customer list's second row is empty, and so, below it, is the orders list.
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::customers, 1));
    ASSERT_TRUE(status_says(in_customers));
    ASSERT_TRUE(shows(customers(), "Orders"));
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(message_box_says("Select a customer first.", "&OK"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says(in_orders));
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(message_box_says("Select a customer first.", "&OK"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A saved order takes a product from the list as a new one does, and keeps it beside its lines. Its invoice, made from
// what is kept, waits until the change is saved, and Esc and Close ask before they drop the change. Ctrl+T saves
// whichever button has the keyboard.
TEST_F(OrderDesk, ASavedOrderTakesAProductFromTheList) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = open_order_40();
    ASSERT_TRUE(form);
    ASSERT_TRUE(shows(form, "$2,636.28"));
    // WB100, the last of the eight.
    ASSERT_TRUE(took_by_f7(form, 7, "$2,714.31"));
    press_on_keyboard(VK_F8);
    ASSERT_TRUE(message_box_says("Save the changes first", "&OK"));
    // Nor are the changes left behind without a word, by Esc or by the window's Close.
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(message_box_says("Abandon the changes to this order?", "&No"));
    ASSERT_TRUE(IsWindowVisible(form));
    const std::optional<POINT> close = close_box(form);
    ASSERT_TRUE(close);
    click(form, *close);
    ASSERT_TRUE(message_box_says("Abandon the changes to this order?", "&No"));
    ASSERT_TRUE(IsWindowVisible(form));
    // Preview, clicked, keeps the keyboard after its answer; Ctrl+T then saves the order rather than pressing it.
    const HWND preview = child_with_text(form, "Preview");
    click(preview);
    ASSERT_TRUE(message_box_says("Save the changes first", "&OK"));
    ASSERT_TRUE(wait_until([&] { return program().focus() == preview; }));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));

    EXPECT_EQ(
        order_total_and_lines("order_no = 40", "order_no = 40 and line_no = 3 and code = 'WB100' and quantity = 1"),
        "271431 1\r\n");
}

// A product double-clicked in Add Product, its quantity typed, and then Save clicked once: the order is saved at that
// click, with the quantity. Before, a double click's release that came after the list had closed could stay unseen,
// and the click on Save only moved the keyboard to it.
TEST_F(OrderDesk, SaveClickedOnceAfterAProductIsDoubleClickedSavesTheOrder) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = open_order_40();
    ASSERT_TRUE(form);
    ASSERT_TRUE(shows(form, "$2,636.28"));
    click(child_with_text(form, "Add Product..."));
    const HWND products = window_titled("Products");
    ASSERT_TRUE(products);
    ASSERT_TRUE(went_idle(program(), "before a double click on the products"));
    const std::vector<HWND> grids = child_windows(products, "KOVGRID");
    ASSERT_EQ(grids.size(), 1u);
    // DK200, the fourth of the eight. The window system reports no release of the double click once the list has
    // closed under it.
    const std::optional<POINT> row = current_row(grids.front(), 3);
    ASSERT_TRUE(row);
    double_click_held(grids.front(), *row);
    ASSERT_TRUE(closes(products));
    ASSERT_TRUE(status_says("How many"));
    type_on_keyboard("2");
    ASSERT_TRUE(focus_shows("2"));
    ASSERT_TRUE(went_idle(program(), "before the click on Save"));
    click(child_with_text(form, "Save"));
    ASSERT_TRUE(closes(form)) << status_line();
    ASSERT_NO_FATAL_FAILURE(quit());

    // The new line, with the quantity typed, is counted into the order's total.
    EXPECT_EQ(
        order_total_and_lines("order_no = 40", "order_no = 40 and line_no = 3 and code = 'DK200' and quantity = 2"),
        "396468 1\r\n");
}

// An order double-clicked opens with the keyboard in its first field, also where the form comes up under the pointer
// with a button of its own there: the window system tells the button of the pointer over it, the mouse's button still
// down, but the press was the list's and drags nothing into the form. Before, the keyboard went to the form's button.
TEST_F(OrderDesk, AnOrderDoubleClickedOpensAtItsFirstFieldUnderThePointer) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Where the form comes up: opened once and left.
    const HWND first = open_order_40();
    ASSERT_TRUE(first);
    std::vector<RECT> buttons;
    for (const HWND button : child_windows(first, "Button")) {
        RECT place{};
        GetWindowRect(button, &place);
        buttons.push_back(place);
    }
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(first));
    ASSERT_TRUE(went_idle(program(), "before a double click on the orders"));
    // A point of order 40's row that the form will have one of its buttons over.
    const HWND orders = order_grid();
    const std::optional<POINT> row = current_row(orders);
    const std::optional<POINT> next = current_row(orders, 1);
    ASSERT_TRUE(row && next);
    const LONG half = (next->y - row->y) / 2;
    RECT band{};
    GetClientRect(orders, &band);
    band.top = row->y - half + 1;
    band.bottom = row->y + half;
    MapWindowPoints(orders, nullptr, reinterpret_cast<POINT*>(&band), 2);
    std::optional<POINT> under;
    for (const RECT& button : buttons) {
        RECT both{};
        if (!under && IntersectRect(&both, &band, &button)) under = middle_of(both);
    }
    ASSERT_TRUE(under) << "no button of the form comes over order 40's row";
    ScreenToClient(orders, &*under);

    double_click_held(orders, *under);
    const HWND form = window_titled("Order 40");
    ASSERT_TRUE(form);
    ASSERT_TRUE(went_idle(program(), "with the form up and the button down"));
    button_up();
    ASSERT_TRUE(went_idle(program(), "after the release"));
    EXPECT_TRUE(status_says("The customer's own number"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(form));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A customer typed in, or one changed, is left by Esc only when the user says so; one left as it was closes at once.
TEST_F(OrderDesk, ACustomerIsAbandonedOnlyWhenTheUserSaysSo) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND typed = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(typed);
    type_on_keyboard("Quayside Bakery");
    ASSERT_TRUE(focus_shows("Quayside Bakery"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(message_box_says("Abandon this customer?", "&No"));
    ASSERT_TRUE(IsWindowVisible(typed));
    ASSERT_TRUE(abandoned(typed, "Abandon this customer?"));

    const HWND changed = opened_by(VK_F3, "Customer 1");
    ASSERT_TRUE(changed);
    ASSERT_TRUE(focus_shows("Alder & Finch Architects"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(changed));
    const HWND again = opened_by(VK_F3, "Customer 1");
    ASSERT_TRUE(again);
    ASSERT_TRUE(retyped("Alder Finch"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(message_box_says("Abandon the changes to this customer?", "&Yes"));
    ASSERT_TRUE(closes(again));
    ASSERT_NO_FATAL_FAILURE(quit());

    EXPECT_EQ(ask_database(R"(
proc check()
    vars customers, name(40)
    dbms alias customers
    sql select count(*) from customers
    dbms alias name
    sql select name from customers where customer_no = 1
    dbms alias
    call report(customers ## " " ## name)
)"),
              "16 Alder & Finch Architects\r\n");
}

// While a form is open the frame's menus take no clicks, so a right click on a form's field offers the commands of the
// Edit menu: the customer's name copied there is pasted into their contact, and into an order's reference. Before,
// a right click showed nothing, and the mouse alone could not copy or paste in a form. The search field offers them
// too, as the forms' fields do; before, it showed nothing.
TEST_F(OrderDesk, ARightClickOnAFieldOffersCutCopyAndPaste) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(put_on_clipboard("nothing copied"));
    const DWORD thread = GetWindowThreadProcessId(frame(), nullptr);
    // Wine tells a menu that a right click opens as one in menu mode, not as a pop-up's.
    const auto in_popup_menu = [&] {
        GUITHREADINFO info{.cbSize = sizeof info};
        return GetGUIThreadInfo(thread, &info) && (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0 &&
               std::ranges::any_of(child_windows(nullptr, "#32768"),
                                   [&](HWND menu) { return belongs_to(menu, program()); });
    };
    // Right-clicks the field and chooses the command of that letter from the menu that comes.
    const auto chosen_on = [&](HWND field, int letter) -> ::testing::AssertionResult {
        RECT area{};
        GetClientRect(field, &area);
        click(field, middle_of(area), Button::right);
        if (!wait_until(in_popup_menu))
            return ::testing::AssertionFailure() << "a right click on \"" << shown_text(field)
                                                 << "\" opens no menu; the desk is " << desk_state(program());
        press_on_keyboard(letter);
        if (!wait_until([&] { return !in_popup_menu(); }))
            return ::testing::AssertionFailure() << "the menu stays open";
        return ::testing::AssertionSuccess();
    };
    const auto comes_to_show = [&](HWND field, std::string_view text) {
        if (wait_until([&] { return shown_text(field) == text; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the field shows \"" << shown_text(field) << '"';
    };

    const HWND search = program().focus();
    ASSERT_TRUE(chosen_on(search, 'P'));
    ASSERT_TRUE(comes_to_show(search, "nothing copied"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(comes_to_show(search, ""));

    const HWND form = northfields_form();
    ASSERT_TRUE(form);
    ASSERT_TRUE(focus_shows("Northfield Farms"));
    ASSERT_TRUE(chosen_on(program().focus(), 'C'));
    HWND contact = nullptr;
    for (const HWND control : child_windows(form)) {
        if (shown_text(control) == "Carl Jensen") contact = control;
    }
    ASSERT_TRUE(contact);
    click(contact);
    ASSERT_TRUE(wait_until([&] { return program().focus() == contact; })) << desk_state(program());
    ASSERT_TRUE(chosen_on(contact, 'P'));
    EXPECT_TRUE(comes_to_show(contact, "Northfield Farms"));
    ASSERT_TRUE(abandoned(form, "Abandon the changes to this customer?"));

    const HWND order = new_order();
    ASSERT_TRUE(order);
    const HWND reference = program().focus();
    ASSERT_TRUE(chosen_on(reference, 'P'));
    EXPECT_TRUE(comes_to_show(reference, "Northfield Farms"));
    ASSERT_TRUE(abandoned(order, "Abandon this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The desk's windows that show: its top-level ones, and the screens in its frame.
std::vector<HWND> windows_shown(const Program& desk, HWND frame) {
    std::vector<HWND> shown;
    for (const HWND window : child_windows(nullptr)) {
        if (belongs_to(window, desk)) shown.push_back(window);
    }
    for (const HWND client : child_windows(frame, "MDIClient")) {
        for (const HWND screen : child_windows(client)) {
            if (GetParent(screen) == client) shown.push_back(screen);
        }
    }
    std::ranges::sort(shown);
    return shown;
}

// The tool bar dragged by its gripper into the frame floats in a window of its own. A New Customer form being typed
// holds the frame, and the floating bar with it: its buttons give no command, its caption does not drag it and its
// close box does not close it, and the form keeps the keyboard. Closed, the form leaves the bar over the frame, and
// working. Before, the bar was dragged about and closed behind the form, and stayed behind the frame once the form had
// closed; earlier, its New Order put the Customers list over the form.
TEST_F(OrderDesk, AFloatingToolBarTakesNoInputWhileAFormHoldsTheDesk) {
    constexpr POINT gripper{-6, 10};  // in the bar's border, before its first button
    const auto place_of = [](HWND window) {
        RECT place{};
        GetWindowRect(window, &place);
        return place;
    };
    ASSERT_NO_FATAL_FAILURE(start());
    const std::vector<HWND> bars = child_windows(frame(), "ToolbarWindow32");
    ASSERT_EQ(bars.size(), 1u);
    const HWND bar = bars.front();
    RECT area{};
    GetClientRect(frame(), &area);
    // Low on the right, away from the sides where it would dock, and from the form, which opens in the middle.
    POINT to{area.right * 3 / 4, area.bottom * 4 / 5};
    MapWindowPoints(frame(), bar, &to, 1);
    drag(bar, gripper, to);
    HWND floating = nullptr;
    ASSERT_TRUE(wait_until([&] {
        floating = GetAncestor(bar, GA_ROOT);
        return floating != frame() && IsWindowVisible(floating);
    })) << "the tool bar does not float";
    ASSERT_TRUE(went_idle(program(), "once its tool bar floats"));

    const HWND form = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(form);
    type_on_keyboard("Tern");
    ASSERT_TRUE(focus_shows("Tern"));
    const RECT place = place_of(floating);
    const RECT form_place = place_of(form);
    RECT both{};
    ASSERT_FALSE(IntersectRect(&both, &form_place, &place)) << "the form lies over the floating tool bar";
    const std::optional<POINT> close = close_box(floating);
    ASSERT_TRUE(close) << "the floating tool bar has no close box";
    const std::vector<HWND> shown = windows_shown(program(), frame());

    RECT buttons{};
    GetClientRect(bar, &buttons);
    for (LONG x = 8; x < buttons.right; x += 16) click(bar, {x, buttons.bottom / 2});
    drag(floating, {close->x - 60, close->y}, {close->x - 260, close->y - 200});
    click(floating, *close);
    type_on_keyboard(" Books");
    ASSERT_TRUE(focus_shows("Tern Books")) << desk_state(program());
    ASSERT_TRUE(went_idle(program(), "after the clicks on the floating tool bar"));
    EXPECT_EQ(GetForegroundWindow(), form);
    EXPECT_EQ(windows_shown(program(), frame()), shown);
    EXPECT_TRUE(IsWindowVisible(floating));
    const RECT kept = place_of(floating);
    EXPECT_TRUE(EqualRect(&kept, &place)) << "the floating tool bar moved";

    ASSERT_TRUE(abandoned(form, "Abandon this customer?"));
    // The bar shows over the frame again, and its first button, pointed at and then clicked, adds a customer.
    const POINT first_button{buttons.bottom / 2, buttons.bottom / 2};
    move_mouse(bar, first_button);
    ASSERT_TRUE(went_idle(program(), "with the pointer on the floating tool bar"));
    ASSERT_TRUE(wait_until([&] {
        POINT on_display = first_button;
        ClientToScreen(bar, &on_display);
        return WindowFromPoint(on_display) == bar;
    })) << "the floating tool bar lies under the frame";
    click(bar, first_button);
    const HWND added = window_titled("New Customer");
    ASSERT_TRUE(added) << "the floating tool bar gives no command once the form has closed";
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(added));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// An order of more lines than its list shows, typed ahead line after line with Tab: the list scrolls on from its last
// row, and nothing typed goes to the buttons or back to the reference.
TEST_F(OrderDesk, AnOrderOfMoreLinesThanTheListShowsIsTypedAhead) {
    ASSERT_NO_FATAL_FAILURE(start());
    press_on_keyboard(VK_F4);
    std::string lines = "PO-77\t\t";
    for (int line = 1; line <= 10; ++line) lines += "ch100\t" + std::to_string(line) + "\t";
    type_on_keyboard(lines);
    const HWND form = window_titled("New Order");
    ASSERT_TRUE(form);
    ASSERT_TRUE(shows(form, "$11,226.60"));
    ASSERT_TRUE(status_says("A product code"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));

    EXPECT_EQ(ask_database(R"(
proc check()
    vars reference(20), lines, units
    dbms alias reference
    sql select reference from orders where order_no = 41
    dbms alias lines, units
    sql select count(*), sum(quantity) from order_lines where order_no = 41
    dbms alias
    call report(reference ## " " ## lines ## " " ## units)
)"),
              "PO-77 10 55\r\n");
}

// An order holds 99 lines, as its line numbers and columns do: Tab from the 99th line's quantity goes to Add Product,
// not to a 100th line, a product chosen then is not added and the desk says why, and the order is saved with its 99
// lines.
TEST_F(OrderDesk, AnOrderHoldsNinetyNineLinesAndNoMore) {
    constexpr int most_lines = 99;
    ASSERT_NO_FATAL_FAILURE(start());
    press_on_keyboard(VK_F4);
    std::string lines = "PO-99\t\t";
    // Desk lamps, which keep the order within the customer's credit limit.
    for (int line = 1; line <= most_lines; ++line) lines += "lp100\t1\t";
    type_on_keyboard(lines);
    const HWND form = window_titled("New Order");
    ASSERT_TRUE(form);
    ASSERT_TRUE(status_says_once_read(form, "Choose a product from the list"));
    // The last line's amount, worked out as the cursor leaves the list, shows.
    const std::vector<HWND> grids = grids_down(form);
    ASSERT_FALSE(grids.empty());
    EXPECT_TRUE(shows_what_a_repaint_shows(grids.front()));
    const HWND products = opened_by(VK_F7, "Products");
    ASSERT_TRUE(products);
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(closes(products));
    EXPECT_TRUE(
        message_box_says("The order has 99 lines, as many as an order holds: Task chair was not added.", "&OK"));
    ASSERT_TRUE(status_says("How many"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));

    EXPECT_EQ(ask_database(R"(
proc check()
    vars lines, units, last
    dbms alias lines, units, last
    sql select count(*), sum(quantity), max(line_no) from order_lines where order_no = 41
    dbms alias
    call report(lines ## " " ## units ## " " ## last)
)"),
              "99 99 99\r\n");
}

// Lines typed earlier, in a list scrolled on, are changed and emptied, and show it at once. The amounts, which no table
// view holds, used to stay where the list had been before the form selected, so a change of a line below those rows
// reached the totals but not the list; and a code emptied with Delete kept the line's description and price, since
// the deletion left the code as validated.
TEST_F(OrderDesk, LinesTypedEarlierShowTheirChanges) {
    ASSERT_NO_FATAL_FAILURE(start());
    press_on_keyboard(VK_F4);
    std::string lines = "PO-12\t\t";
    for (int line = 1; line <= 12; ++line) lines += "ch100\t1\t";
    type_on_keyboard(lines);
    const HWND form = window_titled("New Order");
    ASSERT_TRUE(form);
    ASSERT_TRUE(shows(form, "$2,268.00"));
    for (int line = 0; line < 3; ++line) press_on_keyboard(VK_UP);
    type_on_keyboard("\t5\t");
    ASSERT_TRUE(shows(form, "$3,024.00"));
    const std::vector<HWND> grids = grids_down(form);
    ASSERT_FALSE(grids.empty());
    EXPECT_TRUE(shows_what_a_repaint_shows(grids.front()));

    press_on_keyboard(VK_UP);
    ASSERT_TRUE(line_taken_away(form, "CH100", "$2,079.00"));
    EXPECT_TRUE(wait_until([&] { return row_beside_the_editor_is_empty(grids.front()); }));
    ASSERT_TRUE(abandoned(form, "Abandon this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// ShCtrl Del in a new order takes the whole line out: the lines below move up with their descriptions, and the row
// that the last of them leaves shows nothing. Before, the descriptions stayed where they were, each beside the product
// of the line below, and the emptied row kept the last one.
TEST_F(OrderDesk, ALineTakenOutOfANewOrderTakesItsDescriptionAlong) {
    ASSERT_NO_FATAL_FAILURE(start());
    press_on_keyboard(VK_F4);
    type_on_keyboard("PO-13\t\tch100\t1\tch200\t1\tdk100\t1\t");
    const HWND form = window_titled("New Order");
    ASSERT_TRUE(form);
    ASSERT_TRUE(shows(form, "$759.78"));
    press_on_keyboard(VK_UP);
    press_on_keyboard(VK_UP);
    ASSERT_TRUE(focus_shows("CH200"));
    press_on_keyboard(VK_DELETE, {VK_SHIFT, VK_CONTROL});
    ASSERT_TRUE(focus_shows("DK100"));
    EXPECT_TRUE(shows(form, "$657.72"));
    // A click two rows below the product that moved up goes to the row that it left, the first empty one, and Up
    // from it: on the way, that row's empty product would empty the row.
    const std::vector<HWND> grids = grids_down(form);
    ASSERT_FALSE(grids.empty());
    RECT editor{};
    GetWindowRect(program().focus(), &editor);
    MapWindowPoints(nullptr, grids.front(), reinterpret_cast<POINT*>(&editor), 2);
    const LONG row = editor.bottom - editor.top + 1;
    click(grids.front(), {editor.left + 10, (editor.top + editor.bottom) / 2 + 2 * row});
    ASSERT_TRUE(focus_shows(""));
    press_on_keyboard(VK_UP);
    ASSERT_TRUE(focus_shows("DK100"));
    EXPECT_TRUE(wait_until([&] { return row_beside_the_editor_is_empty(grids.front(), Beside::below); }))
        << "the row that the last line left shows a description";
    ASSERT_TRUE(abandoned(form, "Abandon this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A click on a line's description, price or amount puts the cursor on that line's product, so ShCtrl Del takes out
// the line clicked, of a saved order and of a new one; Tab and Shift+Tab go between the products and the quantities,
// past those columns. Before, they took no click: the cursor stayed where it was, and ShCtrl Del took out that line.
TEST_F(OrderDesk, ShiftCtrlDelTakesOutTheLineClickedAnywhereOnIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    HWND form = open_order_40();
    ASSERT_TRUE(form);
    type_on_keyboard("\t\t");
    ASSERT_TRUE(focus_shows("DK200"));
    std::vector<HWND> grids = grids_down(form);
    ASSERT_FALSE(grids.empty());
    // Where a click lands on the line below the product that has the keyboard, this far right of the product.
    const auto below = [&](LONG past_the_product) {
        RECT product{};
        GetWindowRect(program().focus(), &product);
        MapWindowPoints(nullptr, grids.front(), reinterpret_cast<POINT*>(&product), 2);
        const LONG row = product.bottom - product.top + 1;
        return POINT{product.right + past_the_product, (product.top + product.bottom) / 2 + row};
    };
    // The second line's amount, past its description, quantity and price.
    click(grids.front(), below(395));
    ASSERT_TRUE(focus_shows("SH100"));
    press_on_keyboard(VK_DELETE, {VK_SHIFT, VK_CONTROL});
    ASSERT_TRUE(focus_shows(""));
    EXPECT_TRUE(shows(form, "$1,992.60")) << "the totals still count the line taken out";
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(focus_shows("3"));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(focus_shows("DK200"));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(focus_shows("10/24/2026"));
    click(child_with_text(form, "Save"));
    ASSERT_TRUE(closes(form));
    EXPECT_EQ(ask_database(order_40_lines), "1 DK200 3,   ,   ; PO-4620 199260\r\n");

    // In a new order, the second line's description.
    press_on_keyboard(VK_F4);
    type_on_keyboard("PO-13\t\tch100\t1\tch200\t1\t");
    form = window_titled("New Order");
    ASSERT_TRUE(form);
    ASSERT_TRUE(shows(form, "$306.18"));
    press_on_keyboard(VK_UP);
    press_on_keyboard(VK_UP);
    ASSERT_TRUE(focus_shows("CH100"));
    grids = grids_down(form);
    ASSERT_FALSE(grids.empty());
    click(grids.front(), below(40));
    ASSERT_TRUE(focus_shows("CH200"));
    press_on_keyboard(VK_DELETE, {VK_SHIFT, VK_CONTROL});
    ASSERT_TRUE(focus_shows(""));
    EXPECT_TRUE(shows(form, "$204.12")) << "the totals still count the line taken out";
    ASSERT_TRUE(abandoned(form, "Abandon this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A click on any column of an empty line far below an order's lines puts the cursor on the first empty line, where the
// next line goes, and the product typed there follows the order's last line; Tab goes on down from an empty line as
// it did. Before, the cursor stayed on the line clicked, and what was typed there showed below empty lines.
TEST_F(OrderDesk, AClickOnAnEmptyLineFarBelowTheLinesGoesToTheFirstEmptyOne) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = order_40_at_its_first_product();
    ASSERT_TRUE(form);
    const std::vector<HWND> grids = grids_down(form);
    ASSERT_FALSE(grids.empty());
    const HWND grid = grids.front();
    const auto in_grid = [&](HWND window) {
        RECT place{};
        GetWindowRect(window, &place);
        MapWindowPoints(nullptr, grid, reinterpret_cast<POINT*>(&place), 2);
        return place;
    };
    const RECT first = in_grid(program().focus());
    type_on_keyboard("\t\t");
    ASSERT_TRUE(focus_shows("SH100"));
    const LONG row = in_grid(program().focus()).top - first.top;
    ASSERT_GT(row, 0);
    // The line, counted from 0 at the first, of the field that has the keyboard.
    const auto keyboard_line = [&] { return (in_grid(program().focus()).top - first.top + row / 2) / row; };
    // The product's column, the description's, the quantity's and the amount's, as far right of the product's end.
    for (const LONG past_the_product : {-(first.right - first.left) / 2, 40L, 245L, 395L}) {
        click(grid, {first.right + past_the_product, (first.top + first.bottom) / 2 + 5 * row});
        EXPECT_TRUE(wait_until([&] { return keyboard_line() == 2 && shown_text(program().focus()).empty(); }))
            << "a click " << past_the_product << " past the product, 6th line: the keyboard is on line "
            << keyboard_line() + 1 << " in \"" << shown_text(program().focus()) << '"';
    }
    // From the empty line Tab goes on down past its quantity, and Shift+Tab back.
    type_on_keyboard("\t\t");
    EXPECT_TRUE(wait_until([&] { return keyboard_line() == 3; })) << "Tab goes to line " << keyboard_line() + 1;
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(wait_until([&] { return keyboard_line() == 2; })) << "Shift+Tab goes to line " << keyboard_line() + 1;
    type_on_keyboard("ch100\t");
    ASSERT_TRUE(shows(form, "$2,840.40"));
    EXPECT_EQ(keyboard_line(), 2);
    ASSERT_TRUE(abandoned(form, "Abandon the changes to this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The arrows go past a line's description, price and amount, which take a click: Right from a product to its quantity
// and on to the next line's product, Left from a product back to its quantity and on to the line above. An arrow goes
// through a field's text before it leaves the field, so each is pressed until the field sought is reached, and the
// fields that the keyboard comes to are counted once each. Before, the arrows came into those columns and were sent
// back to the quantity, where they stayed, and Left into the line above was sent back to the product it came from.
TEST_F(OrderDesk, ArrowsGoPastTheColumnsShownFromTheProduct) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = order_40_at_its_first_product();
    ASSERT_TRUE(form);
    const auto visited = [&](int key, std::string_view sought) {
        constexpr int most_presses = 40;
        std::vector<std::string> shown{shown_text(program().focus())};
        for (int press = 0; press < most_presses && shown.back() != sought; ++press) {
            press_on_keyboard(key);
            EXPECT_TRUE(went_idle(program(), "after an arrow"));
            if (std::string now = shown_text(program().focus()); now != shown.back()) shown.push_back(std::move(now));
        }
        return shown;
    };
    EXPECT_EQ(visited(VK_RIGHT, "4"), (std::vector<std::string>{"DK200", "3", "SH100", "4"}));
    EXPECT_EQ(visited(VK_LEFT, "DK200"), (std::vector<std::string>{"4", "SH100", "3", "DK200"}));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(form));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A new customer typed ahead in one go, field after field with Tab, keeps each text in its field: Tab from the name
// goes to the contact, past the cards' tabs, which Ctrl+Tab and the mouse turn.
TEST_F(OrderDesk, ANewCustomerIsTypedAheadFieldByField) {
    ASSERT_NO_FATAL_FAILURE(start());
    press_on_keyboard(VK_F2);
    type_on_keyboard("Tern Books\tAl Tern\t6175550111\tal@tern.example\t1 Quay Street\tLowell");
    const HWND form = window_titled("New Customer");
    ASSERT_TRUE(form);
    ASSERT_TRUE(focus_shows("Lowell"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));

    EXPECT_EQ(ask_database(R"(
proc check()
    vars contact(30), phone(10), email(40), street(40), city(20)
    dbms alias contact, phone, email, street, city
    sql select contact, phone, email, street, city from customers where name = 'Tern Books'
    dbms alias
    call report(contact ## "|" ## phone ## "|" ## email ## "|" ## street ## "|" ## city)
)"),
              "Al Tern|6175550111|al@tern.example|1 Quay Street|Lowell\r\n");
}

// Tab from the name goes into the card that shows, at its first field, and Shift+Tab from there back to the name,
// past the cards' tabs both ways; Ctrl+Tab turns the cards. Before, Shift+Tab stopped on the tabs, and Tab from the
// name always went to the contact, turning the account card back to the address.
TEST_F(OrderDesk, TabAndShiftTabGoBetweenTheNameAndTheCardShownPastTheTabs) {
    static constexpr std::string_view name = "The name on invoices and lists";
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = opened_by(VK_F3, "Customer 1");
    ASSERT_TRUE(form);
    ASSERT_TRUE(status_says(name));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("The person to ask for"));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(status_says(name));
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(status_says("Month/day/year"));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(status_says(name));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("Month/day/year"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(form));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// F4 and F3 with the customers minimised bring them back as they were, maximised, under the form that opens for the
// customer selected there. Before, the form came up over a list that showed only its title.
TEST_F(OrderDesk, TheCustomersComeBackUnderTheFormThatFourOrThreeOpens) {
    ASSERT_NO_FATAL_FAILURE(start());
    for (const auto& [key, title] : {std::pair{VK_F4, "New Order"}, std::pair{VK_F3, "Customer 1"}}) {
        SCOPED_TRACE(title);
        PostMessageA(customers(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(wait_until([&] { return IsIconic(customers()) != 0; }));
        const HWND form = opened_by(key, title);
        ASSERT_TRUE(form);
        EXPECT_TRUE(wait_until([&] { return !IsIconic(customers()) && IsZoomed(customers()); }));
        press_on_keyboard(VK_ESCAPE);
        ASSERT_TRUE(closes(form));
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A phone number typed short is refused as the cursor leaves it, and saved once it is whole; so is an e-mail address
// without its @, or whose place has no dot in its name, or a part of it empty. The status line says what each takes,
// and so does each refusal. Before, eight digits were kept, and listed as bare digits; then the refusals said only
// "The field must be filled completely." and "The entry does not have the required form.", naming no field; and
// "al@tern", later "al@tern..example", was kept.
TEST_F(OrderDesk, APhoneNumberTypedShortIsRefusedUntilWhole) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = new_customer_at_the_phone();
    ASSERT_TRUE(form);
    type_on_keyboard("61755501\t");
    ASSERT_TRUE(
        message_box_says("A phone number is the area code and the number, ten digits in all: this one has 8.", "&OK"));
    ASSERT_TRUE(focus_shows("(617) 555-01"));
    // The number typed next takes the refused one's place, as a number typed into a full field does.
    type_on_keyboard("6175550111");
    ASSERT_TRUE(focus_shows("(617) 555-0111"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("An address such as name@example.com"));
    type_on_keyboard("al.tern.example\t");
    ASSERT_TRUE(
        message_box_says("An e-mail address is a name, an @ and the name of its place, such as "
                         "name@example.com: al.tern.example is not one.",
                         "&OK"));
    ASSERT_TRUE(focus_shows("al.tern.example"));
    // The place's name without a dot, and with a part left empty.
    for (const std::string_view refused : {"al@tern", "al@tern..example"}) {
        ASSERT_TRUE(retyped(refused));
        press_on_keyboard(VK_TAB);
        ASSERT_TRUE(
            message_box_says("An e-mail address is a name, an @ and the name of its place, such as "
                             "name@example.com: " +
                                 std::string(refused) + " is not one.",
                             "&OK"));
        ASSERT_TRUE(focus_shows(refused));
    }
    ASSERT_TRUE(retyped("al@tern.example"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
    EXPECT_EQ(ask_database("proc check()\n    vars phone(10), email(40)\n    dbms alias phone, email\n    sql select "
                           "phone, email from customers where name = 'Tern Books'\n    dbms alias\n    call "
                           "report(phone ## \" \" ## email)\n"),
              "6175550111 al@tern.example\r\n");
}

// A key that a field does not take says why on the status line, rather than with the bell alone: a letter in the
// phone's mask or in a quantity. An e-mail address typed past the column's 40 characters is refused whole, saying so.
// Before, it was cut as typed, with only the bell, and saved so where what was left looked like an address.
TEST_F(OrderDesk, AKeyThatAFieldDoesNotTakeSaysWhy) {
    static constexpr std::string_view address = "bartholomew.montgomery@fitzroy.example.com";
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND order = take("PO-8004", "dk100", "$453.60");
    ASSERT_TRUE(order);
    type_on_keyboard("x");
    ASSERT_TRUE(status_says("Error: Enter a number."));
    ASSERT_TRUE(abandoned(order, "Abandon this order?"));

    const HWND form = new_customer_at_the_phone();
    ASSERT_TRUE(form);
    type_on_keyboard("617x");
    ASSERT_TRUE(status_says("Error: That character is not allowed here."));
    type_on_keyboard("5550111\t");
    ASSERT_TRUE(status_says("An address such as name@example.com"));
    type_on_keyboard(address);
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(
        message_box_says("An e-mail address holds at most 40 characters: " + std::string(address) + " has 42.", "&OK"));
    ASSERT_TRUE(focus_shows(address));
    ASSERT_TRUE(retyped("bart@fitzroy.example"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
    EXPECT_EQ(ask_database(reports_the_value("email(40)", "select email from customers where phone = '6175550111'")),
              "bart@fitzroy.example\r\n");
}

// A letter typed over a selected phone is refused, saying why, and leaves the number as it was, still selected: the
// number typed next takes its place. Before, the letter emptied it.
TEST_F(OrderDesk, ALetterTypedOverASelectedPhoneLeavesIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(search("o'brien", "1 found"));
    const HWND form = opened_by(VK_F3, "Customer 15");
    ASSERT_TRUE(form);
    press_on_keyboard(VK_TAB);
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(focus_shows("(617) 555-0101"));
    type_on_keyboard("x");
    ASSERT_TRUE(status_says("Error: That character is not allowed here."));
    ASSERT_TRUE(focus_shows("(617) 555-0101"));
    keep_picture("desk_letter_over_a_selected_phone");
    type_on_keyboard("6175550199");
    ASSERT_TRUE(focus_shows("(617) 555-0199"));
    ASSERT_TRUE(abandoned(form, "Abandon the changes to this customer?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Every customer whose invoices go by e-mail has an address to send them to, as Lakeshore Credit Union shows on their
// form. Before, every customer was to get invoices by e-mail, and none had an address.
TEST_F(OrderDesk, ACustomerSentInvoicesByEmailHasAnAddress) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = found_customer_opened("lakeshore", "Customer 12", "Lakeshore Credit Union");
    ASSERT_TRUE(form);
    for (int field = 0; field < 3; ++field) press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("An address such as name@example.com"));
    EXPECT_TRUE(focus_shows("ben.carter@lakeshorecu.example"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(form));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(R"(
proc check()
    vars sent, without
    dbms alias sent
    sql select count(*) from customers where by_email = 1
    dbms alias without
    sql select count(*) from customers where by_email = 1 and (email is null or email not like '%@%.%')
    dbms alias
    call report(sent ## " " ## without)
)"),
              "16 0\r\n");
}

// A save that a field refuses puts the cursor in that field, on the card that holds it: here a phone typed short and
// left for the account card with Ctrl+Tab, which checks no field. Before, the refusal named the phone while the cursor
// stayed in the date on the account card, where the phone does not show, and what was typed next went into the date.
TEST_F(OrderDesk, ASaveThatAFieldRefusesPutsTheCursorThereOnItsCard) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = new_customer_at_the_phone();
    ASSERT_TRUE(form);
    type_on_keyboard("61755501");
    ASSERT_TRUE(focus_shows("(617) 555-01"));
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(status_says("Month/day/year"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(
        message_box_says("A phone number is the area code and the number, ten digits in all: this one has 8.", "&OK"));
    ASSERT_TRUE(status_says("The area code and the number, ten digits in all"));
    ASSERT_TRUE(focus_shows("(617) 555-01"));
    EXPECT_TRUE(IsWindowVisible(program().focus()));
    // The phone shows selected, so that the number typed takes its place.
    type_on_keyboard("6175550111");
    ASSERT_TRUE(focus_shows("(617) 555-0111"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
    EXPECT_EQ(ask_database(reports_the_value("phone(10)", "select phone from customers where name = 'Tern Books'")),
              "6175550111\r\n");
}

// A text typed to its field's full length waits for Tab, as a shorter one does. Before, a field that filled sent the
// cursor on by itself: the Tab typed after a name of 40 characters went on past the contact, and what was typed next
// landed a field further on, an address in the city, and so on to the Save button, which a blank pressed.
TEST_F(OrderDesk, ATextTypedToItsFieldsFullLengthWaitsForTab) {
    static constexpr std::string_view reference = "PO-2026-0000-1234-56";
    struct Typed {
        std::string_view text;
        std::string_view next;  // what the status line says once Tab has gone on from it
    };
    static constexpr Typed fields[] = {
        {"Wolverhampton & Worcestershire Wholesale", "The person to ask for"},
        {"Bartholomew Montgomery-Fitzroy", "The area code and the number, ten digits in all"},
        {"4155550199", "An address such as name@example.com"},
        {"orders.accounts@wolverhampton.example.uk", "The street and number that invoices go to"},
        {"1234 Northwestern Industrial Estate Road", "The city; the customer list groups by it"},
    };
    static constexpr std::string_view city = "Santa Margarita Park";
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND order = new_order();
    ASSERT_TRUE(order);
    type_on_keyboard(reference);
    ASSERT_TRUE(focus_shows(reference));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("Month/day/year"));
    ASSERT_TRUE(abandoned(order, "Abandon this order?"));

    const HWND form = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(form);
    for (const Typed& field : fields) {
        type_on_keyboard(field.text);
        ASSERT_TRUE(focus_shows(field.text == "4155550199" ? "(415) 555-0199" : field.text));
        press_on_keyboard(VK_TAB);
        ASSERT_TRUE(status_says(field.next)) << "after " << field.text;
    }
    type_on_keyboard(city);
    ASSERT_TRUE(focus_shows(city));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
    EXPECT_EQ(
        ask_database("proc check()\n    vars n(40), c(30), e(40), s(40), t(20)\n    dbms alias n, c, e, s, t\n"
                     "    sql select name, contact, email, street, city from customers where phone = "
                     "'4155550199'\n    dbms alias\n    call report(n ## \"|\" ## c ## \"|\" ## e ## \"|\" ## s ## "
                     "\"|\" ## t)\n"),
        "Wolverhampton & Worcestershire Wholesale|Bartholomew Montgomery-Fitzroy|"
        "orders.accounts@wolverhampton.example.uk|1234 Northwestern Industrial Estate Road|Santa Margarita "
        "Park\r\n");
}

// A value typed to its field's full length waits for Tab too where no value that fills the field is one the form takes:
// the dates, a line's product and quantity, and the credit limit. The cursor stays, and the user puts the value right
// there by typing it over. Before, such a field sent the cursor on by itself once full, to the refusal of what was
// typed, and the keys typed to put it right went elsewhere.
TEST_F(OrderDesk, AValueTypedToItsFieldsFullLengthWaitsThereToBePutRight) {
    struct Typed {
        std::string_view text;  // fills its field
        std::string_view kept;  // typed over it
        std::string_view next;  // what the status line says once Tab has gone on from it
    };
    const auto put_right = [this](const Typed& typed) -> ::testing::AssertionResult {
        type_on_keyboard(typed.text);
        if (!focus_shows(typed.text))
            return ::testing::AssertionFailure() << typed.text << " typed, " << shown_text(program().focus())
                                                 << " shown: " << status_line() << " " << boxes_and_front(program());
        if (!retyped(typed.kept))
            return ::testing::AssertionFailure()
                   << typed.kept << " typed over " << typed.text << ", " << shown_text(program().focus())
                   << " shown: " << boxes_and_front(program());
        press_on_keyboard(VK_TAB);
        return status_says(typed.next);
    };
    static constexpr Typed order_fields[] = {
        {"11/02/202611", "11/02/2026", "A product code, such as CH100"},
        {"DK100XY", "DK100", "How many, from 1 to 999"},
        {"30000000", "3", "A product code, such as CH100"},
    };
    static constexpr Typed account_fields[] = {
        {"03/14/202503", "03/14/2025", "The most they may owe, up to $999,999.00"},
        {"750000000000", "7500", "How soon an invoice is to be paid"},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND order = new_order();
    ASSERT_TRUE(order);
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("Month/day/year"));
    for (const Typed& typed : order_fields) ASSERT_TRUE(put_right(typed));
    ASSERT_TRUE(shows(order, "$1,360.80"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(order)) << boxes_and_front(program());

    const HWND form = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(form);
    type_on_keyboard("Tern Books");
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(status_says("Month/day/year"));
    for (const Typed& typed : account_fields) ASSERT_TRUE(put_right(typed));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
    EXPECT_EQ(ask_database(R"(
proc check()
    vars day, lines, since, limit
    dbms alias day
    sql select ordered from orders where order_no = 41
    dbms alias lines
    sql select count(*) from order_lines where order_no = 41 and code = 'DK100' and quantity = 3
    dbms alias since, limit
    sql select since, credit_limit from customers where name = 'Tern Books'
    dbms alias
    call report(day ## " " ## lines ## " " ## since ## " " ## limit)
)"),
              "11/02/2026 00:00:00 1 03/14/2025 00:00:00 7500\r\n");
}

// In a frame of the desk's normal size, 800 pixels wide, and in one of 640 by 480, the longest things that the status
// line says fit its part for messages beside the database and the time, as they do in the maximised frame, where each
// is measured: the last column of the part that its letters darken. Before, the customer's name said "...no two
// customers share" and stopped at 800; at 640, eight texts of the fields and the File menu were cut.
TEST_F(OrderDesk, TheLongestStatusTextsShowWholeInAFrameOfTheNormalSize) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::vector<HWND> bars = child_windows(frame(), "msctls_statusbar32");
    ASSERT_EQ(bars.size(), 1u);
    const HWND bar = bars.front();
    std::vector<std::pair<std::string, LONG>> ends;
    const auto measure = [&](std::string_view text) {
        ASSERT_TRUE(status_says(text));
        ASSERT_TRUE(painted(bar));
        const RECT part = status_part(bar, 0);
        ASSERT_GT(part.right, part.left) << "no rectangle of the message part";
        const ClientPicture picture(bar);
        LONG end = part.left;
        for (LONG x = part.left; x < part.right; ++x) {
            for (LONG y = part.top; y < part.bottom; ++y) {
                if (is_dark(picture.at(x, y))) end = x;
            }
        }
        ends.emplace_back(text, end);
    };
    const HWND form = into_northfields_note();
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(measure("Enter starts a line"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(form));
    // The keyboard is back on Find, and Shift+Tab goes on to the orders, then the customers.
    ASSERT_NO_FATAL_FAILURE(measure("Finds the customers by name"));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_NO_FATAL_FAILURE(measure("Double-click or Enter opens an order"));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_NO_FATAL_FAILURE(measure("Double-click or press Enter to open the customer"));
    // The File menu opens on its first item; Down goes on past the separator to the invoice and the customer list.
    press_on_keyboard('F', {VK_MENU});
    ASSERT_TRUE(status_says("Add a customer"));
    for (int item = 0; item < 3; ++item) press_on_keyboard(VK_DOWN);
    for (const std::string_view item : {"Delete the selected customer", "Show the selected order's invoice",
                                        "Print the selected order's invoice", "Show the customers by city"}) {
        press_on_keyboard(VK_DOWN);
        ASSERT_NO_FATAL_FAILURE(measure(item));
    }
    press_on_keyboard(VK_ESCAPE);
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(status_says("Double-click or press Enter to open the customer"));
    const HWND added = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(added);
    ASSERT_NO_FATAL_FAILURE(measure("The name"));
    type_on_keyboard("Tern Books");
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(status_says("Month/day/year"));
    press_on_keyboard(VK_TAB);
    ASSERT_NO_FATAL_FAILURE(measure("The most they may owe"));
    ASSERT_TRUE(abandoned(added, "Abandon this customer?"));
    ASSERT_NO_FATAL_FAILURE(over_products_of_a_new_order([&] { measure("Double-click a product"); }));
    ASSERT_TRUE(sales_by_f6());
    ASSERT_NO_FATAL_FAILURE(measure("What each product has sold"));

    PostMessageA(frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
    // The style changes before the frame has its restored size.
    const auto size = [&] {
        RECT outer{};
        GetWindowRect(frame(), &outer);
        return SIZE{outer.right - outer.left, outer.bottom - outer.top};
    };
    ASSERT_TRUE(wait_until([&] { return !IsZoomed(frame()) && size().cx == 800; }))
        << "the frame is " << size().cx << " wide";
    const auto each_fits = [&](std::string_view frame_size) {
        ASSERT_TRUE(painted(bar));
        const RECT part = status_part(bar, 0);
        for (const auto& [text, end] : ends) {
            EXPECT_LT(end, part.right - 2) << '"' << text << "...\" does not fit at " << frame_size;
        }
    };
    ASSERT_NO_FATAL_FAILURE(each_fits("800"));
    SetWindowPos(frame(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(wait_until([&] { return size().cx == 640 && size().cy == 480; }))
        << "the frame is " << size().cx << " by " << size().cy;
    ASSERT_NO_FATAL_FAILURE(each_fits("640 by 480"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Each place of the customer form, of the list of products and of the sales says on the status line what it takes or
// does, as the cursor comes to it: Tab goes through the address card, Ctrl+Tab turns to the account card. Before, the
// sales left the status line empty; then it told to click a heading, which a keyboard cannot.
TEST_F(OrderDesk, EachPlaceOfTheCustomerFormTheProductListAndTheSalesSaysWhatItIsFor) {
    // Reached by Tab from the name, which a new customer must be given before the cursor may leave it.
    static constexpr std::string_view address_card[] = {
        "The person to ask for",
        "The area code and the number, ten digits in all",
        "An address such as name@example.com",
        "The street and number that invoices go to",
        "The city; the customer list groups by it",
    };
    // Reached by Tab from the date, where Ctrl+Tab puts the cursor.
    static constexpr std::string_view account_card[] = {
        "The most they may owe, up to $999,999.00",
        "How soon an invoice is to be paid",
        "Send this customer's invoices by e-mail",
        "Take no new orders from this customer",
    };
    const auto each_says = [this](std::span<const std::string_view> texts) {
        for (const std::string_view text : texts) {
            press_on_keyboard(VK_TAB);
            if (auto said = status_says(text); !said) return said;
        }
        return ::testing::AssertionSuccess();
    };
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(form);
    ASSERT_TRUE(status_says("The name on invoices and lists; no two share one"));
    type_on_keyboard("Tern Books");
    ASSERT_TRUE(each_says(address_card));
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(status_says("Month/day/year"));
    ASSERT_TRUE(each_says(account_card));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("Keep the customer (Ctrl T)"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("Leave the customer without saving (Esc)"));
    ASSERT_TRUE(abandoned(form, "Abandon this customer?"));

    ASSERT_NO_FATAL_FAILURE(over_products_of_a_new_order(
        [&] { EXPECT_TRUE(status_says("Double-click a product, or press Enter, to add it")); }));

    ASSERT_TRUE(sales_by_f6());
    EXPECT_TRUE(status_says("What each product has sold; F6 counts again"));
}

// Up and Down into a field of the customer's form that is typed over on entry show its text selected, as Tab does, so
// that what is typed takes its place: Down from the contact over the phone into the e-mail address, and Up from the
// street back into it. Before, only a cell of a grid was seen to be entered so.
TEST_F(OrderDesk, UpOrDownIntoACustomersFieldSelectsItsText) {
    const HWND form = open_northfields();
    ASSERT_TRUE(form);
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(focus_shows("Carl Jensen"));
    press_on_keyboard(VK_DOWN);
    ASSERT_TRUE(focus_shows("(402) 555-0147"));
    press_on_keyboard(VK_DOWN);
    ASSERT_TRUE(status_says("An address such as name@example.com"));
    ASSERT_TRUE(focus_shows("carl@northfieldfarms.example"));
    type_on_keyboard("orders@northfieldfarms.example");
    EXPECT_TRUE(focus_shows("orders@northfieldfarms.example")) << shown_text(program().focus());
    press_on_keyboard(VK_DOWN);
    ASSERT_TRUE(focus_shows("598 Market Street"));
    press_on_keyboard(VK_UP);
    ASSERT_TRUE(status_says("An address such as name@example.com"));
    type_on_keyboard("carl.jensen@northfieldfarms.example");
    EXPECT_TRUE(focus_shows("carl.jensen@northfieldfarms.example")) << shown_text(program().focus());
    ASSERT_TRUE(abandoned(form, "Abandon the changes to this customer?"));
}

// A phone number kept short by another program does not stand in the way of the customer's other changes: the cursor
// passes it, the customer is saved, and the number stays as it was kept. A number typed over it is checked whole.
TEST_F(OrderDesk, APhoneNumberKeptShortStillLetsTheCustomerBeSaved) {
    ASSERT_NO_FATAL_FAILURE(keep_for_northfields("phone = '50355501'"));
    HWND form = open_northfields();
    ASSERT_TRUE(form);
    ASSERT_TRUE(named_ltd_past_the_phone("(503) 555-01"));
    ASSERT_NO_FATAL_FAILURE(save_northfields_and_read_back(form, "Northfield Farms Ltd|50355501"));

    form = open_northfields();
    ASSERT_TRUE(form);
    type_on_keyboard("\t\t5035550\t");
    ASSERT_TRUE(
        message_box_says("A phone number is the area code and the number, ten digits in all: this one has 7.", "&OK"));
    press_on_keyboard('A', {VK_CONTROL});
    type_on_keyboard("5035550199\t");
    ASSERT_NO_FATAL_FAILURE(save_northfields_and_read_back(form, "Northfield Farms Ltd|5035550199"));
}

// A phone that another program kept with other characters than digits shows on the form as it is kept, also while the
// cursor is in it, where a number typed takes its place and is checked as the cursor leaves. It stays as it is kept
// through the customer's other changes. Before, the form showed "555-0199ab" as "(555) -01-99ab", and later so only
// while the cursor was in it.
TEST_F(OrderDesk, APhoneKeptWithOtherCharactersShowsAsKeptOnTheForm) {
    ASSERT_NO_FATAL_FAILURE(keep_for_northfields("phone = '555-0199ab'"));
    HWND form = open_northfields();
    ASSERT_TRUE(form);
    const auto form_shows = [&](std::string_view text) {
        return wait_until([&] {
            return std::ranges::any_of(child_windows(form), [&](HWND child) { return shown_text(child) == text; });
        });
    };
    EXPECT_TRUE(form_shows("555-0199ab"));
    ASSERT_TRUE(named_ltd_past_the_phone("555-0199ab"));
    EXPECT_TRUE(form_shows("555-0199ab"));
    // Back in the phone, which shows it as it is kept too, the form is saved from there.
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(status_says("The area code and the number, ten digits in all"));
    EXPECT_TRUE(focus_shows("555-0199ab")) << shown_text(program().focus());
    ASSERT_NO_FATAL_FAILURE(save_northfields_and_read_back(form, "Northfield Farms Ltd|555-0199ab"));

    form = open_northfields();
    ASSERT_TRUE(form);
    type_on_keyboard("\t\t");
    ASSERT_TRUE(status_says("The area code and the number, ten digits in all"));
    EXPECT_TRUE(focus_shows("555-0199ab")) << shown_text(program().focus());
    type_on_keyboard("503ab5550\t");
    ASSERT_TRUE(message_box_says(
        "A phone number is the area code and the number, ten digits in all: 503ab5550 is not one.", "&OK"));
    ASSERT_TRUE(focus_shows("503ab5550")) << shown_text(program().focus());
    press_on_keyboard('A', {VK_CONTROL});
    type_on_keyboard("5035550199\t");
    ASSERT_TRUE(status_says("An address such as name@example.com"));
    EXPECT_TRUE(form_shows("(503) 555-0199"));
    ASSERT_NO_FATAL_FAILURE(save_northfields_and_read_back(form, "Northfield Farms Ltd|5035550199"));
}

// A search typed to the field's last character stays in the field, and Enter finds by it. Before, the field went on
// to the list once full, where Enter opened the selected customer instead.
TEST_F(OrderDesk, ASearchThatFillsItsFieldIsFoundByEnter) {
    ASSERT_NO_FATAL_FAILURE(start());
    constexpr std::string_view filling = "Fairweather Insurance Hartford C";
    static_assert(filling.size() == 32);
    ASSERT_TRUE(typed_in_search(filling));
    ASSERT_TRUE(status_says("Type part of a name"));
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(shows(customers(), "0 found")) << boxes_and_front(program());
    EXPECT_TRUE(focus_shows(filling)) << shown_text(program().focus());
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A customer just saved shows selected, so that F4 takes their order: the search stays while it finds them, and gives
// way to the whole list once it no longer does. Before, a new or renamed customer whom the search did not find was
// not listed, and the first customer found showed selected, for whom F4 took the order.
TEST_F(OrderDesk, ACustomerJustSavedShowsSelectedWhateverTheSearch) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(search("bakery", "0 found"));
    const HWND added = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(added);
    type_on_keyboard("Quarry Lane Bakery");
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(added));
    ASSERT_TRUE(shows(customers(), "1 found"));
    ASSERT_TRUE(shows(customers(), "Orders of Quarry Lane Bakery"));

    const HWND renamed = opened_by(VK_F3, "Customer 17");
    ASSERT_TRUE(renamed);
    ASSERT_TRUE(retyped("Riverside Books"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(renamed));
    ASSERT_TRUE(shows(customers(), "17 found"));
    ASSERT_TRUE(shows(customers(), "Orders of Riverside Books"));
    const std::vector<HWND> fields = child_windows(customers(), "ThalvenMultitext");
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(shown_text(fields.front()), "");

    ASSERT_TRUE(takes_new_order_for("Riverside Books"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Whether the screen comes to show a text that ends in `count`.
bool counts(HWND screen, std::string_view count) {
    return wait_until([&] {
        return std::ranges::any_of(child_windows(screen),
                                   [&](HWND control) { return shown_text(control).ends_with(count); });
    });
}

// One read brings only the whole list's first thousand customers by name, and the count says how many there are; a
// customer saved past them whom the search does not find is found by their name, and shows selected. Before, the count
// was that of the customers listed, the whole list did not hold them, and the first customer showed selected, for whom
// F4 took the order. The grid holds the whole thousand, not the 999 rows that a grid holds unless told otherwise.
TEST_F(OrderDesk, ACustomerSavedPastTheWholeListsReachIsFoundByName) {
    ASSERT_NO_FATAL_FAILURE(add_a_thousand_customers(true));
    ASSERT_NO_FATAL_FAILURE(start(false));
    EXPECT_TRUE(counts(customers(), "1000 of 1016 listed"));
    ASSERT_TRUE(search("bakery", "0 found"));
    const HWND added = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(added);
    type_on_keyboard("Quarry Lane Bakery");
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(added));
    ASSERT_TRUE(shows(customers(), "1 found"));
    // The keyboard is back on Find, and the status line says what Find does (it was blank until the cursor moved).
    EXPECT_TRUE(status_says("Finds the customers by name"));

    const HWND renamed = opened_by(VK_F3, "Customer 1100");
    ASSERT_TRUE(renamed);
    ASSERT_TRUE(retyped("Zed Books"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(renamed));
    ASSERT_TRUE(shows(customers(), "Orders of Zed Books"));
    EXPECT_TRUE(shows(customers(), "1 found"));
    ASSERT_TRUE(takes_new_order_for("Zed Books"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Customers that another program wrote without a search key are listed by the empty search, and counted with the
// rest. Before, the count left them out and said "1000 found" of 1,016 customers.
TEST_F(OrderDesk, CustomersWithoutASearchKeyAreCounted) {
    ASSERT_NO_FATAL_FAILURE(add_a_thousand_customers(false));
    ASSERT_NO_FATAL_FAILURE(start(false));
    EXPECT_TRUE(counts(customers(), "1000 of 1016 listed"));
    ASSERT_TRUE(search("bayview", "1 found"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A search typed, what the screen then says it found, and the customer it shows selected, where one is named.
struct Searched {
    std::string_view typed;
    std::string_view found;
    std::string_view selected = {};
};

class CustomerSearch : public OnStore {
protected:
    // Types each search in turn, the first on a Customers screen not searched yet: each finds what it says, and shows
    // its customer selected where it names one.
    void searches_find(std::initializer_list<Searched> searches) {
        bool first = true;
        for (const Searched& each : searches) {
            SCOPED_TRACE(each.typed);
            ASSERT_TRUE(first ? search(each.typed, each.found) : searched_again(each.typed, each.found));
            first = false;
            if (!each.selected.empty()) {
                EXPECT_TRUE(shows(customers(), "Orders of " + std::string(each.selected)));
            }
        }
    }
};

// Where one read does not bring every customer, those that it brings are the first of the list's own order, on every
// store: by the names' letters whatever their capitals or accents, a name before the same name with more after it, and
// customers whom another program wrote without keys among them. Here 990 Able customers, the sample's first seven and
// four that another program wrote come before Harbor Books, the thousandth. Before, the read went by the search key:
// the name in capitals, accents kept, and the contact after it. Abaco Books with its accented capital came after every
// plain letter, Harbor Books West before Harbor Books (contact Zed), and aaron books, written without a key, first on
// the desk's own file and SQLite and last on PostgreSQL.
TEST_P(CustomerSearch, OneReadBringsTheFirstCustomersOfTheListsOrder) {
    ASSERT_NO_FATAL_FAILURE(add_a_thousand_customers(true));
    // The desk's code page writes an A with an acute accent so.
    const std::string abaco =
        "\xc1"
        "baco Books";
    ASSERT_EQ(
        ask_database(reports_once_committed(
            "kept",
            "\n    sql delete from customers where customer_no >= 1090 and customer_no < 1100\n"
            "    sql insert into customers (customer_no, name, credit_limit, on_hold) values \\\n"
            "        (2000, 'aaron books', 1000, 0)\n"
            "    sql insert into customers (customer_no, name, credit_limit, on_hold, search_key) values \\\n"
            "        (2001, '" +
                abaco +
                "', 1000, 0, '\xc1"
                "BACO BOOKS')\n"
                "    sql insert into customers (customer_no, name, contact, credit_limit, on_hold, \\\n"
                "        search_key) values (2002, 'Harbor Books', 'Zed Hale', 1000, 0, 'HARBOR BOOKS ZED HALE')\n"
                "    sql insert into customers (customer_no, name, contact, credit_limit, on_hold, \\\n"
                "        search_key) values (2003, 'Harbor Books West', 'Amy Hale', 1000, 0, \\\n"
                "        'HARBOR BOOKS WEST AMY HALE')\n")),
        "kept\r\n");
    ASSERT_NO_FATAL_FAILURE(start(false));
    EXPECT_TRUE(counts(customers(), "1000 of 1010 listed"));
    EXPECT_TRUE(shows(customers(), "Orders of aaron books"));
    // The numbers as the list shows them: aaron books, Abaco Books, Able 100 first; Granite Peak Outfitters (7) and
    // Harbor Books last.
    const auto reads = [] {
        std::optional<std::string> read = read_from_desk("customers", "customer_no");
        if (read && read->ends_with('\0')) read->pop_back();
        return read && read->starts_with("2000\r\n2001\r\n100\r\n") && read->ends_with("\r\n7\r\n2002\r\n");
    };
    if (!wait_until(reads)) {
        const std::string read = read_from_desk("customers", "customer_no").value_or("");
        ADD_FAILURE() << "the list reads " << read.substr(0, 30) << " ... "
                      << read.substr(read.size() - std::min<size_t>(read.size(), 30));
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The search finds what was typed as it was typed: a percent sign or an underscore is one that a customer's name,
// contact or city holds, not a wildcard, and so is the "!" with which the desk marks them for the store. Before, "_"
// and "%" each found all 16 customers.
TEST_P(CustomerSearch, FindsPercentSignsAndUnderscoresAsTyped) {
    ASSERT_NO_FATAL_FAILURE(started_after_another_program(R"(
    sql update customers set name = 'Meridian_Travel', search_key = 'MERIDIAN_TRAVEL ANA SOUSA MIAMI' \
        where customer_no = 13
    sql update customers set name = 'Northfield 100% Organic', \
        search_key = 'NORTHFIELD 100% ORGANIC CARL JENSEN OMAHA' where customer_no = 14
)"));
    // Each search shows another count, or another customer selected, than the one before.
    ASSERT_NO_FATAL_FAILURE(searches_find({{"_", "1 found", "Meridian_Travel"},
                                           {"!", "0 found"},
                                           {"%", "1 found", "Northfield 100% Organic"},
                                           {"a_t", "0 found"},
                                           {"travel", "1 found", "Meridian_Travel"},
                                           {"100%", "1 found", "Northfield 100% Organic"},
                                           {"portland", "2 found"}}));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The search finds the letters of a name, contact or city whatever accents they are written with, as the list sorts
// them: Ábaco Books, whom another program wrote with the search key that an earlier desk gave them, accent and all,
// by "abaco"; Zoë Café, whom the desk saves, by "zoe"; and "café" typed with its accent finds Zoë Café and Éclair Café,
// written as Ábaco Books was. Before, the search compared capitals alone, and "abaco" found nobody, though the list
// has Ábaco Books among the A's. Luz Books, whose contact JOSÉ RUIZ an earlier desk keyed so, in keys that a server's
// capitals of their texts make too, is found by "jose ruiz": where a server looks for the keys that may not fit, it
// takes those holding letters beyond ASCII.
TEST_P(CustomerSearch, FindsTheLettersWhateverTheirAccents) {
    // The desk's code page writes the accented letters so.
    const std::string abaco =
                          "\xc1"
                          "baco Books",
                      eclair =
                          "\xc9"
                          "clair Caf\xe9",
                      zoe =
                          "Zo\xeb"
                          " Caf\xe9";
    ASSERT_NO_FATAL_FAILURE(started_after_another_program(
        "\n    sql insert into customers (customer_no, name, credit_limit, on_hold, search_key) "
        "values (17, '" +
            abaco +
            "', 1000, 0, '\xc1"
            "BACO BOOKS')\n"
            "    sql insert into customers (customer_no, name, credit_limit, on_hold, search_key) "
            "values (18, '" +
            eclair +
            "', 1000, 0, '\xc9"
            "CLAIR CAF\xc9')\n"
            "    sql insert into customers (customer_no, name, contact, city, credit_limit, on_hold, search_key, \\\n"
            "        city_key, name_key) values (19, 'Luz Books', 'JOS\xc9 RUIZ', 'Eugene', 1000, 0, \\\n"
            "        'LUZ BOOKS JOS\xc9 RUIZ EUGENE', 'EUGENE', 'LUZ BOOKS')\n",
        false));
    ASSERT_TRUE(search("jose ruiz", "1 found"));
    EXPECT_TRUE(shows(customers(), "Orders of Luz Books"));
    ASSERT_TRUE(searched_again("abaco", "1 found"));
    EXPECT_TRUE(shows(customers(), "Orders of " + abaco));
    const HWND form = new_customer_named(zoe);
    ASSERT_TRUE(form);
    ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    ASSERT_TRUE(searched_again("zoe", "1 found"));
    EXPECT_TRUE(shows(customers(), "Orders of " + zoe));
    // Typed as a keyboard with the letter gives it, in the desk's code page.
    const std::vector<HWND> fields = child_windows(customers(), "ThalvenMultitext");
    ASSERT_EQ(fields.size(), 1u);
    click(fields.front());
    press_on_keyboard('A', {VK_CONTROL});
    for (const char character : std::string_view("caf\xe9"))
        PostMessageA(program().focus(), WM_CHAR, static_cast<unsigned char>(character), 1);
    ASSERT_TRUE(focus_shows("caf\xe9"));
    press_on_keyboard(VK_RETURN);
    EXPECT_TRUE(shows(customers(), "2 found"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A customer whom another program renamed, or moved to another city, is found and listed by what they are now: the
// desk makes their keys again as it starts. Before, they kept the keys of what they were until the desk saved them:
// the search found Alder & Finch Architects, renamed Zenith Architects, by "finch" and not by "zenith", and the printed
// list had them among the A's, and Harbor Light Hotel, moved to Augusta, still in Portland.
TEST_P(CustomerSearch, ACustomerThatAnotherProgramChangedIsFoundAndListedAsTheyAreNow) {
    ASSERT_NO_FATAL_FAILURE(started_after_another_program(R"(
    sql update customers set name = 'Zenith Architects' where customer_no = 1
    sql update customers set city = 'Augusta' where customer_no = 8
)"));
    ASSERT_NO_FATAL_FAILURE(searches_find({{"zenith", "1 found", "Zenith Architects"},
                                           {"finch", "0 found"},
                                           {"augusta", "1 found", "Harbor Light Hotel"}}));
    ASSERT_NO_FATAL_FAILURE(quit());
    // What the printed list orders them by.
    EXPECT_EQ(ask_database(R"(
proc check()
    vars number, name_key(40), city_key(24)
    for number = 1 while number <= 8 step 7
    {
        dbms alias name_key, city_key
        sql select name_key, city_key from customers where customer_no = :number
        dbms alias
        call report(name_key ## "|" ## city_key)
    }
)"),
              "ZENITH ARCHITECTS|PORTLAND\r\nHARBOR LIGHT HOTEL|AUGUSTA\r\n");
}

// On a server another program may rename a customer while the desk runs: the search that lists them by the keys of
// their old name, or the whole list, gives them the keys of what they are now, and reads again. Before, they kept the
// old keys until the desk started again or printed the list: "finch" found Zenith Architects, "zenith" nobody.
class CustomerSearchOnAServer : public CustomerSearch {
protected:
    // Another program runs `statements` while the desk runs. The searches `first` find what they say; then the whole
    // list is read, as Ctrl+PgDn and Enter on Find give it, and the searches `then` find what they say.
    void found_once_listed(std::string_view statements, std::initializer_list<Searched> first,
                           std::initializer_list<Searched> then) {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(ask_database(reports_once_committed("kept", statements)), "kept\r\n");
        ASSERT_NO_FATAL_FAILURE(searches_find(first));
        press_on_keyboard(VK_NEXT, {VK_CONTROL});
        ASSERT_TRUE(wait_until([&] { return !showing(customers(), "1 found"); })) << desk_state(program());
        press_on_keyboard(VK_RETURN);
        ASSERT_TRUE(shows(customers(), "16 found")) << desk_state(program());
        ASSERT_NO_FATAL_FAILURE(searches_find(then));
        ASSERT_NO_FATAL_FAILURE(quit());
    }
};

TEST_P(CustomerSearchOnAServer, ACustomerRenamedWhileTheDeskRunsIsListedAsTheyAreNow) {
    ASSERT_NO_FATAL_FAILURE(found_once_listed(R"(
    sql update customers set name = 'Zenith Architects' where customer_no = 1
    sql update customers set name = 'Yarrow Hotel' where customer_no = 8
)",
                                              {{"finch", "0 found"}, {"zenith", "1 found", "Zenith Architects"}},
                                              {{"harbor light", "0 found"}, {"yarrow", "1 found", "Yarrow Hotel"}}));
    EXPECT_EQ(ask_database(reports_the_value("name_key(40)", "select name_key from customers where customer_no = 8")),
              "YARROW HOTEL\r\n");
}

// So is a customer whom another program gives another contact or city while the desk runs: a search by the new words
// finds them once a list has read them, as it finds a renamed customer. Before, the list gave keys again only to those
// whose names no longer fit: "marsh" still found Cedar Ridge School, now Wren Castillo's, and "castillo" nobody.
TEST_P(CustomerSearchOnAServer, ACustomerGivenAnotherContactOrCityWhileTheDeskRunsIsFoundByThem) {
    ASSERT_NO_FATAL_FAILURE(
        found_once_listed(R"(
    sql update customers set contact = 'Wren Castillo' where customer_no = 3
    sql update customers set city = 'Laramie' where customer_no = 7
)",
                          {{"marsh", "0 found"}, {"castillo", "1 found", "Cedar Ridge School"}},
                          {{"denver", "0 found"}, {"laramie", "1 found", "Granite Peak Outfitters"}}));
}

// The first search after another program renamed a customer, or gave them another contact or city, finds them by what
// they are now, before any list has read them, and gives them their keys as it lists them. Before, it looked only in
// the keys of what they were: "castillo", "laramie" and "zenith" found nobody until a list had read those customers.
TEST_P(CustomerSearchOnAServer, ACustomerChangedWhileTheDeskRunsIsFoundByTheFirstSearchForTheirNewWords) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database(reports_once_committed("kept", R"(
    sql update customers set name = 'Zenith Architects' where customer_no = 1
    sql update customers set contact = 'Wren Castillo' where customer_no = 3
    sql update customers set city = 'Laramie' where customer_no = 7
)")),
              "kept\r\n");
    ASSERT_NO_FATAL_FAILURE(searches_find({{"castillo", "1 found", "Cedar Ridge School"},
                                           {"laramie", "1 found", "Granite Peak Outfitters"},
                                           {"zenith", "1 found", "Zenith Architects"},
                                           {"finch", "0 found"},
                                           {"marsh", "0 found"}}));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(
        ask_database(reports_the_value("search_key(92)", "select search_key from customers where customer_no = 3")),
        "CEDAR RIDGE SCHOOL WREN CASTILLO BOISE\r\n");
}

// Ctrl+PgDn clears the fields, the search with them, leaves the buttons their captions, and lists everyone again, as
// Esc does. Before, the list kept its rows with their names, contacts and cities emptied, and the orders' list its rows
// emptied, until Enter found again; F4 meanwhile told that the customer had no orders.
TEST_F(OrderDesk, ClearingTheFieldsKeepsTheButtonsCaptions) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(search("bayview", "1 found"));
    press_on_keyboard(VK_NEXT, {VK_CONTROL});
    ASSERT_TRUE(shows(customers(), "16 found")) << desk_state(program());
    for (const std::string_view shown : {"Find", "Orders of Bayview Dental Group"})
        EXPECT_TRUE(shows(customers(), shown)) << shown;
    EXPECT_TRUE(focus_shows(""));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Ctrl+PgDn clears what was typed into a form, and leaves what the form is of: the customer's form keeps its cards'
// tabs, and order 40 its customer and numbers, so that its reference, date and a line typed again save it, the line in
// place of the two it had. Before, the tabs showed blank until the form closed, and the order was refused as of a
// customer who no longer existed.
TEST_F(OrderDesk, ClearingAFormKeepsWhatItIsOf) {
    // The strip of the customer's tabs, above the fields of the cards.
    constexpr LONG strip_height = 16;
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND customer = opened_by(VK_F3, "Customer 1");
    ASSERT_TRUE(customer);
    ASSERT_TRUE(focus_shows("Alder & Finch Architects"));
    const std::vector<HWND> tabs = child_windows(customer, "SysTabControl32");
    ASSERT_EQ(tabs.size(), 1u);
    const auto strip = [&] {
        const Picture tab = Picture::of_screen(tabs.front());
        return tab.part({0, 0, tab.width(), strip_height});
    };
    const Picture before = strip();
    press_on_keyboard(VK_NEXT, {VK_CONTROL});
    ASSERT_TRUE(focus_shows("")) << desk_state(program());
    EXPECT_TRUE(wait_until([&] { return strip() == before; })) << "the cards' tabs show otherwise once cleared";
    ASSERT_TRUE(abandoned(customer, "Abandon the changes to this customer?"));

    const HWND order = open_order_40();
    ASSERT_TRUE(order);
    press_on_keyboard(VK_NEXT, {VK_CONTROL});
    ASSERT_TRUE(focus_shows("")) << desk_state(program());
    EXPECT_TRUE(shows(order, "Alder && Finch Architects"));
    EXPECT_TRUE(shows(order, "$0.00")) << "the totals still count the lines cleared";
    type_on_keyboard("PO-4620B");
    ASSERT_TRUE(focus_shows("PO-4620B"));
    ASSERT_TRUE(next_retyped("", "10/25/2026"));
    ASSERT_TRUE(next_retyped("", "LP100"));
    ASSERT_TRUE(next_retyped("1", "3"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(order, "$125.55"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(order)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(order_40_lines), "1 LP100 3,   ,   ; PO-4620B 12555\r\n");
}

// Alt+Space opens the system menu of the window in front: the frame's over the Customers screen, and an order form's
// own while that keeps the frame disabled, whose Close leaves the form as its close box does.
TEST_F(OrderDesk, AltSpaceOpensTheSystemMenuOfTheWindowInFront) {
    ASSERT_NO_FATAL_FAILURE(start());
    const DWORD thread = GetWindowThreadProcessId(frame(), nullptr);
    const auto menu_state = [&] {
        GUITHREADINFO info{.cbSize = sizeof info};
        if (!GetGUIThreadInfo(thread, &info)) info.flags = 0;
        return info;
    };
    constexpr DWORD menu_modes = GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE;
    // The window's menu is open, and drops from the left end of its caption, as its system menu does.
    const auto system_menu_of = [&](HWND window) {
        constexpr LONG icon_reach = 40;
        return wait_until([&] {
            const GUITHREADINFO info = menu_state();
            if ((info.flags & menu_modes) == 0 || info.hwndMenuOwner != window) return false;
            RECT place{};
            GetWindowRect(window, &place);
            return std::ranges::any_of(child_windows(nullptr, "#32768"), [&](HWND menu) {
                RECT dropped{};
                GetWindowRect(menu, &dropped);
                return IsWindowVisible(menu) && dropped.left >= place.left && dropped.left < place.left + icon_reach &&
                       dropped.top > place.top && dropped.top < place.top + icon_reach;
            });
        });
    };
    press_on_keyboard(VK_SPACE, {VK_MENU});
    EXPECT_TRUE(system_menu_of(frame()));
    // Escape closes the menu, and a second one leaves the bar.
    press_on_keyboard(VK_ESCAPE);
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return (menu_state().flags & menu_modes) == 0; }));

    const HWND order = new_order();
    ASSERT_TRUE(order);
    const HWND field = program().focus();
    // The deletes act on the Customers screen alone: their keys reach nothing past the form, so no question comes
    // before its menu.
    press_on_keyboard(VK_F4, {VK_SHIFT});
    press_on_keyboard(VK_F2, {VK_SHIFT});
    press_on_keyboard(VK_SPACE, {VK_MENU});
    ASSERT_TRUE(system_menu_of(order));
    // Escape closes the form's menu, a second one leaves its caption, and the field has the keys again; Alt alone
    // opens nothing on the form.
    press_on_keyboard(VK_ESCAPE);
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return (menu_state().flags & menu_modes) == 0 && program().focus() == field; }));
    press_on_keyboard(VK_MENU);
    ASSERT_TRUE(retyped("7"));
    EXPECT_EQ(menu_state().flags & menu_modes, 0u);
    press_on_keyboard(VK_SPACE, {VK_MENU});
    ASSERT_TRUE(system_menu_of(order));
    press_on_keyboard('C');
    ASSERT_TRUE(message_box_says("Abandon this order?", "&Yes"));
    EXPECT_TRUE(closes(order));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Alt+Space while a form is moved from the keyboard opens no menu within the move: Esc ends the move, the form goes
// back where it was, and its close box asks before the customer typed in goes. Before, the form's system menu opened
// again within the move, which went on past that menu with the window system telling it no more: the form followed
// the arrows still, and its close box did nothing until the user ended a move that nothing showed.
TEST_F(OrderDesk, AltSpaceWithinAKeyboardMoveOpensNoMenu) {
    ASSERT_NO_FATAL_FAILURE(start());
    const DWORD thread = GetWindowThreadProcessId(frame(), nullptr);
    const auto in_mode = [&](DWORD modes) {
        GUITHREADINFO info{.cbSize = sizeof info};
        return GetGUIThreadInfo(thread, &info) && (info.flags & modes) != 0;
    };
    constexpr DWORD menu_modes = GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE;
    const auto place_of = [](HWND window) {
        RECT place{};
        GetWindowRect(window, &place);
        return place;
    };
    const HWND form = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(form);
    ASSERT_TRUE(wait_until([&] { return IsChild(form, program().focus()); }));
    ASSERT_TRUE(retyped("s"));
    const RECT before = place_of(form);

    // Move, the first entry of the form's system menu, and a step to the right.
    press_on_keyboard(VK_SPACE, {VK_MENU});
    ASSERT_TRUE(wait_until([&] { return in_mode(menu_modes); }));
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(wait_until([&] { return in_mode(GUI_INMOVESIZE) && !in_mode(menu_modes); }));
    press_on_keyboard(VK_RIGHT);
    ASSERT_TRUE(wait_until([&] {
        const RECT now = place_of(form);
        return !EqualRect(&before, &now);
    })) << "the arrow did not move the form";

    press_on_keyboard(VK_SPACE, {VK_MENU});
    press_on_keyboard(VK_ESCAPE);
    EXPECT_TRUE(wait_until([&] {
        const RECT now = place_of(form);
        return !in_mode(GUI_INMOVESIZE | menu_modes) && EqualRect(&before, &now);
    })) << "the move goes on";
    PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(message_box_says("Abandon this customer?", "&Yes"));
    EXPECT_TRUE(closes(form));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Alt+- opens the menu of the inner window whose field has the keyboard: the maximised Customers' from the first entry
// of the frame's bar, and, restored, its own below its caption; what is chosen there is done to Customers. Before, it
// opened nothing while the field had the keyboard. The maximised one's is a menu of the bar: Right moves on to the
// bar's next menu and Left back to it, as on the bar; before, they left the user in it.
TEST_F(OrderDesk, AltMinusOpensTheMenuOfTheInnerWindowWhoseFieldHasTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The bar's next menu drops right of the window's icon, which stands first on the bar.
    constexpr LONG reach = 8;
    // The one menu shown drops with its top left corner near that point, or, with `beside`, right of it.
    const auto only_menu_drops_at = [](POINT corner, bool beside = false) {
        return wait_until([&] {
            std::vector<RECT> shown;
            for (HWND menu : child_windows(nullptr, "#32768")) {
                RECT dropped{};
                if (IsWindowVisible(menu) && GetWindowRect(menu, &dropped)) shown.push_back(dropped);
            }
            if (shown.size() != 1) return false;
            const LONG across = shown.front().left - corner.x;
            return std::abs(shown.front().top - corner.y) < reach &&
                   (beside ? across > reach : std::abs(across) < reach);
        });
    };
    const auto field_has_keyboard = [&] { return wait_until([&] { return IsChild(customers(), program().focus()); }); };
    const auto client_corner = [](HWND window) {
        POINT corner{};
        ClientToScreen(window, &corner);
        return corner;
    };
    ASSERT_TRUE(IsZoomed(customers()));
    ASSERT_TRUE(field_has_keyboard());
    // Below the frame's bar, where its client begins; the frame's own menu would drop over the bar.
    press_on_keyboard(VK_OEM_MINUS, {VK_MENU});
    EXPECT_TRUE(only_menu_drops_at(client_corner(frame())));
    press_on_keyboard(VK_RIGHT);
    EXPECT_TRUE(only_menu_drops_at(client_corner(frame()), true)) << "Right did not move on to the bar's next menu";
    press_on_keyboard(VK_LEFT);
    EXPECT_TRUE(only_menu_drops_at(client_corner(frame())));
    // Restored or maximised, Customers is on show with its field keeping the keyboard: while the frame changes, it
    // counts as hidden.
    const auto customers_on_show = [&](bool maximised) {
        return wait_until([&] {
            return (IsZoomed(customers()) != FALSE) == maximised && IsWindowVisible(customers()) &&
                   IsChild(customers(), program().focus());
        });
    };
    press_on_keyboard('R');
    ASSERT_TRUE(customers_on_show(false)) << desk_state(program());

    press_on_keyboard(VK_OEM_MINUS, {VK_MENU});
    EXPECT_TRUE(only_menu_drops_at(client_corner(customers())));
    press_on_keyboard('X');
    ASSERT_TRUE(customers_on_show(true)) << desk_state(program());
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A double click on the tool bar's open customer opens two customer forms, the second over the first with the list
// brought up between them. Once the one in front has closed by its close box, the other stands in front of the frame,
// where a click reaches it: a click on its caption brings it up, to take the keyboard and block the list until Esc
// closes it, and a click on its close box closes it. Before, the first form stayed open behind the frame; then, in
// front of it, each click on it gave the input back to the list below which it stayed, and nothing reached or closed
// it.
TEST_F(OrderDesk, AFormLeftOpenUnderOneClosedByItsCloseBoxComesUpAtAClick) {
    constexpr POINT open_customer{67, 33};  // the tool bar's button, in the frame
    const auto forms_shown = [] {
        std::vector<HWND> forms;
        for (HWND form : child_windows(nullptr, "kovdlg")) {
            if (IsWindowVisible(form)) forms.push_back(form);
        }
        return forms;
    };
    for (const LRESULT clicked : {HTCAPTION, HTCLOSE}) {
        SCOPED_TRACE(clicked == HTCAPTION ? "its caption" : "its close box");
        ASSERT_NO_FATAL_FAILURE(start());
        {
            // Both presses are read before the first form opens, however loaded the machine.
            const HeldThread held(frame());
            ASSERT_TRUE(held);
            double_click(frame(), open_customer);
        }
        std::vector<HWND> forms;
        ASSERT_TRUE(wait_until([&] {
            forms = forms_shown();
            return forms.size() == 2;
        })) << forms.size()
            << " forms open; " << desk_state(program());
        ASSERT_TRUE(program().comes_to_rest());
        const bool first_in_front = lies_in_front_of(forms[0], forms[1]);
        const HWND top = first_in_front ? forms[0] : forms[1];
        const HWND under = first_in_front ? forms[1] : forms[0];
        const std::optional<POINT> close = caption_button(top, HTCLOSE);
        ASSERT_TRUE(close);
        click(GetDesktopWindow(), *close);
        ASSERT_TRUE(closes(top));
        ASSERT_TRUE(program().comes_to_rest());
        RECT place{};
        GetWindowRect(under, &place);
        const POINT caption{(place.left + place.right) / 2, place.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2};
        ASSERT_TRUE(wait_until([&] { return lies_in_front_of(under, frame()) && WindowFromPoint(caption) == under; }))
            << "the form left open stands behind the frame; " << desk_state(program());

        if (clicked == HTCLOSE) {
            const std::optional<POINT> its_close = caption_button(under, HTCLOSE);
            ASSERT_TRUE(its_close);
            click(GetDesktopWindow(), *its_close);
            EXPECT_TRUE(closes(under)) << desk_state(program());
        } else {
            click(GetDesktopWindow(), caption);
            const auto up = [&] {
                return GetForegroundWindow() == under && IsChild(under, program().focus()) && !IsWindowEnabled(frame());
            };
            EXPECT_TRUE(wait_until(up) && program().comes_to_rest() && up())
                << "the form did not come up; " << desk_state(program());
            EXPECT_TRUE(status_says("The name on invoices and lists"));
            press_key(VK_ESCAPE);
            EXPECT_TRUE(closes(under)) << desk_state(program());
        }
        ASSERT_NO_FATAL_FAILURE(quit());
    }
}

// F1 just after Esc closed the frame's menu, which leaves its bar chosen, shows the guide as F1 does elsewhere. Before,
// the first F1 only left the bar.
TEST_F(OrderDesk, F1AfterTheFramesMenuWasClosedShowsTheGuide) {
    ASSERT_NO_FATAL_FAILURE(start());
    const DWORD thread = GetWindowThreadProcessId(frame(), nullptr);
    const auto in_menu = [&] {
        GUITHREADINFO info{.cbSize = sizeof info};
        return GetGUIThreadInfo(thread, &info) && (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0;
    };
    press_on_keyboard(VK_SPACE, {VK_MENU});
    ASSERT_TRUE(wait_until([&] { return !child_windows(nullptr, "#32768").empty() && in_menu(); }));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] {
        const std::vector<HWND> menus = child_windows(nullptr, "#32768");
        return std::ranges::none_of(menus, [](HWND menu) { return IsWindowVisible(menu); });
    }));
    ASSERT_TRUE(opened_and_closed_by_escape(VK_F1, "Using the Order Desk"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Alt+F4 over a form does what the form's Close does: a form left as it was closes at once, one that holds changes asks
// first, and No keeps it. Over the lists it closes the desk.
TEST_F(OrderDesk, AltF4ClosesTheWindowInFront) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Over the product list it closes the list alone, and the form under it has the keyboard again.
    const auto [untouched, products] = products_over_a_new_order();
    ASSERT_TRUE(products);
    ASSERT_TRUE(wait_until([&] { return GetAncestor(program().focus(), GA_ROOT) == products; }))
        << "the product list has no keyboard";
    press_on_keyboard(VK_F4, {VK_MENU});
    ASSERT_TRUE(closes(products));
    ASSERT_TRUE(wait_until([&] { return GetAncestor(program().focus(), GA_ROOT) == untouched; }))
        << "the order form has no keyboard: it is " << (IsWindowVisible(untouched) ? "shown" : "gone");
    press_on_keyboard(VK_F4, {VK_MENU});
    ASSERT_TRUE(closes(untouched));

    const HWND order = new_order();
    ASSERT_TRUE(order);
    ASSERT_TRUE(retyped("PO-9"));
    press_on_keyboard(VK_F4, {VK_MENU});
    ASSERT_TRUE(message_box_says("Abandon this order?", "&No"));
    ASSERT_TRUE(IsWindowVisible(order));
    press_on_keyboard(VK_F4, {VK_MENU});
    ASSERT_TRUE(message_box_says("Abandon this order?", "&Yes"));
    ASSERT_TRUE(closes(order));

    const HWND customer = opened_by(VK_F3, "Customer 1");
    ASSERT_TRUE(customer);
    ASSERT_TRUE(retyped("Alder Finch"));
    press_on_keyboard(VK_F4, {VK_MENU});
    ASSERT_TRUE(message_box_says("Abandon the changes to this customer?", "&Yes"));
    ASSERT_TRUE(closes(customer));

    press_on_keyboard(VK_F4, {VK_MENU});
    ASSERT_TRUE(message_box_says("Do you want to close the application?", "&Yes"));
    EXPECT_EQ(program().wait_for_exit(), 0u);
}

// The user's session ends over a form that holds changes only when the user says so; over one that holds none, or the
// lists alone, it ends without a question. The product list asks for the order under it. A new order asks once
// anything is typed into it, a line or not.
TEST_F(OrderDesk, TheSessionEndsOverChangesOnlyWhenTheUserSaysSo) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Sent as the system sends it, which waits for the answer while the user reads the question.
    const auto end_session = [&] {
        return std::async(std::launch::async, [window = frame()] {
            constexpr UINT wait_ms = 60000;
            DWORD_PTR answer = 0;
            SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, wait_ms, &answer);
            return answer;
        });
    };
    // The session's end asks `question`; `button` answers it, and `ends` is what the frame then says to the system.
    const auto end_session_asks = [&](const char* question, const char* button, DWORD_PTR ends) {
        std::future<DWORD_PTR> answer = end_session();
        ASSERT_TRUE(message_box_says(question, button));
        EXPECT_EQ(answer.get(), ends);
    };
    // The window that `key` opens over a changed form, titled `title`, asks `question` as well; Esc then closes it.
    const auto covered_asks = [&](int key, const char* title, const char* question) {
        const HWND cover = opened_by(key, title);
        ASSERT_TRUE(cover) << title;
        ASSERT_NO_FATAL_FAILURE(end_session_asks(question, "&No", 0));
        press_on_keyboard(VK_ESCAPE);
        ASSERT_TRUE(closes(cover)) << title;
    };
    EXPECT_EQ(end_session().get(), 1u);

    const HWND order = open_order_40();
    ASSERT_TRUE(order);
    EXPECT_EQ(end_session().get(), 1u);
    const HWND products = opened_by(VK_F7, "Products");
    ASSERT_TRUE(products);
    EXPECT_EQ(end_session().get(), 1u);
    // WB100, the last of the eight.
    for (int row = 1; row < 8; ++row) press_on_keyboard(VK_DOWN);
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(closes(products));
    ASSERT_TRUE(shows(order, "$2,714.31"));
    ASSERT_NO_FATAL_FAILURE(end_session_asks("Abandon the changes to this order?", "&No", 0));
    ASSERT_TRUE(IsWindowVisible(order));
    // The product list, open over the changed order, asks for it.
    ASSERT_NO_FATAL_FAILURE(covered_asks(VK_F7, "Products", "Abandon the changes to this order?"));
    // So does the guide.
    ASSERT_NO_FATAL_FAILURE(covered_asks(VK_F1, "Using the Order Desk", "Abandon the changes to this order?"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(message_box_says("Abandon the changes to this order?", "&Yes"));
    ASSERT_TRUE(closes(order));

    // A new order holds what was typed into it before it has a line: its Esc asks too.
    const HWND taken = new_order();
    ASSERT_TRUE(taken);
    type_on_keyboard("PO-7");
    ASSERT_TRUE(focus_shows("PO-7"));
    ASSERT_NO_FATAL_FAILURE(end_session_asks("Abandon this order?", "&No", 0));
    ASSERT_TRUE(abandoned(taken, "Abandon this order?"));

    const HWND customer = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(customer);
    EXPECT_EQ(end_session().get(), 1u);
    type_on_keyboard("Quayside Bakery");
    ASSERT_TRUE(focus_shows("Quayside Bakery"));
    ASSERT_NO_FATAL_FAILURE(end_session_asks("Abandon this customer?", "&No", 0));
    // The guide, opened over the changed customer, asks for it too.
    ASSERT_NO_FATAL_FAILURE(covered_asks(VK_F1, "Using the Order Desk", "Abandon this customer?"));
    ASSERT_NO_FATAL_FAILURE(end_session_asks("Abandon this customer?", "&Yes", 1));
    ASSERT_TRUE(IsWindowVisible(customer));
    ASSERT_TRUE(abandoned(customer, "Abandon this customer?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A search that finds nobody leaves both lists empty, with no row shown selected.
TEST_F(OrderDesk, AnEmptyListShowsNoRowSelected) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The list paints its selection after the desk is ready for keys.
    ASSERT_TRUE(wait_until([&] { return current_row(customer_grid()).has_value(); }));
    ASSERT_TRUE(search("nobody", "0 found"));
    ASSERT_TRUE(shows(customers(), "Orders"));
    for (const HWND grid : child_windows(customers(), "KOVGRID")) {
        EXPECT_TRUE(wait_until([&] { return !current_row(grid); }));
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The lists take the height that the frame gives the customers' window, by whole rows, and the window then needs no
// scroll bar: they end close above its bottom edge when the desk starts maximised, when the frame is restored, and
// when it is maximised again, and keep the width of their columns. The heading between them moves with them and
// shows whole. The selected customer, the last, stays selected and in view when the list shrinks below that row, also
// with the keyboard in the search. Before, the list then kept its first row, and the selected one went out of view.
TEST_F(OrderDesk, TheListsFollowTheWindowsHeight) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto lists = [&] { return grids_down(customers()); };
    ASSERT_EQ(lists().size(), 2u);
    const auto size_of = [](HWND window) {
        RECT place{};
        GetWindowRect(window, &place);
        return SIZE{place.right - place.left, place.bottom - place.top};
    };
    // A list keeps back less than a row of its share of the window's height, so less than a row for each list is
    // left below the lower one, besides the margin that the screen has there; and nothing of either list is hidden.
    constexpr LONG row = 19;  // of the sample's font
    constexpr LONG margin = 13;
    const auto fills_window = [&] {
        RECT client{};
        GetClientRect(customers(), &client);
        MapWindowPoints(customers(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        RECT lower{};
        GetWindowRect(lists().back(), &lower);
        const bool scrolled = (GetWindowLongA(customers(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL)) != 0;
        return !scrolled && lower.bottom <= client.bottom && client.bottom - lower.bottom < 2 * row + margin;
    };
    const auto heading = [&] {
        for (const HWND label : child_windows(customers(), "Static")) {
            if (window_text(label).starts_with("Orders of ")) return label;
        }
        return HWND{};
    };
    // Below the upper list and whole: what shows, once the window has painted what waited, is what it paints anew.
    const auto heading_shows_whole = [&] {
        RECT upper{};
        RECT place{};
        GetWindowRect(lists().front(), &upper);
        GetWindowRect(heading(), &place);
        if (place.top < upper.bottom || !painted(customers())) return false;
        const Picture shown = Picture::of_screen(heading());
        RedrawWindow(heading(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
        return painted(heading()) && shown == Picture::of_screen(heading());
    };
    ASSERT_TRUE(wait_until(fills_window));
    ASSERT_NE(heading(), nullptr);
    EXPECT_TRUE(heading_shows_whole());
    const SIZE customers_list = size_of(lists().front());
    const SIZE orders_list = size_of(lists().back());
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says(in_customers));
    for (int row = 1; row < 16; ++row) press_on_keyboard(VK_DOWN);
    ASSERT_TRUE(shows(customers(), "Orders of Pinecrest Veterinary"));
    const auto last_customer_is_selected = [&] {
        const HWND form = opened_by(VK_F3, "Customer 16");
        if (!form || !focus_shows("Pinecrest Veterinary")) return false;
        press_on_keyboard(VK_ESCAPE);
        return closes(form) && wait_until([&] { return current_row(customer_grid()).has_value(); });
    };

    // The keyboard in the search, as after a save: the list's selected row has no cursor to follow.
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(status_says("Type part of a name"));
    choose_on_keyboard(VK_SPACE, 'R');
    EXPECT_TRUE(wait_until([&] { return size_of(lists().front()).cy < customers_list.cy && fills_window(); }));
    EXPECT_LT(size_of(lists().back()).cy, orders_list.cy);
    EXPECT_EQ(size_of(lists().front()).cx, customers_list.cx);
    for (const HWND grid : lists()) EXPECT_TRUE(wait_until([&] { return columns_fill(grid); }));
    EXPECT_TRUE(heading_shows_whole());
    EXPECT_LT(shown_rows(customer_grid()), 16);
    // In view as the frame is restored, before anything else reads the list again.
    EXPECT_TRUE(wait_until([&] { return current_row(customer_grid()).has_value(); }));
    EXPECT_TRUE(last_customer_is_selected());

    // Grown again from other sizes, a list may take a row more than before.
    const auto within_a_row = [&](LONG size, LONG before) { return size >= before && size <= before + row; };
    choose_on_keyboard(VK_SPACE, 'X');
    EXPECT_TRUE(wait_until([&] {
        return within_a_row(size_of(lists().front()).cy, customers_list.cy) &&
               within_a_row(size_of(lists().back()).cy, orders_list.cy) && fills_window();
    })) << size_of(lists().front()).cy
        << " " << size_of(lists().back()).cy << " of " << customers_list.cy << " " << orders_list.cy << ", filled "
        << fills_window();
    EXPECT_TRUE(heading_shows_whole());
    EXPECT_TRUE(last_customer_is_selected());
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A search and its orders read while the frame is maximised, and the frame then restored: each list, in fewer rows
// than before, shows all it holds, turns no page into blank rows, and keeps its first row selected. Before, the rows
// that the read had emptied for the orders stayed the list's own, and Page Down turned it two rows into them; the
// customers' list kept the rows of the sixteen customers listed before the search, and turned into blank rows too.
TEST_F(OrderDesk, RestoredAfterAReadTheListsTurnIntoNoBlankRows) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND orders = order_grid();
    ASSERT_TRUE(search("alder", "1 found"));
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    std::optional<POINT> newest;
    ASSERT_TRUE(wait_until([&] { return (newest = current_row(orders)).has_value(); }));
    const auto height = [](HWND window) {
        RECT place{};
        GetWindowRect(window, &place);
        return place.bottom - place.top;
    };
    // Seven rows, and five once restored: the four orders and the empty row below them fill them.
    constexpr LONG row = 19;  // of the sample's font
    const LONG maximised = height(orders);
    choose_on_keyboard(VK_SPACE, 'R');
    ASSERT_TRUE(wait_until([&] { return !IsZoomed(frame()) && height(order_grid()) == maximised - 2 * row; }))
        << height(order_grid()) << " of " << maximised;
    ASSERT_TRUE(went_idle(program(), "restored"));
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::orders));
    ASSERT_TRUE(status_says(in_orders));
    press_on_keyboard(VK_NEXT);
    EXPECT_TRUE(status_says("Error: There is no more data"));
    ASSERT_TRUE(went_idle(program(), "after Page Down in the orders"));
    const std::optional<POINT> selected = current_row(order_grid());
    ASSERT_TRUE(selected.has_value());
    EXPECT_EQ(selected->y, newest->y);

    const std::optional<POINT> found = current_row(customer_grid());
    ASSERT_TRUE(found.has_value());
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::customers));
    ASSERT_TRUE(status_says(in_customers));
    press_on_keyboard(VK_NEXT);
    EXPECT_TRUE(status_says("Error: There is no more data"));
    ASSERT_TRUE(went_idle(program(), "after Page Down in the customers"));
    EXPECT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    ASSERT_TRUE(current_row(customer_grid()).has_value());
    EXPECT_EQ(current_row(customer_grid())->y, found->y);
    ASSERT_NO_FATAL_FAILURE(quit());
}

// In a window too low for the whole list, customers far down it are renamed one after the other. The list is read
// again from its top and scrolls down to each, and shows them as saved. Before, a row that the grid's window still
// showed while the list was read kept the name and contact that it showed before.
TEST_P(CustomerChange, SavedFarDownAListThatScrollsShowsAsSaved) {
    ASSERT_NO_FATAL_FAILURE(start());
    choose_on_keyboard('W', 'C');
    ASSERT_TRUE(wait_until([&] { return shown_rows(customer_grid()) < 12; }));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says(in_customers));
    for (int row = 1; row < 16; ++row) press_on_keyboard(VK_DOWN);
    struct Rename {
        int up;  // from the customer renamed before
        const char* number;
        const char* name;  // as the heading's label has it, its & doubled
    };
    for (const Rename& rename : {Rename{0, "16", "Pinecrest Veterinary"}, Rename{1, "15", "O'Brien && Daughters"},
                                 Rename{0, "15", "O'Brien && Daughters Group"}, Rename{2, "13", "Meridian Travel"}}) {
        SCOPED_TRACE(std::string("customer ") + rename.number);
        for (int up = 0; up < rename.up; ++up) press_on_keyboard(VK_UP);
        ASSERT_TRUE(shows(customers(), std::string("Orders of ") + rename.name));
        const HWND form = opened_by(VK_F3, std::string("Customer ") + rename.number);
        ASSERT_TRUE(form);
        press_on_keyboard(VK_END);
        type_on_keyboard(" Group");
        press_on_keyboard(VK_TAB);
        ASSERT_TRUE(retyped(std::string("Contact ") + rename.number));
        press_on_keyboard('T', {VK_CONTROL});
        ASSERT_TRUE(closes(form)) << boxes_and_front(program());
        ASSERT_TRUE(shows(customers(), std::string("Orders of ") + rename.name + " Group"));
        ASSERT_TRUE(went_idle(program(), "once the customer was saved"));
        // The list has scrolled to the customer once it shows a row selected; until then it may show the rows it
        // scrolls from, with none selected.
        ASSERT_TRUE(wait_until([&] { return current_row(customer_grid()).has_value(); }));
        EXPECT_TRUE(shows_what_a_repaint_shows(customer_grid())) << "the list shows rows as they were before";
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A look for a new customer's name that the database fails is told in the database's words, in one box, and the form
// stays open: on a source that speaks UTF-8 the server refuses a letter of the desk's code page. Before, the desk said
// that another customer had the name; and where it then asked the key's names, it told that failure in a box first.
TEST_F(OrderDesk, ANameLookThatPostgresFailsIsToldInTheDatabasesWords) {
    use_odbc("postgres_utf8");
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string eclair = std::string("\xc9") + "clair Caf\xe9";
    const HWND form = new_customer_named(eclair);
    ASSERT_TRUE(form);
    ASSERT_TRUE(message_box_says(
        "The customer was not saved: ERROR: invalid byte sequence for encoding \"UTF8\": 0xc9 0x63", "&OK"));
    ASSERT_TRUE(IsWindowVisible(form));
    EXPECT_TRUE(focus_shows(eclair));
}

// The data source "postgres" names a server that is not running here.
TEST_F(OrderDesk, StartWithoutItsDatabaseSaysWhyAndFails) {
    use_odbc("postgres");
    launch();
    EXPECT_TRUE(message_box_says("Database error: Error executing statement", "OK"));
    EXPECT_NE(program().wait_for_exit(), 0u);
}

// A copy of the test's folder in the host's temporary folder, which the test's drives do not show; it is removed with
// what it holds. Its name comes from the test folder's own on the host, which no test running beside shares: each
// runs in a Wine prefix of its own, whose process numbers and temporary names may well be the same as another's.
class HostCopy : NonCopyable {
public:
    HostCopy()
        : here_(host_path(std::filesystem::current_path().string())),
          host_("/tmp/kov-desk-" + std::to_string(std::hash<std::string>{}(here_))),
          made_(!here_.empty() && run_on_host({"/bin/rm", "-rf", host_}) &&
                run_on_host({"/bin/cp", "-R", here_, host_})) {}
    // With the run-time installed in its folder `installation`.
    explicit HostCopy(const std::string& installation) : HostCopy() {
        installed_ = host_ + "/" + installation;
        made_ = made_ && run_on_host({"/bin/mkdir", "-p", installed_}) &&
                run_on_host({"/bin/cp", "-R", host_path(dist_dir()) + "/.", installed_});
    }
    ~HostCopy() { EXPECT_TRUE(run_on_host({"/bin/rm", "-rf", host_})); }

    const std::string& host() const { return host_; }
    const std::string& installed() const { return installed_; }
    // Whether the folder holds the copy.
    bool made() const { return made_; }

private:
    std::string here_;
    std::string host_;
    std::string installed_;
    bool made_;
};

// Under Wine a folder that no drive shows is a program's by its host name, \\?\unix\..., which the system answers
// without the prefix. Before, the desk started in one looked for its settings as "unix\...\kovl5w32.ini", under a
// folder that is not there, read none and found none of its screens. Now it reads them: the frame has the title they
// give it, the customers show and the database is made beside them.
TEST_F(OrderDesk, StartedInAFolderThatNoDriveShowsReadsItsSettings) {
    const HostCopy copy;
    ASSERT_TRUE(copy.made());
    const std::string folder = windows_name(copy.host());
    ASSERT_TRUE(folder.starts_with("\\\\?\\unix\\")) << "a drive shows " << copy.host() << " as " << folder;
    start_in(copy.host());
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(window_text(frame()).starts_with("Order Desk - ")) << window_text(frame());
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "orders.db"));
}

// The run-time installed in a folder deeper than the usual length of a path, its program, libraries and configuration
// named by more than 260 characters, the desk's folder a plain one (a current folder cannot be so deep, and Wine starts
// a program in its Windows folder instead). Before, every file call of the run-time refused such a name: the desk found
// no messages and could not start. Now it shows its customers, its sales with their chart and a report in the viewer,
// and keeps its database in its folder.
TEST_F(OrderDesk, InstalledDeeperThanTheUsualLengthOfAPathWorks) {
    constexpr size_t usual_length = 260;
    constexpr int levels = 6;
    std::string installation = "installed";
    for (int level = 0; level < levels; ++level) installation += "/" + std::string(40, 'a' + level);
    const HostCopy copy(installation);
    ASSERT_TRUE(copy.made());
    const std::string folder = windows_name(copy.installed());
    ASSERT_GT(folder.size(), usual_length) << folder;
    start_in(copy.host(), copy.installed());
    ASSERT_NO_FATAL_FAILURE(start_through_sales_and_a_report());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(windows_name(copy.host())) / "orders.db"));
}

// A share of the host's folder, \\server\share, as Wine gives one: a link in its prefix's folder of shares. It is taken
// away with the object.
class HostShare : NonCopyable {
public:
    HostShare(const std::string& share, const std::string& folder)
        : link_(std::string(std::getenv("WINEPREFIX") ? std::getenv("WINEPREFIX") : "") + "/dosdevices/unc/" + server +
                "/" + share),
          made_(std::getenv("WINEPREFIX") && run_on_host({"/bin/mkdir", "-p", link_.substr(0, link_.rfind('/'))}) &&
                run_on_host({"/bin/ln", "-sfn", folder, link_})),
          name_("\\\\" + std::string(server) + "\\" + share) {}
    ~HostShare() { EXPECT_TRUE(run_on_host({"/bin/rm", "-f", link_})); }

    // \\server\share
    const std::string& name() const { return name_; }
    bool made() const { return made_; }

private:
    static constexpr const char* server = "kovserver";
    std::string link_;
    bool made_;
    std::string name_;
};

// The run-time installed on a share, started by the share's name and by its long form: the desk shows its customers,
// its sales with their chart and a report in the viewer. The desk's folder is a plain one: Wine starts no program in a
// folder of a share (it says it cannot open the folder, and starts it in the Windows folder).
TEST_F(OrderDesk, InstalledOnAShareWorks) {
    const HostCopy copy("kovrun");
    ASSERT_TRUE(copy.made());
    const HostShare share("desk", copy.host());
    ASSERT_TRUE(share.made());
    const std::string here = std::filesystem::current_path().string();
    for (const std::string& installation : {share.name(), "\\\\?\\UNC\\" + share.name().substr(2)}) {
        SCOPED_TRACE(installation);
        start_from(here, installation + "\\kovrun\\kovrun.exe");
        ASSERT_NO_FATAL_FAILURE(start_through_sales_and_a_report());
    }
}

// Orders are saved until the disk cannot take one: that save is reported, keeps the form with what the user typed,
// and undoes what it wrote, so that it succeeds once there is room.
TEST_F(FullDisk, SaveThatFailsKeepsTheOrderForAnotherTry) {
    ASSERT_NO_FATAL_FAILURE(start());
    fill();
    HWND refused = nullptr;
    std::string reference;
    for (int tries = 0; tries < 60 && !refused; ++tries) {
        reference = "PO-" + std::to_string(9100 + tries);
        const HWND form = take(reference, "lp100", "$41.85");
        ASSERT_TRUE(form);
        click(child_with_text(form, "Save"));
        ASSERT_TRUE(wait_until([&] { return !IsWindowVisible(form) || program().window("#32770"); }));
        if (IsWindowVisible(form)) refused = form;
    }
    ASSERT_TRUE(refused) << "the disk took every order";
    // One message says what became of the order, and why, in the database's words.
    std::string told;
    ASSERT_TRUE(wait_until([&] {
        const HWND box = program().window("#32770");
        told.clear();
        if (box) {
            for (const HWND control : child_windows(box, "Static")) told += window_text(control);
        }
        return told.starts_with("The order was not saved: ");
    })) << told;
    EXPECT_EQ(told.find("Error executing statement"), std::string::npos) << told;
    ASSERT_TRUE(message_box_says("The order was not saved: ", "&OK"));
    EXPECT_TRUE(IsWindowVisible(refused));
    EXPECT_TRUE(shows(refused, reference));

    emptied();
    EXPECT_EQ(saved_and_asked(refused,
                              "proc check()\n    vars orders\n    dbms alias orders\n"
                              "    sql select count(*) from orders where reference = '" +
                                  reference + "'\n    dbms alias\n    call report(orders)\n"),
              "1\r\n");
}

// A first start cannot make the database: it says why, and fails.
TEST_F(FullDisk, StartThatCannotMakeTheDatabaseSaysWhyAndFails) {
    fill();
    launch();
    EXPECT_TRUE(message_box_says("Database error", "OK"));
    EXPECT_NE(program().wait_for_exit(), 0u);
}

// The user's regional settings, which the desk started from here reads, give numbers a decimal comma; the setting
// that a test found comes back after it.
class CommaForDecimals : public OnStore {
protected:
    void SetUp() override {
        OnStore::SetUp();
        char kept[16] = "";
        DWORD size = sizeof kept;
        had_ = RegGetValueA(HKEY_CURRENT_USER, international, "sDecimal", RRF_RT_REG_SZ, nullptr, kept, &size) ==
               ERROR_SUCCESS;
        kept_ = kept;
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, international, "sDecimal", REG_SZ, ",", 2), ERROR_SUCCESS);
    }
    void TearDown() override {
        if (had_)
            RegSetKeyValueA(HKEY_CURRENT_USER, international, "sDecimal", REG_SZ, kept_.c_str(),
                            static_cast<DWORD>(kept_.size() + 1));
        else
            RegDeleteKeyValueA(HKEY_CURRENT_USER, international, "sDecimal");
        OnStore::TearDown();
    }

private:
    static constexpr const char* international = "Control Panel\\International";
    bool had_ = false;
    std::string kept_;
};

// The desk makes its database with its prices, and takes an order at a price with cents, as with a decimal point.
// Before, the run-time printed numbers as the regional settings give them, so that the desk's first use put 94,5 into
// the text of a statement for a price of 94.50, its database was never made, and it ended after the boxes that said so.
TEST_P(CommaForDecimals, MakeNoDifferenceToTheDesksNumbers) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND order = take_and_save("PO-COMMA", "CH200", "$94.50", "3", "$306.18");
    ASSERT_TRUE(order);
    ASSERT_TRUE(closes(order)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(reports_the_value("cents", "select total * 100 from orders where reference = 'PO-COMMA'")),
              "30618\r\n");
}

const auto every_store = ::testing::Values("Kdb", "Sqlite", "Postgres");
const auto store_name = [](const auto& store) { return store.param; };

INSTANTIATE_TEST_SUITE_P(OnEveryStore, Order, every_store, store_name);
INSTANTIATE_TEST_SUITE_P(OnEveryStore, CustomerChange, every_store, store_name);
INSTANTIATE_TEST_SUITE_P(OnEveryStore, CustomerSearch, every_store, store_name);
INSTANTIATE_TEST_SUITE_P(OnServers, CustomerSearchOnAServer, ::testing::Values("Sqlite", "Postgres"), store_name);
INSTANTIATE_TEST_SUITE_P(OnEveryStore, OrderChange, every_store, store_name);
INSTANTIATE_TEST_SUITE_P(OnEveryStore, TakenName, every_store, store_name);
INSTANTIATE_TEST_SUITE_P(OnServers, TakenNameOnServer, ::testing::Values("Sqlite", "Postgres"), store_name);
INSTANTIATE_TEST_SUITE_P(OnEveryStore, NumberedElsewhere, every_store, store_name);
INSTANTIATE_TEST_SUITE_P(OnEveryStore, CommaForDecimals, every_store, store_name);
INSTANTIATE_TEST_SUITE_P(OnEveryStore, OrderList, every_store, store_name);
INSTANTIATE_TEST_SUITE_P(OnEveryStore, Deletion, every_store, store_name);
INSTANTIATE_TEST_SUITE_P(OnEveryStore, EarlierDatabase, every_store, store_name);
INSTANTIATE_TEST_SUITE_P(OnEveryStore, EarlierDatabaseOnServer, ::testing::Values("Sqlite", "Postgres"), store_name);
INSTANTIATE_TEST_SUITE_P(OnServers, EarlierDatabaseOnPostgres, ::testing::Values("Postgres"), store_name);

// A program that reads the products, which are not open, opens them in place of the list of customers, as the user
// would open a screen as a form; one that reads the list then opens that again, and the desk goes on as it started.
// The other program runs on a thread of its own, since the desk answers a connection once the screen has opened.
TEST_F(OrderDesk, AnotherProgramThatReadsTheProductsAndThenTheCustomersLeavesTheDeskWorking) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::optional<std::string> products;
    std::optional<std::string> found;
    std::atomic<bool> done = false;
    std::thread partner([&] {
        DWORD instance = 0;
        if (DdeInitializeA(&instance, ignore_transaction, APPCMD_CLIENTONLY, 0) == DMLERR_NO_ERROR) {
            products = read_from_desk(instance, "products", "code");
            found = read_from_desk(instance, "customers", "found");
            DdeUninitialize(instance);
        }
        done = true;
    });
    const bool answered = wait_until([&] { return done.load(); });
    // A desk that waits in a box never answers: only its end lets the other program go.
    const std::string waiting = answered ? std::string() : boxes_and_front(program());
    if (!answered) TerminateProcess(program().process(), 1);
    partner.join();
    ASSERT_TRUE(answered) << waiting;
    ASSERT_TRUE(products.has_value());
    EXPECT_TRUE(products->starts_with("CH100\r\nCH200\r\n")) << *products;
    EXPECT_EQ(found, std::string("16 found\r\n") + '\0');
    EXPECT_TRUE(shows(frame(), "16 found")) << boxes_and_front(program());
    quit();
}

// Sales of millions show with their dollar sign and separators, as the orders' totals do: every standing desk sold
// comes 999 at a time. Before, the column was too narrow for them, and showed them as 11058930.00.
TEST_F(OrderDesk, SalesOfMillionsShowFormattedAsTheOrdersTotalsDo) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    const std::string lines = ask_database(
        "proc check()\n    vars lines\n    sql update order_lines set quantity = 999 where code = 'DK200'\n"
        "    dbms commit\n    dbms alias lines\n    sql select count(*) from order_lines where code = 'DK200'\n"
        "    dbms alias\n    call report(lines)\n");
    const long long cents = std::atoll(lines.c_str()) * 999 * 61500;
    ASSERT_GT(cents, 1'000'000'00LL) << lines;
    // As "$#,##0.00" writes it.
    std::string sales = std::to_string(cents / 100);
    for (size_t at = sales.size(); at > 3; at -= 3) sales.insert(at - 3, ",");
    sales = "$" + sales + "." + std::to_string(cents % 100 / 10) + std::to_string(cents % 10);

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(sales_by_f6());
    const auto best = [] {
        const std::optional<std::string> read = read_from_desk("sales_table", "sales");
        return read ? std::string(trim(std::string_view(*read).substr(0, read->find('\r')))) : "(not read)";
    };
    EXPECT_TRUE(wait_until([&] { return best() == sales; })) << best() << ", not " << sales;
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A click on the heading of a column of numbers sorts its list by them, and a second click the other way: the customers
// by number, their orders by number, the sales by units. Before, each such click said "Error: The property cannot be
// accessed." on the status line, and the list stayed as it was.
TEST_F(OrderDesk, AClickOnAHeadingOfNumbersSortsTheListByThemEachWay) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The first number that another program reads in the array, with the blanks of its justification.
    const auto first_of = [](const char* topic, const char* item) {
        const std::optional<std::string> read = read_from_desk(topic, item);
        return read ? std::string(trim(std::string_view(*read).substr(0, read->find('\r'))))
                    : std::string("(not read)");
    };
    // The heading above the first row, `share` of the grid's width across; the first row shows highlighted when the
    // list has come, and a sort moves the highlight with its row.
    std::map<HWND, LONG> headings;
    const auto click_heading = [&](HWND grid, int share_in_100) {
        if (!headings.contains(grid)) {
            ASSERT_TRUE(wait_until([&] { return current_row(grid, -1).has_value(); }));
            headings[grid] = current_row(grid, -1)->y;
        }
        RECT client{};
        GetClientRect(grid, &client);
        click(grid, {client.right * share_in_100 / 100, headings[grid]});
    };
    const auto sorted_first = [&](const char* topic, const char* item, std::string_view first) {
        return wait_until([&] { return first_of(topic, item) == first; }) && !status_line().starts_with("Error")
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << item << " starts with " << first_of(topic, item) << ", not "
                                                   << first << "; the status line says " << status_line();
    };

    ASSERT_NO_FATAL_FAILURE(click_heading(customer_grid(), 10));
    EXPECT_TRUE(sorted_first("customers", "customer_no", "1"));
    ASSERT_NO_FATAL_FAILURE(click_heading(customer_grid(), 10));
    EXPECT_TRUE(sorted_first("customers", "customer_no", "16"));

    // The first customer's orders, the newest first: 40, 27, 14 and 1.
    ASSERT_NO_FATAL_FAILURE(click_heading(order_grid(), 10));
    EXPECT_TRUE(sorted_first("customers", "order_no", "1"));
    ASSERT_NO_FATAL_FAILURE(click_heading(order_grid(), 10));
    EXPECT_TRUE(sorted_first("customers", "order_no", "40"));

    // The sales, the best first; the column of units is the second of three, past the middle.
    ASSERT_TRUE(sales_by_f6());
    const std::optional<Picture> best_first = settled_picture(program(), sales_list(frame()));
    ASSERT_TRUE(best_first);
    ASSERT_NO_FATAL_FAILURE(click_heading(sales_list(frame()), 56));
    EXPECT_TRUE(wait_until([&] { return Picture::of_screen(sales_list(frame())) != *best_first; }))
        << "the sales were not sorted by units; the status line says " << status_line();
    EXPECT_FALSE(status_line().starts_with("Error")) << status_line();
    ASSERT_NO_FATAL_FAILURE(quit());
}

// What another program reads of the first numbers of one of the customer list's columns, "1 2 3", with the blanks of
// their justification taken away.
std::string listed_numbers(const char* item, size_t count) {
    const std::optional<std::string> read = read_from_desk("customers", item);
    if (!read) return "(not read)";
    std::string numbers;
    size_t start = 0;
    for (size_t row = 0; row < count && start < read->size(); ++row) {
        const size_t end = std::min(read->find('\r', start), read->size());
        numbers += (row == 0 ? "" : " ") + std::string(trim(std::string_view(*read).substr(start, end - start)));
        start = end + 2;
    }
    return numbers;
}

// Whether the first numbers of the column come to be those given.
::testing::AssertionResult lists_first(const char* item, std::string_view numbers, size_t count) {
    if (wait_until([&] { return listed_numbers(item, count) == numbers; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << item << " lists " << listed_numbers(item, count) << ", not " << numbers;
}

// A list sorted by a heading stays sorted so while the desk reads it again, after a delete and after a save, and the
// highlight follows the row that it marked as the sort moves it: Enter and Shift+F4 take the order that shows selected,
// and once the last row is deleted, the one before it shows selected. Before, a save or a delete brought back the
// lists' own order, and the highlight stayed on the first row after a sort, so that Enter opened order 1 and Shift+F4
// would have deleted it.
TEST_F(OrderDesk, AListSortedByAHeadingStaysSoAndItsHighlightFollowsTheRowThatItMarked) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND customer_list = customer_grid(), order_list = order_grid();
    for (const HWND grid : {customer_list, order_list})
        ASSERT_TRUE(wait_until([&] { return current_row(grid).has_value(); }));
    const LONG customers_heading = current_row(customer_list, -1)->y, orders_heading = current_row(order_list, -1)->y;
    // Below the orders' third row, where order 40 shows highlighted once the list shows it sorted last: another
    // program reads the sort before the list shows it.
    const LONG below_third = (current_row(order_list, 2)->y + current_row(order_list, 3)->y) / 2;
    // The numbers, the first column of each; the customers the highest first, Alder & Finch's orders the lowest first.
    click(customer_list, {20, customers_heading});
    ASSERT_TRUE(lists_first("customer_no", "1 2 3", 3));
    click(customer_list, {20, customers_heading});
    ASSERT_TRUE(lists_first("customer_no", "16 15 14", 3));
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    click(order_list, {20, orders_heading});
    ASSERT_TRUE(lists_first("order_no", "1 14 27 40", 4));
    ASSERT_TRUE(wait_until([&] { return current_row(order_list) && current_row(order_list)->y > below_third; }))
        << "the highlight does not follow order 40 to the fourth row";
    click_current_row(order_list);
    press_on_keyboard(VK_RETURN);
    const HWND order = window_titled("Order 40");
    ASSERT_TRUE(order) << desk_state(program());
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(order));

    press_on_keyboard(VK_F4, {VK_SHIFT});
    ASSERT_TRUE(message_box_says("Delete order 40 of Alder & Finch Architects, with all its lines?", "&Yes"));
    EXPECT_TRUE(lists_first("order_no", "1 14 27", 3));
    EXPECT_TRUE(lists_first("customer_no", "16 15 14", 3));
    // Order 40 was the last row: the one before it, 27, shows selected.
    ASSERT_TRUE(wait_until([&] { return current_row(order_list) && current_row(order_list)->y < below_third; }))
        << "the highlight does not come back to order 27, the third row";
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(order_list));
    const HWND before = window_titled("Order 27");
    ASSERT_TRUE(before) << desk_state(program());
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(before));

    const HWND form = opened_by(VK_F3, "Customer 1");
    ASSERT_TRUE(form);
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(form));
    EXPECT_TRUE(lists_first("customer_no", "16 15 14", 3));
    EXPECT_TRUE(lists_first("order_no", "1 14 27", 3));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Tab and Shift+Tab in the sales keep the product selected, as Tab leaves the other lists at the row selected: the
// window has no other field. Before, Tab went through the list's cells, three to a product, and took the next product
// at every third press.
TEST_F(OrderDesk, TabInTheSalesKeepsTheProductSelected) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND list = sales_by_f6();
    std::optional<POINT> first;
    ASSERT_TRUE(list && wait_until([&] { return (first = current_row(list)).has_value(); }));
    press_on_keyboard(VK_DOWN);
    ASSERT_TRUE(wait_until([&] { return current_row(list) && current_row(list)->y > first->y; }));
    const LONG second = current_row(list)->y;
    for (const bool backward : {false, false, false, false, true, true, true, true}) {
        press_on_keyboard(VK_TAB, backward ? std::initializer_list<int>{VK_SHIFT} : std::initializer_list<int>{});
        ASSERT_TRUE(went_idle(program(), "after Tab in the sales"));
        ASSERT_TRUE(current_row(list).has_value());
        EXPECT_EQ(current_row(list)->y, second) << (backward ? "Shift+Tab" : "Tab") << " moved the selection";
    }
    EXPECT_TRUE(status_says("What each product has sold"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Where one read does not bring every customer, a click on a heading reads the first customers in its order, on every
// store: the numbers the other way bring the newest customer first, and with them the customer selected; so do the
// names the other way, and the credit limits, which a server would have put the thousand without a limit before.
// Before, a heading sorted only the thousand Able customers that the list held by their names, and customer 3000 came
// only by a search.
TEST_P(CustomerSearch, AHeadingSortsEveryCustomerWhereOneReadDoesNotBringThemAll) {
    ASSERT_NO_FATAL_FAILURE(add_a_thousand_customers(true));
    ASSERT_EQ(ask_database(reports_once_committed(
                  "kept",
                  "\n    sql insert into customers (customer_no, name, city, credit_limit, on_hold, search_key) "
                  "\\\n        values (3000, 'Zephyr Books', 'Yuma', 90000, 0, 'ZEPHYR BOOKS  YUMA')\n")),
              "kept\r\n");
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(counts(customers(), "1000 of 1017 listed"));
    const HWND grid = customer_grid();
    const std::optional<Headings> headings = headings_of(grid);
    ASSERT_TRUE(headings);
    const struct {
        LONG across;
        const char* first;
    } clicks[] = {
        {20, "1 2 3"},  // the numbers
        {20, "3000 1099 1098"},
        {headings->width / 4, "100 1000 1001"},         // the names, Able 100 and Able 1000 first
        {headings->width / 4, "3000 16 15"},            // Zephyr Books, Pinecrest Veterinary, O'Brien & Daughters
        {headings->width * 92 / 100, "100 1000 1001"},  // the credit limits, the thousand without one first
        {headings->width * 92 / 100, "3000 9 6"},       // $90,000, then Ironwood Engineering's $30,000 and $25,000
    };
    for (const auto& each : clicks) {
        click(grid, {each.across, headings->line});
        ASSERT_TRUE(lists_first("customer_no", each.first, 3));
        EXPECT_TRUE(counts(customers(), "1000 of 1017 listed"));
    }
    EXPECT_TRUE(shows(customers(), "Orders of Zephyr Books"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Where one read does not bring every order of a customer, a click on a heading of the orders reads the first of them
// in its order, on every store, and the heading says how many it holds: the numbers ascending bring Alder & Finch's
// first orders back, the other way the newest, and the totals the other way order 27, the largest. Before, a heading
// sorted only the thousand newest orders that the list held, and orders 1 to 100 never came.
TEST_P(CustomerSearch, AHeadingSortsEveryOrderWhereOneReadDoesNotBringThemAll) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    const std::string day = GetParam() == "Kdb" ? "'2026/12/30 00::00::00'" : "'2026-12-30'";
    ASSERT_NO_FATAL_FAILURE(add_orders(101, 1100, 1, day));
    ASSERT_NO_FATAL_FAILURE(start(false));
    EXPECT_TRUE(shows(customers(), "Orders of Alder && Finch Architects, 1000 of 1004 listed"));
    const HWND grid = order_grid();
    const std::optional<Headings> headings = headings_of(grid);
    ASSERT_TRUE(headings);
    ASSERT_TRUE(lists_first("order_no", "1100 1099 1098", 3));
    const struct {
        LONG across;
        const char* first;
        size_t count;
    } clicks[] = {
        {20, "1 14 27 40 101", 5},  // the numbers
        {20, "1100 1099 1098", 3},
        {headings->width * 92 / 100, "1100 1099 1098", 3},      // the totals, the thousand of $10.80 newest first
        {headings->width * 92 / 100, "27 40 1 14 101 102", 6},  // $74,718.99 first, the thousand of $10.80 oldest first
    };
    for (const auto& each : clicks) {
        click(grid, {each.across, headings->line});
        ASSERT_TRUE(lists_first("order_no", each.first, each.count));
        EXPECT_TRUE(shows(customers(), "Orders of Alder && Finch Architects, 1000 of 1004 listed"));
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Where one read does not bring every customer or order, those that it brings are the first of the list's own sort on
// every store, whatever order the server's collation gives texts: the list sorts by the characters' codes, an ampersand
// before a full stop and a hyphen, where a server set up for English puts those first. A&B Supplies comes first by the
// names, with no heading and with the names' heading, and first of those without a city, before the thousand A.B
// customers; order 2000, of reference PO&1, first of Alder & Finch's by the references. Before, such a server read the
// thousand A.B first and left A&B Supplies out of the list, and order 2000 out of the orders.
TEST_P(CustomerSearch, TheFirstRowsThatOneReadBringsAreTheListsFirstWhateverTheServersCollation) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(reports_once_committed("added", R"(
    vars number
    for number = 100 while number < 1100 step 1
        sql insert into customers (customer_no, name, search_key, on_hold) values (:number, 'A.B :number', \
            'A.B :number', 0)
    sql insert into customers (customer_no, name, search_key, on_hold) values (2000, 'A&B Supplies', 'A&B SUPPLIES', 0)
)")),
              "added\r\n");
    const std::string day = GetParam() == "Kdb" ? "'2026/12/30 00::00::00'" : "'2026-12-30'";
    ASSERT_NO_FATAL_FAILURE(add_orders(101, 1100, 1, day));
    ASSERT_EQ(ask_database(reports_once_committed(
                  "written", "\n    sql insert into orders values (2000, 1, " + day + ", 'PO&1', 10, 0.8, 10.8)\n")),
              "written\r\n");
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(counts(customers(), "1000 of 1017 listed"));
    ASSERT_TRUE(lists_first("customer_no", "2000 100 1000", 3));
    const HWND grid = customer_grid();
    const std::optional<Headings> headings = headings_of(grid);
    ASSERT_TRUE(headings);
    for (const LONG across : {headings->width / 4, headings->width * 66 / 100}) {  // the names, the cities
        click(grid, {across, headings->line});
        ASSERT_TRUE(lists_first("customer_no", "2000 100 1000", 3));
        EXPECT_TRUE(counts(customers(), "1000 of 1017 listed"));
    }
    ASSERT_TRUE(search("alder", "1 found"));
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects, 1000 of 1005 listed"));
    const HWND orders = order_grid();
    const std::optional<Headings> order_headings = headings_of(orders);
    ASSERT_TRUE(order_headings);
    click(orders, {order_headings->width * 35 / 100, order_headings->line});  // the references
    EXPECT_TRUE(lists_first("order_no", "2000", 1));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A click on a heading of the sales moves the highlight with the product that it marked, and the sales keep their
// order as they are counted again after an order was saved. The first row, the standing desk of 89 units, comes fourth
// by units, after the visitor chair's 74 and the 77 of the filing cabinet and the bookshelf. Before, the highlight
// stayed on the first row, and the sales counted again came the best first.
TEST_F(OrderDesk, TheSalesHighlightFollowsItsProductAndTheirSortHoldsWhenTheyAreCountedAgain) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND list = sales_by_f6();
    ASSERT_TRUE(list);
    ASSERT_TRUE(wait_until([&] { return current_row(list).has_value(); }));
    const LONG heading = current_row(list, -1)->y, first = current_row(list)->y;
    // The highlight is a row's height less the line between rows: the rows of a short list are counted by it.
    const LONG height = current_row(list, 1)->y - first;
    const auto shown_row = [&] {
        const std::optional<POINT> row = current_row(list);
        return row ? 1 + std::lround(static_cast<double>(row->y - first) / height) : 0;
    };
    const auto highlight_on_row = [&](int row) -> ::testing::AssertionResult {
        if (wait_until([&] { return shown_row() == row; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the highlight is on row " << shown_row() << ", not " << row;
    };
    const std::optional<Picture> best_first = settled_picture(program(), list);
    ASSERT_TRUE(best_first);
    RECT client{};
    GetClientRect(list, &client);
    // Units is the second of three columns, past the middle.
    click(list, {client.right * 56 / 100, heading});
    ASSERT_TRUE(wait_until([&] { return Picture::of_screen(list) != *best_first; }));
    EXPECT_TRUE(highlight_on_row(4));

    // One more visitor chair sold: 75 of them are still the fewest.
    press_on_keyboard(VK_F5);
    ASSERT_TRUE(status_says("Type part of a name"));
    const HWND order = take("PO-7001", "CH200", "$94.50");
    ASSERT_TRUE(order);
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(order));
    const std::optional<Picture> by_units = settled_picture(program(), list);
    ASSERT_TRUE(by_units);
    press_on_keyboard(VK_F6);
    ASSERT_TRUE(wait_until([&] { return Picture::of_screen(list) != *by_units; }))
        << "the sales were not counted again";
    EXPECT_TRUE(highlight_on_row(4));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Rests the mouse on that point of the grid, coming from outside it, so that the tip of the cell there is asked for.
void rest_mouse_from_outside(HWND frame, HWND grid, POINT point) {
    move_mouse(frame, {5, 5});
    rest_mouse_on(grid, point);
}

// The text of the tooltip that the desk shows, if it shows one.
std::string tip_text(const Program& program) {
    const HWND tip = program.window(TOOLTIPS_CLASSA);
    char text[64] = "";
    if (tip && IsWindowVisible(tip)) SendMessageA(tip, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// A name and a contact wider than the customer list's columns show there cut, with dots at their ends that say so,
// and whole as the mouse rests on them, in the heading of the orders and on the form; another program that reads the
// list reads them whole. Before, the list cut them at the columns' edges without a sign.
TEST_F(OrderDesk, ANameLongerThanTheListsColumnShowsCutWithDotsAndWholeElsewhere) {
    const std::string name = "NORTHFIELD FARMS COOPERATIVE OF NEBRASKA", contact = "Carl Jensen, Purchasing Office";
    ASSERT_NO_FATAL_FAILURE(northfields_found_with("name = '" + name + "', contact = '" + contact + "'"));
    ASSERT_TRUE(shows(customers(), "Orders of " + name));
    for (const auto& [item, shown] : {std::pair{"listed_name", "NORTHFIELD FARMS COOPERATI...\r\n"},
                                      std::pair{"listed_contact", "Carl Jensen,...\r\n"},
                                      std::pair{"name", "NORTHFIELD FARMS COOPERATIVE OF NEBRASKA\r\n"}}) {
        const std::optional<std::string> read = read_from_desk("customers", item);
        ASSERT_TRUE(read.has_value()) << item;
        EXPECT_TRUE(read->starts_with(shown)) << item << ": " << *read;
    }

    // The mouse rests on the name's cell, the second column of the highlighted row, once the list shows Northfield
    // Farms alone there: a cell that the list still shows of the customers before has a tip of its own.
    const HWND grid = customer_grid();
    ASSERT_TRUE(lists_rows(grid, 1));
    std::vector<LONG> lines;
    ASSERT_TRUE(column_lines_shown(grid, 2, lines));
    const POINT cell{(lines[0] + lines[1]) / 2, current_row(grid)->y};
    rest_mouse_from_outside(frame(), grid, cell);
    EXPECT_TRUE(wait_until([&] { return tip_text(program()) == name; })) << tip_text(program());

    const HWND form = opened_by(VK_F3, "Customer 14");
    ASSERT_TRUE(form);
    EXPECT_TRUE(focus_shows(name));
    press_on_keyboard(VK_TAB);
    EXPECT_TRUE(focus_shows(contact));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(form));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A reference wider than the orders list's column shows there cut, with dots at its end as a name cut in the customers'
// list, and whole as the mouse rests on it; another program reads it whole, and a click on the heading sorts by it
// whole. Before, the column cut twenty W's at its edge without a sign.
TEST_F(OrderDesk, AReferenceWiderThanTheOrdersColumnShowsCutWithDotsAndWholeInItsTip) {
    const std::string reference(20, 'W');
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(reports_once_committed(
                  "kept", "\n    sql update orders set reference = '" + reference + "' where order_no = 27\n")),
              "kept\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    // Orders 40, 27, 14 and 1 of Alder & Finch Architects, the newest first.
    const auto second_reads = [](const char* item, std::string_view text) {
        return wait_until([&] {
            const std::optional<std::string> read = read_from_desk("customers", item);
            const size_t second = read ? read->find("\r\n") : std::string::npos;
            return second != std::string::npos && read->substr(second + 2).starts_with(std::string(text) + "\r\n");
        });
    };
    EXPECT_TRUE(second_reads("reference", reference));
    std::string shown;
    EXPECT_TRUE(wait_until([&] {
        const std::optional<std::string> read = read_from_desk("customers", "listed_reference");
        const size_t second = read ? read->find("\r\n") : std::string::npos;
        if (second == std::string::npos) return false;
        shown = read->substr(second + 2, read->find("\r\n", second + 2) - second - 2);
        return shown.ends_with("...");
    })) << shown;
    EXPECT_EQ(shown.find_first_not_of('W'), shown.size() - 3) << shown;

    const HWND grid = order_grid();
    ASSERT_TRUE(wait_until([&] { return current_row(grid, 1).has_value(); }));
    std::vector<LONG> lines;
    ASSERT_TRUE(column_lines_shown(grid, 3, lines));
    rest_mouse_from_outside(frame(), grid, {(lines[1] + lines[2]) / 2, current_row(grid, 1)->y});
    EXPECT_TRUE(wait_until([&] { return tip_text(program()) == reference; })) << tip_text(program());

    // Sorted by the references: PO-4113, PO-4282 and PO-4620, then the W's.
    const LONG heading = current_row(grid, -1)->y;
    click(grid, {(lines[1] + lines[2]) / 2, heading});
    EXPECT_TRUE(wait_until([&] { return listed_numbers("order_no", 4) == "1 14 40 27"; }))
        << listed_numbers("order_no", 4);
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Tab goes from the search to the customers, then round their orders, Find and the search, and comes back to the
// customer selected. Before, it came back to the list's first row and selected it, so that F4 would have taken an
// order for another customer; later, Tab from the search went to Find first, so that the lists took two.
TEST_F(OrderDesk, TabRoundTheListComesBackToTheCustomerSelected) {
    ASSERT_NO_FATAL_FAILURE(start());
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says(in_customers));
    press_on_keyboard(VK_DOWN);
    press_on_keyboard(VK_DOWN);
    ASSERT_TRUE(shows(customers(), "Orders of Cedar Ridge School"));
    for (const char* status : {in_orders, "Finds the customers", "Type part of a name", in_customers}) {
        press_on_keyboard(VK_TAB);
        ASSERT_TRUE(status_says(status));
    }
    EXPECT_TRUE(shows(customers(), "Orders of Cedar Ridge School"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A name wider than the order form's heading shows there cut, with dots inside the label, and whole in the label's tip.
// Before, the bold label cut a name of wide letters at its edge without a sign. The order is saved for the customer
// by their whole name, which the save checks the customer's row against.
TEST_F(OrderDesk, ANameWiderThanTheOrderFormsHeadingShowsCutWithDotsAndWholeInItsTip) {
    const std::string name(40, 'W');
    ASSERT_NO_FATAL_FAILURE(northfields_found_with("name = '" + name + "'"));
    const HWND form = new_order();
    ASSERT_TRUE(form);
    HWND label = nullptr;
    for (HWND window : child_windows(form))
        if (shown_text(window).starts_with("WWW")) label = window;
    ASSERT_TRUE(label);
    const std::string shown = shown_text(label);
    ASSERT_TRUE(shown.ends_with("...")) << shown;
    EXPECT_EQ(shown.find_first_not_of('W'), shown.size() - 3) << shown;
    LONG ink_end = 0, width = 0;
    ASSERT_TRUE(wait_until([&] {
        const Picture picture = Picture::of_screen(label);
        const COLORREF ground = picture.at({picture.width() - 1, picture.height() / 2});
        width = picture.width();
        for (LONG x = 0; x < width; ++x) {
            for (LONG y = 0; y < picture.height(); ++y)
                if (picture.at({x, y}) != ground) ink_end = x;
        }
        return ink_end > 0;
    })) << "the label shows nothing";
    EXPECT_LT(ink_end, width - 5) << "the name reaches the label's edge";

    RECT box{};
    ASSERT_TRUE(GetClientRect(label, &box));
    rest_mouse_from_outside(form, label, {box.right / 4, box.bottom / 2});
    EXPECT_TRUE(wait_until([&] { return tip_text(program()) == name; })) << tip_text(program());

    type_on_keyboard("PO-W");
    ASSERT_TRUE(took_by_f7(form, 2, "$453.60"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
    EXPECT_EQ(order_total_and_lines("order_no = 41 and reference = 'PO-W' and customer_no = 14",
                                    "order_no = 41 and code = 'DK100'"),
              "45360 1\r\n");
}

// Whether another program that reads one of the customer list's columns comes to read those rows first.
bool lists_from_the_top(const char* item, const std::string& rows) {
    return wait_until([&] {
        const std::optional<std::string> read = read_from_desk("customers", item);
        return read && read->starts_with(rows);
    });
}

// A click on the Customer heading sorts the list by the names as they are kept, not by what the column shows of them,
// and each row keeps its cut text and its tooltip; a search in the sorted list lists what it finds from the first row,
// and a row that it leaves empty shows no tip. Before, the list sorted by the shown text: a cut name went before
// "NORTHFIELD FARMS COOPER", by its dots; a search that found fewer customers than were listed, sorted ascending,
// listed them below as many empty rows as it had emptied, the first of them selected; and an empty row showed the tip
// of the customer listed there before.
TEST_F(OrderDesk, TheListSortsByWholeNamesAndTheirTooltipsStayWithTheirRows) {
    const std::string longer = "NORTHFIELD FARMS COOPERATIVE OF NEBRASKA", shorter = "NORTHFIELD FARMS COOPER";
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database("proc check()\n    sql update customers set name = '" + longer +
                           "' where customer_no = 14\n    sql update customers set name = '" + shorter +
                           "', search_key = 'NORTHFIELD FARMS COOPER' where customer_no = 13\n    dbms commit\n"
                           "    call report(\"kept\")\n"),
              "kept\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(search("northfield", "2 found"));
    const auto listed = lists_from_the_top;
    ASSERT_TRUE(listed("customer_no", "13\r\n14\r\n"));

    const HWND grid = customer_grid();
    ASSERT_TRUE(lists_rows(grid, 2));
    std::vector<LONG> lines;
    ASSERT_TRUE(column_lines_shown(grid, 2, lines));
    const LONG name_column = (lines[0] + lines[1]) / 2, heading = current_row(grid, -1)->y;
    const LONG row_height = current_row(grid, 1)->y - current_row(grid)->y;
    // Ascending, and then descending.
    click(grid, {name_column, heading});
    EXPECT_TRUE(listed("customer_no", "13\r\n14\r\n"));
    click(grid, {name_column, heading});
    ASSERT_TRUE(listed("customer_no", "14\r\n13\r\n"));
    EXPECT_TRUE(listed("listed_name", "NORTHFIELD FARMS COOPERATI...\r\nNORTHFIELD FARMS COOPER\r\n"));

    // The tip over the first row's name is the whole name of the customer now there, once the list shows them there:
    // their cut name reaches further than the shorter one below it. What another program reads of the list comes
    // before the list shows it.
    const LONG first_row = heading + row_height;
    const auto name_ends = [&](LONG y) {
        const auto ink = ink_between(grid, y, lines[0] + 1, lines[1]);
        return ink ? ink->second : 0;
    };
    ASSERT_TRUE(wait_until([&] { return name_ends(first_row) > name_ends(first_row + row_height); }))
        << "the longer cut name does not show on the first row";
    rest_mouse_from_outside(frame(), grid, {name_column, first_row});
    EXPECT_TRUE(wait_until([&] { return tip_text(program()) == longer; })) << tip_text(program());

    // Ascending again, the cut name is on the second row; a search that finds that customer alone lists her on the
    // first and leaves the second empty. From her tip the mouse goes down to the empty row, which shows none.
    click(grid, {name_column, heading});
    ASSERT_TRUE(listed("customer_no", "13\r\n14\r\n"));
    ASSERT_TRUE(searched_again("jensen", "1 found"));
    ASSERT_TRUE(listed("customer_no", "14\r\n"));
    rest_mouse_from_outside(frame(), grid, {name_column, first_row});
    ASSERT_TRUE(wait_until([&] { return tip_text(program()) == longer; })) << tip_text(program());
    // The desk answers each time the tooltip asks for a tip, with no tip too, by giving it the width that the tip may
    // take: once a width that it never gives has gone, it has answered for the empty row.
    const HWND tip = program().window(TOOLTIPS_CLASSA);
    constexpr LPARAM width_never_given = 4321;
    SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, width_never_given);
    const LONG second_row = first_row + row_height;
    rest_mouse_on(grid, {name_column, second_row});
    ASSERT_TRUE(wait_until([&] { return SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0) != width_never_given; }))
        << "the desk was never asked for the tip of the empty row";
    EXPECT_EQ(tip_text(program()), "");
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The No. column is as wide as the numbers listed, six digits at least, and the names have the rest of the list: a
// name of 40 letters shows whole beside numbers of two digits. A number of ten digits that another program gave widens
// the column to show it whole, and the names take less. Before, the column kept the room of twenty digits for any
// number, and cut the names at 25 letters.
TEST_F(OrderDesk, TheNumbersColumnIsAsWideAsTheNumbersListedAndTheNamesHaveTheRest) {
    const std::string name = "Northfield Farms Cooperative of NEBRASKA";
    ASSERT_NO_FATAL_FAILURE(northfields_found_with("name = '" + name + "'"));
    const auto listed = [](const std::string& rows) { return lists_from_the_top("listed_name", rows); };
    EXPECT_TRUE(listed(name + "\r\n"));
    std::vector<LONG> lines;
    ASSERT_TRUE(column_lines_shown(customer_grid(), 2, lines));
    EXPECT_LT(lines[0] * 4, lines[1] - lines[0])
        << "the No. column is " << lines[0] << " pixels wide beside names of " << lines[1] - lines[0];
    ASSERT_NO_FATAL_FAILURE(quit());

    ASSERT_EQ(
        ask_database("proc check()\n    sql insert into customers values (2147483000, 'Northfield Grain', "
                     "'Rosa Lane', '5415550111', NULL, '1 Quarry Road', 'Bend', '2026/12/30 00::00::00', 3000, "
                     "'Net 30 days', 0, 0, NULL, 'NORTHFIELD GRAIN ROSA LANE BEND', NULL, NULL)\n    dbms commit\n"
                     "    call report(\"written\")\n"),
        "written\r\n");
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(search("northfield", "2 found"));
    EXPECT_TRUE(listed("Northfield Farms Cooperative of N...\r\nNorthfield Grain\r\n"));
    ASSERT_TRUE(lists_rows(customer_grid(), 2));
    lines.clear();
    ASSERT_TRUE(column_lines_shown(customer_grid(), 1, lines));
    const auto ink_width = [&](int row) {
        const auto ink = ink_between(customer_grid(), current_row(customer_grid(), row)->y, 1, lines[0]);
        return ink ? ink->second - ink->first : -1;
    };
    // 2147483000 below 14.
    EXPECT_GT(ink_width(1), ink_width(0) * 4) << "the ten digits do not show whole";
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Two clicks on the customer's row, in two of its columns, are two clicks however soon after each other the desk reads
// them: the row keeps the keyboard and no customer opens. Before, a desk that read them within a quarter of a second
// took them for a double click, as both name the row's place on the screen, and opened the customer.
TEST_F(OrderDesk, TwoClicksOnARowInTwoOfItsColumnsReadTogetherOpenNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(search("o'brien", "1 found"));
    const HWND grid = customer_grid();
    ASSERT_TRUE(lists_rows(grid, 1));
    std::vector<LONG> lines;
    ASSERT_TRUE(column_lines_shown(grid, 2, lines));
    const LONG row = current_row(grid)->y;
    click(grid, {lines[0] / 2, row});
    ASSERT_TRUE(status_says(in_customers));
    ASSERT_TRUE(went_idle(program(), "once the list has the keyboard"));
    {
        const HeldThread held(frame());
        ASSERT_TRUE(held) << "the desk's thread cannot be held";
        click(grid, {lines[0] / 2, row});
        click(grid, {(lines[0] + lines[1]) / 2, row});
    }
    ASSERT_TRUE(went_idle(program(), "after the two clicks"));
    EXPECT_EQ(program().window("kovdlg"), nullptr) << "\"" << window_text(program().window("kovdlg")) << "\" opened";
    EXPECT_TRUE(status_says(in_customers));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The orders list's Order column is as wide as the numbers listed, and the references have the rest. Before, it was
// twenty digits wide for orders numbered from 1.
TEST_F(OrderDesk, TheOrderColumnIsAsWideAsTheNumbersListedAndTheReferencesHaveTheRest) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::vector<LONG> lines;
    ASSERT_TRUE(column_lines_shown(order_grid(), 3, lines));
    // Order, date and reference.
    EXPECT_LT(lines[0] * 3, lines[2] - lines[1])
        << "the Order column is " << lines[0] << " pixels wide beside references of " << lines[2] - lines[1];
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A name of ordinary letters that fits the list's column shows whole there, as long as a name may be, with room to
// spare at the column's edge. Before, each letter counted by its class, a capital as a digit and a half, so that the
// list showed "Mammoth Woodworks & Millwright Wa...".
TEST_F(OrderDesk, ANameOfOrdinaryLettersThatFitsTheListsColumnShowsWhole) {
    const std::string name = "Mammoth Woodworks & Millwright Warehouse";
    ASSERT_NO_FATAL_FAILURE(northfields_found_with("name = '" + name + "'"));
    EXPECT_TRUE(lists_from_the_top("listed_name", name + "\r\n"))
        << read_from_desk("customers", "listed_name").value_or("nothing");
    constexpr LONG room_to_spare = 4;
    EXPECT_TRUE(name_shows_inside_its_column(room_to_spare));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A name of 25 wide letters and a city of 16, no longer than their columns' characters, show cut with their dots
// inside the columns: the list counts a wide letter as more than a character. Before, they showed whole, and ran past
// the columns' edges without a sign that they were cut.
TEST_F(OrderDesk, ANameAndACityOfWideLettersShowCutWithTheirDotsInsideTheirColumns) {
    ASSERT_NO_FATAL_FAILURE(
        keep_for_northfields("name = '" + std::string(25, 'W') + "', city = '" + std::string(16, 'W') + "'"));
    ASSERT_NO_FATAL_FAILURE(start());
    for (const auto& [item, shown] : {std::pair{"listed_name", 18}, std::pair{"listed_city", 6}}) {
        const std::optional<std::string> listed = read_from_desk("customers", item);
        ASSERT_TRUE(listed.has_value()) << item;
        EXPECT_NE(listed->find("\r\n" + std::string(shown, 'W') + "...\r\n"), std::string::npos) << *listed;
    }

    // By their contact, whom the search key holds with the name and city as they are now.
    ASSERT_TRUE(search("jensen", "1 found"));
    const HWND grid = customer_grid();
    ASSERT_TRUE(lists_rows(grid, 1));
    std::vector<LONG> lines;
    ASSERT_TRUE(column_lines_shown(grid, 4, lines));
    // The name's column is the second, the city's the fourth.
    for (const size_t right : {1u, 3u}) {
        const auto ink = ink_between(grid, current_row(grid)->y, lines[right - 1] + 1, lines[right]);
        ASSERT_TRUE(ink) << "column " << right + 1;
        constexpr LONG room_to_spare = 10;
        EXPECT_LT(ink->second, lines[right] - room_to_spare)
            << "the ink of column " << right + 1 << " reaches its edge at " << lines[right];
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A name of 39 small ae ligatures, as the desk's code page writes them, shows cut with its dots inside its column: the
// list counts a letter beyond ASCII by its code, the ligature as wide as a W. Before, char_to_int gave its code as a
// negative number, so the list counted it as a narrow letter and showed the name whole, clipped by the column's edge
// without a sign that it was cut.
TEST_F(OrderDesk, ANameOfLettersBeyondAsciiShowsCutWithItsDotsInsideItsColumn) {
    constexpr char ae = '\xe6';
    ASSERT_NO_FATAL_FAILURE(keep_for_northfields("name = '" + std::string(39, ae) + "'"));
    ASSERT_NO_FATAL_FAILURE(start());
    const std::optional<std::string> listed = read_from_desk("customers", "listed_name");
    ASSERT_TRUE(listed.has_value());
    // It sorts as a name of A's, the first.
    EXPECT_TRUE(listed->starts_with(std::string(18, ae) + "...\r\n")) << *listed;

    ASSERT_TRUE(search("jensen", "1 found"));
    constexpr LONG room_to_spare = 4;
    EXPECT_TRUE(name_shows_inside_its_column(room_to_spare));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A product's description longer than the sales list's column shows there cut, with dots, and whole as the mouse rests
// on it; the list keeps it whole for another program. Before, the column cut it at its edge without a sign.
TEST_F(OrderDesk, ALongDescriptionShowsCutWithDotsInTheSalesAndWholeInItsTip) {
    const std::string description = "Ergonomic standing desk walnut";
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    // Thirty of them, $29,970.00: the third best.
    ASSERT_EQ(ask_database("proc check()\n    sql insert into products values ('EX900', '" + description +
                           "', 999)\n    sql insert into order_lines values (40, 9, 'EX900', 30, 999)\n"
                           "    dbms commit\n    call report(\"written\")\n"),
              "written\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(sales_by_f6());
    for (const auto& [item, shown] :
         {std::pair{"listed_description", "Standing desk\r\nOak desk\r\nErgonomic standi...\r\n"},
          std::pair{"description", "Standing desk\r\nOak desk\r\nErgonomic standing desk walnut\r\n"}}) {
        std::optional<std::string> read;
        EXPECT_TRUE(wait_until([&] {
            return (read = read_from_desk("sales_table", item)) && read->starts_with(shown);
        })) << item
            << ": " << read.value_or("nothing");
    }

    // The mouse rests on the start of the third row, in the Product column.
    const HWND grid = sales_list(frame());
    ASSERT_TRUE(wait_until([&] { return current_row(grid, 2).has_value(); }));
    rest_mouse_from_outside(frame(), grid, {40, current_row(grid, 2)->y});
    EXPECT_TRUE(wait_until([&] { return tip_text(program()) == description; })) << tip_text(program());
    ASSERT_NO_FATAL_FAILURE(quit());
}

// On the desk's own file, which joins no table to another in one read but keeps no product from being deleted, a line
// of a product that another program deleted shows in its order with its code alone, beside the other lines with their
// descriptions; the save refuses it as a product that no longer exists, with the cursor on it, and another product
// typed over it saves the order. Before, the order opened without the line, and every save was refused as if another
// desk had changed its lines; and its invoice left the line out, amount and all.
TEST_F(OrderDesk, ALineOfAProductAnotherProgramDeletedShowsAndTakesAnother) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    // A line of a product whose code reads as a number shows its description too.
    ASSERT_EQ(ask_database(reports_once_committed("deleted", R"(
    sql delete from products where code = 'DK200'
    sql insert into products values ('0100', 'Zero desk', 10)
    sql insert into order_lines values (40, 3, '0100', 1, 10)
)")),
              "deleted\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    // Its invoice, which would leave the line out, is not made.
    choose_on_keyboard('F', 'I');
    ASSERT_TRUE(
        message_box_says("The invoice of order 40 cannot be made: its line of DK200 names a product that is "
                         "no longer kept.",
                         "&OK"));
    const HWND order = open_order_40();
    ASSERT_TRUE(order);
    const std::optional<std::string> descriptions = read_from_desk("order", "description");
    EXPECT_TRUE(descriptions && descriptions->starts_with("\r\nBookshelf\r\nZero desk\r\n"))
        << descriptions.value_or("nothing");
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(message_box_says("The order was not saved: the product DK200 no longer exists.", "&OK"));
    ASSERT_TRUE(focus_shows("DK200"));
    type_on_keyboard("CH100\t");
    ASSERT_TRUE(focus_shows("3"));
    ASSERT_TRUE(shows(order, "$1,266.84"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(order)) << boxes_and_front(program());
    // Order 27, the row below, has eight lines of it, and the refusal counts them, not "its line" as if one.
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::orders, 1));
    choose_on_keyboard('F', 'I');
    ASSERT_TRUE(
        message_box_says("The invoice of order 27 cannot be made: 8 of its lines, the first of DK200, name "
                         "products that are no longer kept.",
                         "&OK"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(order_40_lines), "1 CH100 3, 2 SH100 4, 3 0100 1; PO-4620 126684\r\n");
}

// Texts of digits alone keep their leading zeros on every road through the desk: a new customer named 007 is listed
// and found as 007, takes an order of a product 0100 described as 0070, chosen from the list, which shows so when the
// order is opened again, and is changed and saved again as themselves. Before, the desk took such a text for a number
// where it put it in a variable or a field: the line took the code 100, which names no product; the list showed 7, a
// search for 007 found nobody (the search key held 7), and the order's save and the customer's were refused for a
// customer "now 007, no longer 7".
class DigitsAlone : public OnStore {};
TEST_P(DigitsAlone, ANameAndADescriptionKeepTheirLeadingZeros) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(reports_once_committed("added", R"(
    sql insert into products values ('0100', '0070', 12.5)
)")),
              "added\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND customer = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(customer);
    type_on_keyboard("007");
    ASSERT_TRUE(focus_shows("007"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(customer)) << boxes_and_front(program());
    ASSERT_TRUE(shows(customers(), "Orders of 007"));
    // First by name.
    const std::optional<std::string> names = read_from_desk("customers", "listed_name");
    EXPECT_TRUE(names && names->starts_with("007\r\n")) << names.value_or("nothing");
    ASSERT_TRUE(searched_again("007", "1 found"));

    const HWND order = new_order();
    ASSERT_TRUE(order);
    const std::optional<std::string> heading = read_from_desk("order", "name");
    EXPECT_TRUE(heading && heading->starts_with("007\r\n")) << heading.value_or("nothing");
    type_on_keyboard("PO-007");
    ASSERT_TRUE(focus_shows("PO-007"));
    // The first in the list, ordered by code.
    ASSERT_TRUE(took_by_f7(order, 0, "$13.50"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(order)) << boxes_and_front(program());
    const HWND saved = order_opened(0, "Order 41");
    ASSERT_TRUE(saved);
    const std::optional<std::string> descriptions = read_from_desk("order", "description");
    EXPECT_TRUE(descriptions && descriptions->starts_with("0070\r\n")) << descriptions.value_or("nothing");
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(saved)) << boxes_and_front(program());

    const HWND changed = opened_by(VK_F3, "Customer 17");
    ASSERT_TRUE(changed);
    ASSERT_TRUE(focus_shows("007"));
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(focus_shows("$5,000.00"));
    ASSERT_NO_FATAL_FAILURE(credit_limit_saved(changed, 17, "6000"));
    EXPECT_EQ(ask_database(reports_the_value("kept",
                                             "select count(*) from customers c, orders o, order_lines l "
                                             "where c.customer_no = 17 and c.name = '007' and "
                                             "c.search_key like '007%' and o.customer_no = 17 and "
                                             "o.order_no = 41 and l.order_no = 41 and l.code = '0100'")),
              "1\r\n");
}
// What a clerk types of digits alone into a customer's form keeps its leading zeros: in the list, as the form shows
// it again and as the database keeps it. On a server, where another desk may save the customer meanwhile, the save
// that follows is refused and the form reads the customer again: what the clerk typed shows as typed there too, and in
// the box that names the clash.
TEST_P(DigitsAlone, TextsTypedIntoACustomersFormKeepTheirLeadingZeros) {
    // A field that shows `was`, typed over with `keys` unless they are none; it then shows `shown`, or else the keys.
    struct Typed {
        std::string_view field, was, keys = {}, shown = {};
        std::string_view after() const { return keys.empty() ? was : shown.empty() ? keys : shown; }
    };
    // The fields of the Address card from the contact on, each reached by Tab from the one above; then the note.
    const Typed address[] = {
        {"contact", "Carl Jensen", "007"},
        {"phone", "(402) 555-0147", "0035550142", "(003) 555-0142"},
        {"email", "carl@northfieldfarms.example"},
        {"street", "598 Market Street"},
        {"city", "Omaha", "0042"},
    };
    const auto typed_over = [&](const Typed& typed) {
        press_on_keyboard(VK_TAB);
        if (!focus_shows(typed.was))
            return ::testing::AssertionFailure() << typed.field << " shows " << shown_text(program().focus());
        if (typed.keys.empty()) return ::testing::AssertionSuccess();
        press_on_keyboard('A', {VK_CONTROL});
        type_on_keyboard(typed.keys);
        if (!focus_shows(typed.after()))
            return ::testing::AssertionFailure() << typed.field << " shows " << shown_text(program().focus());
        return ::testing::AssertionSuccess();
    };
    const auto note_typed = [&](std::string_view keys) {
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        press_on_keyboard('A', {VK_CONTROL});
        type_on_keyboard(keys);
        return focus_shows(keys);
    };
    const std::string kept = R"(
proc check()
    vars contact, phone(10), city, note(255)
    dbms alias contact, phone, city, note
    sql select contact, phone, city, note from customers where customer_no = 14
    dbms alias
    call report(contact ## "|" ## phone ## "|" ## city ## "|" ## note)
)";
    HWND form = open_northfields();
    ASSERT_TRUE(form);
    for (const Typed& typed : address) ASSERT_TRUE(typed_over(typed));
    ASSERT_TRUE(note_typed("0815"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    EXPECT_EQ(ask_database(kept), "007|0035550142|0042|0815\r\n");
    ASSERT_TRUE(searched_again("0042", "1 found"));
    for (const auto& [item, listed] : {std::pair{"listed_contact", "007\r\n"}, std::pair{"phone", "(003) 555-0142\r\n"},
                                       std::pair{"listed_city", "0042\r\n"}}) {
        const std::optional<std::string> column = read_from_desk("customers", item);
        EXPECT_TRUE(column && column->starts_with(listed)) << item << ": " << column.value_or("nothing");
    }
    form = opened_by(VK_F3, "Customer 14");
    ASSERT_TRUE(form);
    for (const std::string_view shown : {"007", "(003) 555-0142", "0042", "0815"})
        EXPECT_TRUE(shows(form, shown)) << shown;
    if (GetParam() == "Kdb") {
        press_on_keyboard(VK_ESCAPE);
        ASSERT_TRUE(closes(form)) << boxes_and_front(program());
        return;
    }
    // The same fields as saved, the contact and the city typed over again.
    const std::string_view typed_again[std::size(address)] = {"0071", "", "", "", "0043"};
    for (size_t field = 0; field < std::size(address); ++field) {
        ASSERT_TRUE(typed_over({address[field].field, address[field].after(), typed_again[field]}));
    }
    ASSERT_TRUE(note_typed("0816"));
    ASSERT_EQ(ask_database(reports_once_committed("changed", R"(
    sql update customers set contact = 'Carla Jensen', street = '12 Mill Lane' where customer_no = 14
)")),
              "changed\r\n");
    press_on_keyboard('T', {VK_CONTROL});
    const std::string_view refused = "The customer was not saved: another desk has changed them since this form read";
    const std::optional<std::string> said = box_read_and_answered(refused);
    ASSERT_TRUE(said) << boxes_and_front(program());
    EXPECT_NE(said->find("the form shows theirs: Contact (yours: 0071)."), std::string::npos) << *said;
    for (const std::string_view shown : {"Carla Jensen", "(003) 555-0142", "12 Mill Lane", "0043", "0816"})
        EXPECT_TRUE(shows(form, shown)) << shown;
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    EXPECT_EQ(ask_database(kept), "Carla Jensen|0035550142|0043|0816\r\n");
}
INSTANTIATE_TEST_SUITE_P(OnStores, DigitsAlone, ::testing::Values("Kdb", "Sqlite"), store_name);

// The Help menu names F1 beside the guide, which F1 opens, as the item does. Before, the item named no key. The guide
// names the keys as the menus label them: "ShF4" and "ShF2", where it said "Shift+F4" and "Shift+F2".
TEST_F(OrderDesk, TheHelpMenuNamesTheKeyThatOpensTheGuideAsTheGuideNamesKeys) {
    // The texts of the desk's menus, one a line, as a library loaded into a program in the desk's folder writes them:
    // no other program can read them.
    ASSERT_TRUE(CopyFileA(KOV_MENU_TEXTS_LIBRARY, "menu_texts.dll", TRUE));
    ScratchDirectory::write("menus.kpl",
                            "call sm_mnscript_load(MNL_APPLIC, \"menus\")\n"
                            "call sm_menu_install(MNS_APPLIC, MNL_APPLIC, \"menus\", \"bar\")\n"
                            "call sm_flush()\n"
                            "call sm_slib_load(\"menu_texts.dll\")\n"
                            "call sm_slib_install(\"write_menu_texts(s)\", 1, 0)\n"
                            "vars drop_downs = write_menu_texts(\"menus.txt\")\n"
                            "call sm_cancel(0)\n");
    SetEnvironmentVariableA("SMINITKPL", "menus.kpl");
    {
        const Program reading(desk_command());
        EXPECT_TRUE(reading.wait_for_exit()) << "the program that read the menus did not end";
    }
    SetEnvironmentVariableA("SMINITKPL", nullptr);
    const std::string menus = "\n" + read_file("menus.txt").value_or("");
    EXPECT_NE(menus.find("\n&Using the Order Desk\tF1\n"), std::string::npos) << menus;
    EXPECT_NE(menus.find("\n&Delete Order...\tShF4\n"), std::string::npos) << menus;
    EXPECT_NE(menus.find("\nDelete Cus&tomer...\tShF2\n"), std::string::npos) << menus;

    ASSERT_NO_FATAL_FAILURE(start());
    HWND guide = opened_by(VK_F1, "Using the Order Desk");
    ASSERT_TRUE(guide) << desk_state(program());
    EXPECT_TRUE(shows(guide, "ShF4 deletes the selected order, ShF2 a customer with none."));
    // It names the keys that take a line out of an order and put one in, which no menu has.
    EXPECT_TRUE(shows(guide, "ShCtrl Del takes the cursor's line out; ShCtrl Ins adds one above."));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(guide));
    press_on_keyboard('H', {VK_MENU});
    ASSERT_TRUE(opened_and_closed_by_escape(VK_RETURN, "Using the Order Desk"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The display that the frame shows on: the monitor nearest to it.
RECT display_of(HWND frame) {
    MONITORINFO monitor{.cbSize = sizeof monitor};
    GetMonitorInfoA(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcMonitor;
}

// Whether the whole window lies on the display, with its middle within a pixel of the display's middle.
::testing::AssertionResult centred_on(HWND window, const RECT& display) {
    RECT place{};
    GetWindowRect(window, &place);
    const bool whole = place.left >= display.left && place.top >= display.top && place.right <= display.right &&
                       place.bottom <= display.bottom;
    const LONG off_x = (place.left + place.right) / 2 - (display.left + display.right) / 2;
    const LONG off_y = (place.top + place.bottom) / 2 - (display.top + display.bottom) / 2;
    if (whole && std::abs(off_x) <= 1 && std::abs(off_y) <= 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window (" << place.left << ", " << place.top << ") - (" << place.right
                                         << ", " << place.bottom << ") is not whole and centred on the display ("
                                         << display.left << ", " << display.top << ") - (" << display.right << ", "
                                         << display.bottom << "): its middle is " << off_x << ", " << off_y << " off";
}

// A clerk who restores the frame by a double click on its caption, and maximises it again so, sees the Customers screen
// in one picture each time, and so when the frame comes back from its icon: what the display shows where the frame
// comes to stand above its status line (whose clock may turn meanwhile), read at each message that the desk handles
// until it holds still, is the desk as before or whole in its new size. Before, its lists showed blank and then filled;
// from the icon, the frame's parts showed one by one. The keyboard is on Find, where no caret blinks.
TEST_F(OrderDesk, TheFrameRestoredAndMaximisedByItsCaptionOrFromItsIconShowsTheCustomersInOnePicture) {
    ASSERT_NO_FATAL_FAILURE(start());
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(status_says("Finds the customers by name"));
    const std::vector<HWND> bars = child_windows(frame(), "msctls_statusbar32");
    ASSERT_EQ(bars.size(), 1u);
    const auto above_the_status_line = [&](RECT place) {
        RECT bar{};
        GetWindowRect(bars.front(), &bar);
        place.bottom = std::min(place.bottom, bar.top);
        return place;
    };
    for (const bool maximising : {false, true}) {
        const std::string context = maximising ? "maximised: " : "restored: ";
        TITLEBARINFO title{.cbSize = sizeof title};
        ASSERT_TRUE(GetTitleBarInfo(frame(), &title)) << context;
        // Beside the frame's icon, away from its buttons.
        POINT on_caption{title.rcTitleBar.left + 120, (title.rcTitleBar.top + title.rcTitleBar.bottom) / 2};
        ScreenToClient(frame(), &on_caption);
        const std::optional<DisplayChange> change = display_change_of(
            frame(), [&] { double_click(frame(), on_caption); },
            [&] { return (IsZoomed(frame()) != FALSE) == maximising; }, above_the_status_line);
        ASSERT_TRUE(change) << context;
        EXPECT_TRUE(shows_in_one_picture(*change)) << context;
    }
    // Minimised by its caption's button, and brought back maximised by its system command, as a double click on its
    // icon gives it.
    const std::optional<POINT> minimise = caption_button(frame(), HTMINBUTTON);
    ASSERT_TRUE(minimise);
    click(GetDesktopWindow(), *minimise);
    ASSERT_TRUE(wait_until([&] { return IsIconic(frame()) != FALSE; }));
    ASSERT_TRUE(program().comes_to_rest());
    const std::optional<DisplayChange> change = display_change_of(
        frame(), [&] { PostMessageA(frame(), WM_SYSCOMMAND, SC_RESTORE, 0); },
        [&] { return !IsIconic(frame()) && IsZoomed(frame()); }, above_the_status_line);
    ASSERT_TRUE(change) << "from its icon";
    EXPECT_TRUE(shows_in_one_picture(*change)) << "from its icon";
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A clerk who clicks a customer at once after the frame's Restore button, while the frame still comes into its new
// size, selects that customer, as a click a moment later does. Before, a press that came while the display's cover
// over the changing frame showed was handed to the cover, which passes the mouse on; but Wine looked for the window to
// take it only below the cover, among its own, and in the frame just when the frame lay next behind it, where the
// frame's hidden tip window lay: the press, its move and its release went to no window. The desk is held while the
// cover shows, so that the click comes then; a restore whose cover the test does not see in time is tried again.
TEST_F(OrderDesk, AClickOnACustomerAtOnceAfterTheFramesRestoreButtonSelectsThem) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(IsZoomed(frame()));
    // Bayview Dental Group's row, below the first, on the display, where it lies both in the maximised frame and in the
    // restored one, which shows it a few pixels lower: the desk may be held as the frame changes, and finds the click's
    // window once it has.
    const HWND grid = customer_grid();
    std::optional<POINT> bayview = current_row(grid, 1);
    ASSERT_TRUE(bayview);
    ClientToScreen(grid, &*bayview);
    const POINT in_both{bayview->x, bayview->y + 2};
    // A window of the desk's, owned by the frame, that shows over all of the frame's place on the display.
    const auto cover = [&]() -> HWND {
        RECT place{};
        RECT display{};
        GetWindowRect(frame(), &place);
        GetWindowRect(GetDesktopWindow(), &display);
        IntersectRect(&place, &place, &display);
        for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
            RECT shown{};
            RECT both{};
            if (GetWindow(window, GW_OWNER) != frame() || !IsWindowVisible(window) || !GetWindowRect(window, &shown))
                continue;
            if (UnionRect(&both, &shown, &place) && EqualRect(&both, &shown)) return window;
        }
        return nullptr;
    };
    // Its Maximize button, or Restore while it is maximised.
    const auto size_button_clicked = [&] {
        const std::optional<POINT> button = caption_button(frame(), HTMAXBUTTON);
        if (button) click(GetDesktopWindow(), *button);
        return button.has_value();
    };
    constexpr int most_tries = 5;
    bool clicked_under_cover = false;
    for (int tried = 0; tried < most_tries && !clicked_under_cover; ++tried) {
        if (!IsZoomed(frame())) {
            ASSERT_TRUE(size_button_clicked());
            ASSERT_TRUE(wait_until([&] { return IsZoomed(frame()) && !cover(); }));
            ASSERT_TRUE(program().comes_to_rest());
        }
        ASSERT_TRUE(size_button_clicked());
        HWND covering = nullptr;
        ASSERT_TRUE(wait_until([&] { return (covering = cover()) || !IsZoomed(frame()); }));
        if (!covering) continue;
        const HeldThread held(frame());
        if (!IsWindowVisible(covering)) continue;
        click(GetDesktopWindow(), in_both);
        clicked_under_cover = true;
    }
    ASSERT_TRUE(clicked_under_cover) << "no restore showed its cover long enough for the test to see it";
    ASSERT_TRUE(shows(customers(), "Orders of Bayview Dental Group"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A form of the desk is a centred dialog: it opens whole in the middle of the frame's display, in the maximised frame
// and also once the frame is restored and moved, where the form keeps to the display rather than to the frame.
TEST_F(OrderDesk, AFormOpensCentredOnTheFramesDisplayWhereverTheFrameWasMoved) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto opens_centred_on_the_display = [&](std::string_view where) {
        const HWND form = opened_by(VK_F3, "Customer 1");
        ASSERT_TRUE(form) << where;
        ::testing::AssertionResult centred = ::testing::AssertionFailure();
        EXPECT_TRUE(wait_until([&] { return bool(centred = centred_on(form, display_of(frame()))); }))
            << where << ": " << centred.message();
        press_on_keyboard(VK_ESCAPE);
        ASSERT_TRUE(closes(form)) << where;
    };
    ASSERT_NO_FATAL_FAILURE(opens_centred_on_the_display("maximised"));
    PostMessageA(frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(wait_until([&] { return !IsZoomed(frame()); }));
    constexpr int left = 150, top = 100;
    SetWindowPos(frame(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(wait_until([&] {
        RECT place{};
        GetWindowRect(frame(), &place);
        return place.left == left && place.top == top;
    }));
    ASSERT_NO_FATAL_FAILURE(opens_centred_on_the_display("moved"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The orders of the customer selected next, or found by a new search, come newest first, and no heading of them shows
// an arrow: a click on Total sorts them ascending. Before, the arrow stayed from the orders listed before, and the
// click sorted the new ones descending, as they had come.
TEST_F(OrderDesk, TheOrdersOfAnotherCustomerComeNewestFirstWithNoHeadingSorted) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    const auto listed = [](const std::string& orders) -> ::testing::AssertionResult {
        std::optional<std::string> read;
        if (wait_until([&] { return (read = read_from_desk("customers", "order_no")) && read->starts_with(orders); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the orders listed are " << read.value_or("unread");
    };
    const HWND orders = order_grid();
    ASSERT_TRUE(painted(orders));
    ASSERT_TRUE(wait_until([&] { return current_row(orders).has_value(); }));
    // The fifth row is empty; Total is the sixth column.
    const std::vector<LONG> lines = column_lines(orders, current_row(orders, 5)->y);
    ASSERT_GE(lines.size(), 5u);
    const POINT total_heading{lines[4] + 20, current_row(orders, -1)->y};
    click(orders, total_heading);
    ASSERT_TRUE(listed("14\r\n1\r\n40\r\n27\r\n"));

    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::customers, 1));
    ASSERT_TRUE(shows(customers(), "Orders of Bayview Dental Group"));
    ASSERT_TRUE(listed("29\r\n16\r\n3\r\n"));
    click(orders, total_heading);
    EXPECT_TRUE(listed("3\r\n16\r\n29\r\n"));

    const std::vector<HWND> search_field = child_windows(customers(), "ThalvenMultitext");
    ASSERT_EQ(search_field.size(), 1u);
    click(search_field.front());
    ASSERT_TRUE(search("alder", "1 found"));
    ASSERT_TRUE(listed("40\r\n27\r\n14\r\n1\r\n"));
    click(orders, total_heading);
    EXPECT_TRUE(listed("14\r\n1\r\n40\r\n27\r\n"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The heading of the orders' numbers shows whole beside the arrow of their sort: its letters take as much room as
// they took unsorted. Before, the column was six digits wide and the arrow hid the heading's last letter: "Orde".
TEST_F(OrderDesk, TheOrderHeadingShowsWholeBesideItsArrow) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    const HWND orders = order_grid();
    ASSERT_TRUE(painted(orders));
    ASSERT_TRUE(wait_until([&] { return current_row(orders).has_value(); }));
    // The fifth row is empty; the first line that crosses it ends the Order column.
    const std::vector<LONG> lines = column_lines(orders, current_row(orders, 5)->y);
    ASSERT_FALSE(lines.empty());
    const LONG heading = current_row(orders, -1)->y, frame = 3, arrow_room = 15;
    const auto width = [](const std::optional<std::pair<LONG, LONG>>& ink) {
        return ink ? ink->second - ink->first + 1 : 0;
    };
    const LONG unsorted = width(ink_between(orders, heading, frame, lines[0] - frame));
    ASSERT_GT(unsorted, 0);
    click(orders, {lines[0] / 2, heading});
    ASSERT_TRUE(wait_until([&] {
        const std::optional<std::string> read = read_from_desk("customers", "order_no");
        return read && read->starts_with("1\r\n14\r\n27\r\n40\r\n");
    }));
    LONG sorted = 0;
    EXPECT_TRUE(wait_until([&] {
        return (sorted = width(ink_between(orders, heading, frame, lines[0] - arrow_room))) >= unsorted;
    })) << "the heading shows "
        << sorted << " of its " << unsorted << " pixels beside the arrow";
    keep_picture("order-heading-sorted");
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Numbers of more than the ten digits of the desk's own whole numbers, which SQLite's columns keep, and PostgreSQL's
// once another program has widened them. The desk's own file keeps no whole numbers longer than ten digits.
class LongNumbers : public NumberedElsewhere {
protected:
    // The statements with which another program widens the columns of the numbers, where the store needs it.
    std::string widened() const {
        if (GetParam() != "Postgres") return {};
        std::string statements;
        for (const char* column : {"customers alter customer_no", "orders alter order_no", "orders alter customer_no",
                                   "order_lines alter order_no"})
            statements += "    sql alter table " + std::string(column) + " type bigint\n";
        return statements;
    }
};

// Numbers that another program gave, as long as SQLite keeps, show whole in the lists. One of more digits than the
// desk counts exactly is refused by name where the desk would take it, and a new order after it is refused: the desk
// would take another number for it. A phone that another program wrote with other characters than digits shows as it
// was written. Before, the lists showed the last 11 characters of each number; F3 opened an empty "Customer
// 9223372036854780000", the list of orders could show another customer's, and a new order was saved as number
// "9.22337203685478e+18"; the phone showed as "(555) -01-99ab". Later, the refusal of an order ran its words
// together: "open or deleteorder".
TEST_P(LongNumbers, ShowWholeAndThoseBeyondCountingAreRefusedByName) {
    ASSERT_NO_FATAL_FAILURE(written_by_another_program("proc check()\n" + widened() + R"(
    sql insert into customers values (123456789012345, 'Quarry Hill Dairy', 'Rosa Lane', '5415550111', NULL, \
        '1 Quarry Road', 'Bend', '2026-12-30', 3000, 'Net 30 days', 0, 0, NULL, 'QUARRY HILL DAIRY ROSA LANE BEND', \
        NULL, NULL)
    sql insert into orders values (123456789012346, 123456789012345, '2026-12-30', 'PO-16', 189, 15.12, 204.12)
    sql insert into orders values (123456789012345, 123456789012345, '2026-12-30', 'PO-15', 189, 15.12, 204.12)
    sql insert into orders values (12345678901, 123456789012345, '2026-12-29', 'PO-11', 189, 15.12, 204.12)
    sql insert into customers values (9223372036854775807, 'Quarry Lane Bakery', 'Rosa Lane', '555-0199ab', NULL, \
        '1 Quarry Road', 'Bend', '2026-12-30', 3000, 'Net 30 days', 0, 0, NULL, 'QUARRY LANE BAKERY ROSA LANE BEND', \
        NULL, NULL)
    sql insert into orders values (9223372036854775806, 9223372036854775807, '2026-12-30', 'PO-19', 189, 15.12, \
        204.12)
    sql insert into customers values (12345678901, 'Quarry Oak Farm', 'Rosa Lane', '5415550112', NULL, \
        '1 Quarry Road', 'Bend', '2026-12-30', 3000, 'Net 30 days', 0, 0, NULL, 'QUARRY OAK FARM ROSA LANE BEND', \
        NULL, NULL)
    sql insert into orders values (1000000000000000, 12345678901, '2026-12-28', 'PO-17', 189, 15.12, 204.12)
    dbms commit
    call report("written")
)"));
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(search("quarry", "3 found"));
    ASSERT_TRUE(shows(customers(), "Orders of Quarry Hill Dairy"));
    const std::optional<std::string> phones = read_from_desk("customers", "phone");
    ASSERT_TRUE(phones.has_value());
    EXPECT_TRUE(phones->starts_with("(541) 555-0111\r\n555-0199ab\r\n")) << *phones;

    // Below the selected row, which shows in other colours: Quarry Lane Bakery's 19 digits above Quarry Oak Farm's 11,
    // and Quarry Hill Dairy's order of 15 digits above the one of 11. Each takes the room of its digits, where a
    // number cut to the column showed as wide as the 11.
    for (const HWND grid : {customer_grid(), order_grid()}) {
        ASSERT_TRUE(lists_rows(grid, 3)) << (grid == customer_grid() ? "customers" : "orders");
        std::vector<LONG> lines;
        ASSERT_TRUE(column_lines_shown(grid, 1, lines));
        const auto ink_width = [&](int row) {
            const auto ink = ink_between(grid, current_row(grid, row)->y, 1, lines[0]);
            return ink ? ink->second - ink->first : -1;
        };
        const LONG longer = ink_width(1), eleven = ink_width(2);
        EXPECT_GT(longer * 11, eleven * 13) << (grid == customer_grid() ? "customers" : "orders");
    }
    // The customers' first row and their heading above it, taken while the first row shows selected, as it does until
    // the clicks below. The highlight can move a moment after the label below the list names the customer selected:
    // taken after the search again, they could come from the row selected before it, and the click meant for the
    // heading then went to a customer.
    const LONG first_row = current_row(customer_grid())->y, heading = current_row(customer_grid(), -1)->y;

    const HWND refused = take("PO-93", "CH100", "$189.00");
    ASSERT_TRUE(refused);
    ASSERT_TRUE(
        refused_and_abandoned(refused,
                              "The order was not saved: order numbers have gone beyond what the desk counts, so no "
                              "new order can be numbered.",
                              "Abandon this order?"));

    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::customers, 1));
    ASSERT_TRUE(shows(customers(), "Cannot be opened here: the number has more than 15 digits"));
    const std::string beyond =
        "The desk cannot open, change, delete or take orders for customer 9223372036854775807: the number has more "
        "than 15 digits, and the desk works only with numbers of up to 15 digits.";
    for (const int key : {VK_F3, VK_F4}) {
        press_on_keyboard(key);
        ASSERT_TRUE(message_box_says(beyond, "&OK")) << "key " << key;
    }

    // Quarry Oak Farm's order of 16 digits, opened and deleted.
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::customers, 1));
    ASSERT_TRUE(shows(customers(), "Orders of Quarry Oak Farm"));
    const std::string order_beyond =
        "The desk cannot open or delete order 1000000000000000: the number has more than "
        "15 digits, and the desk works only with numbers of up to 15 digits.";
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(DeskGrid::orders));
    ASSERT_TRUE(message_box_says(order_beyond, "&OK"));
    press_on_keyboard(VK_F4, {VK_SHIFT});
    ASSERT_TRUE(message_box_says(order_beyond, "&OK"));

    // Another customer of 19 digits, whose number KPL counts as the same value as Quarry Lane Bakery's: a sort by the
    // numbers keeps Quarry Lane Bakery selected, and F3 names its number. Before, the sort selected the first of the
    // two, Quarry Mill Bakery.
    ASSERT_EQ(ask_database(R"(proc check()
    sql insert into customers values (9223372036854775806, 'Quarry Mill Bakery', 'Rosa Lane', '5415550113', NULL, \
        '1 Quarry Road', 'Bend', '2026-12-30', 3000, 'Net 30 days', 0, 0, NULL, 'QUARRY MILL BAKERY ROSA LANE BEND', \
        NULL, NULL)
    dbms commit
    call report("written")
)"),
              "written\r\n");
    ASSERT_TRUE(searched_again("quarry", "4 found"));
    ASSERT_TRUE(shows(customers(), "Orders of Quarry Hill Dairy"));
    ASSERT_TRUE(wait_until([&] {
        const std::optional<POINT> selected = current_row(customer_grid());
        return selected && selected->y == first_row;
    })) << "the first row does not show selected";
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::customers, 1));
    ASSERT_TRUE(shows(customers(), "Cannot be opened here: the number has more than 15 digits"));
    click(customer_grid(), {20, heading});
    ASSERT_TRUE(wait_until([&] {
        const std::optional<std::string> numbers = read_from_desk("customers", "customer_no");
        return numbers && numbers->find("12345678901\r\n") < numbers->find("123456789012345\r\n");
    })) << "the list was not sorted by the numbers";
    press_on_keyboard(VK_F3);
    ASSERT_TRUE(message_box_says(beyond, "&OK"));
    ASSERT_NO_FATAL_FAILURE(quit());
}
INSTANTIATE_TEST_SUITE_P(OnServers, LongNumbers, ::testing::Values("Sqlite", "Postgres"), store_name);

// A rule that the database keeps and the desk does not know refuses a save in the database's words, cut short where
// they are long, and the desk's own words after them still show. Before, the server's words, which quote the row, ran
// the message past what a text holds, and it ended inside the row without saying that the form stays open. Changed
// within the rule, the customer is saved.
class DatabaseRule : public NumberedElsewhere {};
TEST_P(DatabaseRule, RefusesASaveInItsWordsWithTheDesksAndTheCorrectedSaveIsKept) {
    ASSERT_NO_FATAL_FAILURE(written_by_another_program(
        "proc check()\n    sql alter table customers add constraint credit_rule check (credit_limit <= 500000)\n"
        "    dbms commit\n    call report(\"written\")\n"));
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = opened_by(VK_F3, "Customer 1");
    ASSERT_TRUE(form);
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(status_says("Month/day/year"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("The most they may owe"));
    ASSERT_TRUE(retyped("750000"));
    press_on_keyboard('T', {VK_CONTROL});
    std::string said;
    ASSERT_TRUE(wait_until([&] {
        const HWND box = program().window("#32770");
        for (const HWND control : box ? child_windows(box, "Static") : std::vector<HWND>{}) {
            if (window_text(control).starts_with("The customer was not saved: ")) said = window_text(control);
        }
        return !said.empty();
    })) << boxes_and_front(program());
    EXPECT_NE(said.find("credit_rule"), std::string::npos) << said;
    EXPECT_NE(said.find("..."), std::string::npos) << said;
    EXPECT_TRUE(said.ends_with("The form stays open, to be saved again.")) << said;
    ASSERT_TRUE(message_box_says("The customer was not saved: ", "&OK"));
    ASSERT_TRUE(status_says("The most they may owe"));
    ASSERT_NO_FATAL_FAILURE(credit_limit_saved(form, 1, "500000"));
}
// A line put in between the lines of a saved order keeps its place also where the first save was refused after the
// line took its number: saved again, the order is numbered as the form shows it. Before, the second save took the
// line for one that the order had kept, found the order's lines not as the form showed them, and left it last.
TEST_P(DatabaseRule, ALinePutInBetweenKeepsItsPlaceOnceARefusedSaveIsSavedAgain) {
    ASSERT_NO_FATAL_FAILURE(written_by_another_program(
        "proc check()\n    sql alter table order_lines add constraint dozen_rule check (quantity <> 12)\n"
        "    dbms commit\n    call report(\"written\")\n"));
    ASSERT_NO_FATAL_FAILURE(start());
    HWND form = nullptr;
    ASSERT_NO_FATAL_FAILURE(order_40_with_a_line_put_in_between(form));
    ASSERT_TRUE(retyped("12"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(message_box_says("The order was not saved: ", "&OK"));
    ASSERT_TRUE(focus_shows("12")) << "the keyboard is in \"" << shown_text(program().focus()) << '"';
    ASSERT_TRUE(retyped("1"));
    EXPECT_EQ(saved_and_asked(form, order_40_lines), "1 DK200 3, 2 FC100 1, 3 SH100 4; PO-4620 289116\r\n");
}
INSTANTIATE_TEST_SUITE_P(OnServers, DatabaseRule, ::testing::Values("Postgres"), store_name);

}  // namespace

::testing::AssertionResult OrderDesk::name_shows_inside_its_column(LONG room_to_spare) const {
    const HWND grid = customer_grid();
    if (auto listed = lists_rows(grid, 1); !listed) return listed;
    std::vector<LONG> lines;
    if (auto shown = column_lines_shown(grid, 2, lines); !shown) return shown;
    const std::optional<POINT> row = current_row(grid);
    if (!row) return ::testing::AssertionFailure() << "the list shows no row selected";
    const auto ink = ink_between(grid, row->y, lines[0] + 1, lines[1]);
    if (!ink) return ::testing::AssertionFailure() << "the name shows no ink";
    if (ink->second < lines[1] - room_to_spare) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the name's ink reaches " << ink->second << ", its column's edge is at "
                                         << lines[1];
}

}  // namespace kov::test
