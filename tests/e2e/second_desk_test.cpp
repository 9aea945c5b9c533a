// A second desk started while the first runs reads the database, says so at its start in the database's words, and a
// change from it is refused, leaving the first desk's data as it was; once the first desk has ended, changes go
// through again.
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "order_desk.h"
#include "runtime/scope_guard.h"
#include "support/windows/read_elsewhere.h"

namespace kov::test {
namespace {

// Reports the database's words when the change is refused, whether it went through, and the name that the database
// then holds.
constexpr const char* try_a_change = R"(
proc check()
    vars name
    vars changed = change() == 1
    dbms retvar
    dbms onerror
    call report(changed)
    dbms alias name
    sql select name from customers where customer_no = 2
    dbms alias
    call report(name)

// Ends early when the change is refused.
proc change()
    vars status
    dbms retvar status
    dbms onerror kpl report_refusal
    sql update customers set name = 'Bayview Dental Care' where customer_no = 2
    return 1

proc report_refusal(statement, engine, stage)
    call report(@dmengerrmsg[1])
    return @dmretcode
)";

// How a desk that only reads its database begins its refusal of a customer's save: in its own words, as its other
// refusals go on, not in the database's ("The database is open for reading only, ..."), which it told at its start.
constexpr std::string_view customer_refused = "The customer was not saved: orders.db is open for reading only.";

// The title of each box of a desk that only reads, as of its frame: also of the question before it closes, which the
// run-time asks. Before, the desk's own boxes said "Order Desk".
constexpr std::string_view read_only_title = "Order Desk (read only)";

// Takes a new customer, Harbour Books, from the customer list of `desk`, which only reads its database, and saves
// her; gives in `said` the words of the box that refuses her, which stays open.
void save_a_new_customer(const Program& desk, std::string& said) {
    press_on_keyboard(VK_F2);
    type_on_keyboard("Harbour Books");
    press_on_keyboard('T', {VK_CONTROL});
    HWND box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = box_saying(desk, customer_refused)) != nullptr; }))
        << boxes_and_front(desk);
    for (const HWND text : child_windows(box, "Static")) {
        if (window_text(text).starts_with(customer_refused)) said = window_text(text);
    }
    EXPECT_EQ(window_text(box), read_only_title);
}

// A second desk beside the first.
class SecondDesk : public OrderDesk {
protected:
    // Answers the second desk's word at its start that it only reads, and waits for its customer list, in `list`.
    void read_only_list(const Program& second, HWND& list) {
        ASSERT_TRUE(message_box_says(second, "The database is open for reading only", "&OK"));
        const HWND frame = second.wait_for_window("kovframe");
        ASSERT_TRUE(frame);
        ASSERT_TRUE(wait_until([&] { return (list = child_with_text(frame, "Customers")) != nullptr; }));
    }
    // Closes the second desk from its menu, and the first, clicked on its status line, from its own.
    void close_both(const Program& second) {
        choose_on_keyboard('F', 'X');
        constexpr std::string_view question = "Do you want to close the application?";
        ASSERT_TRUE(wait_until([&] { return box_saying(second, question) != nullptr; })) << boxes_and_front(second);
        EXPECT_EQ(window_text(box_saying(second, question)), read_only_title);
        ASSERT_TRUE(message_box_says(second, question, "&Yes"));
        EXPECT_EQ(second.wait_for_exit(), 0u);
        const std::vector<HWND> bars = child_windows(this->frame(), "msctls_statusbar32");
        ASSERT_EQ(bars.size(), 1u);
        click(bars.front());
        ASSERT_NO_FATAL_FAILURE(quit());
    }
};

TEST_F(OrderDesk, ASecondDeskOnlyReadsTheDatabase) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(ask_database(try_a_change),
              "The database is open for reading only, since another program has it open "
              "or its folder cannot be written.\r\n0\r\nBayview Dental Group\r\n");
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(try_a_change), "1\r\nBayview Dental Care\r\n");
}

// Whether the grid shows the lines between its columns, at least that many, on one of its rows near its foot, which
// show no customer.
bool shows_column_lines(HWND grid, size_t at_least) {
    constexpr LONG rows_looked_at = 40;
    RECT area{};
    GetClientRect(grid, &area);
    for (LONG y = area.bottom - 2; y > area.bottom - rows_looked_at; --y) {
        if (column_lines(grid, y).size() >= at_least) return true;
    }
    return false;
}

// The second desk tells at its start, in the database's words, that it only reads, in a box over the customers, who
// show already. Before, the box stood over an empty window, whose lists were still to be read and drawn.
TEST_F(OrderDesk, ASecondDeskSaysAtItsStartThatItOnlyReads) {
    constexpr size_t customer_columns = 6;
    ASSERT_NO_FATAL_FAILURE(start());
    const Program second(desk_command());
    constexpr std::string_view reads_only =
        "The database is open for reading only, since another program has it open or its folder cannot be written.";
    ASSERT_TRUE(wait_until([&] { return box_saying(second, reads_only) != nullptr; })) << boxes_and_front(second);
    const HWND frame = second.wait_for_window("kovframe");
    ASSERT_TRUE(frame);
    HWND list = nullptr;
    ASSERT_TRUE(wait_until([&] { return (list = child_with_text(frame, "Customers")) != nullptr; }));
    EXPECT_TRUE(shows(list, "16 found"));
    const std::vector<HWND> grids = grids_down(list);
    ASSERT_EQ(grids.size(), 2u);
    EXPECT_TRUE(wait_until([&] { return shows_column_lines(grids.front(), customer_columns - 1); }));
    ASSERT_TRUE(message_box_says(second, reads_only, "&OK"));
    // And it goes on saying so once the box is gone, in its title; the first desk writes. Both name their database in
    // the status line. Before, the second said there that it only reads, and at 800 pixels the part took so many of
    // the line's columns that the longest messages no longer fitted.
    EXPECT_TRUE(wait_until([&] { return window_text(frame).starts_with("Order Desk (read only)"); }))
        << window_text(frame);
    EXPECT_TRUE(window_text(this->frame()).starts_with("Order Desk - ")) << window_text(this->frame());
    const std::vector<HWND> bars = child_windows(frame, "msctls_statusbar32");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NE(window_text(bars.front()).find("orders.db"), std::string::npos) << window_text(bars.front());
    EXPECT_EQ(window_text(bars.front()).find("read only"), std::string::npos) << window_text(bars.front());
    // The part that names the database shows its name whole, and takes no more of the status line's columns than the
    // name has: the clock's 16 columns give their width. Before, it took two more, some 24 pixels that the messages
    // lost.
    ASSERT_TRUE(painted(bars.front()));
    const RECT part = status_part(bars.front(), 1);
    const RECT clock = status_part(bars.front(), 2);
    ASSERT_GT(part.right, part.left) << "no rectangle of the database's part";
    ASSERT_GT(clock.right, clock.left) << "no rectangle of the clock's part";
    const ClientPicture picture(bars.front());
    LONG ink_end = part.left;
    for (LONG x = part.left; x < part.right; ++x) {
        for (LONG y = part.top; y < part.bottom; ++y) {
            if (is_dark(picture.at(x, y))) ink_end = x;
        }
    }
    EXPECT_LT(ink_end, part.right - 2) << "the text reaches the part's edge";
    constexpr LONG clock_columns = 16;
    constexpr LONG text_columns = std::string_view("orders.db").size();
    const LONG column = (clock.right - clock.left) / clock_columns;
    EXPECT_LT(part.right - part.left, (text_columns + 1) * column)
        << "the part is " << part.right - part.left << " wide, the clock " << clock.right - clock.left;
}

// The second desk's save is refused in the database's words, and the form says that saving again is of no use on
// this desk: it can be saved on the desk that has the database open, unless the journal is the reason, which the desk
// cannot tell apart from here. Before, it said to save again.
TEST_F(SecondDesk, ASecondDesksSaveSaysWhereItCanBeSaved) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Program second(desk_command());
    HWND list = nullptr;
    ASSERT_NO_FATAL_FAILURE(read_only_list(second, list));
    ASSERT_TRUE(shows(list, "16 found"));
    std::string said;
    ASSERT_NO_FATAL_FAILURE(save_a_new_customer(second, said));
    EXPECT_THAT(said, testing::HasSubstr("If another desk had it open, the customer can be saved there; else its "
                                         "journal could not be made beside it."));
    EXPECT_THAT(said, testing::Not(testing::HasSubstr("saved again")));
    ASSERT_TRUE(message_box_says(second, customer_refused, "&OK"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(message_box_says(second, "Abandon this customer?", "&Yes"));
    ASSERT_NO_FATAL_FAILURE(close_both(second));
}

// A desk alone on a database that it cannot write only reads it too, and its refused save says why where it is sure,
// rather than send the user to another desk: the file itself cannot be written, or its folder, here on a disk that
// holds no more files, takes no new one. A journal that cannot be made in a folder that takes files looks like another
// desk's hold, and the refusal names both. Before, it named "the desk that has it open" as the only reason, and then
// told them apart by the journal's name.
TEST_F(FullDisk, ADeskAloneThatOnlyReadsSaysWhyWhenASaveIsRefused) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    // The file's read-only mark does not keep a run with every right from writing it; a program that reads the file
    // and lets no one else write it does.
    OwnedHandle reader;
    const auto hold_the_file = [&](bool held) {
        reader = held ? read_elsewhere("orders.db", FILE_SHARE_READ) : nullptr;
        return !held || reader != nullptr;
    };
    const auto set_journals_in_the_way = [](bool in_the_way) {
        for (const char* const journal : {"j0orders.db", "j1orders.db"}) {
            std::filesystem::remove_all(journal);
            if (in_the_way) ScratchDirectory::write(std::string(journal) + "/in the way", "");
        }
        return true;
    };
    const auto fill_with_files = [this](bool filled) {
        if (filled) return static_cast<bool>(filled_with_files());
        emptied();
        return true;
    };
    const struct {
        const char* kept_from_writing;
        std::function<bool(bool)> keep;
        std::string_view why;
        bool names_a_desk;
    } ways[] = {
        {"the file", hold_the_file, "The file orders.db cannot be written.", false},
        {"the folder", fill_with_files,
         "Its folder cannot be written, and the database needs to keep its journal there.", false},
        {"the journal", set_journals_in_the_way,
         "If another desk had it open, the customer can be saved there; else its journal could not be made beside it.",
         true},
    };
    for (const auto& [kept_from_writing, keep, why, names_a_desk] : ways) {
        SCOPED_TRACE(kept_from_writing);
        ASSERT_TRUE(keep(true));
        const ScopeExit let_write([&] { keep(false); });
        launch();
        ASSERT_TRUE(message_box_says("The database is open for reading only", "&OK"));
        HWND list = nullptr;
        const HWND frame = program().wait_for_window("kovframe");
        ASSERT_TRUE(frame);
        ASSERT_TRUE(wait_until([&] { return (list = child_with_text(frame, "Customers")) != nullptr; }));
        ASSERT_TRUE(shows(list, "16 found"));
        std::string said;
        ASSERT_NO_FATAL_FAILURE(save_a_new_customer(program(), said));
        EXPECT_THAT(said, testing::HasSubstr(why));
        if (!names_a_desk) {
            EXPECT_THAT(said, testing::Not(testing::HasSubstr("desk")));
        }
        ASSERT_TRUE(message_box_says(customer_refused, "&OK"));
        press_on_keyboard(VK_ESCAPE);
        ASSERT_TRUE(message_box_says("Abandon this customer?", "&Yes"));
        ASSERT_NO_FATAL_FAILURE(quit());
    }
}

// The second desk's delete is refused, saying that it only reads, and the order and its lines stay.
TEST_F(SecondDesk, ASecondDesksDeleteIsRefusedAndKeepsTheOrder) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Program second(desk_command());
    HWND list = nullptr;
    ASSERT_NO_FATAL_FAILURE(read_only_list(second, list));
    ASSERT_TRUE(shows(list, "Orders of Alder && Finch Architects"));
    press_on_keyboard(VK_F4, {VK_SHIFT});
    ASSERT_TRUE(message_box_says(second, "Delete order 40 of Alder & Finch Architects, with all its lines?", "&Yes"));
    ASSERT_TRUE(message_box_says(second,
                                 "Order 40 was not deleted: orders.db is open for reading only.\n\nIt is kept as it "
                                 "was.",
                                 "&OK"));
    ASSERT_NO_FATAL_FAILURE(close_both(second));
    EXPECT_EQ(ask_database(order_40), "1 2\r\n");
}

}  // namespace
}  // namespace kov::test
