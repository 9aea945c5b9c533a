#include "order_desk.h"

#include <commctrl.h>
#include <ddeml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "runtime/files.h"
#include "support/paths.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

constexpr const char* settings_file = "kovl5w32.ini";
constexpr const char* odbc_setting_off = ";ORDERS_DATASOURCE=orders";
constexpr const char* odbc_setting_on = "ORDERS_DATASOURCE=";
constexpr const char* report_file = "seen.txt";
// The desk's database and its journals. Running the sample by hand in the installation leaves them there.
constexpr const char* database_extension = ".db";

// What ghostscript reads from the pages of the PostScript `document`, the blanks and line ends between words as one
// blank; nothing when it reads nothing. Each reading writes beside the document under a name of its own, so that no
// earlier reading is taken for one that failed.
std::optional<std::string> text_of_pages(const std::string& document) {
    static int readings = 0;
    const std::string read = document + "." + std::to_string(++readings) + ".txt";
    if (!run_on_host({"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                      "-sOutputFile=" + read, document}))
        return std::nullopt;
    std::optional<std::string> pages = read_file(read);
    if (!pages) return std::nullopt;
    // Some fonts print a blank as a no-break space, which ghostscript reads as such.
    constexpr std::string_view no_break_space = "\xc2\xa0";
    for (size_t at = 0; (at = pages->find(no_break_space, at)) != std::string::npos;)
        pages->replace(at, no_break_space.size(), " ");
    std::string said;
    for (const char character : *pages) {
        if (!std::isspace(static_cast<unsigned char>(character))) {
            said += character;
        } else if (!said.empty() && said.back() != ' ') {
            said += ' ';
        }
    }
    if (!said.empty() && said.back() == ' ') said.pop_back();
    if (said.empty()) return std::nullopt;
    return said;
}

std::string program_line(std::string_view arguments) {
    return '"' + dist_dir() + "/kovrun.exe\" " + std::string(arguments);
}

// Waits for a box of `program` whose text begins so, answers it by `answering` its button of that label once nothing
// lies over the button, and waits for it to close. A failure tells what box showed, if any, and which window was in
// front.
::testing::AssertionResult box_answered(const Program& program, std::string_view text_start, std::string_view button,
                                        const std::function<::testing::AssertionResult(HWND)>& answering) {
    HWND box = nullptr;
    if (!wait_until([&] { return (box = box_saying(program, text_start)) != nullptr; }))
        return ::testing::AssertionFailure() << "no box says \"" << text_start << "...\": " << boxes_and_front(program);
    const HWND answer = child_with_text(box, button);
    if (!answer)
        return ::testing::AssertionFailure() << "the box has no " << button << ": " << boxes_and_front(program);
    // A click on a window that lies over the button would go to that window.
    if (!wait_until([&] { return reaches(answer); }))
        return ::testing::AssertionFailure() << "the box's " << button << " is covered: " << boxes_and_front(program);
    if (auto answered = answering(answer); !answered) return answered;
    if (!wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }))
        return ::testing::AssertionFailure() << "the box stays after " << button << ": " << boxes_and_front(program);
    return ::testing::AssertionSuccess();
}

}  // namespace

HWND none_because(const ::testing::AssertionResult& why) {
    ADD_FAILURE() << why.message();
    return nullptr;
}

HCURSOR shown_cursor() {
    CURSORINFO info{.cbSize = sizeof(CURSORINFO)};
    return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

::testing::AssertionResult went_idle(const Program& program, std::string_view when) {
    if (auto rest = program.comes_to_rest(); !rest)
        return ::testing::AssertionFailure() << "the program did not come to rest " << when << ": " << rest.message();
    return ::testing::AssertionSuccess();
}

RECT status_part(HWND bar, int part) {
    RECT rect{};
    DWORD process_id = 0;
    GetWindowThreadProcessId(bar, &process_id);
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
    if (!process) return rect;
    void* place = VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT, PAGE_READWRITE);
    if (place && SendMessageA(bar, SB_GETRECT, part, reinterpret_cast<LPARAM>(place)) &&
        !ReadProcessMemory(process, place, &rect, sizeof rect, nullptr))
        rect = {};
    if (place) VirtualFreeEx(process, place, 0, MEM_RELEASE);
    CloseHandle(process);
    return rect;
}

bool is_dark(COLORREF pixel) {
    constexpr int darkest_third = 3 * 255 / 3;
    return GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < darkest_third;
}

std::vector<LONG> column_lines(HWND grid, LONG y) {
    const ClientPicture picture(grid);
    std::vector<LONG> lines;
    for (LONG x = 1; x < picture.width; ++x) {
        if (is_dark(picture.at(x, y)) && !is_dark(picture.at(x - 1, y))) lines.push_back(x);
    }
    return lines;
}

bool belongs_to(HWND window, const Program& program) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner == GetProcessId(program.process());
}

std::string shown_text(HWND window) {
    std::string text = window_text(window);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

OrderDesk::OrderDesk() {
    for (const auto& entry : std::filesystem::directory_iterator(dist_dir() + "/examples/orders")) {
        if (entry.path().extension() == database_extension) continue;
        std::filesystem::copy(entry.path(), directory_.path() / entry.path().filename());
    }
}

void OrderDesk::TearDown() {
    if (!HasFailure()) return;
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test.test_suite_name()) + "." + test.name();
    std::ranges::replace(name, '/', '.');
    Picture::of_screen().save((home_ / (name + ".bmp")).string());
}

void OrderDesk::use_odbc(std::string_view source, CalledFrom) {
    std::string settings = read_file(settings_file).value();
    const size_t place = settings.find(odbc_setting_off);
    ASSERT_NE(place, std::string::npos);
    settings.replace(place, std::string_view(odbc_setting_off).size(), odbc_setting_on + std::string(source));
    ScratchDirectory::write(settings_file, settings);
    source_ = source;
}

std::string OrderDesk::desk_command() { return program_line("customers"); }

void OrderDesk::launch() {
    if (folder_.empty()) {
        program_.emplace(desk_command());
    } else if (!program_file_.empty()) {
        program_.emplace('"' + program_file_ + "\" customers", folder_);
    } else {
        program_.emplace(
            FromHost{folder_, (installation_.empty() ? dist_dir() : installation_) + "/kovrun.exe", {"customers"}});
    }
}

void OrderDesk::start(bool every_customer, CalledFrom) {
    launch();
    started(every_customer);
}

void OrderDesk::started(bool every_customer, CalledFrom) {
    frame_ = program_->wait_for_window("kovframe");
    ASSERT_TRUE(frame_) << "no frame: the desk is " << program_->state();
    ASSERT_TRUE(wait_until([&] { return (customers_ = child_with_text(frame_, "Customers")) != nullptr; }))
        << "no Customers screen: the desk is " << program_->state();
    if (every_customer) {
        ASSERT_TRUE(shows(customers_, "16 found")) << "the desk is " << program_->state();
    }
    const std::vector<HWND> fields = child_windows(customers_, "ThalvenMultitext");
    ASSERT_EQ(fields.size(), 1u);
    // The field has been entered once the status line shows its text; keys typed before that could land anywhere.
    const auto entered = [&] {
        return program_->focus() == fields.front() && status_line().starts_with("Type part of a name");
    };
    ASSERT_TRUE(wait_until(entered)) << "the search field is not entered; the status line says \"" << status_line()
                                     << '"';
    ASSERT_TRUE(went_idle(*program_, "after its start"));
}

std::string OrderDesk::status_line() const {
    const std::vector<HWND> bars = child_windows(frame_, "msctls_statusbar32");
    return bars.empty() ? std::string() : window_text(bars.front());
}

::testing::AssertionResult OrderDesk::status_says(std::string_view start) const {
    if (wait_until([&] { return status_line().starts_with(start); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the status line says \"" << status_line() << "\", not \"" << start
                                         << "...\"";
}

std::string OrderDesk::printed_file() {
    const char* folder = std::getenv("KOV_PRINTER_FOLDER");
    return folder ? std::string(folder) + "/output/out.ps" : std::string();
}

void OrderDesk::printer_emptied() {
    const std::string printed = printed_file();
    if (!printed.empty()) std::ofstream(printed, std::ios::trunc);
}

::testing::AssertionResult OrderDesk::printed(int pages, std::initializer_list<std::string_view> texts) {
    const std::string printed = printed_file();
    if (printed.empty()) return ::testing::AssertionFailure() << "no test printer";
    std::string document;
    if (!wait_until([&] {
            document = read_file(printed).value_or("");
            return document.find("%%EOF") != std::string::npos;
        }))
        return ::testing::AssertionFailure()
               << "the test printer has " << document.size() << " bytes, no whole document";
    const std::string trailer = "%%Pages: " + std::to_string(pages) + "\n";
    if (document.find(trailer) == std::string::npos) {
        const size_t pages_line = document.rfind("%%Pages:");
        return ::testing::AssertionFailure()
               << "the test printer's document has "
               << (pages_line == std::string::npos
                       ? "no page count"
                       : document.substr(pages_line, document.find('\n', pages_line) - pages_line));
    }
    const std::optional<std::string> said = text_of_pages(printed);
    if (!said) return ::testing::AssertionFailure() << "ghostscript cannot read the test printer's pages";
    for (const std::string_view text : texts) {
        if (said->find(text) == std::string::npos)
            return ::testing::AssertionFailure() << "the printed pages do not say \"" << text << "\": " << *said;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OrderDesk::status_says_once_read(HWND form, std::string_view start) const {
    const auto shown = [&] {
        std::string texts;
        for (const HWND control : child_windows(form)) texts += '"' + shown_text(control) + "\" ";
        return texts;
    };
    std::string last = shown();
    // A form that is still changing after so long is not at keys typed ahead. The bound leaves the test's other steps
    // their time within the three minutes that a run of the tests gives each test, after which the test is ended
    // without a word of what the form showed.
    constexpr DWORD most_ms = 3 * patience_ms;
    // Read that seldom, the form's texts take little of the desk's time from the keys.
    constexpr DWORD look_ms = 1000;
    for (const DWORD began = GetTickCount(); GetTickCount() - began < most_ms;) {
        bool changed = false;
        DWORD looked = GetTickCount();
        const bool ended = wait_until([&] {
            if (status_line().starts_with(start)) return true;
            if (GetTickCount() - looked < look_ms) return false;
            looked = GetTickCount();
            std::string now = shown();
            changed = now != last;
            last = std::move(now);
            return changed;
        });
        if (!ended) break;
        if (!changed) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the status line says \"" << status_line() << "\", not \"" << start
                                         << "...\"; the form shows " << last << "; the desk is "
                                         << desk_state(*program_);
}

void OrderDesk::add_a_thousand_customers(bool with_search_keys, CalledFrom) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(adding_a_thousand_customers(with_search_keys)), "added\r\n");
}

void OrderDesk::add_orders(int first, int last, int customer, std::string_view day, CalledFrom) {
    const std::string loop = "\n    vars number\n    for number = " + std::to_string(first) +
                             " while number <= " + std::to_string(last) +
                             " step 1\n        sql insert into orders values (:number, " + std::to_string(customer) +
                             ", " + std::string(day) + ", 'PO-76', 10, 0.8, 10.8)\n";
    ASSERT_EQ(ask_database(reports_once_committed("written", loop)), "written\r\n");
}

std::optional<OrderDesk::Headings> OrderDesk::headings_of(HWND grid) {
    if (!wait_until([&] { return current_row(grid, -1).has_value(); })) return std::nullopt;
    RECT client{};
    GetClientRect(grid, &client);
    return Headings{current_row(grid, -1)->y, client.right};
}

void OrderDesk::quit(CalledFrom) {
    // Alt+F reaches the frame's menu once a window of the desk is in front again, as it comes after a form that has
    // just closed.
    ASSERT_TRUE(wait_until([&] { return belongs_to(GetForegroundWindow(), *program_); })) << boxes_and_front(*program_);
    choose_on_keyboard('F', 'X');
    ASSERT_TRUE(message_box_says("Do you want to close the application?", "&Yes"));
    EXPECT_EQ(program_->wait_for_exit(), 0u);
    program_.reset();
}

void OrderDesk::names_alike_from_before(CalledFrom) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(reports_once_committed("alike", R"(
    sql drop index customers_folded_name
    sql insert into customers (customer_no, name, credit_limit) values (100, 'ALDER & FINCH ARCHITECTS', 1000)
)")),
              "alike\r\n");
    launch();
    ASSERT_TRUE(message_box_says(
        "These customers share a name in other capitals:\n\nCustomer 1: Alder & Finch Architects\nCustomer 100: ALDER "
        "& FINCH ARCHITECTS\n\nUntil",
        "&OK"));
    ASSERT_NO_FATAL_FAILURE(started(false));
    ASSERT_NO_FATAL_FAILURE(quit());
}

void OrderDesk::save_and_quit(HWND form, CalledFrom) {
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
}

void OrderDesk::click_save_and_quit(HWND form, CalledFrom) {
    click(child_with_text(form, "Save"));
    ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(quit());
}

std::string OrderDesk::saved_and_asked(HWND form, std::string_view question, CalledFrom) {
    bool saved = false;
    [&] {
        ASSERT_NO_FATAL_FAILURE(click_save_and_quit(form));
        saved = true;
    }();
    return saved ? ask_database(question) : std::string();
}

void OrderDesk::credit_limit_saved(HWND form, int number, std::string_view limit, CalledFrom) {
    ASSERT_TRUE(retyped(limit));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
    EXPECT_EQ(ask_database(reports_the_value(
                  "kept", "select count(*) from customers where customer_no = " + std::to_string(number) +
                              " and credit_limit = " + std::string(limit))),
              "1\r\n");
}

::testing::AssertionResult OrderDesk::typed_into_next_field(const Program& program, HWND form, HWND& field, HWND left,
                                                            std::string_view text, std::string_view shown) {
    const auto entered = [&] {
        field = program.focus();
        return field && field != left && IsChild(form, field) && shown_text(field).empty();
    };
    if (!wait_until(entered))
        return ::testing::AssertionFailure() << "the keyboard is not in an empty field of the form but in "
                                             << window_class(field) << " \"" << shown_text(field) << '"';
    type_on_keyboard(text);
    if (wait_until([&] { return shown_text(field) == shown; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the field typed into shows \"" << shown_text(field) << "\", not \""
                                         << shown << "\"; the keyboard is in \"" << shown_text(program.focus()) << '"';
}

HWND OrderDesk::new_order(CalledFrom) const {
    const HWND form = opened_by(VK_F4, "New Order");
    if (!form) return none_because(::testing::AssertionFailure() << "no New Order form");
    if (auto entered = status_says("The customer's own number"); !entered) return none_because(entered);
    return form;
}

OrderDesk::OrderAndProducts OrderDesk::products_over_a_new_order(CalledFrom) const {
    const HWND form = new_order();
    if (!form) return {};
    const HWND products = opened_by(VK_F7, "Products");
    if (!products) return {form, none_because(::testing::AssertionFailure() << "no list of products")};
    return {form, products};
}

HWND OrderDesk::take(std::string_view reference, std::string_view product, std::string_view price, CalledFrom) {
    const HWND form = new_order();
    if (!form) return nullptr;
    HWND reference_field = nullptr, code_field = nullptr;
    if (auto typed = typed_into_next_field(*program_, form, reference_field, nullptr, reference, reference); !typed)
        return none_because(typed);
    press_on_keyboard(VK_TAB);
    press_on_keyboard(VK_TAB);
    if (auto entered = status_says("A product code"); !entered) return none_because(entered);
    std::string code(product);
    std::ranges::transform(code, code.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (auto typed = typed_into_next_field(*program_, form, code_field, reference_field, product, code); !typed)
        return none_because(typed);
    press_on_keyboard(VK_TAB);
    if (auto entered = status_says("How many"); !entered) return none_because(entered);
    if (!focus_shows("1")) return none_because(::testing::AssertionFailure() << "the quantity is not 1");
    return shows(form, price) ? form : none_because(::testing::AssertionFailure() << "the totals never show " << price);
}

HWND OrderDesk::take_with_a_refused_code(std::string_view reference, CalledFrom) {
    const HWND form = take(reference, "dk100", "$453.60");
    if (!form) return nullptr;
    press_on_keyboard(VK_TAB);
    if (!focus_shows("")) return none_because(::testing::AssertionFailure() << "the next line's code is not empty");
    type_on_keyboard("xx100");
    press_on_keyboard(VK_TAB);
    return form;
}

HWND OrderDesk::take_and_save(std::string_view reference, std::string_view product, std::string_view price,
                              std::string_view quantity, std::string_view total, CalledFrom) {
    const HWND form = take(reference, product, price);
    if (!form) return nullptr;
    type_on_keyboard(quantity);
    press_on_keyboard(VK_TAB);
    if (!shows(form, total)) return none_because(::testing::AssertionFailure() << "the totals never show " << total);
    click(child_with_text(form, "Save"));
    return form;
}

::testing::AssertionResult OrderDesk::taken_and_saved_by_ctrl_t(std::string_view reference, std::string_view product,
                                                                std::string_view price, std::string_view quantity,
                                                                std::string_view total, CalledFrom) {
    const HWND form = take(reference, product, price);
    if (!form) return ::testing::AssertionFailure() << "no order was taken";
    if (!retyped(quantity)) return ::testing::AssertionFailure() << "the quantity shows no " << quantity;
    press_on_keyboard(VK_TAB);
    if (!shows(form, total)) return ::testing::AssertionFailure() << "the totals never show " << total;
    press_on_keyboard('T', {VK_CONTROL});
    if (!closes(form)) return ::testing::AssertionFailure() << "Ctrl T left the order open";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OrderDesk::took_by_f7(HWND form, int rows_down, std::string_view total) const {
    const HWND products = opened_by(VK_F7, "Products");
    if (!products) return ::testing::AssertionFailure() << "F7 opened no product list";
    for (int row = 0; row < rows_down; ++row) press_on_keyboard(VK_DOWN);
    press_on_keyboard(VK_RETURN);
    if (!closes(products)) return ::testing::AssertionFailure() << "Enter left the product list open";
    if (!shows(form, total)) return ::testing::AssertionFailure() << "the totals never show " << total;
    return ::testing::AssertionSuccess();
}

void OrderDesk::over_products_of_a_new_order(const std::function<void()>& over_products, CalledFrom) {
    const HWND form = opened_by(VK_F4, "New Order");
    ASSERT_TRUE(form);
    const HWND products = opened_by(VK_F7, "Products");
    ASSERT_TRUE(products);
    over_products();
    if (HasFatalFailure()) return;
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(products));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(form));
}

void OrderDesk::each_refused_quantity_typed_over(const std::function<void()>& after_refusal, TwoTyped typed,
                                                 CalledFrom) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = take("PO-8005", "dk100", "$453.60");
    ASSERT_TRUE(form);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Tab", [] { press_on_keyboard(VK_TAB); }},
        {"Ctrl T", [] { press_on_keyboard('T', {VK_CONTROL}); }},
        {"Save", [form] { click(child_with_text(form, "Save")); }},
    };
    for (const auto& [way, refusing] : ways) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(status_says("How many"));
        ASSERT_TRUE(retyped("1000"));
        refusing();
        if (typed == TwoTyped::with_the_answer) {
            ASSERT_TRUE(message_box_answered_typing("The quantity must be a whole number from 1 to 999.", "&OK", "2"));
        } else {
            ASSERT_TRUE(message_box_says("The quantity must be a whole number from 1 to 999.", "&OK"));
        }
        if (after_refusal) {
            ASSERT_NO_FATAL_FAILURE(after_refusal());
        }
        if (typed == TwoTyped::after_the_box) type_on_keyboard("2");
        ASSERT_TRUE(focus_shows("2")) << "the keyboard is in \"" << shown_text(program().focus()) << '"';
    }
    press_on_keyboard(VK_TAB);
    ASSERT_TRUE(shows(form, "$907.20"));
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
}

HWND OrderDesk::northfields_form(CalledFrom) {
    if (auto found = search("northfield", "1 found"); !found) return none_because(found);
    const HWND form = opened_by(VK_F3, "Customer 14");
    return form ? form : none_because(::testing::AssertionFailure() << "no Customer 14 form");
}

HWND OrderDesk::into_northfields_note(std::string_view told, CalledFrom) {
    const HWND form = northfields_form();
    if (!form) return nullptr;
    if (!told.empty()) {
        if (auto answered = message_box_says(told, "&OK"); !answered) return none_because(answered);
    }
    if (!focus_shows("Northfield Farms")) return none_because(::testing::AssertionFailure() << "no name in front");
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    if (auto entered = status_says("Enter starts a line, Tab indents"); !entered) return none_because(entered);
    return form;
}

void OrderDesk::kept_by_another_program(std::string_view statements, CalledFrom) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(reports_once_committed("kept", statements)), "kept\r\n");
}

void OrderDesk::started_after_another_program(std::string_view statements, bool every_customer, CalledFrom) {
    ASSERT_NO_FATAL_FAILURE(kept_by_another_program(statements));
    ASSERT_NO_FATAL_FAILURE(start(every_customer));
}

void OrderDesk::keep_for_northfields(std::string_view columns, CalledFrom) {
    ASSERT_NO_FATAL_FAILURE(kept_by_another_program("\n    sql update customers set " + std::string(columns) +
                                                    " where customer_no = 14\n"));
}

void OrderDesk::northfields_found_with(std::string_view columns, CalledFrom) {
    ASSERT_NO_FATAL_FAILURE(keep_for_northfields(columns));
    ASSERT_NO_FATAL_FAILURE(start());
    // By their city, which the callers leave: the desk makes the search key again from a name or contact changed.
    ASSERT_TRUE(search("omaha", "1 found"));
}

HWND OrderDesk::open_northfields(CalledFrom) {
    start();
    return HasFatalFailure() ? nullptr : northfields_form();
}

::testing::AssertionResult OrderDesk::named_ltd_past_the_phone(std::string_view phone) const {
    if (!focus_shows("Northfield Farms")) return ::testing::AssertionFailure() << "no name in front";
    press_on_keyboard(VK_END);
    type_on_keyboard(" Ltd\t\t");
    if (auto entered = status_says("The area code and the number, ten digits in all"); !entered) return entered;
    if (!focus_shows(phone))
        return ::testing::AssertionFailure()
               << "the phone shows \"" << shown_text(program().focus()) << "\", not \"" << phone << '"';
    press_on_keyboard(VK_TAB);
    return status_says("An address such as name@example.com");
}

void OrderDesk::save_northfields_and_read_back(HWND form, std::string_view kept, CalledFrom) {
    ASSERT_NO_FATAL_FAILURE(save_and_quit(form));
    EXPECT_EQ(ask_database("proc check()\n    vars name(40), phone(10)\n    dbms alias name, phone\n    sql select "
                           "name, phone from customers where customer_no = 14\n    dbms alias\n"
                           "    call report(name ## \"|\" ## phone)\n"),
              std::string(kept) + "\r\n");
}

HWND OrderDesk::open_order_40(CalledFrom) const {
    constexpr const char* first_customer = "Orders of Alder && Finch Architects";
    if (!shows(customers_, first_customer))
        return none_because(::testing::AssertionFailure() << "the heading never shows \"" << first_customer << '"');
    return order_opened(0, "Order 40");
}

HWND OrderDesk::order_40_opened_after(std::string_view statements, CalledFrom) {
    start();
    if (!HasFatalFailure()) quit();
    if (HasFatalFailure()) return nullptr;
    if (const std::string answer = ask_database(reports_once_committed("done", statements)); answer != "done\r\n")
        return none_because(::testing::AssertionFailure() << "the statements were not kept: " << answer);
    start();
    return HasFatalFailure() ? nullptr : open_order_40();
}

HWND OrderDesk::order_40_at_its_first_product(CalledFrom) const {
    const HWND form = open_order_40();
    if (!form) return nullptr;
    type_on_keyboard("\t\t");
    if (!focus_shows("DK200"))
        return none_because(::testing::AssertionFailure() << "Tab, Tab from order 40's reference does not reach DK200");
    return form;
}

HWND OrderDesk::order_opened(int row, std::string_view title, bool read, CalledFrom) const {
    if (auto idle = went_idle(*program_, "before a click on the orders"); !idle) return none_because(idle);
    HWND orders = nullptr;
    POINT place{};
    if (!find_current_row([this] { return order_grid(); }, row, orders, place))
        return none_because(::testing::AssertionFailure()
                            << "the customers show no orders list with a highlighted row");
    double_click(orders, place);
    const HWND form = window_titled(title);
    if (!form) return none_because(::testing::AssertionFailure() << "no form titled \"" << title << '"');
    if (!read) return form;
    // The form has read the order once the cursor is in its first field.
    if (auto entered = status_says("The customer's own number"); !entered) return none_because(entered);
    return form;
}

::testing::AssertionResult OrderDesk::quantity_changed(HWND form, int fields, std::string_view was,
                                                       std::string_view quantity, std::string_view total) const {
    for (int field = 0; field < fields; ++field) press_on_keyboard(VK_TAB);
    if (!focus_shows(was))
        return ::testing::AssertionFailure() << "the field " << fields << " Tabs on shows \""
                                             << shown_text(program().focus()) << "\", not \"" << was << '"';
    type_on_keyboard(quantity);
    press_on_keyboard(VK_TAB);
    if (!shows(form, total)) return ::testing::AssertionFailure() << "the totals never show " << total;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OrderDesk::line_taken_away(HWND form, std::string_view code, std::string_view total) const {
    if (!focus_shows(code))
        return ::testing::AssertionFailure() << "the field with the keyboard shows \"" << shown_text(program().focus())
                                             << "\", not \"" << code << '"';
    press_on_keyboard(VK_DELETE);
    press_on_keyboard(VK_TAB);
    if (!shows(form, total)) return ::testing::AssertionFailure() << "the totals never show " << total;
    press_on_keyboard(VK_TAB);
    return status_says("A product code");
}

HWND OrderDesk::window_titled(std::string_view title) const {
    HWND found = nullptr;
    const auto find = [&] {
        for (const HWND window : child_windows(nullptr)) {
            if (belongs_to(window, *program_) && window_text(window) == title) found = window;
        }
        return found != nullptr;
    };
    return wait_until(find) ? found : nullptr;
}

HWND OrderDesk::opened_by(int key, std::string_view title, CalledFrom) const {
    press_on_keyboard(key);
    return window_titled(title);
}

HWND OrderDesk::new_customer_named(std::string_view name, CalledFrom) {
    const HWND form = opened_by(VK_F2, "New Customer");
    EXPECT_TRUE(form);
    if (!form) return nullptr;
    for (const char character : name)
        PostMessageA(program().focus(), WM_CHAR, static_cast<unsigned char>(character), 1);
    const bool shown = focus_shows(name);
    EXPECT_TRUE(shown) << "the name reads \"" << shown_text(program().focus()) << '"';
    if (!shown) return nullptr;
    press_on_keyboard('T', {VK_CONTROL});
    return form;
}

HWND OrderDesk::new_customer_at_the_phone(CalledFrom) {
    const HWND form = opened_by(VK_F2, "New Customer");
    EXPECT_TRUE(form);
    if (!form) return nullptr;
    type_on_keyboard("Tern Books\tAl Tern\t");
    const ::testing::AssertionResult at_the_phone = status_says("The area code and the number, ten digits in all");
    EXPECT_TRUE(at_the_phone);
    return at_the_phone ? form : nullptr;
}

bool OrderDesk::closes(HWND window) const {
    return wait_until([&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

::testing::AssertionResult OrderDesk::opened_and_closed_by_escape(int key, std::string_view title) const {
    const HWND window = opened_by(key, title);
    if (!window) return ::testing::AssertionFailure() << '"' << title << "\" does not open: " << desk_state(*program_);
    press_on_keyboard(VK_ESCAPE);
    if (!closes(window))
        return ::testing::AssertionFailure() << '"' << title << "\" stays after Esc: " << boxes_and_front(*program_);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OrderDesk::abandoned(HWND form, std::string_view question) const {
    press_on_keyboard(VK_ESCAPE);
    if (auto answered = message_box_says(question, "&Yes"); !answered) return answered;
    if (!closes(form))
        return ::testing::AssertionFailure() << "the form stays after Yes: " << boxes_and_front(*program_);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OrderDesk::refused_and_abandoned(HWND form, std::string_view refusal,
                                                            std::string_view question) const {
    press_on_keyboard('T', {VK_CONTROL});
    if (auto refused = message_box_says(refusal, "&OK"); !refused) return refused;
    return abandoned(form, question);
}

HWND box_saying(const Program& program, std::string_view text_start) {
    const HWND box = program.window("#32770");
    if (!box) return nullptr;
    for (const HWND control : child_windows(box, "Static")) {
        if (window_text(control).starts_with(text_start)) return box;
    }
    return nullptr;
}

::testing::AssertionResult comes_to_read(const std::function<std::vector<std::string>()>& read,
                                         const std::vector<std::string>& expected, std::string_view what) {
    if (wait_until([&] { return read() == expected; })) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << what;
    for (const std::string& item : read()) failure << " | " << item;
    return failure;
}

std::optional<std::string> box_words(const Program& program, std::string_view text_start) {
    HWND box = nullptr;
    if (!wait_until([&] { return (box = box_saying(program, text_start)) != nullptr; })) return std::nullopt;
    std::string said;
    for (const HWND text : child_windows(box, "Static")) said += window_text(text);
    return said;
}

bool reaches(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT middle = middle_of(client);
    ClientToScreen(window, &middle);
    return WindowFromPoint(middle) == window;
}

std::string boxes_and_front(const Program& program) {
    std::string said;
    if (const HWND box = program.window("#32770")) {
        said = IsWindowEnabled(box) ? "the box says" : "the disabled box says";
        for (const HWND control : child_windows(box, "Static")) said += " \"" + window_text(control) + '"';
    } else {
        said = "no box shows";
    }
    return said + "; in front: \"" + window_text(GetForegroundWindow()) + '"';
}

std::string desk_state(const Program& program) {
    std::string state = program.state();
    if (program.exit_code()) return state;
    if (const HWND front = GetForegroundWindow(); front && belongs_to(front, program)) state += ", in front";
    const HWND any = program.window();
    GUITHREADINFO info{.cbSize = sizeof info};
    if (!any || !GetGUIThreadInfo(GetWindowThreadProcessId(any, nullptr), &info)) return state;
    if (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) state += ", a menu open";
    if (info.hwndActive) state += ", active \"" + window_text(info.hwndActive) + '"';
    if (info.hwndFocus)
        state += ", the keyboard in " + window_class(info.hwndFocus) + " \"" + shown_text(info.hwndFocus) + '"';
    return state;
}

std::optional<std::string> OrderDesk::box_read_and_answered(std::string_view text_start) const {
    std::optional<std::string> said = box_words(program(), text_start);
    if (!said || !message_box_says(text_start, "&OK")) return std::nullopt;
    return said;
}

::testing::AssertionResult OrderDesk::message_box_says(std::string_view text_start, std::string_view button) const {
    return message_box_says(*program_, text_start, button);
}

::testing::AssertionResult OrderDesk::message_box_says(const Program& program, std::string_view text_start,
                                                       std::string_view button) const {
    return box_answered(program, text_start, button, [](HWND answer) {
        click(answer);
        return ::testing::AssertionSuccess();
    });
}

::testing::AssertionResult OrderDesk::message_box_answered_typing(std::string_view text_start, std::string_view button,
                                                                  std::string_view typed) const {
    return box_answered(*program_, text_start, button, [&](HWND answer) {
        const HeldThread held(frame());
        if (!held) return ::testing::AssertionFailure() << "the desk's thread cannot be held";
        click(answer);
        type_on_keyboard(typed);
        return ::testing::AssertionSuccess();
    });
}

bool OrderDesk::focus_shows(std::string_view text) const {
    return wait_until([&] { return shown_text(program_->focus()) == text; });
}

bool OrderDesk::retyped(std::string_view text) const {
    press_on_keyboard('A', {VK_CONTROL});
    type_on_keyboard(text);
    return focus_shows(text);
}

::testing::AssertionResult OrderDesk::next_retyped(std::string_view shown, std::string_view text) const {
    press_on_keyboard(VK_TAB);
    if (!focus_shows(shown))
        return ::testing::AssertionFailure()
               << "the next field shows \"" << shown_text(program().focus()) << "\", not \"" << shown << '"';
    if (!retyped(text)) return ::testing::AssertionFailure() << "\"" << text << "\" did not take its place";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OrderDesk::takes_new_order_for(std::string_view customer) const {
    const HWND order = opened_by(VK_F4, "New Order");
    if (!order) return ::testing::AssertionFailure() << "F4 opened no New Order";
    if (!shows(order, customer)) return ::testing::AssertionFailure() << "the new order is not for " << customer;
    press_on_keyboard(VK_ESCAPE);
    if (!closes(order)) return ::testing::AssertionFailure() << "Esc left the new order open";
    return ::testing::AssertionSuccess();
}

bool showing(HWND window, std::string_view text) {
    return std::ranges::any_of(child_windows(window), [&](HWND control) { return shown_text(control) == text; });
}

bool OrderDesk::shows(HWND window, std::string_view text) const {
    return wait_until([&] { return showing(window, text); });
}

::testing::AssertionResult OrderDesk::typed_in_search(std::string_view text) const {
    return typed_in_search(*program_, customers_, text);
}

::testing::AssertionResult OrderDesk::typed_in_search(const Program& desk, HWND list, std::string_view text) const {
    const std::vector<HWND> fields = child_windows(list, "ThalvenMultitext");
    if (fields.size() != 1) return ::testing::AssertionFailure() << "no search field";
    // A window just brought forward gives the keyboard back to its field a moment later.
    if (!wait_until([&] { return desk.focus() == fields.front(); }))
        return ::testing::AssertionFailure() << "the search field has no keyboard: " << desk_state(desk);
    type_on_keyboard(text);
    if (!wait_until([&] { return shown_text(fields.front()) == text; }))
        return ::testing::AssertionFailure() << "the search field shows \"" << window_text(fields.front()) << '"';
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OrderDesk::search(std::string_view text, std::string_view found) {
    return search(*program_, customers_, text, found);
}

HWND OrderDesk::found_customer_opened(std::string_view text, std::string_view title, std::string_view name) {
    if (!search(text, "1 found")) return nullptr;
    const HWND form = opened_by(VK_F3, title);
    return form && focus_shows(name) ? form : nullptr;
}

::testing::AssertionResult OrderDesk::search(const Program& desk, HWND list, std::string_view text,
                                             std::string_view found) const {
    if (::testing::AssertionResult typed = typed_in_search(desk, list, text); !typed) return typed;
    click(child_with_text(list, "Find"));
    if (!shows(list, found)) return ::testing::AssertionFailure() << "the search finds no " << found;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OrderDesk::searched_again(std::string_view text, std::string_view found) const {
    const std::vector<HWND> fields = child_windows(customers_, "ThalvenMultitext");
    if (fields.size() != 1) return ::testing::AssertionFailure() << fields.size() << " search fields, not one";
    click(fields.front());
    if (!retyped(text))
        return ::testing::AssertionFailure()
               << "the search field shows \"" << window_text(fields.front()) << "\", not \"" << text << '"';
    press_on_keyboard(VK_RETURN);
    if (!shows(customers_, found)) return ::testing::AssertionFailure() << "the list never says \"" << found << '"';
    return ::testing::AssertionSuccess();
}

std::vector<HWND> grids_down(HWND screen) {
    std::vector<HWND> grids = child_windows(screen, "KOVGRID");
    std::ranges::sort(grids, {}, [](HWND grid) {
        RECT place{};
        GetWindowRect(grid, &place);
        return place.top;
    });
    return grids;
}

HWND OrderDesk::customer_grid() const {
    const std::vector<HWND> grids = grids_down(customers_);
    return grids.empty() ? nullptr : grids.front();
}

HWND OrderDesk::order_grid() const {
    const std::vector<HWND> grids = grids_down(customers_);
    return grids.size() < 2 ? nullptr : grids.back();
}

HWND OrderDesk::sales_by_f6(CalledFrom) const {
    press_on_keyboard(VK_F6);
    if (wait_until([&] { return sales_list(frame_) && program_->focus() == sales_list(frame_); }))
        return sales_list(frame_);
    return none_because(::testing::AssertionFailure()
                        << "F6 gave the sales list no keyboard: " << desk_state(*program_));
}

HWND OrderDesk::sales_tiled_beside_customers(CalledFrom) const {
    if (!sales_by_f6()) return nullptr;
    const HWND sales = sales_window(frame_);
    choose_on_keyboard('W', 'T');
    RECT frame_place{};
    GetWindowRect(frame_, &frame_place);
    const LONG frame_width = frame_place.right - frame_place.left;
    RECT place{};
    if (wait_until([&] {
            return sales && !IsZoomed(sales) && !IsZoomed(customers_) && GetWindowRect(sales, &place) &&
                   place.right - place.left < frame_width * 3 / 4;
        }))
        return sales;
    return none_because(::testing::AssertionFailure()
                        << "Window, Tile did not set the sales beside the customers: the sales are "
                        << (sales && IsZoomed(sales) ? "maximised and " : "") << place.right - place.left
                        << " wide in a frame " << frame_width << " wide, the customers "
                        << (IsZoomed(customers_) ? "maximised" : "not maximised") << "; " << desk_state(*program_));
}

void OrderDesk::open_viewer_over_maximised_sales(HWND& sales, HWND& viewer, CalledFrom) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(sales_by_f6());
    sales = sales_window(frame_);
    ASSERT_TRUE(sales && IsZoomed(sales));
    choose_on_keyboard('F', 'L');
    ASSERT_TRUE(wait_until([&] {
        viewer = child_with_text(frame_, "Report Viewer");
        return viewer && IsWindowVisible(viewer) && IsZoomed(viewer);
    }));
    ASSERT_TRUE(went_idle(*program_, "once the viewer shows"));
}

void OrderDesk::start_through_sales_and_a_report(CalledFrom) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(window_text(frame_).starts_with("Order Desk - ")) << window_text(frame_);
    ASSERT_TRUE(sales_by_f6());
    EXPECT_TRUE(wait_until([&] { return sales_chart(frame_) || program_->window("#32770"); }))
        << "the sales show no chart; " << desk_state(*program_);
    choose_on_keyboard('F', 'L');
    EXPECT_TRUE(wait_until([&] { return child_with_text(frame_, "Report Viewer") != nullptr; }))
        << "no report in the viewer; " << desk_state(*program_);
    ASSERT_TRUE(went_idle(*program_, "once the viewer shows"));
    choose_on_keyboard('F', 'C');
    ASSERT_NO_FATAL_FAILURE(quit());
}

HWND sales_window(HWND frame) { return child_with_text(frame, "Sales"); }

HWND sales_list(HWND frame) {
    const HWND sales = sales_window(frame);
    const std::vector<HWND> grids = sales ? grids_down(sales) : std::vector<HWND>{};
    return grids.empty() ? nullptr : grids.front();
}

HWND sales_chart(HWND frame) {
    const HWND sales = sales_window(frame);
    const std::vector<HWND> charts = sales ? child_windows(sales, "graphchart") : std::vector<HWND>{};
    return charts.empty() ? nullptr : charts.front();
}

// The row's height is that of the longest run of the highlight down a few places across the grid, since a cell's
// text breaks the run where it passes.
std::optional<POINT> OrderDesk::current_row(HWND grid, int rows_below) {
    constexpr LONG places = 8;
    if (!IsWindow(grid)) return std::nullopt;
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    RECT frame{};
    GetWindowRect(grid, &frame);
    POINT origin{};
    ClientToScreen(grid, &origin);
    const Picture picture = Picture::of_screen(grid);
    std::optional<POINT> row;
    LONG tallest = 0;
    for (LONG place = 1; place < places; ++place) {
        const LONG column = (frame.right - frame.left) * place / places;
        for (LONG y = 0; y < picture.height(); ++y) {
            if (picture.at({column, y}) != highlight) continue;
            LONG bottom = y;
            while (picture.at({column, bottom + 1}) == highlight) ++bottom;
            const LONG height = bottom + 1 - y;
            if (height > tallest) {
                tallest = height;
                row = POINT{column + frame.left - origin.x,
                            (y + bottom) / 2 + rows_below * height + frame.top - origin.y};
            }
            break;
        }
    }
    return row;
}

::testing::AssertionResult OrderDesk::find_current_row(const std::function<HWND()>& find, int rows_below, HWND& grid,
                                                       POINT& row) const {
    std::optional<POINT> found;
    const auto highlighted = [&] {
        grid = find();
        return (found = current_row(grid, rows_below)).has_value();
    };
    if (!wait_until(highlighted)) return ::testing::AssertionFailure() << "no highlighted row";
    row = *found;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OrderDesk::find_current_row(HWND grid, int rows_below, POINT& row) const {
    HWND found = nullptr;
    return find_current_row([grid] { return grid; }, rows_below, found, row);
}

HWND OrderDesk::desk_grid(DeskGrid grid) const { return grid == DeskGrid::customers ? customer_grid() : order_grid(); }

::testing::AssertionResult OrderDesk::clicked_current_row(const std::function<HWND()>& find, int rows_below,
                                                          bool twice) const {
    HWND grid = nullptr;
    POINT row{};
    if (auto found = find_current_row(find, rows_below, grid, row); !found) return found;
    if (twice)
        double_click(grid, row);
    else
        click(grid, row);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OrderDesk::column_lines_shown(HWND grid, size_t at_least, std::vector<LONG>& lines) const {
    if (!painted(grid)) return ::testing::AssertionFailure() << "the grid does not finish painting";
    constexpr int empty_row = 4;
    POINT row{};
    if (auto found = find_current_row(grid, empty_row, row); !found) return found;
    lines = column_lines(grid, row.y);
    if (lines.size() < at_least)
        return ::testing::AssertionFailure()
               << "the grid shows " << lines.size() << " column lines, not at least " << at_least;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OrderDesk::lists_rows(HWND grid, int count) {
    // The runs of dark pixels along the row that many below the highlighted one, which are the lines between the
    // columns alone on a row without text.
    const auto runs_on = [&](int row) -> std::optional<std::vector<LONG>> {
        const std::optional<POINT> place = current_row(grid, row);
        return place ? std::optional(column_lines(grid, place->y)) : std::nullopt;
    };
    std::optional<std::vector<LONG>> last, below, further;
    const auto listed = [&] {
        last = runs_on(count - 1);
        below = runs_on(count);
        further = runs_on(count + 1);
        return last && below && further && *below == *further && (count == 1 || *last != *below);
    };
    if (wait_until(listed)) return ::testing::AssertionSuccess();
    const auto described = [](const std::optional<std::vector<LONG>>& runs) {
        return runs ? std::to_string(runs->size()) + " dark runs" : std::string("no row");
    };
    return ::testing::AssertionFailure() << "the grid does not show " << count << " rows: the last shows "
                                         << described(last) << ", the one below " << described(below)
                                         << ", and the next " << described(further);
}

void OrderDesk::double_click_current_row(HWND grid, int rows_below, CalledFrom) const {
    ASSERT_TRUE(clicked_current_row([grid] { return grid; }, rows_below, true));
}

void OrderDesk::double_click_current_row(DeskGrid grid, int rows_below, CalledFrom) const {
    ASSERT_TRUE(went_idle(*program_, "before a click on the grid"));
    ASSERT_TRUE(clicked_current_row([this, grid] { return desk_grid(grid); }, rows_below, true));
}

void OrderDesk::click_current_row(HWND grid, int rows_below, CalledFrom) const {
    ASSERT_TRUE(clicked_current_row([grid] { return grid; }, rows_below, false));
}

void OrderDesk::click_current_row(DeskGrid grid, int rows_below, CalledFrom) const {
    ASSERT_TRUE(went_idle(*program_, "before a click on the grid"));
    ASSERT_TRUE(clicked_current_row([this, grid] { return desk_grid(grid); }, rows_below, false));
}

FullDisk::FullDisk() {
    const char* disk = std::getenv("KOV_SMALL_DISK");
    EXPECT_TRUE(disk) << "no small disk";
    if (!disk) return;
    std::string folder = std::string("Z:") + disk;
    std::ranges::replace(folder, '/', '\\');
    for (const auto& entry : std::filesystem::directory_iterator("."))
        std::filesystem::copy(entry.path(), folder / entry.path().filename(), std::filesystem::copy_options::recursive);
    std::filesystem::current_path(folder);
}

void FullDisk::fill() {
    const std::string chunk(64 * 1024, 'x');
    for (int number = 0;; ++number) {
        std::ofstream filler("filler" + std::to_string(number), std::ios::binary);
        for (int written = 0; written < 64 && filler.write(chunk.data(), std::ssize(chunk)); ++written) filler.flush();
        if (!filler) break;
    }
    std::ofstream last("filler_last", std::ios::binary);
    while (last.put('x') && last.flush()) {
    }
}

::testing::AssertionResult FullDisk::filled_with_files() {
    // Far more than the disk holds.
    constexpr int most_files = 5000;
    for (int number = 0; number < most_files; ++number) {
        if (!std::ofstream("filler_file" + std::to_string(number))) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the disk took " << most_files << " files";
}

void FullDisk::emptied() {
    std::vector<std::filesystem::path> fillers;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().filename().string().starts_with("filler")) fillers.push_back(entry.path());
    }
    for (const auto& filler : fillers) std::filesystem::remove(filler);
}

std::string OrderDesk::ask_database(std::string_view kpl, CalledFrom) const {
    // Under Wine a program that crashes, ended by the debugger that Wine starts for it, can end with 0: the question
    // ends with a code of its own, so that a crash is not taken for its end.
    constexpr DWORD answered = 42;
    const std::string connect =
        !source_.empty() ? "dbms with engine odbc declare desk connection with datasource = '" + source_ + "'\n"
                         : std::string("dbms with engine kdb declare desk connection for database 'orders.db'\n");
    ScratchDirectory::write("ask.kpl", "global out_file\nout_file = sm_fio_open('" + std::string(report_file) +
                                           "', 'w')\n" + connect + "dbms connection desk\ncall check()\n" +
                                           "call sm_fio_close(out_file)\ncall sm_cancel(" + std::to_string(answered) +
                                           ")\n\n" + "proc report(text)\n    call sm_fio_puts(text, out_file)\n\n" +
                                           std::string(kpl));
    // An earlier question's answer must not pass for this one's, should this program die before it writes any.
    std::filesystem::remove(report_file);
    SetEnvironmentVariableA("SMINITKPL", "ask.kpl");
    {
        const Program asking(program_line(""));
        EXPECT_EQ(asking.wait_for_exit(), answered)
            << "the question's program, which ends with " << answered << " once it has asked, " << asking.state();
    }
    SetEnvironmentVariableA("SMINITKPL", nullptr);
    return read_file(report_file).value_or("(nothing)");
}

std::string OrderDesk::order_total_and_lines(std::string_view order_where, std::string_view line_where,
                                             CalledFrom) const {
    return ask_database(
        "proc check()\n    vars total, lines\n    dbms alias total\n    sql select total from orders where " +
        std::string(order_where) + "\n    dbms alias lines\n    sql select count(*) from order_lines where " +
        std::string(line_where) +
        "\n    dbms alias\n    total = total * 100\n    call report(total ## \" \" ## lines)\n");
}

std::string reports_once_committed(std::string_view done, std::string_view statements) {
    return "\nproc check()" + std::string(statements) + "    dbms commit\n    call report(\"" + std::string(done) +
           "\")\n";
}

std::string reports_the_value(std::string_view variables, std::string_view select) {
    std::string names;
    std::string report;
    for (std::string_view rest = variables; !rest.empty();) {
        const size_t comma = std::min(rest.find(", "), rest.size());
        const std::string name(rest.substr(0, std::min(rest.find('('), comma)));
        names += (names.empty() ? "" : ", ") + name;
        report += (report.empty() ? "" : " ## \"|\" ## ") + name;
        rest.remove_prefix(std::min(comma + 2, rest.size()));
    }
    return "proc check()\n    vars " + std::string(variables) + "\n    dbms alias " + names + "\n    sql " +
           std::string(select) + "\n    dbms alias\n    call report(" + report + ")\n";
}

std::optional<std::string> read_from_desk(DWORD instance, const char* topic, const char* item) {
    HSZ service_name = DdeCreateStringHandleA(instance, "kovl5w32", CP_WINANSI);
    HSZ topic_name = DdeCreateStringHandleA(instance, topic, CP_WINANSI);
    HSZ item_name = DdeCreateStringHandleA(instance, item, CP_WINANSI);
    std::optional<std::string> text;
    if (HCONV conversation = DdeConnect(instance, service_name, topic_name, nullptr)) {
        constexpr DWORD timeout_ms = 5000;
        if (HDDEDATA data =
                DdeClientTransaction(nullptr, 0, conversation, item_name, CF_TEXT, XTYP_REQUEST, timeout_ms, nullptr)) {
            text.emplace(DdeGetData(data, nullptr, 0, 0), '\0');
            DdeGetData(data, reinterpret_cast<BYTE*>(text->data()), static_cast<DWORD>(text->size()), 0);
            DdeFreeDataHandle(data);
        }
        DdeDisconnect(conversation);
    }
    for (HSZ name : {service_name, topic_name, item_name}) DdeFreeStringHandle(instance, name);
    return text;
}

HDDEDATA CALLBACK ignore_transaction(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

std::optional<std::string> read_from_desk(const char* topic, const char* item) {
    DWORD instance = 0;
    if (DdeInitializeA(&instance, ignore_transaction, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return std::nullopt;
    std::optional<std::string> text = read_from_desk(instance, topic, item);
    DdeUninitialize(instance);
    return text;
}

std::string adding_a_thousand_customers(bool with_search_keys) {
    return std::string("proc check()\n    vars number\n    for number = 100 while number < 1100 step 1\n") +
           (with_search_keys ? "        sql insert into customers (customer_no, name, search_key, on_hold) values "
                               "(:number, 'Able :number', 'ABLE :number', 0)\n"
                             : "        sql insert into customers (customer_no, name, on_hold) values "
                               "(:number, 'Able :number', 0)\n") +
           "    dbms commit\n    call report(\"added\")\n";
}

}  // namespace kov::test
