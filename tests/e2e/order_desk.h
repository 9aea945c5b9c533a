// The order desk in a folder of its own, started and driven as its user would: by keys and clicks, looking at what
// the windows show. Every wait is for something to show, never for a time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/called_from.h"
#include "support/scratch_directory.h"
#include "support/windows/desktop.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/picture.h"
#include "support/windows/program.h"

namespace kov::test {

class OrderDesk : public ::testing::Test {
protected:
    // The sample as it is installed, before its first use makes the database.
    OrderDesk();
    // A test that fails leaves a picture of the desktop beside the test program, named after it.
    void TearDown() override;

    // From now on the desk keeps its data in that ODBC data source instead of its own file.
    void use_odbc(std::string_view source = "sqlite", CalledFrom = {});
    // From now on the desk starts from the host's shell in the host's folder `folder`, rather than in the test's
    // folder, by the run-time installed in the host's folder `installation` (empty: the build's).
    void start_in(std::string folder, std::string installation = {}) {
        folder_ = std::move(folder);
        installation_ = std::move(installation);
    }
    // From now on the desk starts in the folder `folder` by the run-time `program`, as another program starts it, both
    // named as a program here names them.
    void start_from(std::string folder, std::string program) {
        folder_ = std::move(folder);
        program_file_ = std::move(program);
    }
    // Starts the desk and waits for nothing.
    void launch();
    // What starts another desk in the same folder.
    static std::string desk_command();

    // Starts the desk and waits until the list shows every customer (unless the test has changed how many there are)
    // and the search field has the keyboard.
    void start(bool every_customer = true, CalledFrom = {});
    // After launch and what the start shows first, such as a box: waits as start does.
    void started(bool every_customer = true, CalledFrom = {});
    // Quits through the menu, says yes to the question, and waits for a clean end.
    void quit(CalledFrom = {});
    // Starts the desk and quits it, so that it has made its tables, and has another program add a thousand customers
    // to them, each with its search key or without one.
    void add_a_thousand_customers(bool with_search_keys, CalledFrom = {});
    // Has another program write the orders numbered from `first` to `last` for the customer, dated `day` as the store
    // takes a date, each of $10.80 with its tax and without lines.
    void add_orders(int first, int last, int customer, std::string_view day, CalledFrom = {});
    // Gives the desk's database, on a server, what a database from before the key on the names in capitals may hold:
    // no such key, and a customer ALDER & FINCH ARCHITECTS beside Alder & Finch Architects. Starts the desk and quits
    // it first, so that it has made its tables, and again after, once it has said so as it starts, and marked it.
    void names_alike_from_before(CalledFrom = {});
    // Saves the form with Ctrl+T, and quits once it has closed.
    void save_and_quit(HWND form, CalledFrom = {});
    // The same with a click on the form's Save button.
    void click_save_and_quit(HWND form, CalledFrom = {});
    // Saves and quits so, and answers what the database then says to `question` (nothing where the save failed).
    std::string saved_and_asked(HWND form, std::string_view question, CalledFrom = {});
    // Types `limit` over the credit limit that has the keyboard on the customer `form`, saves and quits as above, and
    // checks that the database keeps customer `number` with that limit.
    void credit_limit_saved(HWND form, int number, std::string_view limit, CalledFrom = {});
    // Opens a new customer's form with F2, puts `name` into its name as a keyboard with those letters gives them, in
    // the desk's code page, and saves with Ctrl+T: the form, or none where it did not open or the name did not show.
    HWND new_customer_named(std::string_view name, CalledFrom = {});
    // Opens a new customer's form with F2 and types Tern Books and their contact Al Tern, on to the phone: the form, or
    // none where it did not open or the phone does not have the keyboard.
    HWND new_customer_at_the_phone(CalledFrom = {});
    const Program& program() const { return *program_; }
    HWND frame() const { return frame_; }
    HWND customers() const { return customers_; }
    // The texts of the status bar's parts, one after the other.
    std::string status_line() const;
    // Success once the status line starts with `start`; a failure that quotes the line when it does not.
    [[nodiscard]] ::testing::AssertionResult status_says(std::string_view start) const;
    // The same for a state that keys typed ahead into `form` lead to, which a loaded machine can take the desk longer
    // than wait_until's time to reach: while what the form's controls show keeps changing, the desk is still at the
    // keys, and the wait goes on. It fails once the form has shown the same for wait_until's time, or still changes
    // after three times that, and quotes what the form shows and where the keyboard is.
    [[nodiscard]] ::testing::AssertionResult status_says_once_read(HWND form, std::string_view start) const;

    // Where the test printer of the printing system beside the test writes what it prints, as PostScript; empty
    // outside that system.
    static std::string printed_file();
    // Empties what the test printer printed, so that the next job is the only one it shows.
    static void printer_emptied();
    // Success once the test printer has printed a whole document of `pages` pages whose pages say each of `texts`, as
    // ghostscript reads them, any run of blanks and line ends as one blank; a failure that says what the printer holds.
    [[nodiscard]] static ::testing::AssertionResult printed(int pages, std::initializer_list<std::string_view> texts);

    // The program's top-level window with that title, once it shows; null when it does not.
    HWND window_titled(std::string_view title) const;
    // Presses the key, and waits as window_titled does for the window with that title that the key opens.
    HWND opened_by(int key, std::string_view title, CalledFrom = {}) const;
    bool closes(HWND window) const;
    // Opened by the key as opened_by gives, then closed by Esc. A failure says which did not come, and what shows.
    [[nodiscard]] ::testing::AssertionResult opened_and_closed_by_escape(int key, std::string_view title) const;
    // Esc on the form, and Yes to the question it then asks ("Abandon this order?"), until the form has closed. A
    // failure says which did not come.
    [[nodiscard]] ::testing::AssertionResult abandoned(HWND form, std::string_view question) const;
    // Ctrl T on the form, which refuses with a box whose text begins with `refusal`; OK, then abandoned as above. A
    // failure says which did not come.
    [[nodiscard]] ::testing::AssertionResult refused_and_abandoned(HWND form, std::string_view refusal,
                                                                   std::string_view question) const;
    // Waits for a message box whose text begins so, and answers it with the button of that label. A failure tells
    // what box showed, if any, and which window was in front.
    [[nodiscard]] ::testing::AssertionResult message_box_says(std::string_view text_start,
                                                              std::string_view button) const;
    // The words of the desk's box whose text begins so, once it shows, and the box answered with OK; nothing when the
    // box does not come.
    std::optional<std::string> box_read_and_answered(std::string_view text_start) const;
    // The same for a box of another program.
    [[nodiscard]] ::testing::AssertionResult message_box_says(const Program& program, std::string_view text_start,
                                                              std::string_view button) const;
    // Answers the box as message_box_says does, but clicks the button and types `typed` while the desk's thread is
    // held, so that the desk reads them together: the keys come before the form has its keyboard back.
    [[nodiscard]] ::testing::AssertionResult message_box_answered_typing(std::string_view text_start,
                                                                         std::string_view button,
                                                                         std::string_view typed) const;
    // Whether the window that has the keyboard comes to show that text.
    [[nodiscard]] bool focus_shows(std::string_view text) const;
    // Replaces all the text of the window that has the keyboard by typing `text`; whether it then shows it.
    [[nodiscard]] bool retyped(std::string_view text) const;
    // Tab to the next field, which comes to show `shown`, then retypes it as `text`; a failure says which step.
    [[nodiscard]] ::testing::AssertionResult next_retyped(std::string_view shown, std::string_view text) const;
    // Whether one of the window's controls comes to show that text.
    [[nodiscard]] bool shows(HWND window, std::string_view text) const;
    // F4 on the Customers screen opens a new order for that customer; Esc then leaves it. A failure says which step.
    [[nodiscard]] ::testing::AssertionResult takes_new_order_for(std::string_view customer) const;
    // Types into the empty search field once it has the keyboard, and waits until the field shows the whole text: a
    // click can overtake keys still on their way, and a key that comes after a box has shown may answer it.
    [[nodiscard]] ::testing::AssertionResult typed_in_search(std::string_view text) const;
    // The same on the Customers screen `list` of another desk.
    [[nodiscard]] ::testing::AssertionResult typed_in_search(const Program& desk, HWND list,
                                                             std::string_view text) const;
    // Types as typed_in_search, and clicks Find, until the list says how many it found.
    ::testing::AssertionResult search(std::string_view text, std::string_view found);
    // The same on the Customers screen `list` of another desk.
    ::testing::AssertionResult search(const Program& desk, HWND list, std::string_view text,
                                      std::string_view found) const;
    // Searches as search does until the list finds one customer, opens the customer's form, of that title, by F3, and
    // waits until its first field shows `name`: the form's window, or null when one of these did not come.
    HWND found_customer_opened(std::string_view text, std::string_view title, std::string_view name);
    // Clicks the search field, replaces all its text by typing `text` and presses Enter, until the list says how many
    // it found. A failure says which of these did not come.
    [[nodiscard]] ::testing::AssertionResult searched_again(std::string_view text, std::string_view found) const;
    // Where the grid shows its highlighted row, the current one, or a row that many below it, in the grid's client
    // coordinates; nothing while no row shows highlighted.
    static std::optional<POINT> current_row(HWND grid, int rows_below = 0);
    // Where a grid's headings stand once it shows them: their line, and the grid's width.
    struct Headings {
        LONG line;
        LONG width;
    };
    static std::optional<Headings> headings_of(HWND grid);
    // Which of the desk's grids to click, found again on each try once the desk takes messages: the desk makes a grid
    // anew as a form over it closes, and the form may be gone from view before that.
    enum class DeskGrid { customers, orders };
    // Double-clicks the grid's highlighted row, or a row that many below it.
    void double_click_current_row(HWND grid, int rows_below = 0, CalledFrom = {}) const;
    void double_click_current_row(DeskGrid grid, int rows_below = 0, CalledFrom = {}) const;
    // Clicks it once.
    void click_current_row(HWND grid, int rows_below = 0, CalledFrom = {}) const;
    void click_current_row(DeskGrid grid, int rows_below = 0, CalledFrom = {}) const;
    // Waits until the grid has painted and shows its highlighted row, and reads where its columns end along the row
    // four below that one, which must show no text. A failure, when the grid does not paint, shows no highlighted row
    // or shows fewer than `at_least` lines there, says which.
    [[nodiscard]] ::testing::AssertionResult column_lines_shown(HWND grid, size_t at_least,
                                                                std::vector<LONG>& lines) const;
    // Success once the grid shows `count` rows from its highlighted one down, as it shows what a search found from its
    // first row: the row below them shows no text, its lines between the columns the same as on the row below it,
    // where the last of them shows some. Told of the rows it is to show, the grid may still show those before for a
    // moment, after the status line or a heading has shown what became of them. A failure says how the rows stand.
    [[nodiscard]] static ::testing::AssertionResult lists_rows(HWND grid, int count);
    // The customer list, the upper of the screen's two grids, and the list of the selected customer's orders below it.
    HWND customer_grid() const;
    // Success where the customer list shows one row, whose name's ink ends `room_to_spare` pixels or more short of its
    // column's edge; a failure says where it ends.
    [[nodiscard]] ::testing::AssertionResult name_shows_inside_its_column(LONG room_to_spare) const;
    HWND order_grid() const;
    // Presses F6 and waits until the sales list has the keyboard. The list, or null with a failure that says where the
    // keyboard is.
    HWND sales_by_f6(CalledFrom = {}) const;
    // Opens the sales with F6 and tiles them beside the customers through the Window menu, until neither window is
    // maximised and the sales take less than three quarters of the frame's width. The sales' window, or null with a
    // failure that says which did not come.
    HWND sales_tiled_beside_customers(CalledFrom = {}) const;
    // Starts the desk, maximises the sales with F6 and opens the customer list over them in the report viewer, which
    // comes maximised, until the desk is idle; gives both windows.
    void open_viewer_over_maximised_sales(HWND& sales, HWND& viewer, CalledFrom = {});
    // Starts the desk, opens the sales with F6 until their chart shows, then the customer list in the report viewer,
    // closes it and quits: a failure says what did not come.
    void start_through_sales_and_a_report(CalledFrom = {});
    // F4 opens a new order for the selected customer. The form once its reference has the keyboard, or null with a
    // failure that says which did not come.
    HWND new_order(CalledFrom = {}) const;
    // A new order, and the list of products that F7 opens over it; products is null, with a failure that says which
    // did not come, when either does not.
    struct OrderAndProducts {
        HWND form = nullptr;
        HWND products = nullptr;
    };
    OrderAndProducts products_over_a_new_order(CalledFrom = {}) const;
    // Opens a new order for the selected customer and takes one of a product, until the totals show its price. Null,
    // with a failure that says where it stopped, when it cannot.
    HWND take(std::string_view reference, std::string_view product, std::string_view price, CalledFrom = {});
    // As take, of one DK100, then types XX100, which is no product, into the next line's code and leaves it with Tab,
    // which refuses it: the form. Null, with a failure that says where it stopped, when it cannot.
    HWND take_with_a_refused_code(std::string_view reference, CalledFrom = {});
    // As take, then types `quantity` over the one, until the totals show `total`, and clicks Save: the form, which
    // closes once saved. Null, with a failure that says where it stopped, when it cannot.
    HWND take_and_save(std::string_view reference, std::string_view product, std::string_view price,
                       std::string_view quantity, std::string_view total, CalledFrom = {});
    // As take, then retypes `quantity` over the one, waits until the totals show `total` and saves with Ctrl T. Success
    // once the form has closed; a failure says where it stopped.
    ::testing::AssertionResult taken_and_saved_by_ctrl_t(std::string_view reference, std::string_view product,
                                                         std::string_view price, std::string_view quantity,
                                                         std::string_view total, CalledFrom = {});
    // In the order `form`, F7 opens the products, ordered by their codes (CH100, CH200, DK100, ...); Down `rows_down`
    // times and Enter take that product. Success once the list has closed and the form's totals show `total`; a
    // failure says which did not come.
    [[nodiscard]] ::testing::AssertionResult took_by_f7(HWND form, int rows_down, std::string_view total) const;
    // Types the text once the keyboard is in an empty field of the program's form other than `left`, and waits until
    // that field shows `shown`: keys that come before the field has the keyboard, or after it, can land in another
    // field.
    [[nodiscard]] static ::testing::AssertionResult typed_into_next_field(const Program& program, HWND form,
                                                                          HWND& field, HWND left, std::string_view text,
                                                                          std::string_view shown);
    // F4 opens a new order for the selected customer and F7 its list of products; `over_products` runs while the list
    // is in front, and Esc then leaves the list and Esc the order. A fatal failure of `over_products` leaves both open.
    void over_products_of_a_new_order(const std::function<void()>& over_products, CalledFrom = {});
    // Starts the desk and takes a new order of one line, with the keyboard on its quantity: for each way that checks
    // it (Tab, Ctrl T and the form's Save), types 1000 over it, answers the box that refuses it, runs `after_refusal`
    // and types 2, which is to take the place of 1000; then the order of 2 is saved and the desk left. A fatal failure
    // of `after_refusal` ends it there. With the answer's click, the 2 is typed while the desk is held, so that the
    // desk reads both together.
    enum class TwoTyped { after_the_box, with_the_answer };
    void each_refused_quantity_typed_over(const std::function<void()>& after_refusal = {},
                                          TwoTyped typed = TwoTyped::after_the_box, CalledFrom = {});
    // Finds Northfield Farms, customer 14, on the Customers screen and opens them with F3. The form, or null with a
    // failure that says where it stopped.
    HWND northfields_form(CalledFrom = {});
    // Finds Northfield Farms, customer 14, opens them with F3, and goes on into their note, which then has the
    // keyboard; first answers OK to a box that the form shows as it opens, whose text begins with `told`, where that is
    // given. The form, or null with a failure that says where it stopped.
    HWND into_northfields_note(std::string_view told = {}, CalledFrom = {});
    // Starts the desk once so that its database is made, and then, as another program would, keeps what the
    // `statements` write (lines of a KPL procedure, each after a line break), in one commit.
    void kept_by_another_program(std::string_view statements, CalledFrom = {});
    // The same, and then starts the desk again, as start does.
    void started_after_another_program(std::string_view statements, bool every_customer = true, CalledFrom = {});
    // The same, keeping for Northfield Farms, customer 14, the `columns` given as SQL assignments
    // ("phone = '50355501'").
    void keep_for_northfields(std::string_view columns, CalledFrom = {});
    // Keeps those columns for Northfield Farms, starts the desk again and finds them, the one customer listed.
    void northfields_found_with(std::string_view columns, CalledFrom = {});
    // Starts the desk, finds Northfield Farms and opens them with F3. The form, or null with a failure that says where
    // it stopped.
    HWND open_northfields(CalledFrom = {});
    // On the Northfield Farms form, with the keyboard in their name: ends the name with " Ltd", goes on with Tab over
    // the contact to the phone, which says what it is for and shows `phone`, and on to the e-mail address. A failure
    // says which of these did not come.
    [[nodiscard]] ::testing::AssertionResult named_ltd_past_the_phone(std::string_view phone) const;
    // Saves the Northfield Farms form with Ctrl+T, quits, and expects the name and phone kept to read "NAME|PHONE".
    void save_northfields_and_read_back(HWND form, std::string_view kept, CalledFrom = {});
    // Opens order 40, the newest of the first customer's, whom the list shows selected, from the orders list, and
    // waits until its reference has the keyboard. Null, with a failure that says where it stopped, when it cannot.
    HWND open_order_40(CalledFrom = {}) const;
    // Starts the desk once, so that its database is made, and quits it; another program then runs `statements` and
    // commits them while no desk has the database open, as the desk's own file takes another program's change only
    // then; the desk starts again and opens order 40 as above. Null, with a failure that says where it stopped, when
    // it cannot.
    HWND order_40_opened_after(std::string_view statements, CalledFrom = {});
    // Opens order 40 as above and tabs to its first line's product, DK200. Null, with a failure that says where it
    // stopped, when it cannot.
    HWND order_40_at_its_first_product(CalledFrom = {}) const;
    // Opens the order on that row of the orders list, counted down from the highlighted one, as a double-click does.
    // The form titled `title` once it has read the order (its reference has the keyboard) or, not `read`, as soon as it
    // shows; null, with a failure that says where it stopped, when it does not.
    HWND order_opened(int row, std::string_view title, bool read = true, CalledFrom = {}) const;
    // In the open order `form`, goes `fields` fields on with Tab to a quantity that shows `was`, types `quantity`
    // over it and goes on, until the totals show `total`. A failure says which of these did not come.
    [[nodiscard]] ::testing::AssertionResult quantity_changed(HWND form, int fields, std::string_view was,
                                                              std::string_view quantity, std::string_view total) const;
    // In the open order `form`, with the keyboard on a line's code that shows `code`, takes the line away with Delete
    // and goes on with Tab until the totals show `total`, then once more to the next line's code. A failure says which
    // of these did not come.
    [[nodiscard]] ::testing::AssertionResult line_taken_away(HWND form, std::string_view code,
                                                             std::string_view total) const;

    // What a KPL procedure run by kovrun.exe in this folder writes with `report`. The procedure finds the desk's
    // connection open as `desk`. On the desk's own file it can only read while the desk runs, and sees what the desk
    // has written; on a data source it may write too.
    std::string ask_database(std::string_view kpl, CalledFrom = {}) const;
    // Through `ask_database`: the total in cents of the order that `order_where` finds, and how many order lines
    // `line_where` finds, as "TOTAL LINES" and a line end.
    std::string order_total_and_lines(std::string_view order_where, std::string_view line_where, CalledFrom = {}) const;

private:
    // Where a click lands on the grid's highlighted row, or a row that many below it; a failure when none shows.
    // `find` gives the grid on each try, and `grid` is the one that showed the row.
    ::testing::AssertionResult find_current_row(const std::function<HWND()>& find, int rows_below, HWND& grid,
                                                POINT& row) const;
    ::testing::AssertionResult find_current_row(HWND grid, int rows_below, POINT& row) const;
    HWND desk_grid(DeskGrid grid) const;
    ::testing::AssertionResult clicked_current_row(const std::function<HWND()>& find, int rows_below, bool twice) const;

    std::filesystem::path home_ = std::filesystem::current_path();
    ScratchDirectory directory_;
    std::string folder_;  // that the desk starts in; empty for the test's folder
    std::string installation_;
    std::string program_file_;  // that start_from names
    std::optional<Program> program_;
    HWND frame_ = nullptr;
    HWND customers_ = nullptr;
    std::string source_;  // the ODBC data source; empty for the desk's own file
};

// The desk keeps its data on a small disk of its own, which holds a few hundred files at most, and which the test fills
// up once the desk has started.
class FullDisk : public OrderDesk {
protected:
    FullDisk();

    // Takes all the room there is.
    void fill();
    // Takes the room for every file more that the disk holds, however small. Success once no new file can be made.
    [[nodiscard]] ::testing::AssertionResult filled_with_files();
    // Makes room again, for files and bytes alike.
    void emptied();
};

// For `ask_database`: a procedure that runs `statements`, lines of KPL that write, each indented on a line of its own
// after a line end, and reports `done` once it has committed what they wrote.
std::string reports_once_committed(std::string_view done, std::string_view statements);

// For `ask_database`: a procedure that reports the values of the row that `select` finds, read into `variables`, KPL
// declarations ("phone(10)", or "terms(16), by_email" for a select of two values), each after a "|" but the first.
std::string reports_the_value(std::string_view variables, std::string_view select);

// For `ask_database`: how many orders numbered 40 there are and how many lines of order 40, as "ORDERS LINES".
inline constexpr const char* order_40 = R"(
proc check()
    vars orders, lines
    dbms alias orders
    sql select count(*) from orders where order_no = 40
    dbms alias lines
    sql select count(*) from order_lines where order_no = 40
    dbms alias
    call report(orders ## " " ## lines)
)";

// For `ask_database`: another program deletes Alder & Finch, whose orders stay; "deleted" once it has.
inline constexpr const char* delete_alder_and_finch = R"(
proc check()
    sql delete from customers where customer_no = 1
    dbms commit
    call report("deleted")
)";

// For `ask_database`: order 40's first three lines, each as "LINE CODE QUANTITY" (blanks where there is none), and
// then its reference and its total in cents, as "L1, L2, L3; REFERENCE TOTAL".
inline constexpr const char* order_40_lines = R"(
proc check()
    vars line[3], code[3](6), quantity[3], reference(20), total
    dbms alias line, code, quantity
    sql select line_no, code, quantity from order_lines where order_no = 40 order by line_no
    dbms alias reference, total
    sql select reference, total from orders where order_no = 40
    dbms alias
    total = total * 100
    call report(line[1] ## " " ## code[1] ## " " ## quantity[1] ## ", " ## line[2] ## " " ## code[2] ## " " ## \
        quantity[2] ## ", " ## line[3] ## " " ## code[3] ## " " ## quantity[3] ## "; " ## reference ## " " ## total)
)";

// No window, and why as a failure of the test, which the caller's check of the window alone would not tell.
HWND none_because(const ::testing::AssertionResult& why);

// Success once the program has come to rest, as Program::comes_to_rest() tells: it has handled and painted all it was
// given, and done what it does as it goes idle. (The system's wait for input answers at once, busy or not, once the
// program has waited for input one time; hence the program's own answer.) A failure says what was awaited (`when`:
// "after its start", "once ...") and how the program stands when it has not within patience_ms: a program that hangs
// would otherwise hold the test, saying nothing, until the run's own time ends it.
[[nodiscard]] ::testing::AssertionResult went_idle(const Program& program, std::string_view when);

// The cursor that the windows under the mouse show, as the mouse sees it.
HCURSOR shown_cursor();

// The screen's grids from the top down.
std::vector<HWND> grids_down(HWND screen);

// The frame's window of sales, and the list and the chart in it; null while they do not show.
HWND sales_window(HWND frame);
HWND sales_list(HWND frame);
HWND sales_chart(HWND frame);

// A control's text without the blanks with which a field fills its length.
std::string shown_text(HWND window);
// Whether one of the window's controls shows that text now.
bool showing(HWND window, std::string_view text);

// What the display shows of a window's client area, in its client coordinates.
struct ClientPicture {
    explicit ClientPicture(HWND window) : picture(Picture::of_screen(window)) {
        RECT frame{};
        GetWindowRect(window, &frame);
        ClientToScreen(window, &origin);
        origin = {origin.x - frame.left, origin.y - frame.top};
        RECT area{};
        GetClientRect(window, &area);
        width = area.right;
    }
    COLORREF at(LONG x, LONG y) const { return picture.at({x + origin.x, y + origin.y}); }
    Picture picture;
    POINT origin{};
    LONG width = 0;
};

// The rectangle of a part of another program's status bar, in the bar's client coordinates; empty when it cannot be
// read. The bar writes it into memory of its own program.
RECT status_part(HWND bar, int part);
// Whether a pixel is as dark as the lines between a grid's columns.
bool is_dark(COLORREF pixel);
// Where the grid's columns end along the line at that height, on a row that shows no text: the x of each run of dark
// pixels, in its client area.
std::vector<LONG> column_lines(HWND grid, LONG y);

// Whether `read` comes to give `expected` within wait_until's time; else, after `what`, what it gives, each item after
// " | ".
::testing::AssertionResult comes_to_read(const std::function<std::vector<std::string>()>& read,
                                         const std::vector<std::string>& expected, std::string_view what);

// Whether the window is one of the program's.
bool belongs_to(HWND window, const Program& program);
// The program's message box when one of its texts begins so; null while it shows none such.
HWND box_saying(const Program& program, std::string_view text_start);
// All that such a box says, its texts joined, once it shows; none where it does not within wait_until's time.
std::optional<std::string> box_words(const Program& program, std::string_view text_start);
// Whether a click in the middle of the window reaches it: no other window lies over it there.
bool reaches(HWND window);
// For a failure's message: what the program's message box says, each text quoted, and which window is in front.
std::string boxes_and_front(const Program& program);
// For a failure's message: whether the program runs, whether it is in front, has a menu open, and which of its
// windows has the keyboard, with what that window shows.
std::string desk_state(const Program& program);

// Another program that reads a field of one of the desk's screens, through the DDE management library, with a
// conversation of its own (or one of `instance`'s); nothing when the desk refuses or does not answer.
std::optional<std::string> read_from_desk(DWORD instance, const char* topic, const char* item);
std::optional<std::string> read_from_desk(const char* topic, const char* item);
// The callback of a conversation that only asks: it takes nothing.
HDDEDATA CALLBACK ignore_transaction(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR);

// For `ask_database`: a procedure that adds a thousand customers, 100 to 1099 named "Able 100" and on, with search keys
// or without.
std::string adding_a_thousand_customers(bool with_search_keys);

}  // namespace kov::test
