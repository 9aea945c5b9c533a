// Two desks on one data source: a customer or an order that one desk deletes while the other saves for them is either
// kept with what was saved, or gone and the save refused, and no row is ever kept without the row it belongs to. New
// orders and customers saved at once each get a number of their own, and no two roads wait for each other.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "order_desk.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "support/called_from.h"
#include "support/paths.h"
#include "support/scratch_directory.h"

namespace kov::test {
namespace {

constexpr const char* northfield_gone = "The order was not saved: the customer Northfield Farms no longer exists.";
constexpr const char* changed_since_read =
    "The customer was not saved: another desk has changed them since this form read them.";
// What the program that holds rows says while it holds them.
constexpr const char* rows_held = "The rows are held.";

// How many orders are kept, how many of them have no customer, and whether Northfield Farms is kept.
constexpr const char* orders_and_customers = R"(
proc check()
    vars orders, orphans, northfield
    dbms alias orders
    sql select count(*) from orders
    dbms alias orphans
    sql select count(*) from orders where customer_no not in (select customer_no from customers)
    dbms alias northfield
    sql select count(*) from customers where name = 'Northfield Farms'
    dbms alias
    call report(orders ## " " ## orphans ## " " ## northfield)
)";

// Brings another program's window to the front, where a click reaches it, as a click on its taskbar button would.
::testing::AssertionResult brought_forward(HWND window) {
    SetForegroundWindow(window);
    BringWindowToTop(window);
    if (wait_until([&] { return GetForegroundWindow() == window; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window \"" << window_text(window) << "\" stays behind";
}

// Whether the window's program has stopped answering, as a desk does while it saves. A desk that is only slow, on a
// loaded machine, does so too: it is no sign that a save has begun, let alone that it waits.
bool stopped_answering(HWND window) {
    constexpr UINT patience_ms = 250;
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, patience_ms, &result) == 0;
}

// For `ask_database` on the server: how many of the desks' statements wait for a lock that another transaction holds.
// The server's own workers are left out: one that waited on a held table would count as a desk.
constexpr const char* waits = R"(
proc check()
    vars waiting
    dbms alias waiting
    sql select count(*) from pg_stat_activity where wait_event_type = 'Lock' and backend_type = 'client backend'
    dbms alias
    call report(waiting)
)";

// Another program runs the statements `hold` on the data source, in a transaction that it keeps open until its box
// is answered, and then ends with `end`.
std::string holding(const std::string& source, std::string_view hold, std::string_view end = "rollback") {
    return "dbms with engine odbc declare holder connection with datasource = '" + source +
           "'\ndbms connection holder\nsql " + std::string(hold) + "\ncall sm_message_box(\"" + rows_held +
           "\", \"Holder\", 0, \"\")\ndbms " + std::string(end) + "\ncall sm_cancel(0)\n";
}

// Another program writes to the table: SQLite then lets no other desk write, and PostgreSQL lets no other desk add a
// row to that table.
std::string holding_table(const std::string& source, std::string_view table) {
    return holding(source, source == "sqlite" ? "update orders set reference = reference"
                                              : "lock table " + std::string(table) + " in share mode");
}

class SharedStore : public OrderDesk, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override { use_odbc(source()); }
    std::string source() const { return GetParam() == "Sqlite" ? "sqlite" : "postgres"; }

    int waiting_locks() const { return std::stoi(ask_database(waits)); }
    // Brought forward, the form of that desk is saved, and its save then waits for what another program or desk
    // holds, `waiting` statements of the desks waiting in all. The server lists the statements that wait. SQLite shows
    // nothing of a wait: there the desk has stopped answering under the wait cursor, which it shows only once its save
    // is under way, and the save cannot write while the other holds. A failure names the caller's line.
    void save_waits(const Program& desk, HWND form, int waiting = 1, CalledFrom = {}) const {
        ASSERT_TRUE(brought_forward(form));
        const HWND save = child_with_text(form, "Save");
        ASSERT_TRUE(save);
        // The cursor that the button shows, once the desk has heard that the mouse is over it.
        RECT button{};
        GetClientRect(save, &button);
        rest_mouse_on(save, middle_of(button));
        ASSERT_TRUE(went_idle(desk, "with the mouse over Save"));
        const HCURSOR usual = shown_cursor();
        click(save);
        const auto waits_for_rows = [&] {
            if (source() == "postgres") return waiting_locks() == waiting;
            return stopped_answering(form) && shown_cursor() != usual;
        };
        ASSERT_TRUE(wait_until(waits_for_rows))
            << "the save does not wait: " << (source() == "postgres" ? std::to_string(waiting_locks()) : "the desk")
            << (source() == "postgres" ? " statements wait on the server" : " shows no save under way") << "; "
            << boxes_and_front(desk);
    }

    // The order's line of the deleted EA100, whose code has the keyboard once the save was refused, takes WB100
    // instead; the order is saved, and the desk quits.
    void saved_with_wb100_over_the_easel(HWND order) {
        ASSERT_TRUE(focus_shows("EA100"));
        type_on_keyboard("wb100");
        press_on_keyboard(VK_TAB);
        ASSERT_TRUE(shows(order, "$78.03"));
        ASSERT_NO_FATAL_FAILURE(click_save_and_quit(order));
    }

    // Starts another desk on the same database; its Customers screen shows every customer, its search field has the
    // keyboard.
    void start_second() {
        second_.emplace(desk_command());
        second_frame_ = second_->wait_for_window("kovframe");
        ASSERT_TRUE(second_frame_) << "no frame: the second desk is " << second_->state();
        ASSERT_TRUE(
            wait_until([&] { return (second_list_ = child_with_text(second_frame_, "Customers")) != nullptr; }));
        ASSERT_TRUE(shows(second_list_, "16 found"));
        const std::vector<HWND> fields = child_windows(second_list_, "ThalvenMultitext");
        ASSERT_EQ(fields.size(), 1u);
        ASSERT_TRUE(wait_until([&] { return second_->focus() == fields.front(); }));
        ASSERT_TRUE(went_idle(*second_, "after the second desk's start"));
    }
    // The second desk finds Northfield Farms, who have no orders.
    void second_finds_northfield() { ASSERT_TRUE(search(*second_, second_list_, "northfield", "1 found")); }
    // The second desk's form that has the keyboard, once it has that title.
    HWND second_form(std::string_view title) const {
        HWND form = nullptr;
        const auto found = [&] {
            const HWND focus = second_->focus();
            return focus && (form = GetAncestor(focus, GA_ROOT)) != nullptr && window_text(form) == title;
        };
        return wait_until(found) ? form : nullptr;
    }
    // The second desk opens a new order `reference` for its selected customer and takes one CH100, each field typed
    // once the keyboard is in it, as this desk's orders are.
    HWND second_takes(std::string_view reference) const {
        press_on_keyboard(VK_F4);
        const HWND order = second_form("New Order");
        if (!order) return nullptr;
        HWND reference_field = nullptr, code_field = nullptr;
        ::testing::AssertionResult typed =
            typed_into_next_field(*second_, order, reference_field, nullptr, reference, reference);
        if (typed) {
            press_on_keyboard(VK_TAB);
            press_on_keyboard(VK_TAB);
            typed = typed_into_next_field(*second_, order, code_field, reference_field, "CH100", "CH100");
        }
        if (!typed) {
            ADD_FAILURE() << "the second desk: " << typed.message();
            return nullptr;
        }
        press_on_keyboard(VK_TAB);
        return shows(order, "$189.00") ? order : nullptr;
    }
    // File > Print Invoice, with this desk brought forward, prints no invoice and says `why`; the desk is then quit.
    void print_invoice_refused(std::string_view why, CalledFrom = {}) {
        ASSERT_TRUE(brought_forward(frame()));
        choose_on_keyboard('F', 'I');
        ASSERT_TRUE(message_box_says(why, "&OK"));
        ASSERT_NO_FATAL_FAILURE(quit());
        EXPECT_EQ(read_file(printed_file()).value_or("(none)"), "");
    }
    // Starts this desk with a new order `reference` for Northfield Farms, who have no orders, one CH100 taken, in
    // `order`.
    void northfield_takes(const char* reference, HWND& order) {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(search("northfield", "1 found"));
        order = take(reference, "CH100", "$189.00");
        ASSERT_TRUE(order);
    }
    // Brought forward, the form's save is refused with `refusal` and the form stays; its Cancel, answered Yes to
    // `question`, closes it.
    void refused_and_abandoned(HWND form, std::string_view refusal, std::string_view question, CalledFrom = {}) {
        ASSERT_TRUE(brought_forward(form));
        click(child_with_text(form, "Save"));
        ASSERT_TRUE(message_box_says(refusal, "&OK"));
        ASSERT_TRUE(IsWindow(form));
        click(child_with_text(form, "Cancel"));
        ASSERT_TRUE(message_box_says(question, "&Yes"));
        ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    }
    // What becomes of a form once its refused save has read it again.
    enum class Then { cancel, save_again, stay_open };
    // Brought forward, the form's save is refused with a box that begins with `refusal`, whose texts `said` receives
    // where given; the form, read again, shows each of `shown`. Then its Cancel closes it, asking nothing, or its Save,
    // clicked again, keeps it and closes it; or it stays open. A failure names the caller's line.
    void refused_then_read_again(HWND form, std::string_view refusal, std::initializer_list<std::string_view> shown,
                                 Then then, std::string* said = nullptr, CalledFrom = {}) {
        ASSERT_TRUE(brought_forward(form));
        click(child_with_text(form, "Save"));
        if (said) {
            const std::optional<std::string> words = box_words(program(), refusal);
            ASSERT_TRUE(words) << boxes_and_front(program());
            *said = *words;
        }
        ASSERT_TRUE(message_box_says(refusal, "&OK"));
        for (const std::string_view text : shown) EXPECT_TRUE(shows(form, text)) << "the form does not show " << text;
        if (then == Then::stay_open) return;
        click(child_with_text(form, then == Then::cancel ? "Cancel" : "Save"));
        ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    }
    // Starts this desk with Northfield Farms' form open, and returns it; null, with a failure that says where it
    // stopped, when it does not open.
    HWND northfield_form() {
        start();
        if (HasFatalFailure()) return nullptr;
        if (const auto found = search("northfield", "1 found"); !found) {
            ADD_FAILURE() << found.message();
            return nullptr;
        }
        const HWND form = opened_by(VK_F3, "Customer 14");
        if (!form) ADD_FAILURE() << "F3 opens no form of customer 14: " << desk_state(program());
        return form;
    }
    // The same, the form in `customer`, and their name retyped as "Northfield Farm Supply" and not saved.
    void northfield_renamed_on_their_form(HWND& customer) {
        customer = northfield_form();
        ASSERT_TRUE(customer);
        ASSERT_TRUE(retyped("Northfield Farm Supply"));
    }
    // On Northfield Farms' form, with the keyboard on their name: their contact, Carl Jensen, is retyped as
    // "Ann Field".
    void ann_field_as_contact() const { ASSERT_TRUE(next_retyped("Carl Jensen", "Ann Field")); }
    // The same, and the second desk started with Northfield found.
    void both_desks_at_northfield(const char* reference, HWND& order) {
        ASSERT_NO_FATAL_FAILURE(northfield_takes(reference, order));
        ASSERT_NO_FATAL_FAILURE(start_second());
        ASSERT_NO_FATAL_FAILURE(second_finds_northfield());
    }
    // Starts this desk with a new order `first_reference` for Northfield Farms, and the second desk with a new order
    // `second_reference` for Bayview, one CH100 taken on each.
    void desks_at_northfield_and_bayview(const char* first_reference, const char* second_reference, HWND& first,
                                         HWND& second) {
        ASSERT_NO_FATAL_FAILURE(northfield_takes(first_reference, first));
        ASSERT_NO_FATAL_FAILURE(start_second());
        ASSERT_TRUE(search(*second_, second_list_, "bayview", "1 found"));
        second = second_takes(second_reference);
        ASSERT_TRUE(second);
    }
    // Starts and quits, so that the database is made, and deletes every order; where `numbering` holds, the orders'
    // last number goes back to 0 as well.
    void no_orders_yet(bool numbering) {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(quit());
        const std::string kpl =
            std::string("proc check()\n    sql delete from order_lines\n    sql delete from orders\n") +
            (numbering ? "    sql update last_numbers set last_no = 0 where series = 'orders'\n" : "") +
            "    dbms commit\n    call report(\"none\")\n";
        ASSERT_EQ(ask_database(kpl), "none\r\n");
    }
    // With no order in the database, the first orders of Northfield Farms and Bayview are saved at once while another
    // program holds the orders: both are kept, as 1 and 2.
    void first_orders_of_two_customers_saved_at_once();
    // Each desk is closed from its own menu. Both have first handled all they were sent: a desk whose form has just
    // gone may still bring its frame forward, which would take the keys meant for the other.
    void quit_both() {
        ASSERT_TRUE(went_idle(program(), "before the desks are closed"));
        ASSERT_TRUE(went_idle(*second_, "before the desks are closed"));
        ASSERT_NO_FATAL_FAILURE(quit_desk(*second_, second_frame_, program()));
        second_.reset();
        ASSERT_TRUE(brought_forward(frame()));
        ASSERT_NO_FATAL_FAILURE(quit());
    }
    // Quits that desk from its menu, brought forward first. Under load the other desk can still come forward at a
    // moment of its own and take the keys; it then asks instead, is told No, and the keys go again.
    void quit_desk(const Program& desk, HWND desk_frame, const Program& other) const {
        constexpr int tries = 3;
        constexpr const char* question = "Do you want to close the application?";
        for (int tried = 1;; ++tried) {
            ASSERT_TRUE(brought_forward(desk_frame));
            choose_on_keyboard('F', 'X');
            ASSERT_TRUE(wait_until([&] { return box_saying(desk, question) || box_saying(other, question); }))
                << "neither desk asks: " << boxes_and_front(desk) << "; the desk quit: " << desk_state(desk)
                << "; the other: " << desk_state(other);
            if (box_saying(desk, question)) break;
            ASSERT_LT(tried, tries) << "the other desk keeps taking the keys";
            ASSERT_TRUE(message_box_says(other, question, "&No"));
        }
        ASSERT_TRUE(message_box_says(desk, question, "&Yes"));
        EXPECT_EQ(desk.wait_for_exit(), 0u);
    }

    // Answers a box of that program. Under load the other desk can come forward at a moment of its own, over the box,
    // before the click lands: the box is brought to the front until a click on its button reaches it, and again while
    // it stays after the click with another program in front. A failure tells what the box said and which window was
    // in front.
    ::testing::AssertionResult answers(const Program& program, std::string_view text_start,
                                       std::string_view button) const {
        constexpr int tries = 3;
        HWND box = nullptr;
        if (!wait_until([&] { return (box = box_saying(program, text_start)) != nullptr; }))
            return ::testing::AssertionFailure()
                   << "no box says \"" << text_start << "...\": " << boxes_and_front(program);
        const HWND answer = child_with_text(box, button);
        if (!answer)
            return ::testing::AssertionFailure() << "the box has no " << button << ": " << boxes_and_front(program);
        const auto gone = [&] { return !IsWindow(box) || !IsWindowVisible(box); };
        const auto forward = [&] {
            if (GetForegroundWindow() == box && reaches(answer)) return true;
            SetForegroundWindow(box);
            BringWindowToTop(box);
            return false;
        };
        for (int tried = 0; tried < tries; ++tried) {
            // A click taken for lost may still land, late, while the box is brought forward again.
            if (!wait_until([&] { return (tried > 0 && gone()) || forward(); }))
                return ::testing::AssertionFailure() << "the box stays behind: " << boxes_and_front(program);
            if (tried > 0 && gone()) return ::testing::AssertionSuccess();
            click(answer);
            const auto overtaken = [&] {
                const HWND front = GetForegroundWindow();
                return front && !belongs_to(front, program);
            };
            if (!wait_until([&] { return gone() || overtaken(); }))
                return ::testing::AssertionFailure()
                       << "the box stays after " << button << ": " << boxes_and_front(program);
            if (gone()) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "other windows keep coming over the box: " << boxes_and_front(program);
    }

    // Both forms are saved while the holder holds, the first one first: each save waits for the holder, or for the
    // other save, and then both are kept and close. The second desk is brought forward only once the first waits,
    // since that would take a click still on its way to the first.
    void save_both_while_held(HWND first, HWND second) {
        const Program& holder = *holder_;
        ASSERT_NO_FATAL_FAILURE(save_waits(program(), first));
        ASSERT_NO_FATAL_FAILURE(save_waits(*second_, second, 2));
        // The first still waits, where a short busy timeout would have refused its save by now.
        EXPECT_TRUE(stopped_answering(first));
        ASSERT_TRUE(answers(holder, rows_held, "&OK"));
        EXPECT_TRUE(holder.wait_for_exit());
        EXPECT_TRUE(closes(first));
        EXPECT_TRUE(closes(second));
        ASSERT_NO_FATAL_FAILURE(quit_both());
    }

    void refuses_order_40_deleted_meanwhile(const std::function<void(HWND)>& change, std::string_view question);
    // Order 40, open with its reference entered, has its last line, 4 SH100, taken away and typed again as a new
    // line: its lines change, and its own row, totals and all, stays as it was.
    void type_the_last_line_again(HWND order) const {
        for (int field = 0; field < 4; ++field) press_on_keyboard(VK_TAB);
        ASSERT_TRUE(line_taken_away(order, "SH100", "$1,992.60"));
        type_on_keyboard("sh100");
        press_on_keyboard(VK_TAB);
        type_on_keyboard("4");
        press_on_keyboard(VK_TAB);
        ASSERT_TRUE(shows(order, "$2,636.28"));
    }

    // Starts a third kovrun whose start-up procedure `kpl` holds rows, and waits for the box in which it then waits:
    // a box of another text, such as the database's refusal, means that it holds nothing.
    void start_holder(std::string_view kpl) {
        ScratchDirectory::write("hold.kpl", kpl);
        SetEnvironmentVariableA("SMINITKPL", "hold.kpl");
        holder_.emplace('"' + dist_dir() + "/kovrun.exe\"");
        SetEnvironmentVariableA("SMINITKPL", nullptr);
        ASSERT_TRUE(wait_until([&] { return box_saying(*holder_, rows_held) != nullptr; }))
            << "the holding program is " << holder_->state() << ": " << boxes_and_front(*holder_);
        // The box comes to the front at a moment of its own. Under load that came after a desk had been brought
        // forward, and the box took the keys typed there: the "O" of a reference answered it.
        ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == box_saying(*holder_, rows_held); }))
            << "the box does not come to the front: " << boxes_and_front(*holder_);
    }

    std::optional<Program> second_;
    std::optional<Program> holder_;
    HWND second_frame_ = nullptr;
    HWND second_list_ = nullptr;
};

// An order form opened before another desk deleted its customer refuses to save, says why, and is left by Cancel; the
// list then no longer shows the customer. What the first desk has read holds the second desk's delete back on no store.
TEST_P(SharedStore, AnOrderForACustomerDeletedMeanwhileIsRefused) {
    HWND order = nullptr;
    ASSERT_NO_FATAL_FAILURE(both_desks_at_northfield("PO-77", order));
    press_on_keyboard(VK_F2, {VK_SHIFT});
    ASSERT_TRUE(message_box_says(*second_, "Delete the customer Northfield Farms?", "&Yes"));
    ASSERT_TRUE(shows(second_list_, "0 found"));

    ASSERT_NO_FATAL_FAILURE(refused_and_abandoned(order, northfield_gone, "Abandon this order?"));
    EXPECT_TRUE(shows(customers(), "0 found"));
    ASSERT_NO_FATAL_FAILURE(quit_both());
    EXPECT_EQ(ask_database(orders_and_customers), "40 0 0\r\n");
}

// Order 40 as another desk deletes it, by a program that shows nothing.
constexpr const char* delete_order_40 = R"(
proc check()
    sql delete from order_lines where order_no = 40
    sql delete from orders where order_no = 40
    dbms commit
    call report("deleted")
)";

// An order opened before another program deleted it refuses to save its changes, and says why; no line of it is kept.
// `change` changes the open order, whose reference has the keyboard; Cancel then asks `question`, or nothing when it
// is empty.
void SharedStore::refuses_order_40_deleted_meanwhile(const std::function<void(HWND)>& change,
                                                     std::string_view question) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND order = open_order_40();
    ASSERT_TRUE(order);
    ASSERT_NO_FATAL_FAILURE(change(order));

    ASSERT_EQ(ask_database(delete_order_40), "deleted\r\n");
    ASSERT_EQ(ask_database(order_40), "0 0\r\n") << "order 40 is still kept";
    ASSERT_TRUE(brought_forward(order));
    click(child_with_text(order, "Save"));
    ASSERT_TRUE(message_box_says("The order was not saved: order 40 no longer exists.", "&OK"));
    click(child_with_text(order, "Cancel"));
    if (!question.empty()) {
        ASSERT_TRUE(message_box_says(question, "&Yes"));
    }
    ASSERT_TRUE(closes(order));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(order_40), "0 0\r\n");
}

// For `ask_database`: another program adds an easel as the product `code` at `price` (empty: without a price), or
// deletes EA100; "added" or "deleted" once it has.
std::string add_easel(std::string_view price = "55", std::string_view code = "EA100") {
    const std::string values = price.empty()
                                   ? "(code, description) values ('" + std::string(code) + "', 'Easel')"
                                   : "values ('" + std::string(code) + "', 'Easel', " + std::string(price) + ")";
    return "\nproc check()\n    sql insert into products " + values + "\n    dbms commit\n    call report(\"added\")\n";
}
constexpr const char* delete_easel = R"(
proc check()
    sql delete from products where code = 'EA100'
    dbms commit
    call report("deleted")
)";

// For `ask_database`: how many lines are of no product, and the products of order 41's lines.
constexpr const char* lines_of_order_41 = R"(
proc check()
    vars unknown, codes[3](6)
    dbms alias unknown
    sql select count(*) from order_lines l where not exists (select * from products p where p.code = l.code)
    dbms alias codes
    sql select code from order_lines where order_no = 41 order by line_no
    dbms alias
    call report(unknown ## " " ## codes[1] ## " " ## codes[2])
)";

// A product that another program deletes while a new order takes it is not kept with the order: the save says which
// product is gone, the cursor waits on its code, and the order saves with another product typed over it. Before, the
// line was kept of a product that no longer existed, and the invoice left it out of its lines and its total.
TEST_P(SharedStore, AProductDeletedMeanwhileIsRefusedAndAnotherTypedOverItSaves) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database(add_easel()), "added\r\n");
    const HWND order = take("PO-88", "ea100", "$55.00");
    ASSERT_TRUE(order);
    ASSERT_EQ(ask_database(delete_easel), "deleted\r\n");
    ASSERT_TRUE(brought_forward(order));
    click(child_with_text(order, "Save"));
    ASSERT_TRUE(message_box_says("The order was not saved: the product EA100, Easel, no longer exists.", "&OK"));
    ASSERT_NO_FATAL_FAILURE(saved_with_wb100_over_the_easel(order));
    EXPECT_EQ(ask_database(lines_of_order_41), "0 WB100 \r\n");
}

// A product that another program keeps without a price, or with one longer than the line's price shows, comes to the
// line without one, and the order is not saved with it: the save says why and waits on its code, each such line in
// turn. Before, the order was kept with the line at no price, and its invoice gave the product away.
TEST_P(SharedStore, AProductWithoutAPriceIsNotSavedInAnOrder) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database(add_easel("")), "added\r\n");
    ASSERT_EQ(ask_database(add_easel("99999999.99", "EB100")), "added\r\n");
    const HWND order = take("PO-88", "ea100", "$0.00");
    ASSERT_TRUE(order);
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("A product code"));
    type_on_keyboard("eb100\t");
    ASSERT_TRUE(status_says("How many"));
    for (const auto& [code, other, total] :
         {std::tuple("EA100", "wb100\t", "$78.03"), {"EB100", "ch100\t", "$282.15"}}) {
        SCOPED_TRACE(code);
        click(child_with_text(order, "Save"));
        ASSERT_TRUE(message_box_says(
            std::string("The order was not saved: the product ") + code + " has no price that the desk can take.",
            "&OK"));
        ASSERT_TRUE(focus_shows(code));
        type_on_keyboard(other);
        ASSERT_TRUE(shows(order, total));
    }
    EXPECT_EQ(saved_and_asked(order, lines_of_order_41), "0 WB100 CH100\r\n");
}

// An order of lines that come to nothing, of a product that another program prices at nothing, is kept as any other.
// Before, the save took the empty total for an order without lines, and said so.
TEST_P(SharedStore, AnOrderOfFreeLinesIsSaved) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database(add_easel("0")), "added\r\n");
    const HWND order = take("PO-88", "ea100", "$0.00");
    ASSERT_TRUE(order);
    EXPECT_EQ(saved_and_asked(order, lines_of_order_41), "0 EA100 \r\n");
}

// File > Print Invoice prints no invoice of the selected order once another program has deleted it, and says why.
TEST_P(SharedStore, NoInvoiceIsWrittenOfAnOrderDeletedMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database(delete_order_40), "deleted\r\n");
    print_invoice_refused("Order 40 is no longer kept: another desk has deleted it.");
}

// The order is looked for with its customer, as the invoice reads them: here the order is still there but its
// customer is not, since another program has deleted them, and the desk says so. Before, the invoice was written
// without its order and the desk said it was in invoice.txt; then an empty invoice.txt was left; then the desk said
// that another desk had deleted the order.
TEST_P(SharedStore, NoInvoiceIsWrittenOfAnOrderThatTheInvoiceNoLongerFinds) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database(delete_alder_and_finch), "deleted\r\n");
    print_invoice_refused(
        "The invoice of order 40 cannot be made: the customer Alder & Finch Architects no longer "
        "exists.");
}

// A double click on an order that another program has deleted since the list showed it opens no form: the desk says
// why, and the list then shows the customer's other orders. Before, an empty form titled "Order 40" opened, whose Save
// said only that an entry is required.
TEST_P(SharedStore, AnOrderDeletedMeanwhileDoesNotOpen) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database(delete_order_40), "deleted\r\n");
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(DeskGrid::orders));
    ASSERT_TRUE(message_box_says("Order 40 is no longer kept: another desk has deleted it.", "&OK"));
    EXPECT_TRUE(lists_rows(order_grid(), 3));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The same of a customer: F3 opens no form, the desk says why, and the list is read again without them.
TEST_P(SharedStore, ACustomerDeletedMeanwhileDoesNotOpen) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database(delete_alder_and_finch), "deleted\r\n");
    press_on_keyboard(VK_F3);
    ASSERT_TRUE(message_box_says(
        "The customer Alder & Finch Architects no longer exists: another desk has deleted them.", "&OK"));
    EXPECT_TRUE(shows(customers(), "15 found"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_P(SharedStore, AnOrderDeletedMeanwhileIsNotSavedAgain) {
    refuses_order_40_deleted_meanwhile([&](HWND) { ASSERT_TRUE(retyped("PO-41")); },
                                       "Abandon the changes to this order?");
}

// The same when only its lines change, so that the order's own row is not written. Before, the new line was kept
// without its order, and the save said nothing. The form then shows what it showed first, so Cancel asks nothing.
TEST_P(SharedStore, AnOrderDeletedMeanwhileIsNotGivenLinesAgain) {
    refuses_order_40_deleted_meanwhile([&](HWND order) { ASSERT_NO_FATAL_FAILURE(type_the_last_line_again(order)); },
                                       "");
}

// Order 40 is open on both desks. The second changes the first line's quantity and saves; the first, which had
// changed the second line's, is then refused, and the order keeps the second desk's lines and their totals. Before,
// the first desk's save wrote its own totals over lines that were partly the other desk's.
TEST_P(SharedStore, AnOrderWhoseLinesAnotherDeskChangedIsNotSavedOverThem) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND first = open_order_40();
    ASSERT_TRUE(first);
    // The second line's quantity, 4 SH100.
    ASSERT_TRUE(quantity_changed(first, 5, "4", "5", "$2,797.20"));

    ASSERT_NO_FATAL_FAILURE(start_second());
    const std::vector<HWND> grids = grids_down(second_list_);
    ASSERT_EQ(grids.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(grids.back()));
    const HWND second = second_form("Order 40");
    ASSERT_TRUE(second);
    for (int field = 0; field < 3; ++field) press_on_keyboard(VK_TAB);
    type_on_keyboard("5");
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(second, "$3,964.68"));
    click(child_with_text(second, "Save"));
    ASSERT_TRUE(closes(second));
    // The second desk ends, so that it cannot come forward over the first at a moment of its own.
    ASSERT_NO_FATAL_FAILURE(quit_desk(*second_, second_frame_, program()));
    second_.reset();

    ASSERT_NO_FATAL_FAILURE(
        refused_and_abandoned(first, "The order was not saved: another desk has changed its lines since it was opened.",
                              "Abandon the changes to this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(order_40_lines), "1 DK200 5, 2 SH100 4,   ; PO-4620 396468\r\n");
}

// Order 40 is open with its date changed when another program changes its reference: the save is refused, and the
// order keeps the other's reference with its own date. Before, the save wrote the reference that the form had read
// over the other's, saying nothing.
TEST_P(SharedStore, AnOrderWhoseReferenceAnotherDeskChangedIsNotSavedOverIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND order = open_order_40();
    ASSERT_TRUE(order);
    ASSERT_TRUE(next_retyped("10/24/2026", "11/02/2026"));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("A product code"));

    ASSERT_EQ(ask_database(R"(
proc check()
    sql update orders set reference = 'PO-4700' where order_no = 40
    dbms commit
    call report("changed")
)"),
              "changed\r\n");
    ASSERT_NO_FATAL_FAILURE(refused_and_abandoned(
        order, "The order was not saved: another desk has changed its reference or date since it was opened.",
        "Abandon the changes to this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(
        ask_database(reports_the_value("reference, day", "select reference, ordered from orders where order_no = 40")),
        "PO-4700|10/24/2026 00:00:00\r\n");
}

// A customer's form opened before another desk deleted them refuses to save the changes, and says why.
TEST_P(SharedStore, ACustomerDeletedMeanwhileIsNotSavedAgain) {
    HWND customer = nullptr;
    ASSERT_NO_FATAL_FAILURE(northfield_renamed_on_their_form(customer));

    ASSERT_NO_FATAL_FAILURE(start_second());
    ASSERT_NO_FATAL_FAILURE(second_finds_northfield());
    press_on_keyboard(VK_F2, {VK_SHIFT});
    ASSERT_TRUE(message_box_says(*second_, "Delete the customer Northfield Farms?", "&Yes"));
    ASSERT_TRUE(shows(second_list_, "0 found"));

    ASSERT_NO_FATAL_FAILURE(
        refused_and_abandoned(customer, "The customer was not saved: the customer Northfield Farms no longer exists.",
                              "Abandon the changes to this customer?"));
    EXPECT_TRUE(shows(customers(), "0 found"));
    ASSERT_NO_FATAL_FAILURE(quit_both());
    EXPECT_EQ(ask_database(R"(
proc check()
    vars customers
    dbms alias customers
    sql select count(*) from customers where name like 'Northfield%'
    dbms alias
    call report(customers)
)"),
              "0\r\n");
}

// Another program deletes Northfield Farms, and gives their number, 14, to a new customer, as a desk does with the
// number of the highest customer deleted where the database keeps no last number given.
constexpr const char* northfield_replaced = R"(
proc check()
    sql delete from customers where customer_no = 14
    sql insert into customers (customer_no, name, search_key) values (14, 'Quarry Lane Bakery', 'QUARRY LANE BAKERY')
    dbms commit
    call report("replaced")
)";
constexpr const char* northfield_renumbered =
    "customer 14 is now Quarry Lane Bakery, no longer Northfield Farms: another desk has renamed them, or given their "
    "number to a new customer.";
// What a save of Northfield Farms' form, or of their new order, is refused with once their number went to another.
const std::string customer_renumbered_refusal = std::string("The customer was not saved: ") + northfield_renumbered;
const std::string order_renumbered_refusal = std::string("The order was not saved: ") + northfield_renumbered;

// Customer 14's name, and how many orders they have, as "NAME ORDERS".
constexpr const char* customer_14 = R"(
proc check()
    vars named, orders
    dbms alias named
    sql select name from customers where customer_no = 14
    dbms alias orders
    sql select count(*) from orders where customer_no = 14
    dbms alias
    call report(named ## " " ## orders)
)";

// The database as a desk leaves it that could not give it last_numbers (here another object has the name): numbers of
// customers deleted are given again.
std::string without_last_numbers(std::string_view source) {
    const std::string blocker =
        source == "sqlite" ? "index last_numbers on orders (order_no)" : "type last_numbers as (series int)";
    return "proc check()\n    sql drop table last_numbers\n    sql create " + blocker +
           "\n    dbms commit\n    call report(\"without\")\n";
}

// A customer's form, and a new order's, opened before the customer's number went to another customer, are refused and
// say why: neither writes over the customer who has the number now. The customer's form then shows the customer who
// has the number, the name typed over theirs too, and is left with nothing to ask. Before, the form saved the old
// customer's name and address over them, and the order was kept as theirs.
TEST_P(SharedStore, FormsOfACustomerWhoseNumberWentToAnotherAreNotSavedOverThem) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(without_last_numbers(source())), "without\r\n");
    HWND customer = nullptr;
    ASSERT_NO_FATAL_FAILURE(northfield_renamed_on_their_form(customer));
    ASSERT_EQ(ask_database(northfield_replaced), "replaced\r\n");
    ASSERT_NO_FATAL_FAILURE(
        refused_then_read_again(customer, customer_renumbered_refusal, {"Quarry Lane Bakery"}, Then::cancel));
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(customer_14), "Quarry Lane Bakery 0\r\n");

    ASSERT_EQ(ask_database(R"(
proc check()
    sql update customers set name = 'Northfield Farms', search_key = 'NORTHFIELD FARMS' where customer_no = 14
    dbms commit
    call report("back")
)"),
              "back\r\n");
    HWND order = nullptr;
    ASSERT_NO_FATAL_FAILURE(northfield_takes("PO-79", order));
    ASSERT_EQ(ask_database(northfield_replaced), "replaced\r\n");
    ASSERT_NO_FATAL_FAILURE(refused_and_abandoned(order, order_renumbered_refusal, "Abandon this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(customer_14), "Quarry Lane Bakery 0\r\n");
}

// A desk that keeps the last number given never gives a number again, but another program or a desk of an earlier
// version may: a new order's customer whose number has another name meanwhile may be a new customer. The save is
// refused, the form names the customer who has the number now, and saved again the order is theirs. Before, the order
// was kept at once for whoever had the number.
TEST_P(SharedStore, AnOrderOfACustomerWhoseNumberHasAnotherNameIsKeptOnceTheClerkHasSeenIt) {
    HWND order = nullptr;
    ASSERT_NO_FATAL_FAILURE(northfield_takes("PO-78", order));
    ASSERT_EQ(ask_database(northfield_replaced), "replaced\r\n");
    ASSERT_NO_FATAL_FAILURE(
        refused_then_read_again(order, order_renumbered_refusal, {"Quarry Lane Bakery"}, Then::save_again));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(customer_14), "Quarry Lane Bakery 1\r\n");
}

// A customer's form open while another desk renames the customer and moves them to Bend: the save is refused, and the
// form reads the customer again, keeping the contact typed, which the other desk left as it was. The name, typed over
// there too, is the other desk's, and the box says what was typed. Saved again, the customer keeps both desks'
// changes. Before, the form was refused for as often as it was saved, and could only be left.
TEST_P(SharedStore, ACustomerRenamedMeanwhileIsReadAgainKeepingWhatWasTyped) {
    HWND customer = nullptr;
    ASSERT_NO_FATAL_FAILURE(northfield_renamed_on_their_form(customer));
    ASSERT_NO_FATAL_FAILURE(ann_field_as_contact());
    ASSERT_EQ(ask_database(R"(
proc check()
    sql update customers set name = 'Northfield Growers', city = 'Bend' where customer_no = 14
    dbms commit
    call report("renamed")
)"),
              "renamed\r\n");
    std::string said;
    ASSERT_NO_FATAL_FAILURE(refused_then_read_again(
        customer, "The customer was not saved: customer 14 is now Northfield Growers, no longer Northfield Farms:",
        {"Northfield Growers", "Ann Field"}, Then::save_again, &said));
    EXPECT_NE(said.find("the form shows theirs: Name (yours: Northfield Farm Supply)."), std::string::npos) << said;
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(R"(
proc check()
    vars named, contact, city
    dbms alias named, contact, city
    sql select name, contact, city from customers where customer_no = 14
    dbms alias
    call report(named ## "|" ## contact ## "|" ## city)
)"),
              "Northfield Growers|Ann Field|Bend\r\n");
}

// A customer's form open while another desk changes only the customer's credit limit: the save is refused, and the
// form, read again, keeps the contact typed and shows the new credit limit; saved again, the customer keeps both.
// Before, the save wrote the credit limit that the form had read over the other desk's, saying nothing.
TEST_P(SharedStore, ACustomerChangedMeanwhileIsNotSavedOverTheChange) {
    const HWND customer = northfield_form();
    ASSERT_TRUE(customer);
    ASSERT_NO_FATAL_FAILURE(ann_field_as_contact());
    ASSERT_EQ(ask_database("proc check()\n    sql update customers set credit_limit = 17000 where customer_no = 14\n"
                           "    dbms commit\n    call report(\"changed\")\n"),
              "changed\r\n");
    ASSERT_NO_FATAL_FAILURE(refused_then_read_again(customer, changed_since_read, {"Ann Field"}, Then::save_again));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database("proc check()\n    vars contact, limit\n    dbms alias contact, limit\n"
                           "    sql select contact, credit_limit from customers where customer_no = 14\n"
                           "    dbms alias\n    call report(contact ## \"|\" ## limit)\n"),
              "Ann Field|17000\r\n");
}

// A phone that another desk keeps with other characters than digits, read again while the cursor is in the phone and
// the form saved from there, is kept as theirs.
TEST_P(SharedStore, APhoneKeptMeanwhileWithOtherCharactersIsReadAgainIntoThePhoneAndKept) {
    const HWND customer = northfield_form();
    ASSERT_TRUE(customer);
    ASSERT_NO_FATAL_FAILURE(ann_field_as_contact());
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("The area code and the number, ten digits in all"));
    ASSERT_EQ(ask_database("proc check()\n    sql update customers set phone = '555-0199ab' where customer_no = 14\n"
                           "    dbms commit\n    call report(\"changed\")\n"),
              "changed\r\n");
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(message_box_says(changed_since_read, "&OK"));
    EXPECT_TRUE(shows(customer, "555-0199ab")) << shown_text(program().focus());
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("An address such as name@example.com"));
    EXPECT_TRUE(shows(customer, "555-0199ab"));
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(customer)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database("proc check()\n    vars contact, phone(10)\n    dbms alias contact, phone\n"
                           "    sql select contact, phone from customers where customer_no = 14\n"
                           "    dbms alias\n    call report(contact ## \"|\" ## phone)\n"),
              "Ann Field|555-0199ab\r\n");
}

// A customer's form on which the name and the address are typed over, the city cleared, while another desk changes all
// of them: the box names every clash with what was typed, the phone as the form shows it, and the city's last,
// although together they are longer than a variable of the desk holds. Before, the list was cut after its 255th
// character, and the city was not named; the phone showed as bare digits.
TEST_P(SharedStore, EveryClashWithAnotherDeskIsNamedHoweverLongTheirList) {
    const HWND customer = northfield_form();
    ASSERT_TRUE(customer);
    // Each shorter than its field, which a full one would leave by itself.
    const std::vector<std::pair<std::string, std::string>> typed = {
        {"Northfield farm supply and garden store", "Northfield farm supply and garden store"},
        {"Annabel fieldingham-carstens", "Annabel fieldingham-carstens"},
        {"5412220199", "(541) 222-0199"},
        {"annabel.fieldingham@northfieldfarms.com", "annabel.fieldingham@northfieldfarms.com"},
        {"4410 old mill road, building 7, unit 12", "4410 old mill road, building 7, unit 12"},
        {"", ""}};
    for (const auto& [keys, shown] : typed) {
        press_on_keyboard('A', {VK_CONTROL});
        if (keys.empty()) press_on_keyboard(VK_DELETE);
        type_on_keyboard(keys);
        ASSERT_TRUE(focus_shows(shown)) << shown;
        press_on_keyboard(VK_TAB);
    }
    ASSERT_EQ(ask_database(R"(
proc check()
    sql update customers set name = 'Northfield Growers', contact = 'Carla Jensen', phone = '5415550100', \
        email = 'carla@northfield.example', street = '12 Mill Lane', city = 'Bend' where customer_no = 14
    dbms commit
    call report("changed")
)"),
              "changed\r\n");
    std::string said;
    ASSERT_NO_FATAL_FAILURE(refused_then_read_again(
        customer, "The customer was not saved: customer 14 is now Northfield Growers", {"Bend"}, Then::cancel, &said));
    said.erase(std::remove_if(said.begin(), said.end(), [](char c) { return c == '\r' || c == '\n'; }), said.end());
    for (const std::string clash :
         {"Name (yours: Northfield farm supply and garden store)", "Contact (yours: Annabel fieldingham-carstens)",
          "Phone (yours: (541) 222-0199)", "E-mail (yours: annabel.fieldingham@northfieldfarms.com)",
          "Street (yours: 4410 old mill road, building 7, unit 12)", "City (you had cleared it)."})
        EXPECT_NE(said.find(clash), std::string::npos) << clash << " is not in: " << said;
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A note longer than a variable of the desk holds, which another desk changes only beyond its 255th character while
// the customer's form is open on a changed contact: the save is refused and the form reads them again; saved again,
// the customer keeps both changes. Before, the form wrote the note that it had read over the other desk's.
TEST_P(SharedStore, ANoteChangedMeanwhileBeyondWhatAVariableHoldsIsNotSavedOver) {
    // The note, of 323 characters, grows a sentence at a time and ends with `last`.
    const auto noted = [](std::string_view last) {
        std::string kpl = "proc check()\n    sql update customers set note = '@' where customer_no = 14\n";
        for (int sentence = 0; sentence < 12; ++sentence)
            kpl +=
                "    sql update customers set note = replace(note, '@', 'Deliver to the back door. @') where "
                "customer_no = 14\n";
        return kpl + "    sql update customers set note = replace(note, '@', '" + std::string(last) +
               "') where customer_no = 14\n    dbms commit\n    call report(\"noted\")\n";
    };
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database(noted("Ring at the gate.")), "noted\r\n");
    ASSERT_TRUE(brought_forward(frame()));
    ASSERT_TRUE(search("northfield", "1 found"));
    const HWND customer = opened_by(VK_F3, "Customer 14");
    ASSERT_TRUE(customer);
    ASSERT_NO_FATAL_FAILURE(ann_field_as_contact());
    ASSERT_EQ(ask_database(noted("Ring first.")), "noted\r\n");
    ASSERT_NO_FATAL_FAILURE(refused_then_read_again(customer, changed_since_read, {"Ann Field"}, Then::save_again));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(
        ask_database("proc check()\n    vars contact, rung\n    dbms alias contact, rung\n"
                     "    sql select contact, count(*) from customers where customer_no = 14 and note like "
                     "'%Ring first.%' group by contact\n    dbms alias\n    call report(contact ## \"|\" ## rung)\n"),
        "Ann Field|1\r\n");
}

// A note that another desk changed at its very end, as long as the parts in which the form reads it again, or as the
// column keeps: the save is refused, and once saved again the note is whole and theirs. Before, the note's lines held
// 560 characters, and a note of 600 lost its end at every save, also with nothing in it changed.
TEST_P(SharedStore, ANoteChangedMeanwhileAtItsEndIsKeptWholeAndTheirs) {
    // Words of seven letters, a space after each, and `last` as its last character.
    const auto note = [](std::size_t length, char last) {
        std::string text;
        while (text.size() + 1 < length) text += text.size() % 8 == 7 ? ' ' : static_cast<char>('a' + text.size() % 8);
        return text + last;
    };
    const auto noted = [](const std::string& text) {
        return "proc check()\n    sql update customers set note = '" + text +
               "' where customer_no = 14\n    dbms commit\n    call report(\"noted\")\n";
    };
    for (const std::size_t length : {256U, 510U, 600U}) {
        SCOPED_TRACE(length);
        const std::string contact = "Ann Field " + std::to_string(length);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(ask_database(noted(note(length, 'E'))), "noted\r\n");
        ASSERT_TRUE(brought_forward(frame()));
        ASSERT_TRUE(search("northfield", "1 found"));
        const HWND customer = opened_by(VK_F3, "Customer 14");
        ASSERT_TRUE(customer);
        press_on_keyboard(VK_TAB);
        ASSERT_TRUE(retyped(contact));
        ASSERT_EQ(ask_database(noted(note(length, 'F'))), "noted\r\n");
        ASSERT_NO_FATAL_FAILURE(refused_then_read_again(customer, changed_since_read, {}, Then::save_again));
        ASSERT_NO_FATAL_FAILURE(quit());
        EXPECT_EQ(ask_database("proc check()\n    vars contact, length, tail\n    dbms alias contact, length, tail\n"
                               "    sql select contact, length(note), substr(note, length(note) - 3, 4) from "
                               "customers where customer_no = 14\n    dbms alias\n"
                               "    call report(contact ## \"|\" ## length ## \"|\" ## tail)\n"),
                  contact + "|" + std::to_string(length) + "|" + note(length, 'F').substr(length - 4) + "\r\n");
    }
}

// A note that the clerk typed over while another desk changed the customer's street: the save is refused, the form
// reads them again and keeps the clerk's note, which once saved again is kept as the same note saved straight away,
// over the three parts in which the form takes it. Before, each line that the clerk had changed was put back one by
// one, and kept the blanks that fill the field's width.
TEST_P(SharedStore, ANoteTypedWhileAnotherDeskChangedTheCustomerIsKeptAsTyped) {
    // Words of seven letters and a blank, so that the parts of 200 characters end in a blank; a new line after 300.
    std::string words;
    while (words.size() < 300) words += words.size() % 8 == 7 ? ' ' : static_cast<char>('a' + words.size() % 8);
    // The field's text once it has taken every key, which shows no line break.
    const std::string shown = words + words.substr(0, 150) + "Z";
    const auto note_typed = [&](HWND form) {
        if (!form) return ::testing::AssertionFailure() << "no form";
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        if (auto entered = status_says("Enter starts a line"); !entered) return entered;
        press_on_keyboard('A', {VK_CONTROL});
        type_on_keyboard(words);
        press_on_keyboard(VK_RETURN);
        type_on_keyboard(words.substr(0, 150) + "Z");
        // Under load the keys can still be on their way when the click on Save, or the other desk's change, comes.
        if (!focus_shows(shown))
            return ::testing::AssertionFailure() << "the note shows \"" << shown_text(program().focus()) << '"';
        return ::testing::AssertionSuccess();
    };
    HWND customer = northfield_form();
    ASSERT_TRUE(note_typed(customer));
    click(child_with_text(customer, "Save"));
    ASSERT_TRUE(closes(customer)) << boxes_and_front(program());
    ASSERT_EQ(ask_database(reports_once_committed("noted", R"(
    sql create table saved_note as select note from customers where customer_no = 14
    sql update customers set note = 'Ring at the gate.' where customer_no = 14
)")),
              "noted\r\n");
    customer = opened_by(VK_F3, "Customer 14");
    ASSERT_TRUE(note_typed(customer));
    ASSERT_EQ(ask_database(reports_once_committed("changed", R"(
    sql update customers set street = '12 Mill Lane' where customer_no = 14
)")),
              "changed\r\n");
    ASSERT_NO_FATAL_FAILURE(refused_then_read_again(customer, changed_since_read, {"12 Mill Lane"}, Then::save_again));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(reports_the_value("kept",
                                             "select count(*) from customers c, saved_note s where "
                                             "c.customer_no = 14 and c.street = '12 Mill Lane' and "
                                             "c.note = s.note and length(s.note) > 450")),
              "1\r\n")
        << "the street, then the lengths and the last words of the note kept and the note saved straight away: "
        << ask_database(reports_the_value("street(40), kept, kept_end(40), saved, saved_end(40)",
                                          "select c.street, length(c.note), substr(c.note, length(c.note) - 39, 40), "
                                          "length(s.note), substr(s.note, length(s.note) - 39, 40) from customers c, "
                                          "saved_note s where c.customer_no = 14"));
}

// A note that both desks changed: the save is refused, and the form reads the customer again with the other desk's
// paragraphs and the clerk's, which once saved again are kept as one note, each paragraph as the desk that changed it
// typed it, whatever that did to where the field breaks the lines; the box names the note only where both changed one
// paragraph, which is then theirs, with the clerk's own words of it after their note. Before, the merge went by the
// field's lines: where the other desk's longer first line moved the wrap, a line break that the clerk had typed became
// a blank, and the box named the note though the clerk's line was kept; later, where both changed one paragraph, the
// clerk's words were dropped, with no copy kept; and a line that the clerk added to a note that the other desk emptied
// followed an empty line. A note kept with a carriage return before each line feed, as Windows programs write them,
// keeps them so, also between their note and the clerk's words after it; before, those were a line feed alone.
TEST_P(SharedStore, ANoteThatBothDesksChangedKeepsEachDesksParagraphsAsTyped) {
    const bool postgres = GetParam() == "Postgres";
    std::string line_break;
    // The note as SQL, of its paragraphs between line breaks.
    const auto note_of = [&](std::initializer_list<std::string_view> paragraphs) {
        std::string sql;
        for (const std::string_view paragraph : paragraphs)
            sql += (sql.empty() ? "'" : line_break + "'") + std::string(paragraph) + "'";
        return sql;
    };
    constexpr std::string_view dock = "Deliver to the loading dock before noon, and call an hour ahead.";
    // Words of seven letters and a blank, so that the parts of 200 characters end in a blank.
    std::string words;
    while (words.size() < 300) words += words.size() % 8 == 7 ? ' ' : static_cast<char>('a' + words.size() % 8);
    words += "end";
    struct Keys {
        int key;
        bool control = false;
    };
    struct Case {
        std::string what;
        std::string read;          // the note as the form reads it,
        std::vector<Keys> keys;    // where the clerk goes in it,
        std::string_view typed;    // what they type there,
        std::string theirs;        // what the other desk keeps meanwhile,
        std::string kept;          // and the note once the clerk has saved again,
        std::size_t length;        // of so many characters
        bool named;                // and whether the box names the note, the clerk's words after theirs
        bool windows_too = false;  // and whether the case is also tried with Windows line ends
    };
    // The database is made as the desk first starts.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    for (const bool windows_lines : {false, true}) {
        SCOPED_TRACE(windows_lines ? "with Windows line ends" : "with line feeds");
        line_break = windows_lines ? (postgres ? " || chr(13) || chr(10) || " : " || char(13, 10) || ")
                                   : (postgres ? " || chr(10) || " : " || char(10) || ");
        // A note of three paragraphs, the keys that take the clerk to the end of its last, and the note with it longer.
        const std::string barn_and_gate = note_of({dock, "Carl is at the barn.", "Ring at the gate."});
        const std::vector<Keys> to_the_gate = {{VK_DOWN}, {VK_DOWN}, {VK_END}};
        const std::string gate_twice = note_of({dock, "Carl is at the barn.", "Ring at the gate. Twice."});
        const Case cases[] = {
            {"a paragraph added after the one that the other desk made longer",
             note_of({dock}),
             {{VK_END, true}, {VK_RETURN}},
             "Gate code 4411.",
             "'Ring first. ' || " + note_of({dock}),
             note_of(
                 {"Ring first. Deliver to the loading dock before noon, and call an hour ahead.", "Gate code 4411."}),
             92,
             false},
            {"the last paragraph longer, the other desk's middle one", barn_and_gate, to_the_gate, " Twice.",
             note_of({dock, "Carl or Ann is at the barn.", "Ring at the gate."}),
             note_of({dock, "Carl or Ann is at the barn.", "Ring at the gate. Twice."}), 117, false, true},
            {"a paragraph longer than the parts in which the form reads the note, its end changed meanwhile",
             note_of({words, "Ring at the gate."}),
             {{VK_END, true}},
             " Twice.",
             note_of({words + "Z", "Ring at the gate."}),
             note_of({words + "Z", "Ring at the gate. Twice."}),
             words.size() + 26,
             false},
            {"a paragraph added before the others, the other desk's last one changed",
             note_of({dock, "Ring at the gate."}),
             {{VK_HOME, true}, {VK_RETURN}, {VK_UP}},
             "Call Ann first.",
             note_of({dock, "Ring at the gate twice."}),
             note_of({"Call Ann first.", dock, "Ring at the gate twice."}),
             104,
             false,
             true},
            {"one paragraph changed alike by both", barn_and_gate, to_the_gate, " Twice.", gate_twice, gate_twice, 110,
             false},
            {"a paragraph added by both at one place",
             note_of({dock}),
             {{VK_END, true}, {VK_RETURN}},
             "Gate code 4411.",
             note_of({dock, "Ring first."}),
             note_of({dock, "Ring first.", "Gate code 4411."}),
             92,
             true},
            {"a paragraph changed by the clerk in a note that the other desk emptied",
             note_of({dock}),
             {{VK_END, true}},
             " Twice.",
             "''",
             note_of({"Deliver to the loading dock before noon, and call an hour ahead. Twice."}),
             71,
             true},
            {"a paragraph added by the clerk to a note that the other desk emptied",
             note_of({dock, "Ring at the gate."}),
             {{VK_END, true}, {VK_RETURN}},
             "Gate code 4411.",
             "''",
             note_of({"Gate code 4411."}),
             15,
             false},
            {"one paragraph changed by both",
             barn_and_gate,
             {{VK_DOWN}, {VK_END}},
             " Twice.",
             note_of({dock, "Carl or Ann is at the barn.", "Ring at the gate."}),
             note_of({dock, "Carl or Ann is at the barn.", "Ring at the gate.", "Carl is at the barn. Twice."}),
             138,
             true,
             true},
        };
        const auto noted = [&](const std::string& note) {
            return reports_once_committed(
                "noted", "\n    sql update customers set note = " + note + " where customer_no = 14\n");
        };
        for (const Case& both : cases) {
            if (windows_lines && !both.windows_too) continue;
            SCOPED_TRACE(both.what);
            ASSERT_EQ(ask_database(noted(both.read)), "noted\r\n");
            const HWND customer = northfield_form();
            ASSERT_TRUE(customer);
            press_on_keyboard(VK_TAB, {VK_CONTROL});
            press_on_keyboard(VK_TAB, {VK_CONTROL});
            ASSERT_TRUE(status_says("Enter starts a line"));
            for (const Keys& keys : both.keys) {
                if (keys.control)
                    press_on_keyboard(keys.key, {VK_CONTROL});
                else
                    press_on_keyboard(keys.key);
            }
            type_on_keyboard(both.typed);
            ASSERT_TRUE(wait_until([&] { return shown_text(program().focus()).find(both.typed) != std::string::npos; }))
                << shown_text(program().focus());
            ASSERT_EQ(ask_database(noted(both.theirs)), "noted\r\n");
            std::string said;
            ASSERT_NO_FATAL_FAILURE(refused_then_read_again(customer, changed_since_read, {}, Then::save_again, &said));
            EXPECT_EQ(said.find(both.named ? "theirs: Notes (your words follow theirs at its end)." : "Notes") !=
                          std::string::npos,
                      both.named)
                << said;
            ASSERT_NO_FATAL_FAILURE(quit());
            // A carriage return more before each line feed.
            std::size_t length = both.length;
            for (std::size_t at = both.kept.find(line_break); windows_lines && at != std::string::npos;
                 at = both.kept.find(line_break, at + 1))
                ++length;
            EXPECT_EQ(ask_database(reports_the_value(
                          "kept(8)", "select (select count(*) from customers where customer_no = 14 and note = " +
                                         both.kept + ") || ' ' || length(note) from customers where customer_no = 14")),
                      "1 " + std::to_string(length) + "\r\n");
        }
    }
}

// A note that another program keeps meanwhile while the clerk adds to its first paragraph, the other desk's note
// with more paragraphs than the merge follows, thirty-one short ones, or with its first paragraph changed and
// twenty-two more: the save is refused, the form reads the customer again with their note and the clerk's words
// after it, and the box names the note, saying that with both it runs past the lines that a note takes. Saved again
// it is refused for its lines, with the clerk's words still in the note, and left, their note is kept whole. Before,
// the form held their note alone, and what the clerk had typed was gone.
TEST_P(SharedStore, ANoteTooLongWithTheClerksWordsAfterTheirsKeepsBothUntilSaved) {
    const std::string line_break = GetParam() == "Postgres" ? " || chr(10) || " : " || char(10) || ";
    const auto with_paragraphs = [&](std::string first, int last) {
        first = "'" + first + "'";
        for (int paragraph = 2; paragraph <= last; ++paragraph)
            first += line_break + "'" + std::to_string(paragraph) + "'";
        return first;
    };
    const std::string dock = "Deliver to the loading dock before noon, and call an hour ahead.";
    for (const std::string& theirs : {with_paragraphs(dock, 31), with_paragraphs(dock + " Ring first.", 23)}) {
        SCOPED_TRACE(theirs);
        HWND customer = northfield_form();
        ASSERT_TRUE(customer);
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        ASSERT_TRUE(status_says("Enter starts a line"));
        press_on_keyboard(VK_END, {VK_CONTROL});
        type_on_keyboard(" Twice.");
        ASSERT_TRUE(wait_until([&] { return shown_text(program().focus()).find(" Twice.") != std::string::npos; }))
            << shown_text(program().focus());
        ASSERT_EQ(ask_database(reports_once_committed(
                      "noted", "\n    sql update customers set note = " + theirs + " where customer_no = 14\n")),
                  "noted\r\n");
        std::string said;
        ASSERT_NO_FATAL_FAILURE(refused_then_read_again(customer, changed_since_read, {}, Then::stay_open, &said));
        EXPECT_NE(said.find("theirs: Notes (your words follow theirs at its end)."), std::string::npos) << said;
        EXPECT_NE(said.find("With your words after theirs, the note runs past the 24 lines that it takes: keep what "
                            "is right of both and shorten it, then save again"),
                  std::string::npos)
            << said;
        click(child_with_text(customer, "Save"));
        ASSERT_TRUE(message_box_says("A note takes at most 24 lines, and this one runs past them", "&OK"));
        press_on_keyboard(VK_END, {VK_CONTROL});
        ASSERT_TRUE(wait_until([&] { return shown_text(program().focus()).find("Twice.") != std::string::npos; }))
            << shown_text(program().focus());
        click(child_with_text(customer, "Cancel"));
        ASSERT_TRUE(message_box_says("Abandon the changes to this customer?", "&Yes"));
        ASSERT_TRUE(closes(customer)) << boxes_and_front(program());
        ASSERT_NO_FATAL_FAILURE(quit());
        EXPECT_EQ(ask_database(reports_the_value(
                      "kept", "select count(*) from customers where customer_no = 14 and note = " + theirs)),
                  "1\r\n");
        ASSERT_EQ(ask_database(reports_once_committed(
                      "noted", "\n    sql update customers set note = '" + dock + "' where customer_no = 14\n")),
                  "noted\r\n");
    }
}

// A note that another program wrote longer than a note may take, of thirty-one short paragraphs, shows whole in the
// field, down to its last line, and the customer's other changes save with the note kept as it is. Before, the field
// showed its first 25 lines, and every save was refused until the clerk had cut the note to 24.
TEST_P(SharedStore, ANoteLongerThanANoteTakesIsShownWholeAndKeptAsItIs) {
    const std::string line_break = GetParam() == "Postgres" ? " || chr(10) || " : " || char(10) || ";
    std::string theirs = "'Deliver to the loading dock before noon, and call an hour ahead.'";
    for (int paragraph = 2; paragraph <= 31; ++paragraph) theirs += line_break + "'" + std::to_string(paragraph) + "'";
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database(reports_once_committed(
                  "noted", "\n    sql update customers set note = " + theirs + " where customer_no = 14\n")),
              "noted\r\n");
    ASSERT_TRUE(brought_forward(frame()));
    ASSERT_TRUE(search("northfield", "1 found"));
    const HWND customer = opened_by(VK_F3, "Customer 14");
    ASSERT_TRUE(customer);
    ASSERT_NO_FATAL_FAILURE(ann_field_as_contact());
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(status_says("Enter starts a line"));
    press_on_keyboard(VK_END, {VK_CONTROL});
    // The cursor, which the field keeps in view, goes to the end of the last paragraph, where a sign typed lands, and
    // is taken back. The control's text is the note's without its line breaks.
    const auto shown_ends_with = [&](std::string_view end) {
        return wait_until([&] { return shown_text(program().focus()).ends_with(end); });
    };
    type_on_keyboard("!");
    ASSERT_TRUE(shown_ends_with("3031!")) << shown_text(program().focus());
    press_on_keyboard(VK_BACK);
    ASSERT_TRUE(shown_ends_with("3031")) << shown_text(program().focus());
    EXPECT_EQ(saved_and_asked(customer, reports_the_value("kept",
                                                          "select count(*) from customers where customer_no = 14 and "
                                                          "contact = 'Ann Field' and note = " +
                                                              theirs)),
              "1\r\n");
}

// A new order for a customer whose number another program has given to a customer on hold: once the clerk has seen
// the new name, the order is refused, since that account takes no new orders. Before, the list's word, read before
// the number was given again, stood, and the order was kept for the customer on hold.
TEST_P(SharedStore, AnOrderForACustomerWhoseNumberWentToOneOnHoldIsRefused) {
    HWND order = nullptr;
    ASSERT_NO_FATAL_FAILURE(northfield_takes("PO-77", order));
    ASSERT_EQ(ask_database(northfield_replaced), "replaced\r\n");
    ASSERT_EQ(ask_database("proc check()\n    sql update customers set on_hold = 1 where customer_no = 14\n"
                           "    dbms commit\n    call report(\"held\")\n"),
              "held\r\n");
    ASSERT_NO_FATAL_FAILURE(
        refused_then_read_again(order, order_renumbered_refusal, {"Quarry Lane Bakery"}, Then::stay_open));
    ASSERT_NO_FATAL_FAILURE(refused_and_abandoned(
        order, "The order was not saved: the account of Quarry Lane Bakery is on hold, and takes no new orders.",
        "Abandon this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(customer_14), "Quarry Lane Bakery 0\r\n");
}

// F4 asks the database whether the account is on hold, not the list, which showed it as it was when it was read: an
// account that another desk released since takes a new order, and one that it put on hold since is refused at once.
// Before, the first was refused, and the second was refused only once the order was typed and saved.
TEST_P(SharedStore, ANewOrderIsTakenOrRefusedAsTheAccountStandsNow) {
    const auto held = [&](int on) {
        return ask_database("proc check()\n    sql update customers set on_hold = " + std::to_string(on) +
                            " where customer_no = 14\n    dbms commit\n    call report(\"held\")\n");
    };
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(held(1), "held\r\n");
    ASSERT_TRUE(brought_forward(frame()));
    ASSERT_TRUE(search("northfield", "1 found"));
    ASSERT_EQ(held(0), "held\r\n");
    ASSERT_TRUE(brought_forward(frame()));
    ASSERT_TRUE(takes_new_order_for("Northfield Farms"));
    ASSERT_EQ(held(1), "held\r\n");
    ASSERT_TRUE(brought_forward(frame()));
    press_on_keyboard(VK_F4);
    ASSERT_TRUE(
        message_box_says("The account of Northfield Farms is on hold, and takes no new orders.\n\nTo take their "
                         "orders again, open the customer (F3) and clear the hold on the Account card.",
                         "&OK"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// An order that another program numbered beyond the six digits that the list shows opens as itself, with its line.
// Before, the list kept its number's first six digits, and the form opened an order 123456 that had no lines.
TEST_P(SharedStore, AnOrderNumberedBeyondSixDigitsOpensAsItself) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database(R"(
proc check()
    sql insert into orders values (1234567, 14, '2026-12-30', 'PO-76', 189, 15.12, 204.12)
    sql insert into order_lines values (1234567, 1, 'CH100', 1, 189)
    dbms commit
    call report("numbered")
)"),
              "numbered\r\n");
    ASSERT_TRUE(brought_forward(frame()));
    ASSERT_TRUE(search("northfield", "1 found"));
    const std::vector<HWND> grids = grids_down(customers());
    ASSERT_EQ(grids.size(), 2u);
    ASSERT_TRUE(shows(customers(), "Orders of Northfield Farms"));
    double_click_current_row(grids.back());
    const HWND order = window_titled("Order 1234567");
    ASSERT_TRUE(order) << boxes_and_front(program());
    EXPECT_TRUE(shows(order, "$204.12"));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(order));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A customer whom another desk renames after the list showed them is not deleted, and the list then shows them by the
// name they have now. Before, it went on showing the old name, and a delete tried again was refused again.
TEST_P(SharedStore, ACustomerRenamedMeanwhileIsNotDeletedAndIsListedAsTheyAreNow) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(search("northfield", "1 found"));
    ASSERT_EQ(ask_database(R"(
proc check()
    sql update customers set name = 'Northfield Growers' where customer_no = 14
    dbms commit
    call report("renamed")
)"),
              "renamed\r\n");
    press_on_keyboard(VK_F2, {VK_SHIFT});
    ASSERT_TRUE(message_box_says("Delete the customer Northfield Farms?", "&Yes"));
    ASSERT_TRUE(message_box_says(
        "Northfield Farms was not deleted: customer 14 is now Northfield Growers, no longer Northfield Farms:", "&OK"));
    EXPECT_TRUE(shows(customers(), "Orders of Northfield Growers"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(customer_14), "Northfield Growers 0\r\n");
}

// The new orders or customers of both desks, and how many numbers are kept in that table, as "ROWS NUMBERS".
std::string rows_and_numbers(std::string_view table, std::string_view column, std::string_view which) {
    const std::string from = " from " + std::string(table);
    return "proc check()\n    vars rows, numbers\n    dbms alias rows\n    sql select count(*)" + from + " where " +
           std::string(which) + "\n    dbms alias numbers\n    sql select count(distinct " + std::string(column) + ")" +
           from + "\n    dbms alias\n    call report(rows ## \" \" ## numbers)\n";
}

void SharedStore::first_orders_of_two_customers_saved_at_once() {
    HWND first = nullptr;
    HWND second = nullptr;
    ASSERT_NO_FATAL_FAILURE(desks_at_northfield_and_bayview("PO-83", "PO-84", first, second));
    ASSERT_NO_FATAL_FAILURE(start_holder(holding_table(source(), "orders")));
    ASSERT_NO_FATAL_FAILURE(save_both_while_held(first, second));
    EXPECT_EQ(ask_database(rows_and_numbers("orders", "order_no", "order_no in (1, 2)")), "2 2\r\n");
}

// Two desks save a new order each while another program writes: both saves wait their turn and are kept, under
// numbers of their own. Before, SQLite refused the later save at once ("database is locked"), and on PostgreSQL both
// took the same number and the later was refused.
TEST_P(SharedStore, TwoNewOrdersSavedAtOnceAreBothKept) {
    HWND first = nullptr;
    ASSERT_NO_FATAL_FAILURE(both_desks_at_northfield("PO-81", first));
    const HWND second = second_takes("PO-82");
    ASSERT_TRUE(second);
    ASSERT_NO_FATAL_FAILURE(start_holder(holding_table(source(), "orders")));
    ASSERT_NO_FATAL_FAILURE(save_both_while_held(first, second));
    EXPECT_EQ(ask_database(rows_and_numbers("orders", "order_no", "reference in ('PO-81', 'PO-82')")), "2 42\r\n");
}

// The very first orders, of two customers, saved at once: there is no order yet whose row a save could hold, and
// the customers are not the same. Before, PostgreSQL gave both the number 1 and refused the later.
TEST_P(SharedStore, TheFirstOrdersOfTwoCustomersSavedAtOnceAreBothKept) {
    ASSERT_NO_FATAL_FAILURE(no_orders_yet(true));
    ASSERT_NO_FATAL_FAILURE(first_orders_of_two_customers_saved_at_once());
}

// Two new customers saved at once take numbers of their own. Before, both desks took the number after the highest
// before their saves began, and the later was refused by the key (on SQLite at once, "database is locked", since its
// save read before it wrote).
TEST_P(SharedStore, TwoNewCustomersSavedAtOnceAreBothKept) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND first = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(first);
    ASSERT_TRUE(retyped("Quarry Lane Bakery"));
    ASSERT_NO_FATAL_FAILURE(start_second());
    press_on_keyboard(VK_F2);
    const HWND second = second_form("New Customer");
    ASSERT_TRUE(second);
    type_on_keyboard("Riverside Books");
    ASSERT_TRUE(shows(second, "Riverside Books"));
    ASSERT_NO_FATAL_FAILURE(start_holder(holding_table(source(), "customers")));
    ASSERT_NO_FATAL_FAILURE(save_both_while_held(first, second));
    EXPECT_EQ(ask_database(rows_and_numbers("customers", "customer_no",
                                            "customer_no in (17, 18) and name in ('Quarry Lane Bakery', "
                                            "'Riverside Books')")),
              "2 18\r\n");
}

// For `ask_database` on the server: ends every other connection to the desk's database, and reports how many it ended.
constexpr const char* end_the_desks_connection = R"(
proc check()
    vars ended
    dbms alias ended
    sql select count(pg_terminate_backend(pid)) from pg_stat_activity \
        where pid <> pg_backend_pid() and datname = current_database()
    dbms alias
    call report(ended)
)";

class SharedServer : public SharedStore {
protected:
    // The desk starts while another program holds a customer's row, as a desk that saves a customer does, and waits
    // for nothing; then the holder lets go.
    void starts_while_a_customer_is_saved(bool every_customer = true, CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(
            start_holder(holding(source(), "update customers set name = name where customer_no = 1")));
        ASSERT_NO_FATAL_FAILURE(start(every_customer));
        EXPECT_EQ(waiting_locks(), 0);
        EXPECT_TRUE(answers(*holder_, rows_held, "&OK"));
        EXPECT_TRUE(holder_->wait_for_exit());
        ASSERT_NO_FATAL_FAILURE(quit());
    }
    // While a save waits, the second desk deletes what it has selected by Shift and `key`, says Yes to `question`, and
    // its delete waits too; then the holder lets go.
    void second_deletes_meanwhile(int key, std::string_view question, CalledFrom = {}) {
        ASSERT_TRUE(brought_forward(second_frame_));
        press_on_keyboard(key, {VK_SHIFT});
        ASSERT_TRUE(message_box_says(*second_, question, "&Yes"));
        ASSERT_TRUE(wait_until([&] { return waiting_locks() == 2; }));
        ASSERT_TRUE(answers(*holder_, rows_held, "&OK"));
    }
    // Starts the desk and opens a new order, whose connection the server then ends: the order, brought forward.
    void new_order_whose_connection_ended(HWND& order, CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(start());
        order = new_order();
        ASSERT_TRUE(order);
        ASSERT_EQ(ask_database(end_the_desks_connection), "1\r\n");
        ASSERT_TRUE(brought_forward(order));
    }
};

// Another desk may delete a customer between the desk's look for them and the form's reads. The server then shows the
// customer to the reads that `reads` tells, and to no others: a view stands in for the table, as another
// program might make it. Gone from the form's own read, the form says the customer no longer exists and goes, and the
// list is read again; gone only from the look at the note's kind, the form opens as usual. Before, the form opened
// empty, and the look at the note first ran SQLite's own words on the server ("syntax error at or near $1").
TEST_P(SharedServer, ACustomerDeletedAsTheFormOpensIsSaidToBeGone) {
    const auto shown_to = [](std::string_view reads) {
        return reports_once_committed("hidden", R"(
    sql alter table customers rename to customers_kept
    sql create view customers as select * from customers_kept where customer_no <> 1 or current_query() )" +
                                                    std::string(reads) + "\n");
    };
    // The desk's look before it opens the form, which its other reads of the customer's row do not end as.
    const std::string the_look =
        "like '%count(*) from customers where customer_no = %' and current_query() not like '%note%'";
    for (const bool from_the_form : {true, false}) {
        SCOPED_TRACE(from_the_form ? "gone from the form's reads" : "gone from the look at the note");
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(ask_database(shown_to(from_the_form ? the_look : "not like '%note = note%'")), "hidden\r\n");
        if (from_the_form) {
            const HWND form = opened_by(VK_F3, "Customer 1");
            ASSERT_TRUE(form) << boxes_and_front(program());
            ASSERT_TRUE(message_box_says(
                "The customer Alder & Finch Architects no longer exists: another desk has deleted them.", "&OK"));
            ASSERT_TRUE(closes(form)) << boxes_and_front(program());
            EXPECT_TRUE(shows(customers(), "15 found"));
        } else {
            const HWND form = opened_by(VK_F3, "Customer 1");
            ASSERT_TRUE(form) << boxes_and_front(program());
            ASSERT_TRUE(focus_shows("Alder & Finch Architects")) << boxes_and_front(program());
            ASSERT_TRUE(went_idle(program(), "with the form open"));
            EXPECT_FALSE(program().window("#32770")) << boxes_and_front(program());
            press_on_keyboard(VK_ESCAPE);
            ASSERT_TRUE(closes(form)) << boxes_and_front(program());
        }
        ASSERT_NO_FATAL_FAILURE(quit());
        ASSERT_EQ(ask_database(reports_once_committed("shown", R"(
    sql drop view customers
    sql alter table customers_kept rename to customers
)")),
                  "shown\r\n");
    }
}

// An order whose save is under way when another desk deletes its customer: the delete waits for the save, then finds
// the order and keeps the customer. Read committed would let the delete count no orders and go on, had the save not
// held the customer's row.
TEST_P(SharedServer, ACustomerWhoseOrderIsBeingSavedIsKept) {
    HWND order = nullptr;
    ASSERT_NO_FATAL_FAILURE(both_desks_at_northfield("PO-78", order));

    ASSERT_NO_FATAL_FAILURE(start_holder(holding_table(source(), "orders")));

    // The save holds the customer and then waits to write the order. The delete waits for the save's customer:
    // without that hold it would end at once.
    ASSERT_NO_FATAL_FAILURE(save_waits(program(), order));
    ASSERT_NO_FATAL_FAILURE(second_deletes_meanwhile(VK_F2, "Delete the customer Northfield Farms?"));
    ASSERT_TRUE(closes(order));
    // Once its form has gone the desk lists the order it took, selected; only then is the other desk's answer brought
    // over it.
    ASSERT_TRUE(wait_until([&] { return current_row(order_grid()).has_value(); }));
    ASSERT_TRUE(went_idle(program(), "once the order it took is listed"));
    EXPECT_TRUE(answers(*second_, "Northfield Farms was not deleted: an order was taken from them meanwhile.", "&OK"));
    EXPECT_TRUE(holder_->wait_for_exit());
    ASSERT_NO_FATAL_FAILURE(quit_both());
    EXPECT_EQ(ask_database(orders_and_customers), "41 0 1\r\n");
}

// A desk starts while another program holds a customer's row, as a desk that saves a customer does: it finds the key
// on the names in capitals in the catalog, makes none, and waits for nothing. Before, it made the key wherever it was
// missing at every start, which waited for every save under way.
TEST_P(SharedServer, ADeskStartsWhileACustomerIsBeingSaved) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_NO_FATAL_FAILURE(starts_while_a_customer_is_saved());
}

// So it does in a database from before the key whose customers already have names alike, which the key would refuse,
// once the first desk on it has said so: later starts find the names alike, and make no key. Before, the desk tried to
// make the key at every start there, which waited for every save under way before it was refused.
TEST_P(SharedServer, ADeskStartsWhileACustomerIsBeingSavedBesideNamesAlike) {
    ASSERT_NO_FATAL_FAILURE(names_alike_from_before());
    ASSERT_NO_FATAL_FAILURE(starts_while_a_customer_is_saved(false));
    EXPECT_EQ(ask_database(reports_the_value("keys",
                                             "select count(*) from pg_indexes where indexname = "
                                             "'customers_folded_name'")),
              "0\r\n");
}

// A product that another program deletes while the save of a new order waits, after the save has looked its lines'
// products up, is refused all the same, as the lookup would have: the lines' foreign key keeps the line out. The
// database was made without the key, as an earlier desk made it, with a line of a product deleted long ago: the desk
// gives it the key as it opens, and the old line stays. Before, read committed let the save's commit keep the line of
// a product that no longer existed.
TEST_P(SharedServer, AProductDeletedAfterTheSaveLookedItUpIsRefusedByTheKey) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(R"(
proc check()
    sql alter table order_lines drop constraint if exists order_lines_code_fkey
    sql insert into order_lines values (40, 9, 'XX999', 1, 1)
    sql insert into products values ('EA100', 'Easel', 55)
    dbms commit
    call report("made")
)"),
              "made\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND order = take("PO-88", "ea100", "$55.00");
    ASSERT_TRUE(order);
    ASSERT_NO_FATAL_FAILURE(start_holder(holding_table(source(), "orders")));
    // The save has looked up EA100 and held the customer, and waits to hold the highest order.
    ASSERT_NO_FATAL_FAILURE(save_waits(program(), order));
    ASSERT_EQ(ask_database(delete_easel), "deleted\r\n");
    ASSERT_TRUE(answers(*holder_, rows_held, "&OK"));
    EXPECT_TRUE(holder_->wait_for_exit());
    ASSERT_TRUE(answers(program(), "The order was not saved: the product EA100, Easel, no longer exists.", "&OK"));
    ASSERT_NO_FATAL_FAILURE(saved_with_wb100_over_the_easel(order));
    EXPECT_EQ(ask_database(lines_of_order_41), "1 WB100 \r\n");
}

// Order 40 is deleted by one desk while the other saves changes to its lines: the delete waits until the save is kept,
// and then takes the order with every line, the new one too. Both hold the order's row before its lines. Before, the
// delete took the lines first and then waited for the order's row, which the save held while it waited for the lines:
// PostgreSQL found the two waiting for each other, and undid one of them with its message.
TEST_P(SharedServer, AnOrderDeletedWhileItsChangesAreSavedGoesWhole) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND order = open_order_40();
    ASSERT_TRUE(order);
    ASSERT_NO_FATAL_FAILURE(type_the_last_line_again(order));
    ASSERT_NO_FATAL_FAILURE(start_second());
    ASSERT_NO_FATAL_FAILURE(
        start_holder(holding(source(), "update orders set reference = reference where order_no = 40")));
    ASSERT_NO_FATAL_FAILURE(save_waits(program(), order));
    ASSERT_NO_FATAL_FAILURE(
        second_deletes_meanwhile(VK_F4, "Delete order 40 of Alder & Finch Architects, with all its lines?"));
    EXPECT_TRUE(holder_->wait_for_exit());
    ASSERT_TRUE(closes(order));
    // The delete goes on once the save is kept, and says nothing.
    EXPECT_TRUE(wait_until([&] { return ask_database(order_40) == "0 0\r\n"; }));
    ASSERT_TRUE(went_idle(*second_, "once its delete has gone on"));
    if (second_->window("#32770")) ADD_FAILURE() << "the second desk: " << boxes_and_front(*second_);
    ASSERT_NO_FATAL_FAILURE(quit_both());
}

// A desk of an earlier version takes order 41 as it did, holding the highest order, and keeps it once its box is
// answered.
std::string earlier_desk_takes_41(const std::string& source) {
    return holding(source,
                   "update orders set reference = reference where order_no = 40\n"
                   "sql insert into orders values (41, 1, NULL, 'PO-4641', 0, 0, 0)",
                   "commit");
}

// A new order saved while a desk of an earlier version takes a number waits for it, and takes the next. Before, both
// took 41: the desk held only the row of numbering, which the earlier desk knows nothing of, and the server refused
// its save by the key.
TEST_P(SharedStore, AnOrderSavedWhileAnEarlierDeskTakesANumberTakesTheNext) {
    HWND order = nullptr;
    ASSERT_NO_FATAL_FAILURE(northfield_takes("PO-96", order));
    ASSERT_NO_FATAL_FAILURE(start_holder(earlier_desk_takes_41(source())));
    ASSERT_NO_FATAL_FAILURE(save_waits(program(), order));
    ASSERT_TRUE(answers(*holder_, rows_held, "&OK"));
    EXPECT_TRUE(holder_->wait_for_exit());
    ASSERT_TRUE(closes(order));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(rows_and_numbers("orders", "order_no", "reference = 'PO-96' and order_no = 42")),
              "1 42\r\n");
}

// The database as a desk left it that could not give it numbering, as when its user may not create tables (here
// another object has the name).
constexpr const char* without_numbering = R"(
proc check()
    sql drop table numbering
    sql drop table last_numbers
    sql create type numbering as (series int)
    dbms commit
    call report("earlier")
)";

// Without numbering, two new orders of two customers saved while another program deletes the highest order: both
// wait, and take numbers of their own. Before, both waited for the order that went, then took the number after the
// one below it, 40, and the server refused the later by the key.
TEST_P(SharedServer, WithoutNumberingTwoOrdersSavedAsTheHighestGoesAreBothKept) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(without_numbering), "earlier\r\n");
    HWND first = nullptr;
    HWND second = nullptr;
    ASSERT_NO_FATAL_FAILURE(desks_at_northfield_and_bayview("PO-97", "PO-98", first, second));
    ASSERT_NO_FATAL_FAILURE(start_holder(
        holding(source(), "delete from order_lines where order_no = 40\nsql delete from orders where order_no = 40",
                "commit")));
    ASSERT_NO_FATAL_FAILURE(save_both_while_held(first, second));
    EXPECT_EQ(ask_database(rows_and_numbers("orders", "order_no", "reference in ('PO-97', 'PO-98')")), "2 41\r\n");
}

// Without numbering, the very first orders of two customers saved at once: there is no order to hold, and both take
// numbers of their own. Before, both took 1, and the server refused the later by the key.
TEST_P(SharedServer, WithoutNumberingTheFirstOrdersOfTwoCustomersAreBothKept) {
    ASSERT_NO_FATAL_FAILURE(no_orders_yet(false));
    ASSERT_EQ(ask_database(without_numbering), "earlier\r\n");
    ASSERT_NO_FATAL_FAILURE(first_orders_of_two_customers_saved_at_once());
}

// Without numbering, a new order's save that held the highest row, emptied, and then finds a new order above it, while
// another desk deletes that new order: the delete takes the emptied rows below first, as the save does, so each waits
// its turn, the save takes 43 and both rows go. Before, the delete held the new order first and then waited for the
// emptied row that the save held, while the save waited for the new order: PostgreSQL undid one of them.
TEST_P(SharedServer, WithoutNumberingANewOrderSavedWhileTheOneAboveTheEmptiedRowGoesIsKept) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(without_numbering), "earlier\r\n");
    ASSERT_EQ(ask_database(R"(
proc check()
    sql insert into orders values (41, NULL, NULL, NULL, NULL, NULL, NULL)
    dbms commit
    call report("emptied")
)"),
              "emptied\r\n");
    HWND order = nullptr;
    ASSERT_NO_FATAL_FAILURE(northfield_takes("PO-99", order));
    ASSERT_NO_FATAL_FAILURE(
        start_holder(holding(source(), "update orders set order_no = order_no where order_no = 41")));
    ASSERT_NO_FATAL_FAILURE(save_waits(program(), order));
    // Another program takes 42 above the emptied row while the save waits for it.
    ASSERT_EQ(ask_database(R"(
proc check()
    sql insert into orders values (42, 1, NULL, 'PO-4642', 0, 0, 0)
    dbms commit
    call report("taken")
)"),
              "taken\r\n");
    ASSERT_NO_FATAL_FAILURE(start_second());
    ASSERT_NO_FATAL_FAILURE(
        second_deletes_meanwhile(VK_F4, "Delete order 42 of Alder & Finch Architects, with all its lines?"));
    EXPECT_TRUE(holder_->wait_for_exit());
    ASSERT_TRUE(closes(order)) << boxes_and_front(program());
    // The rows of 41 and 42 that are left, and the number that PO-99 took.
    constexpr const char* kept = R"(
proc check()
    vars left, taken
    dbms alias left
    sql select count(*) from orders where order_no in (41, 42)
    dbms alias taken
    sql select order_no from orders where reference = 'PO-99'
    dbms alias
    call report(left ## " " ## taken)
)";
    EXPECT_TRUE(wait_until([&] { return ask_database(kept) == "0 43\r\n"; })) << ask_database(kept);
    ASSERT_TRUE(went_idle(*second_, "once its delete has gone on"));
    if (second_->window("#32770")) ADD_FAILURE() << "the second desk: " << boxes_and_front(*second_);
    ASSERT_NO_FATAL_FAILURE(quit_both());
}

// A save of a new row that waits while another program takes the number it took, and is then refused by the key, says
// so and keeps its form; saved again, the row takes the next number. Before, the refusal was the server's own words.
class TakenMeanwhile : public SharedServer {
protected:
    // The other program adds `row` and keeps it once its box is answered, while `form` is saved and waits for it; the
    // save is then refused with `told`, and the form, saved again, closes.
    void saved_again_once_told(HWND form, std::string_view row, std::string_view told) {
        ASSERT_NO_FATAL_FAILURE(start_holder(holding(source(), row, "commit")));
        ASSERT_NO_FATAL_FAILURE(save_waits(program(), form));
        ASSERT_TRUE(answers(*holder_, rows_held, "&OK"));
        EXPECT_TRUE(holder_->wait_for_exit());
        ASSERT_TRUE(answers(program(), told, "&OK"));
        ASSERT_TRUE(brought_forward(form));
        ASSERT_NO_FATAL_FAILURE(click_save_and_quit(form));
    }
};

// Without numbering, the first customer of an empty database has no row to hold: one that another desk saves at that
// moment takes number 1 as well, and this desk's save is the one refused.
TEST_P(TakenMeanwhile, TheFirstCustomerWithoutNumbering) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database("proc check()\n    sql delete from order_lines\n    sql delete from orders\n"
                           "    sql delete from customers\n    dbms commit\n    call report(\"none\")\n"),
              "none\r\n");
    ASSERT_EQ(ask_database(without_numbering), "earlier\r\n");
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(shows(customers(), "0 found"));
    const HWND form = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(form);
    ASSERT_TRUE(retyped("Quarry Lane Bakery"));
    ASSERT_NO_FATAL_FAILURE(saved_again_once_told(
        form, "insert into customers (customer_no, name) values (1, 'Riverside Books')",
        "The customer was not saved: another desk saved a new customer as number 1 at the same moment."));
    EXPECT_EQ(
        ask_database(rows_and_numbers("customers", "customer_no", "customer_no = 2 and name = 'Quarry Lane Bakery'")),
        "1 2\r\n");
}

// A desk of an earlier version holds nothing while it takes order 41.
TEST_P(TakenMeanwhile, AnOrderNumberThatADeskOfAnEarlierVersionTakes) {
    HWND order = nullptr;
    ASSERT_NO_FATAL_FAILURE(northfield_takes("PO-99", order));
    ASSERT_NO_FATAL_FAILURE(saved_again_once_told(
        order, "insert into orders values (41, 1, NULL, 'PO-4641', 0, 0, 0)",
        "The order was not saved: another desk saved a new order as number 41 at the same moment."));
    EXPECT_EQ(ask_database(rows_and_numbers("orders", "order_no", "reference = 'PO-99' and order_no = 42")),
              "1 42\r\n");
}

// A new customer's save that waits in a trigger of the server, which then refuses the customer, while another program
// saves a customer under the number that the save took: the form says the server's reason, and saved again once the
// server takes the customer, it takes the next number. Before, the form said that another desk had saved that number
// at the same moment, which hid why the customer was refused.
TEST_P(TakenMeanwhile, ASaveRefusedForAnotherReasonSaysThatReason) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(R"(
proc check()
    sql create table gate (id int)
    sql insert into gate values (1)
    sql create function refuse_bakery() returns trigger language plpgsql as \
        'begin perform 1 from gate for update; raise exception ''the bakery is refused''; end'
    sql create trigger refusing before insert on customers for each row \
        when (new.name = 'Quarry Lane Bakery') execute procedure refuse_bakery()
    dbms commit
    call report("refusing")
)"),
              "refusing\r\n");
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(form);
    ASSERT_TRUE(retyped("Quarry Lane Bakery"));
    ASSERT_NO_FATAL_FAILURE(start_holder(holding(source(), "update gate set id = id")));
    ASSERT_NO_FATAL_FAILURE(save_waits(program(), form));
    ASSERT_EQ(ask_database(R"(
proc check()
    sql insert into customers (customer_no, name) values (17, 'Riverside Books')
    dbms commit
    call report("taken")
)"),
              "taken\r\n");
    ASSERT_TRUE(answers(*holder_, rows_held, "&OK"));
    EXPECT_TRUE(holder_->wait_for_exit());
    ASSERT_TRUE(answers(program(), "The customer was not saved: ERROR: the bakery is refused", "&OK"));
    ASSERT_EQ(ask_database("proc check()\n    sql drop trigger refusing on customers\n    dbms commit\n"
                           "    call report(\"accepting\")\n"),
              "accepting\r\n");
    ASSERT_TRUE(brought_forward(form));
    ASSERT_NO_FATAL_FAILURE(click_save_and_quit(form));
    EXPECT_EQ(
        ask_database(rows_and_numbers("customers", "customer_no", "customer_no = 18 and name = 'Quarry Lane Bakery'")),
        "1 18\r\n");
}

// What the desk says, after what it could not do, once the connection has ended; and where nothing else is to be said.
constexpr const char* connection_ended =
    "the connection to the database has ended, and nothing can be read or saved until the desk is started again.";
constexpr const char* connection_ended_alone =
    "The connection to the database has ended, and nothing can be read or saved until the desk is started again.";

// The server ends the desk's connection while a customer's form holds changes: each save is refused, saying that the
// connection has ended and that nothing can be read or saved until the desk is started again, and the form stays open.
// So too for a new customer, whose save would look for the name: the desk never says that another customer has it.
TEST_P(SharedServer, ASaveAfterTheConnectionEndedSaysSoAndKeepsTheForm) {
    for (const bool new_customer : {false, true}) {
        SCOPED_TRACE(new_customer ? "a new customer" : "a customer renamed");
        HWND customer = nullptr;
        if (new_customer) {
            ASSERT_NO_FATAL_FAILURE(start());
            customer = opened_by(VK_F2, "New Customer");
            ASSERT_TRUE(customer);
            type_on_keyboard("Quarry Lane Deli");
            ASSERT_TRUE(focus_shows("Quarry Lane Deli"));
        } else {
            ASSERT_NO_FATAL_FAILURE(northfield_renamed_on_their_form(customer));
        }
        ASSERT_EQ(ask_database(end_the_desks_connection), "1\r\n");
        // The first save finds the server's own words for the end, the second only that the connection is lost.
        for (int save = 1; save <= 2; ++save) {
            SCOPED_TRACE(save);
            ASSERT_TRUE(brought_forward(customer));
            click(child_with_text(customer, "Save"));
            ASSERT_TRUE(message_box_says(std::string("The customer was not saved: ") + connection_ended, "&OK"));
            ASSERT_TRUE(IsWindow(customer));
        }
        click(child_with_text(customer, "Cancel"));
        ASSERT_TRUE(message_box_says(new_customer ? "Abandon this customer?" : "Abandon the changes to this customer?",
                                     "&Yes"));
        ASSERT_TRUE(closes(customer)) << boxes_and_front(program());
        ASSERT_NO_FATAL_FAILURE(quit());
    }
}

// Once the server has ended the desk's connection, a search, opening a customer, a new order or an order, the customer
// list, the sales and a delete each say so in the words of a save, with nothing else to answer; the list keeps what it
// showed, and no form or report opens. Before, each read showed the database manager's box and then the transaction
// manager's, a form opened empty, and F4 opened a new order that could not be saved.
TEST_P(SharedServer, AfterTheConnectionEndedEveryReadSaysSoAndKeepsWhatShows) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    ASSERT_EQ(ask_database(end_the_desks_connection), "1\r\n");
    ASSERT_TRUE(brought_forward(frame()));
    const auto says_so = [&](std::string_view what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(message_box_says(connection_ended_alone, "&OK"));
        ASSERT_TRUE(went_idle(program(), "once its box is answered"));
        EXPECT_EQ(program().window("#32770"), nullptr) << boxes_and_front(program());
        // The frame takes the front back a moment after the box has gone.
        EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == frame(); })) << desk_state(program());
    };
    ASSERT_TRUE(typed_in_search("north"));
    click(child_with_text(customers(), "Find"));
    says_so("the search");
    EXPECT_TRUE(shows(customers(), "16 found"));
    press_on_keyboard(VK_F3);
    says_so("the customer");
    press_on_keyboard(VK_F4);
    says_so("a new order");
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(DeskGrid::orders));
    says_so("the order");
    choose_on_keyboard('F', 'L');
    says_so("the customer list");
    press_on_keyboard(VK_F6);
    says_so("the sales");
    press_on_keyboard(VK_F4, {VK_SHIFT});
    ASSERT_TRUE(message_box_says("Delete order 40 of Alder & Finch Architects, with all its lines?", "&Yes"));
    ASSERT_TRUE(message_box_says(std::string("Order 40 was not deleted: ") + connection_ended, "&OK"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A product typed on a new order after the server has ended the connection is refused, saying that the connection has
// ended, with the code kept for the user; the order is then left by Esc, and a search on the list says so once. Before,
// the database manager's box was followed by "There is no product CH100", and the search's box by the transaction
// manager's "The same transaction event came twice in a row".
TEST_P(SharedServer, AProductLookedUpAfterTheConnectionEndedSaysSo) {
    HWND order = nullptr;
    ASSERT_NO_FATAL_FAILURE(new_order_whose_connection_ended(order));
    press_on_keyboard(VK_TAB);
    press_on_keyboard(VK_TAB);
    type_on_keyboard("CH100");
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(message_box_says(connection_ended_alone, "&OK"));
    EXPECT_TRUE(status_says("A product code"));
    EXPECT_TRUE(focus_shows("CH100"));
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == order; }));
    ASSERT_TRUE(went_idle(program(), "once the order is in front again"));
    ASSERT_TRUE(abandoned(order, "Abandon this order?"));
    // A search on the list then says so once, with nothing after it.
    ASSERT_TRUE(brought_forward(frame()));
    ASSERT_TRUE(typed_in_search("north"));
    click(child_with_text(customers(), "Find"));
    ASSERT_TRUE(message_box_says(connection_ended_alone, "&OK"));
    ASSERT_TRUE(went_idle(program(), "once the search's box is answered"));
    EXPECT_EQ(program().window("#32770"), nullptr) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The list of products asked for on an order after the server has ended the connection is not opened, by F7 or by
// Add Product: the desk says that the connection has ended, and the order keeps the keyboard. Before, the list opened
// empty after the box.
TEST_P(SharedServer, TheProductsAskedForAfterTheConnectionEndedSayItAndDoNotOpen) {
    HWND order = nullptr;
    ASSERT_NO_FATAL_FAILURE(new_order_whose_connection_ended(order));
    // Once the desk has done with the box, the list would be open.
    const auto products_shown = [&] {
        EXPECT_TRUE(went_idle(program(), "once the box is answered"));
        const auto windows = child_windows(nullptr);
        return std::any_of(windows.begin(), windows.end(), [&](HWND window) {
            return belongs_to(window, program()) && window_text(window) == "Products";
        });
    };
    press_on_keyboard(VK_F7);
    ASSERT_TRUE(message_box_says(connection_ended_alone, "&OK"));
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == order; }));
    EXPECT_FALSE(products_shown());
    const auto buttons = child_windows(order);
    const auto add_product = std::find_if(buttons.begin(), buttons.end(),
                                          [](HWND button) { return shown_text(button) == "Add Product..."; });
    ASSERT_NE(add_product, buttons.end());
    click(*add_product);
    ASSERT_TRUE(message_box_says(connection_ended_alone, "&OK"));
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == order; }));
    EXPECT_FALSE(products_shown());
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(order));
    ASSERT_NO_FATAL_FAILURE(quit());
}

class SharedSqlite : public SharedStore {
protected:
    // The data source lets a statement wait so long for another program's lock, where the tests' settings give 30 s.
    static void waits_at_most(std::string_view milliseconds) {
        const char* sources = std::getenv("ODBCINI");
        ASSERT_TRUE(sources);
        const std::string sources_file = windows_name(sources);
        std::string settings = read_file(sources_file).value();
        constexpr std::string_view usual = "Timeout = 30000";
        const size_t timeout = settings.find(usual);
        ASSERT_NE(timeout, std::string::npos);
        settings.replace(timeout, usual.size(), "Timeout = " + std::string(milliseconds));
        ASSERT_TRUE(replace_file(sources_file, settings));
    }
    // Another program holds the database whole (SQLite's exclusive lock, which keeps readers out as well; a writer's
    // open transaction lets them read) until its box is answered.
    void database_held() {
        ASSERT_NO_FATAL_FAILURE(
            start_holder("dbms with engine odbc declare holder connection with datasource = 'sqlite'\n"
                         "dbms connection holder\ndbms autocommit on\nsql begin exclusive\n"
                         "call sm_message_box(\"" +
                         std::string(rows_held) +
                         "\", \"Holder\", 0, \"\")\nsql rollback\n"
                         "call sm_cancel(0)\n"));
    }
    // The key's step (or the step given) waits for the database held: the mouse, resting over the desk, shows the wait
    // cursor while the desk answers nothing, and the status line says what it waits for (it answers nobody meanwhile,
    // and is read as the refusal of the lock shows); once the refusal is answered, both are as they were.
    void waits(int key, std::string_view what, HCURSOR usual) const {
        waits([&] { press_on_keyboard(key); }, what, usual);
    }
    void waits(const std::function<void()>& step, std::string_view what, HCURSOR usual) const {
        // As a user who sees the desk shown again before the key.
        ASSERT_TRUE(went_idle(program(), "before the key"));
        step();
        EXPECT_TRUE(wait_until([&] { return stopped_answering(frame()) && shown_cursor() != usual; }))
            << what << " shows no wait";
        ASSERT_TRUE(wait_until([&] { return program().window("#32770") != nullptr; })) << what << " says nothing";
        EXPECT_TRUE(status_line().starts_with(what)) << what << " is not told: \"" << status_line() << '"';
        ASSERT_TRUE(message_box_says("Database error: [SQLite]database is locked", "&OK")) << what;
        ASSERT_TRUE(went_idle(program(), "once the database has answered"));
        EXPECT_EQ(shown_cursor(), usual) << what << " leaves the wait cursor";
        EXPECT_FALSE(status_line().starts_with(what)) << what << " is still told";
    }
};

// A new order whose save was refused takes a new number when it is saved again, since another desk may have taken its
// number meanwhile. Before, it kept the number of its first try, and was refused by the key as often as it was saved.
TEST_P(SharedSqlite, ANewOrderSavedAgainTakesANumberOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(R"(
proc check()
    sql create trigger first_another before insert on orders \
        when new.reference <> 'PO-91' and (select count(*) from orders where reference = 'PO-91') = 0 \
        begin select raise(abort, 'another order first'); end
    dbms commit
    call report("refusing")
)"),
              "refusing\r\n");
    HWND order = nullptr;
    ASSERT_NO_FATAL_FAILURE(northfield_takes("PO-90", order));
    click(child_with_text(order, "Save"));
    ASSERT_TRUE(message_box_says("The order was not saved: [SQLite]another order first", "&OK"));
    // Another desk's order takes the number that the first try had taken.
    ASSERT_EQ(ask_database(R"(
proc check()
    sql insert into orders values (41, 1, NULL, 'PO-91', 0, 0, 0)
    dbms commit
    call report("taken")
)"),
              "taken\r\n");
    ASSERT_TRUE(brought_forward(order));
    EXPECT_EQ(saved_and_asked(order, R"(
proc check()
    vars number
    dbms alias number
    sql select order_no from orders where reference = 'PO-90'
    dbms alias
    call report(number)
)"),
              "42\r\n");
}

// File > Print Invoice whose check of the order fails in the database (here another program has renamed the table)
// says so once and writes no invoice. Before, the invoice was run all the same: its refusals followed, and it left an
// empty file.
TEST_P(SharedSqlite, PrintInvoiceWhoseCheckOfTheOrderFailsSaysSoOnceAndWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database("proc check()\n    sql alter table orders rename to orders_gone\n    dbms commit\n"
                           "    call report(\"renamed\")\n"),
              "renamed\r\n");
    print_invoice_refused("Database error: ");
}

// While another program holds the database whole (SQLite's exclusive lock, which keeps readers out as well; a writer's
// open transaction lets them read), a click on another customer waits for it up to the data source's timeout, here
// one second, and says that the database is locked. The list then still shows the first customer's orders, under
// their heading and their row, selected again; once the other program lets go the click reads as always. Before, the
// clicked customer showed selected over an emptied list headed "Orders".
TEST_P(SharedSqlite, OrdersThatCannotBeReadLeaveTheListWithTheCustomerItShows) {
    ASSERT_NO_FATAL_FAILURE(waits_at_most("1000"));
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND list = customer_grid();
    std::optional<POINT> top;
    ASSERT_TRUE(wait_until([&] { return (top = current_row(list)).has_value(); }));
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    ASSERT_TRUE(lists_rows(order_grid(), 4));

    ASSERT_NO_FATAL_FAILURE(database_held());
    ASSERT_TRUE(brought_forward(frame()));
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::customers, 1));
    ASSERT_TRUE(message_box_says("Database error: [SQLite]database is locked", "&OK"));
    EXPECT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    EXPECT_TRUE(wait_until([&] { return current_row(list) && current_row(list)->y == top->y; }));
    EXPECT_TRUE(lists_rows(order_grid(), 4));

    ASSERT_TRUE(answers(*holder_, rows_held, "&OK"));
    EXPECT_TRUE(holder_->wait_for_exit());
    ASSERT_TRUE(brought_forward(frame()));
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::customers, 1));
    EXPECT_TRUE(shows(customers(), "Orders of Bayview Dental Group"));
    EXPECT_TRUE(lists_rows(order_grid(), 3));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A heading of a list that holds only the first of its rows, the customers' or Able 100's orders, whose read waits
// in vain for another program's hold on the whole database, says so, and leaves the list sorted as it was: once the
// other program lets go, its next click sorts by the numbers ascending, as the first click would have. Before, the
// failed click had turned the heading's way already, and the next one sorted them the other way.
TEST_P(SharedSqlite, AHeadingWhoseReadWaitsInVainLeavesTheSortAsItWas) {
    ASSERT_NO_FATAL_FAILURE(waits_at_most("1000"));
    ASSERT_NO_FATAL_FAILURE(add_a_thousand_customers(true));
    ASSERT_NO_FATAL_FAILURE(add_orders(101, 1101, 100, "'2026-12-30'"));
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(shows(customers(), "1000 of 1016 listed"));
    ASSERT_TRUE(shows(customers(), "Orders of Able 100, 1000 of 1001 listed"));
    const struct {
        HWND grid;
        const char* saying;
        const char* item;
        const char* first;
    } lists[] = {
        {customer_grid(), "Sorting customers", "customer_no", "1 2 3"},
        {order_grid(), "Sorting orders", "order_no", "101 102 103"},
    };
    for (const auto& each : lists) {
        SCOPED_TRACE(each.item);
        ASSERT_TRUE(wait_until([&] { return current_row(each.grid, -1).has_value(); }));
        const POINT heading{20, current_row(each.grid, -1)->y};
        rest_mouse_on(each.grid, heading);
        ASSERT_TRUE(went_idle(program(), "with the mouse over the heading"));
        const HCURSOR usual = shown_cursor();
        ASSERT_NO_FATAL_FAILURE(database_held());
        ASSERT_TRUE(brought_forward(frame()));
        ASSERT_NO_FATAL_FAILURE(waits([&] { click(each.grid, heading); }, each.saying, usual));
        ASSERT_TRUE(answers(*holder_, rows_held, "&OK"));
        EXPECT_TRUE(holder_->wait_for_exit());

        ASSERT_TRUE(brought_forward(frame()));
        click(each.grid, heading);
        const auto first_three = [&] {
            std::string numbers;
            const std::optional<std::string> read = read_from_desk("customers", each.item);
            for (size_t start = 0, row = 0; read && row < 3 && start < read->size(); ++row) {
                const size_t end = std::min(read->find('\r', start), read->size());
                numbers +=
                    (row == 0 ? "" : " ") + std::string(trim(std::string_view(*read).substr(start, end - start)));
                start = end + 2;
            }
            return numbers;
        };
        EXPECT_TRUE(wait_until([&] { return first_three() == each.first; })) << first_three();
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Each step of the customers' screen that waits for another program's hold on the whole database says so as a save
// does, the mouse showing the wait cursor until the database has answered (here after three seconds, time enough to
// see it from outside): an arrow to another customer, the invoice, the customer list, the sales, Find and the opening
// of an order. Before, the desk stopped answering with nothing to show it (Find and the opening of a form were mended
// first).
TEST_P(SharedSqlite, WhatWaitsForTheDatabaseSaysSo) {
    ASSERT_NO_FATAL_FAILURE(waits_at_most("3000"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    RECT screen{};
    GetClientRect(customers(), &screen);
    rest_mouse_on(customers(), {screen.right - 10, screen.bottom - 10});
    // The keyboard in the list of customers, at the first.
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("Double-click or press Enter to open the customer"));
    ASSERT_TRUE(went_idle(program(), "with the mouse over the customers' screen"));
    const HCURSOR usual = shown_cursor();
    ASSERT_NO_FATAL_FAILURE(database_held());
    ASSERT_TRUE(brought_forward(frame()));
    ASSERT_NO_FATAL_FAILURE(waits(VK_DOWN, "Reading the orders of Bayview Dental Group", usual));
    EXPECT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    ASSERT_NO_FATAL_FAILURE(waits(VK_F8, "Making the invoice of order 40", usual));
    ASSERT_NO_FATAL_FAILURE(waits([] { choose_on_keyboard('F', 'L'); }, "Making the customer list", usual));
    ASSERT_NO_FATAL_FAILURE(waits(VK_F6, "Counting the sales", usual));
    EXPECT_EQ(window_text(frame()), "Order Desk - [Customers]");
    ASSERT_TRUE(brought_forward(frame()));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(typed_in_search("bay"));
    ASSERT_NO_FATAL_FAILURE(waits(VK_RETURN, "Finding customers", usual));
    EXPECT_TRUE(shows(customers(), "16 found"));
    EXPECT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    ASSERT_NO_FATAL_FAILURE(click_current_row(DeskGrid::orders));
    rest_mouse_on(customers(), {screen.right - 10, screen.bottom - 10});
    ASSERT_NO_FATAL_FAILURE(waits(VK_RETURN, "Opening order 40", usual));
    // The desk has done with the refusal, and the order has not opened: no wait for it to come.
    EXPECT_TRUE(std::ranges::none_of(child_windows(nullptr), [&](HWND window) {
        return belongs_to(window, program()) && window_text(window) == "Order 40";
    }));

    ASSERT_TRUE(answers(*holder_, rows_held, "&OK"));
    EXPECT_TRUE(holder_->wait_for_exit());
    ASSERT_TRUE(brought_forward(frame()));
    press_on_keyboard(VK_RETURN);
    const HWND order = window_titled("Order 40");
    ASSERT_TRUE(order);
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(order));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// In an order, the product looked up as Tab leaves its code and the list of products opened by F7 that wait for
// another program's hold on the whole database say so as Find does. Before, the form stopped answering with nothing
// to show it.
TEST_P(SharedSqlite, AnOrdersProductLookupAndItsListSayThatTheyWait) {
    ASSERT_NO_FATAL_FAILURE(waits_at_most("3000"));
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = new_order();
    ASSERT_TRUE(form);
    type_on_keyboard("\t\tdk100");
    ASSERT_TRUE(focus_shows("DK100"));
    RECT area{};
    GetClientRect(form, &area);
    rest_mouse_on(form, {area.right - 10, area.bottom - 10});
    ASSERT_TRUE(went_idle(program(), "with the mouse over the order"));
    const HCURSOR usual = shown_cursor();
    ASSERT_NO_FATAL_FAILURE(database_held());
    ASSERT_TRUE(brought_forward(form));
    ASSERT_NO_FATAL_FAILURE(waits(VK_TAB, "Looking up DK100", usual));
    ASSERT_TRUE(status_says("A product code"));
    ASSERT_NO_FATAL_FAILURE(waits(VK_F7, "Opening the list of products", usual));
    EXPECT_TRUE(std::ranges::none_of(child_windows(nullptr), [&](HWND window) {
        return belongs_to(window, program()) && window_text(window) == "Products";
    }));

    ASSERT_TRUE(answers(*holder_, rows_held, "&OK"));
    EXPECT_TRUE(holder_->wait_for_exit());
    ASSERT_TRUE(brought_forward(form));
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(status_says("How many"));
    EXPECT_TRUE(shows(form, "$453.60"));
    ASSERT_TRUE(abandoned(form, "Abandon this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The display may keep its keyboard focus on the other desk's window, as it does when that desk was the last to take
// it: the keys still go to the desk in front and quit it. Before, the other desk, which had no active window, dropped
// them, and neither asked.
TEST_P(SharedSqlite, KeysGoToTheDeskInFrontWhereverTheDisplayHasItsFocus) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(start_second());
    ASSERT_TRUE(brought_forward(second_frame_));
    give_display_focus(frame());
    ASSERT_NO_FATAL_FAILURE(quit_desk(*second_, second_frame_, program()));
    second_.reset();
    ASSERT_TRUE(brought_forward(frame()));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A note that another program kept longer than the column's 600 characters, which SQLite keeps as it is given: shorter
// than the field holds, it shows whole, and the form says as it opens how much longer than a note it is; longer, the
// form says as it opens that it shows only the note's start and keeps the note as it is, and puts back a change typed
// into it, saying so. Either way the customer's other changes save, and the note is kept as the other program wrote
// it. Before, the field took the note's first 2,744 characters, never showing the rest, and the save was refused
// until the clerk had shortened the note to 600, which lost what the clerk had never seen.
TEST_P(SharedSqlite, ANoteLongerThanTheColumnKeepsIsKeptWholeAndSaidToBeCutWhereItIs) {
    const auto note_of = [](int length) {
        return "substr(replace(hex(zeroblob(" + std::to_string(length) + ")), '00', 'abcdefg '), 1, " +
               std::to_string(length - 8) + ") || 'THE END.'";
    };
    struct Case {
        int length;  // of the note that the other program keeps,
        bool cut;    // and whether the field holds less of it
    };
    const std::string cut_note =
        "The note of this customer is longer than the form can show: it has 40000 characters, and the form shows its "
        "first 33656. So that nothing of it is lost, it cannot be changed here.";
    // The contact that each case finds, and changes to the next.
    std::string contact = "Carl Jensen";
    for (const Case& note : {Case{40000, true}, Case{1000, false}}) {
        SCOPED_TRACE(note.length);
        const std::string was = std::exchange(contact, "Ann Field " + std::to_string(note.length));
        ASSERT_NO_FATAL_FAILURE(keep_for_northfields("note = " + note_of(note.length)));
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(search("northfield", "1 found"));
        const HWND customer = opened_by(VK_F3, "Customer 14");
        ASSERT_TRUE(customer);
        ASSERT_TRUE(message_box_says(note.cut ? cut_note
                                              : "The note of this customer has 1000 characters, more than the 600 "
                                                "that a note holds: it is kept as it is, and to change it, shorten "
                                                "it by 400.",
                                     "&OK"));
        ASSERT_TRUE(next_retyped(was, contact));
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        ASSERT_TRUE(status_says("Enter starts a line"));
        if (note.cut) {
            press_on_keyboard(VK_HOME, {VK_CONTROL});
            press_on_keyboard(VK_DELETE);
            press_on_keyboard('T', {VK_CONTROL});
            ASSERT_TRUE(message_box_says(cut_note + " The form has put it back as it was", "&OK"));
            ASSERT_TRUE(wait_until([&] { return shown_text(program().focus()).starts_with("abcdefg abcdefg"); }))
                << shown_text(program().focus());
        }
        press_on_keyboard('T', {VK_CONTROL});
        ASSERT_TRUE(closes(customer)) << boxes_and_front(program());
        ASSERT_NO_FATAL_FAILURE(quit());
        EXPECT_EQ(ask_database(reports_the_value(
                      "kept", "select count(*) from customers where customer_no = 14 and contact = '" + contact +
                                  "' and note = " + note_of(note.length) +
                                  " and length(note) = " + std::to_string(note.length))),
                  "1\r\n");
    }
}

// A note that another program kept of as many lines as the field takes, each ended by a line feed, as SQLite keeps it
// longer than the column's 600 characters: the form says so as it opens, the note takes what is typed within its
// lines, and a line break more is refused with the bell, as in any full field. Before, the empty line after the last
// line feed counted as one more than the field takes, and every key was refused so.
TEST_P(SharedSqlite, ANoteFillingTheFieldsLinesEachEndedTakesWhatFitsThem) {
    ASSERT_NO_FATAL_FAILURE(keep_for_northfields(
        "note = (with recursive line(n, note) as (select 1, '1' union all select n + 1, note || char(10) || (n + 1) "
        "from line where n < 601) select note || char(10) from line where n = 601)"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(search("northfield", "1 found"));
    const HWND customer = opened_by(VK_F3, "Customer 14");
    ASSERT_TRUE(customer);
    ASSERT_TRUE(
        message_box_says("The note of this customer has 2296 characters, more than the 600 that a note holds", "&OK"));
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(status_says("Enter starts a line"));
    press_on_keyboard(VK_HOME, {VK_CONTROL});
    type_on_keyboard("Lines: ");
    ASSERT_TRUE(wait_until([&] { return shown_text(program().focus()).starts_with("Lines: 12345"); }))
        << shown_text(program().focus()).substr(0, 40);
    // A line break refused leaves the note on its lines, the next key going on where it stood.
    const HWND note = program().focus();
    const LRESULT lines = SendMessageA(note, EM_GETLINECOUNT, 0, 0);
    press_on_keyboard(VK_RETURN);
    type_on_keyboard("!");
    ASSERT_TRUE(wait_until([&] { return shown_text(note).starts_with("Lines: !12345"); }))
        << shown_text(note).substr(0, 40);
    EXPECT_EQ(SendMessageA(note, EM_GETLINECOUNT, 0, 0), lines);
    keep_picture("note_of_601_lines_full");
    ASSERT_TRUE(abandoned(customer, "Abandon the changes to this customer?"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A note that another program kept as binary data, which SQLite keeps in a text column as it is given and hands over
// spelt as X'52696E67...': bytes that are text show as the text, and are kept as they were written while the clerk
// changes the rest of the customer; changed, the note saves as the text typed. Bytes that are not text the form says
// it cannot show, as it opens, and it puts back a change typed into the note, saying why; the customer's other
// changes save, and the note is kept as it was. Before, the note showed as the hexadecimal digits of its bytes.
TEST_P(SharedSqlite, ANoteKeptAsBinaryDataShowsAsItsTextOrIsSaidToBeNone) {
    struct Case {
        std::string bytes;  // SQL of the note as the other program keeps it,
        std::string shown;  // what the note shows then, nothing where it is said to be no text,
        std::string typed;  // and where the clerk types that into the note, how it is kept once saved
    };
    const std::string text_note = "cast('Ring at the gate.' || char(13, 10) || 'Dogs.' as blob)";
    const std::string cut_note =
        "The note of this customer is kept as binary data, 5 bytes that are not text, which "
        "the form cannot show. So that nothing of it is lost, it cannot be changed here.";
    // The contact that each case finds, and changes to the next.
    std::string contact = "Carl Jensen";
    for (const Case& note :
         {Case{text_note, "Ring at the gate.Dogs.", ""},
          Case{text_note, "Ring at the gate.Dogs.", "'Ring at the gate.' || char(13, 10) || 'Dogs. Ok'"},
          Case{"X'0089504E47'", "", ""}}) {
        SCOPED_TRACE(note.bytes + note.typed);
        const std::string was = std::exchange(contact, "Ann Field " + std::to_string(contact.size()));
        ASSERT_NO_FATAL_FAILURE(keep_for_northfields("note = " + note.bytes));
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(search("northfield", "1 found"));
        const HWND customer = opened_by(VK_F3, "Customer 14");
        ASSERT_TRUE(customer);
        if (note.shown.empty()) {
            ASSERT_TRUE(message_box_says(cut_note, "&OK"));
        }
        ASSERT_TRUE(next_retyped(was, contact));
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        press_on_keyboard(VK_TAB, {VK_CONTROL});
        ASSERT_TRUE(status_says("Enter starts a line"));
        ASSERT_EQ(shown_text(program().focus()), note.shown);
        if (note.shown.empty()) {
            type_on_keyboard("Ok");
            press_on_keyboard('T', {VK_CONTROL});
            ASSERT_TRUE(message_box_says(cut_note + " The form has put it back as it was", "&OK"));
            ASSERT_TRUE(wait_until([&] { return shown_text(program().focus()).empty(); }))
                << shown_text(program().focus());
        } else if (!note.typed.empty()) {
            press_on_keyboard(VK_END, {VK_CONTROL});
            type_on_keyboard(" Ok");
        }
        press_on_keyboard('T', {VK_CONTROL});
        ASSERT_TRUE(closes(customer)) << boxes_and_front(program());
        ASSERT_NO_FATAL_FAILURE(quit());
        const std::string kept =
            note.typed.empty() ? note.bytes + " and typeof(note) = 'blob'" : note.typed + " and typeof(note) = 'text'";
        EXPECT_EQ(ask_database(reports_the_value("kept",
                                                 "select count(*) from customers where customer_no = 14 and "
                                                 "contact = '" +
                                                     contact + "' and note = " + kept)),
                  "1\r\n");
    }
}

const auto store_name = [](const auto& store) { return store.param; };

// A save that waits for another program's hold shows the wait cursor until it is done, and the keys typed meanwhile
// act once it is: F4 and a reference take the next order. Before, the cursor showed nothing of the wait.
TEST_P(SharedStore, ASaveThatWaitsShowsItAndKeepsTheKeysTypedMeanwhile) {
    HWND first = nullptr;
    ASSERT_NO_FATAL_FAILURE(northfield_takes("PO-90", first));
    ASSERT_NO_FATAL_FAILURE(start_holder(holding_table(source(), "orders")));
    ASSERT_NO_FATAL_FAILURE(save_waits(program(), first));
    const HCURSOR waiting = shown_cursor();
    press_on_keyboard(VK_F4);
    type_on_keyboard("PO-91");
    ASSERT_TRUE(answers(*holder_, rows_held, "&OK"));
    EXPECT_TRUE(holder_->wait_for_exit());
    ASSERT_TRUE(closes(first));
    const HWND next = window_titled("New Order");
    ASSERT_TRUE(next);
    EXPECT_TRUE(shows(next, "PO-91"));
    // The mouse has not moved: the desk shows its usual cursor there again.
    EXPECT_NE(shown_cursor(), waiting);
    EXPECT_FALSE(status_line().starts_with("Saving"));
    ASSERT_TRUE(abandoned(next, "Abandon this order?"));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(ask_database(rows_and_numbers("orders", "order_no", "reference in ('PO-90', 'PO-91')")), "1 41\r\n");
}

// A save that the server refuses once it has waited too long (here its lock_timeout is 5 s, time enough to see from
// outside that it waits) says why, and the keys typed while it waited are dropped: they neither answer that message
// nor change the order. Before, the Enter typed meanwhile closed the message as soon as it showed.
TEST_P(SharedServer, ASaveRefusedAfterItsWaitIsNotAnsweredByTheKeysTypedMeanwhile) {
    ASSERT_EQ(ask_database(R"(
proc check()
    sql alter role current_user set lock_timeout = '5s'
    dbms commit
    call report("set")
)"),
              "set\r\n");
    HWND order = nullptr;
    ASSERT_NO_FATAL_FAILURE(northfield_takes("PO-92", order));
    ASSERT_NO_FATAL_FAILURE(start_holder(holding_table(source(), "orders")));
    ASSERT_NO_FATAL_FAILURE(save_waits(program(), order));
    press_on_keyboard(VK_RETURN);
    type_on_keyboard("7");
    constexpr const char* refused = "The order was not saved: ERROR: canceling statement due to lock timeout";
    ASSERT_TRUE(wait_until([&] { return box_saying(program(), refused) != nullptr; })) << boxes_and_front(program());
    ASSERT_TRUE(went_idle(program(), "once its refusal shows"));
    EXPECT_TRUE(box_saying(program(), refused)) << "the box went by itself: " << boxes_and_front(program());
    ASSERT_TRUE(message_box_says(refused, "&OK"));
    EXPECT_TRUE(shows(order, "$189.00"));
    ASSERT_TRUE(answers(*holder_, rows_held, "&OK"));
    EXPECT_TRUE(holder_->wait_for_exit());
    EXPECT_EQ(saved_and_asked(order, rows_and_numbers("orders", "order_no", "reference = 'PO-92' and order_no = 41")),
              "1 41\r\n");
}

INSTANTIATE_TEST_SUITE_P(OnSharedStore, SharedStore, ::testing::Values("Sqlite", "Postgres"), store_name);
INSTANTIATE_TEST_SUITE_P(OnSharedStore, SharedServer, ::testing::Values("Postgres"), store_name);
INSTANTIATE_TEST_SUITE_P(OnSharedStore, TakenMeanwhile, ::testing::Values("Postgres"), store_name);
INSTANTIATE_TEST_SUITE_P(OnSharedStore, SharedSqlite, ::testing::Values("Sqlite"), store_name);

}  // namespace
}  // namespace kov::test
