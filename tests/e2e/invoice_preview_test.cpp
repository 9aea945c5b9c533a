// The reports in the viewer: the invoice shown from the order screen and the customer list from the File menu, printed
// on the test printer, saved as PDF, left by closing.
#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "order_desk.h"
#include "runtime/files.h"
#include "support/windows/desktop.h"
#include "support/windows/heap_blocks.h"
#include "support/windows/picture.h"
#include "support/windows/program.h"
#include "support/windows/read_elsewhere.h"

namespace kov::test {
namespace {

// Where a test saves what it writes: the folder the check beside it reads, else the printer's scratch folder.
std::string saved_pdf() {
    const char* folder = std::getenv("KOV_PDF_FOLDER");
    if (!folder) folder = std::getenv("KOV_PRINTER_FOLDER");
    return folder ? std::string(folder) + "/saved.pdf" : std::string();
}

// A window as a failure's message names it: its class and its caption, read without asking its program, which may be
// busy.
std::string named(HWND window) {
    if (!window) return "none";
    char caption[MAX_PATH] = "";
    GetWindowTextA(window, caption, sizeof caption);
    return window_class(window) + " \"" + caption + '"';
}

// For a failure's message, told without asking the program anything, so that the click meets the program as it
// stands: what lies under the middle of the button, whether its form is in front, where the program's thread has its
// keyboard, the mouse and its menus, and whether the button shows and takes clicks.
std::string click_met(const Program& program, HWND form, HWND button) {
    RECT client{};
    GetClientRect(button, &client);
    POINT middle = middle_of(client);
    ClientToScreen(button, &middle);
    const HWND under = WindowFromPoint(middle);
    std::string met = "under the button's middle " + (under == button ? std::string("the button") : named(under));
    if (under && !belongs_to(under, program)) met += " of another program";
    POINT pointer{};
    if (GetCursorPos(&pointer) && (pointer.x != middle.x || pointer.y != middle.y))
        met += ", the pointer at " + std::to_string(pointer.x) + "," + std::to_string(pointer.y) + " and not there";
    const HWND front = GetForegroundWindow();
    met += front == form ? ", the form in front" : ", in front " + named(front);
    GUITHREADINFO info{.cbSize = sizeof info};
    if (GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info)) {
        met += ", active " + named(info.hwndActive) + ", the keyboard in " +
               (info.hwndFocus == button ? std::string("the button") : named(info.hwndFocus));
        if (info.hwndCapture) met += ", the mouse held by " + named(info.hwndCapture);
        if (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) met += ", a menu open";
        if (info.flags & GUI_INMOVESIZE) met += ", a window being moved or sized";
    }
    met += std::string(", the button ") + (IsWindowVisible(button) ? "shown" : "hidden") +
           (IsWindowEnabled(button) ? " and enabled" : " and disabled");
    return met;
}

class InvoicePreview : public OrderDesk {
protected:
    // Starts the desk and previews the invoice of the order on that row of Alder & Finch's orders, as `previewed`
    // does.
    HWND preview(int row, std::string_view title, bool early = false,
                 const std::function<void()>& typed_ahead = nullptr) {
        start();
        if (HasFatalFailure()) return nullptr;
        if (!shows(customers(), "Orders of Alder && Finch Architects"))
            return none_because(::testing::AssertionFailure() << "the customers show no orders of Alder & Finch");
        return previewed(row, title, early, typed_ahead);
    }

    // Opens the order on that row of the selected customer's orders, the newest first (for Alder & Finch 40, 27, 14,
    // 1), and previews its invoice, once the form has read the order or, early, as soon as its button shows. Keys
    // typed by `typed_ahead` are typed while kovrun is held right after the click: it finds them all waiting behind
    // it. The form, or null with a failure that says where it stopped.
    HWND previewed(int row, std::string_view title, bool early = false,
                   const std::function<void()>& typed_ahead = nullptr) {
        const HWND form = order_opened(row, title, !early);
        if (!form) return nullptr;
        if (!shows(form, "Preview")) return none_because(::testing::AssertionFailure() << "the form shows no Preview");
        GetWindowRect(form, &form_place_);
        if (!typed_ahead) {
            click_preview(form);
            return form;
        }
        // Asked while the thread is held, the button's text would not come.
        const HWND button = child_with_text(form, "Preview");
        const HeldThread held(form);
        if (!held) return none_because(::testing::AssertionFailure() << "kovrun's thread is not held");
        click(button);
        typed_ahead();
        return form;
    }

    // Starts the desk once, so that it makes its database, and quits; then has the database run `statement` and keep
    // what it did.
    void changed_by(const std::string& statement) {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(quit());
        ASSERT_EQ(ask_database(reports_once_committed("kept", "\n    sql " + statement + "\n")), "kept\r\n");
    }

    // Starts the desk and previews the invoice of the order on that row, as `preview` does, leaving the order's form in
    // `form`: the viewer's window once its page count reads `page`, or null with a failure that says which did not
    // come.
    HWND viewer_showing(int row, std::string_view title, std::string_view page, HWND& form) {
        form = preview(row, title);
        if (!form) return nullptr;
        if (::testing::AssertionResult says = page_says(page); !says) return none_because(says);
        const HWND viewer = viewer_window();
        return viewer ? viewer : none_because(::testing::AssertionFailure() << "no viewer window shows");
    }

    // Previews the invoice of Alder & Finch's newest order, 40, from the desk started, and shows it at its size: the
    // form, once the page shows the order's total, or null with a failure that says which did not come.
    HWND newest_invoice_at_its_size() {
        const HWND form = previewed(0, "Order 40");
        if (!form) return nullptr;
        if (::testing::AssertionResult page = page_says("Page 1 of 1"); !page) return none_because(page);
        choose_on_keyboard('V', 'A');
        if (!page_shows("$2,636.28")) return none_because(::testing::AssertionFailure() << "the page shows no total");
        EXPECT_TRUE(logo_shows());
        return form;
    }

    // Clicks the form's Preview, and keeps what the click met for `page_says`.
    void click_preview(HWND form) {
        preview_button_ = child_with_text(form, "Preview");
        preview_click_ = "before it " + click_met(program(), form, preview_button_);
        click(preview_button_);
        preview_click_ += "; once it was sent " + click_met(program(), form, preview_button_);
    }

    // Success once the status line starts with `page`, as the viewer's does that Preview opened; a failure that says
    // what the click on Preview met, whether the keyboard was seen in the button since, and how the desk and the
    // button stand now.
    [[nodiscard]] ::testing::AssertionResult page_says(std::string_view page) const {
        bool button_had_keyboard = false;
        const auto shown = [&] {
            button_had_keyboard |= preview_button_ && program().focus() == preview_button_;
            return status_line().starts_with(page);
        };
        if (wait_until(shown)) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure()
                                             << "the status line says \"" << status_line() << "\", not \"" << page
                                             << "...\"; at the click on Preview: " << preview_click_ << "; since then "
                                             << (button_had_keyboard ? "the keyboard was seen in the button"
                                                                     : "the keyboard was never seen in the button")
                                             << "; now the desk is " << desk_state(program()) << ", "
                                             << boxes_and_front(program());
        if (IsWindow(preview_button_)) {
            const LRESULT state = SendMessageA(preview_button_, BM_GETSTATE, 0, 0);
            failure << ", " << click_met(program(), GetAncestor(preview_button_, GA_ROOT), preview_button_)
                    << ", the button " << (state & BST_PUSHED ? "pushed" : "not pushed") << " and "
                    << (state & BST_FOCUS ? "focused" : "not focused");
        }
        return failure;
    }

    // Whether the sample's logo comes to show on the viewer's page: its frame's colour, which nothing else of the page
    // has, covers a part of the display.
    [[nodiscard]] bool logo_shows() const {
        constexpr COLORREF logo_frame = RGB(31, 58, 104);
        constexpr int least_pixels = 40;
        return wait_until([] { return Picture::of_screen().count(logo_frame) >= least_pixels; });
    }

    // Whether a text of the viewer's page comes to show it.
    [[nodiscard]] bool page_shows(std::string_view text) const {
        return wait_until([&] {
            for (HWND window : child_windows(GetForegroundWindow()))
                if (shown_text(window).find(text) != std::string::npos) return true;
            return false;
        });
    }

    // File > Print, confirmed in the print dialog, until the test printer has the whole document.
    void print(bool asked = false) {
        ASSERT_NO_FATAL_FAILURE(start_print(asked));
        const std::string printed = printed_file();
        ASSERT_FALSE(printed.empty());
        ASSERT_TRUE(wait_until([&] { return read_file(printed).value_or("").find("%%EOF") != std::string::npos; }));
    }

    // File > Print, confirmed in the print dialog, until the dialog closes; asked already, the dialog is only
    // confirmed.
    void start_print(bool asked = false) {
        if (!asked) {
            choose_on_keyboard('F', 'P');
        }
        HWND dialog = nullptr;
        ASSERT_TRUE(wait_until([&] { return (dialog = window_titled("Print")) != nullptr; }));
        press_on_keyboard(VK_RETURN);
        ASSERT_TRUE(closes(dialog));
    }

    // File > Save As PDF, typed into the file dialog, until the desk says the document is saved; it is read only then,
    // so that the test's reading never meets the desk's writing.
    void save_as_pdf() {
        const std::string saved = saved_pdf();
        ASSERT_NO_FATAL_FAILURE(start_pdf_save(saved));
        // A save that never ends says where it stands: the status line, the boxes up and what the desk does.
        ASSERT_TRUE(status_says("File saved as PDF"))
            << "; " << read_file(saved).value_or("").size() << " bytes saved; " << boxes_and_front(program())
            << "; the desk is " << desk_state(program());
        EXPECT_NE(read_file(saved).value_or("").find("%%EOF"), std::string::npos);
    }

    // File > Save As PDF with `saved` typed into the file dialog, until the dialog closes.
    void start_pdf_save(const std::string& saved) {
        ASSERT_FALSE(saved.empty());
        std::string typed = "Z:" + saved;
        std::ranges::replace(typed, '/', '\\');
        choose_on_keyboard('F', 'D');
        HWND dialog = nullptr;
        ASSERT_TRUE(wait_until([&] { return (dialog = window_titled("Save output as pdf")) != nullptr; }));
        ASSERT_NO_FATAL_FAILURE(confirm_file_name(dialog, typed));
        ASSERT_TRUE(closes(dialog));
    }

    // Types `name` into a file dialog once its field has the keyboard, and confirms it once the name shows whole:
    // typed as soon as the dialog appears, the keys could reach it before its field took the focus.
    static void confirm_file_name(HWND dialog, const std::string& name) {
        const auto focus = [] {
            GUITHREADINFO info{.cbSize = sizeof info};
            return GetGUIThreadInfo(0, &info) ? info.hwndFocus : nullptr;
        };
        HWND field = nullptr;
        ASSERT_TRUE(wait_until([&] { return IsChild(dialog, field = focus()); }))
            << "the keyboard is with a " << window_class(focus());
        type_on_keyboard(name);
        ASSERT_TRUE(wait_until([&] { return shown_text(field) == name; })) << window_text(field);
        press_on_keyboard(VK_RETURN);
    }

    // File > Customer List, until the status line counts its one page.
    void view_customer_list() {
        choose_on_keyboard('F', 'L');
        ASSERT_TRUE(status_says("Page 1 of 1"));
    }

    // File > Close, until the viewer's window has gone.
    void close_viewer() {
        choose_on_keyboard('F', 'C');
        ASSERT_NO_FATAL_FAILURE(viewer_gone());
    }

    // The status line alone could mislead: after a save it no longer shows the page while the viewer is still there.
    void viewer_gone() {
        ASSERT_TRUE(wait_until([&] {
            const std::vector<HWND> windows = child_windows(frame());
            return std::ranges::none_of(
                windows, [](HWND window) { return IsWindowVisible(window) && window_text(window) == "Report Viewer"; });
        })) << status_line();
        ASSERT_TRUE(wait_until([&] { return !status_line().starts_with("Page "); })) << status_line();
        // Nor does the frame's title name it any more.
        EXPECT_TRUE(wait_until([&] { return !window_text(frame()).ends_with("[Report Viewer]"); }))
            << window_text(frame());
    }

    // The viewer's window in the frame, once it shows; null when it does not.
    HWND viewer_window() const {
        HWND found = nullptr;
        const auto shown = [&] {
            for (HWND window : child_windows(frame(), "kovform"))
                if (window_text(window) == "Report Viewer") found = window;
            return found != nullptr;
        };
        return wait_until(shown) ? found : nullptr;
    }

    // Success once the order form, hidden while the viewer shows, is on show again and in front; a failure that names
    // the window in front.
    [[nodiscard]] static ::testing::AssertionResult form_back(HWND form) {
        if (wait_until([&] { return IsWindowVisible(form) && GetForegroundWindow() == form; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the order form is not back; in front: \"" << window_text(GetForegroundWindow()) << '"';
    }

    // Leaves the order form with Esc once it is back, until it has closed. It must be back first: a hidden form would
    // pass for a closed one.
    void leave(HWND form) const {
        ASSERT_TRUE(form_back(form));
        press_on_keyboard(VK_ESCAPE);
        ASSERT_TRUE(closes(form));
    }

    // The viewer, then the order form and the desk.
    void close_all(HWND form) {
        ASSERT_NO_FATAL_FAILURE(close_viewer());
        ASSERT_NO_FATAL_FAILURE(leave(form));
        ASSERT_NO_FATAL_FAILURE(quit());
    }

    RECT form_place_{};  // where the form stood when Preview was clicked
    HWND preview_button_ = nullptr;
    std::string preview_click_;  // what the last click on Preview met, for a failure's message
};

// A long order's invoice takes two pages: the viewer turns them, shows them whole and at their size, and prints both.
TEST_F(InvoicePreview, ShowsTheOrdersInvoiceAndPrintsIt) {
    const HWND form = preview(1, "Order 27");
    ASSERT_TRUE(form);
    ASSERT_TRUE(page_says("Page 1 of 2"));
    // The run's output has no name to show: the window keeps its screen's title, which the frame shows beside its
    // own while the window fills it.
    EXPECT_TRUE(wait_until([&] { return window_text(frame()).ends_with("[Report Viewer]"); })) << window_text(frame());
    ASSERT_TRUE(page_shows("Finch Architects"));
    ASSERT_TRUE(page_shows("INVOICE"));
    EXPECT_TRUE(logo_shows());
    // The amount of the page's last line on the printer's A4 paper, "Whiteboard 3 72.25".
    ASSERT_TRUE(page_shows("216.75"));

    press_on_keyboard(VK_NEXT);
    ASSERT_TRUE(status_says("Page 2 of 2"));
    // The amount of the next page's first line, "Oak desk 4 420.00".
    ASSERT_TRUE(page_shows("1,680.00"));
    ASSERT_TRUE(page_shows("$74,718.99"));
    // At actual size and whole again, the page keeps its texts.
    choose_on_keyboard('V', 'A');
    ASSERT_TRUE(page_shows("$74,718.99"));
    EXPECT_TRUE(logo_shows());
    choose_on_keyboard('V', 'W');
    ASSERT_TRUE(page_shows("$74,718.99"));
    EXPECT_TRUE(logo_shows());
    choose_on_keyboard('V', 'F');
    ASSERT_TRUE(status_says("Page 1 of 2"));

    ASSERT_NO_FATAL_FAILURE(print());
    ASSERT_NO_FATAL_FAILURE(close_all(form));
}

// Where the window of the page's text stands on the display; nothing while no window shows it.
std::optional<LONG> top_of(std::string_view text) {
    for (HWND window : child_windows(GetForegroundWindow())) {
        if (shown_text(window).find(text) == std::string::npos) continue;
        RECT place{};
        GetWindowRect(window, &place);
        return place.top;
    }
    return std::nullopt;
}

// At actual size the page is taller than the window: scrolling moves over it and turns the page only at its ends.
TEST_F(InvoicePreview, ScrollsOverThePageAtActualSizeAndTurnsOnlyAtItsEnds) {
    const HWND form = preview(1, "Order 27");
    ASSERT_TRUE(form);
    ASSERT_TRUE(page_says("Page 1 of 2"));
    choose_on_keyboard('V', 'A');
    ASSERT_TRUE(page_shows("INVOICE"));
    std::optional<LONG> top;
    ASSERT_TRUE(wait_until([&] { return (top = top_of("INVOICE")).has_value(); }));

    choose_on_keyboard('V', 'D');
    ASSERT_TRUE(wait_until([&] { return top_of("INVOICE").value_or(*top) < *top - 100; }))
        << "the page moves up by a window's height";
    EXPECT_TRUE(status_line().starts_with("Page 1 of 2")) << status_line();
    // Down to the page's bottom, one window at a time, then on to the next page's top. Each scroll is awaited before
    // the next, by where the page's heading then stands, which a look made while no window shows it does not tell: a
    // scroll sent before the one before it had been taken could come after the turn, moving down the next page, which
    // Up would then only move back up.
    bool turned = false;
    for (int step = 0; step < 10 && !turned; ++step) {
        std::optional<LONG> before;
        ASSERT_TRUE(wait_until([&] { return (before = top_of("INVOICE")).has_value(); }))
            << "no window shows the page's heading";
        choose_on_keyboard('V', 'D');
        ASSERT_TRUE(wait_until([&] {
            turned = status_line().starts_with("Page 2 of 2");
            const std::optional<LONG> now = top_of("INVOICE");
            return turned || (now && *now != *before);
        })) << "each scroll moves the page or turns it";
    }
    ASSERT_TRUE(turned) << "past the bottom the next page comes";
    ASSERT_TRUE(page_shows("$74,718.99"));
    // It shows from its top, its heading where the first page's stood: the status line tells of the turn before that.
    ASSERT_TRUE(wait_until([&] { return top_of("INVOICE") == top; }))
        << "the next page does not show from its top: its heading stands at "
        << (top_of("INVOICE") ? std::to_string(*top_of("INVOICE")) : std::string("none")) << ", not " << *top;
    // Up from the top of page 2: page 1 again.
    choose_on_keyboard('V', 'U');
    ASSERT_TRUE(status_says("Page 1 of 2"));
    ASSERT_NO_FATAL_FAILURE(close_all(form));
}

// File > Page Setup typed into, then File > Print with "Print to file" ticked: the file screen takes the name, and the
// file holds the page as the invoice was laid out. A report's orientation is its own, portrait unless it asks for
// landscape, so the page set-up's landscape does not turn it, as the viewer says; the document is started in its first
// page's.
TEST_F(InvoicePreview, PrintsToTheFileNamedInItsScreenAfterThePageSetUp) {
    const char* folder = std::getenv("KOV_PRINTER_FOLDER");
    ASSERT_NE(folder, nullptr);
    const std::string printed = std::string(folder) + "/typed.ps";
    std::string typed = "Z:" + printed;
    std::ranges::replace(typed, '/', '\\');
    const HWND form = preview(0, "Order 40");
    ASSERT_TRUE(form);
    ASSERT_TRUE(page_says("Page 1 of 1"));
    ASSERT_TRUE(page_shows("$2,636.28"));

    choose_on_keyboard('F', 'U');
    HWND setup = nullptr;
    ASSERT_TRUE(wait_until([&] { return (setup = window_titled("Page Setup")) != nullptr; }));
    // From the paper to the landscape button, which the space bar selects; Enter keeps the choice.
    for (int tab = 0; tab < 3; ++tab) press_on_keyboard(VK_TAB);
    press_on_keyboard(VK_SPACE);
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(closes(setup));
    ASSERT_TRUE(
        message_box_says("The orientation chosen is not used: a report prints as it is laid out, and this "
                         "page is laid out in portrait.",
                         "OK"));

    choose_on_keyboard('F', 'P');
    HWND dialog = nullptr;
    ASSERT_TRUE(wait_until([&] { return (dialog = window_titled("Print")) != nullptr; }));
    HWND to_file = nullptr;
    for (HWND button : child_windows(dialog, "Button"))
        if (window_text(button).starts_with("Print to")) to_file = button;
    ASSERT_TRUE(to_file);
    click(to_file);
    ASSERT_TRUE(wait_until([&] { return SendMessageA(to_file, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(closes(dialog));

    HWND output = nullptr;
    ASSERT_TRUE(wait_until([&] { return (output = window_titled("Print To File")) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(confirm_file_name(output, typed));
    ASSERT_TRUE(closes(output));
    ASSERT_TRUE(wait_until([&] { return read_file(printed).value_or("").find("%%EOF") != std::string::npos; }));
    const std::string postscript = read_file(printed).value_or("");
    EXPECT_NE(postscript.find("%%Page: 1 1"), std::string::npos) << postscript.substr(0, 2000);
    EXPECT_NE(postscript.find("%%Orientation: Portrait"), std::string::npos) << postscript.substr(0, 2000);
    EXPECT_EQ(postscript.find("-90 rotate"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(close_all(form));
}

// A click on Preview while the form is still reading the order is kept: the viewer comes, and stays after a save.
TEST_F(InvoicePreview, KeepsAClickMadeWhileTheOrderIsRead) {
    const HWND form = preview(0, "Order 40", true);
    ASSERT_TRUE(form);
    ASSERT_TRUE(page_says("Page 1 of 1"));
    ASSERT_NO_FATAL_FAILURE(save_as_pdf());
    ASSERT_TRUE(page_shows("$2,636.28"));
    EXPECT_TRUE(status_says("File saved as PDF"));
    ASSERT_NO_FATAL_FAILURE(close_all(form));
}

// File > Save As PDF writes the document where the file dialog says, and Edit > Copy Page puts the page on the
// clipboard.
TEST_F(InvoicePreview, SavesTheInvoiceAsPdfAndCopiesThePage) {
    const HWND form = preview(0, "Order 40");
    ASSERT_TRUE(form);
    ASSERT_TRUE(page_says("Page 1 of 1"));
    ASSERT_NO_FATAL_FAILURE(save_as_pdf());

    // A page that an earlier test of this display left on the clipboard would have the reading below open the
    // clipboard while kovrun puts the page there, which then fails.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    choose_on_keyboard('E', 'C');
    std::vector<std::string> copied;
    ASSERT_TRUE(wait_until([&] {
        copied = clipboard_page_texts();
        return std::ranges::find(copied, "$2,636.28") != copied.end();
    })) << testing::PrintToString(copied);
    ASSERT_NO_FATAL_FAILURE(close_all(form));
}

// File > Print typed right behind the Preview reaches the viewer while the run has written only the first page: the
// print is of the whole invoice, once the run has written it.
TEST_F(InvoicePreview, PrintsBothPagesWhenAskedAsTheFirstShows) {
    const HWND form = preview(1, "Order 27", false, [] { choose_on_keyboard('F', 'P'); });
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(print(true));
    EXPECT_TRUE(printed(2, {"Order 27", "PO-4451", "Total $74,718.99"}));
    // Once the job has gone, the status line says so.
    ASSERT_TRUE(status_says("Sent to the printer"));
    ASSERT_NO_FATAL_FAILURE(close_all(form));
}

// Preview finds the order on show with its customer before it opens the viewer: here another program has deleted the
// order's customer since the list showed her. Preview says that the customer no longer exists, and opens no viewer.
// Before, the viewer showed an invoice without its customer, its date or its reference, and then an empty viewer
// stayed behind the message; then Preview said that another desk had deleted the order, which the form still showed. No
// other program writes the desk's own file while the desk has it open, so the desk uses a data source here.
TEST_F(InvoicePreview, SaysSoOfAnOrderThatTheInvoiceNoLongerFinds) {
    use_odbc();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ask_database(delete_alder_and_finch), "deleted\r\n");
    const HWND form = previewed(0, "Order 40");
    ASSERT_TRUE(form);
    ASSERT_TRUE(message_box_says(
        "The invoice of order 40 cannot be made: the customer Alder & Finch Architects no longer exists.", "&OK"));
    ASSERT_TRUE(form_back(form));
    EXPECT_TRUE(std::ranges::none_of(child_windows(frame()), [](HWND window) {
        return IsWindowVisible(window) && window_text(window) == "Report Viewer";
    }));
    ASSERT_NO_FATAL_FAILURE(leave(form));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// File > Close typed at once after a save or a print is for the viewer, though the output's progress window comes up
// meanwhile: the viewer closes once the document is whole.
TEST_F(InvoicePreview, KeepsFileCloseTypedWhileTheOutputRuns) {
    const HWND form = preview(0, "Order 40");
    ASSERT_TRUE(form);
    ASSERT_TRUE(page_says("Page 1 of 1"));
    const std::string saved = saved_pdf();
    ASSERT_NO_FATAL_FAILURE(start_pdf_save(saved));
    ASSERT_NO_FATAL_FAILURE(close_viewer());
    EXPECT_NE(read_file(saved).value_or("").find("%%EOF"), std::string::npos);

    ASSERT_TRUE(form_back(form));
    click_preview(form);
    ASSERT_TRUE(page_says("Page 1 of 1"));
    ASSERT_NO_FATAL_FAILURE(start_print());
    ASSERT_NO_FATAL_FAILURE(close_viewer());
    const std::string printed = printed_file();
    ASSERT_FALSE(printed.empty());
    EXPECT_TRUE(wait_until([&] { return read_file(printed).value_or("").find("%%EOF") != std::string::npos; }));
    ASSERT_NO_FATAL_FAILURE(leave(form));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Over the maximised customer list the viewer comes maximised: its caption gives way to the frame's, and all it shows,
// down to the page's foot, is in sight above the status line.
TEST_F(InvoicePreview, FillsTheFrameOverTheMaximisedCustomers) {
    HWND form = nullptr;
    const HWND viewer = viewer_showing(1, "Order 27", "Page 1 of 2", form);
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(IsZoomed(viewer));
    const std::vector<HWND> clients = child_windows(frame(), "MDIClient");
    ASSERT_EQ(clients.size(), 1u);
    const auto on_display = [](HWND window) {
        RECT rect{};
        GetClientRect(window, &rect);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    const RECT area = on_display(clients.front());
    RECT shown{};
    EXPECT_TRUE(wait_until([&] {
        shown = on_display(viewer);
        return shown.left == area.left && shown.top == area.top && shown.bottom == area.bottom;
    })) << "the viewer shows "
        << shown.left << "," << shown.top << "-" << shown.bottom << " of the frame's " << area.left << "," << area.top
        << "-" << area.bottom;
    ASSERT_TRUE(page_shows("Page"));
    ASSERT_NO_FATAL_FAILURE(close_all(form));
}

// F8 on the list of customers previews the invoice of the order selected below them, as the guide on F1 says and the
// order form's F8 does, and the viewer gives the list back; so does File > Preview Invoice, for the mouse. Before, F8
// did nothing there, and later the menu had no such item: the mouse reached the invoice only through the order.
TEST_F(InvoicePreview, F8OnTheListShowsTheSelectedOrdersInvoice) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    for (const bool by_the_menu : {false, true}) {
        if (by_the_menu) {
            choose_on_keyboard('F', 'V');
        } else {
            press_on_keyboard(VK_F8);
        }
        ASSERT_TRUE(status_says("Page 1 of 1")) << (by_the_menu ? "File > Preview Invoice" : "F8");
        ASSERT_TRUE(page_shows("PO-4620"));
        ASSERT_TRUE(page_shows("$2,636.28"));
        ASSERT_NO_FATAL_FAILURE(close_viewer());
        ASSERT_TRUE(status_says("Type part of a name"));
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The invoice shown and closed again and again holds no more memory. Each showing writes its logo to a file of a new
// name, which names the picture's label; before, the label measured that name as a caption and kept its width, two
// blocks more each time.
TEST_F(InvoicePreview, ShownAgainAndAgainHoldsNoMoreMemory) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto shown_and_closed = [&](int times) {
        for (int time = 0; time < times; ++time) {
            press_on_keyboard(VK_F8);
            ASSERT_TRUE(status_says("Page 1 of 1"));
            ASSERT_NO_FATAL_FAILURE(close_viewer());
            ASSERT_TRUE(status_says("Type part of a name"));
        }
        ASSERT_TRUE(went_idle(program(), "once the viewer had closed"));
    };
    // The first showings fill what the viewer keeps from one showing to the next.
    ASSERT_NO_FATAL_FAILURE(shown_and_closed(3));
    uint64_t before = 0, after = 0;
    ASSERT_TRUE(heap_blocks_held(frame(), before));
    constexpr int times = 20;
    ASSERT_NO_FATAL_FAILURE(shown_and_closed(times));
    ASSERT_TRUE(heap_blocks_held(frame(), after));
    EXPECT_LT(after, before + times) << "held " << before << " blocks, and " << after << " after " << times
                                     << " showings more";
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The order form, hidden while the viewer shows, comes back at the size it had.
TEST_F(InvoicePreview, GivesTheOrderFormBackAsItWas) {
    const HWND form = preview(0, "Order 40");
    ASSERT_TRUE(form);
    const RECT before = form_place_;
    ASSERT_TRUE(page_says("Page 1 of 1"));
    ASSERT_TRUE(page_shows("$2,636.28"));
    // The viewer is a window of the frame, which Alt+F4 closes, once the user says so.
    press_on_keyboard(VK_F4, {VK_MENU});
    ASSERT_TRUE(message_box_says("Do you want to close the application?", "&No"));
    ASSERT_TRUE(status_says("Page 1 of 1")) << status_line();
    ASSERT_NO_FATAL_FAILURE(close_viewer());
    ASSERT_TRUE(form_back(form));
    RECT after{};
    GetWindowRect(form, &after);
    EXPECT_TRUE(EqualRect(&before, &after))
        << "the form was " << before.left << "," << before.top << "-" << before.right << "," << before.bottom
        << " and is " << after.left << "," << after.top << "-" << after.right << "," << after.bottom;
    ASSERT_NO_FATAL_FAILURE(leave(form));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Closed while maximised and opened again from the same form, the viewer comes maximised again, named in the frame's
// title, and restores to a window whose caption is in sight.
TEST_F(InvoicePreview, ComesBackMaximisedAfterClosingMaximised) {
    const HWND form = preview(1, "Order 27");
    ASSERT_TRUE(form);
    ASSERT_TRUE(page_says("Page 1 of 2"));
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).ends_with("[Report Viewer]"); })) << window_text(frame());
    ASSERT_NO_FATAL_FAILURE(close_viewer());
    ASSERT_TRUE(form_back(form));

    press_on_keyboard(VK_F8);
    ASSERT_TRUE(status_says("Page 1 of 2"));
    const HWND viewer = viewer_window();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(wait_until([&] { return IsZoomed(viewer); }));
    EXPECT_TRUE(wait_until([&] { return window_text(frame()).ends_with("[Report Viewer]"); })) << window_text(frame());

    PostMessageA(viewer, WM_SYSCOMMAND, SC_RESTORE, 0);
    // Held while the viewer is restored, the frame counts as hidden until the viewer comes into view.
    ASSERT_TRUE(wait_until([&] { return !IsZoomed(viewer) && IsWindowVisible(viewer); }));
    const std::vector<HWND> clients = child_windows(frame(), "MDIClient");
    ASSERT_EQ(clients.size(), 1u);
    RECT area{};
    RECT place{};
    GetWindowRect(clients.front(), &area);
    GetWindowRect(viewer, &place);
    EXPECT_GE(place.top, area.top) << "the caption is in sight";
    EXPECT_LT(place.bottom - place.top, area.bottom - area.top) << "restored, it is smaller than the frame";
    ASSERT_TRUE(page_shows("Page"));
    ASSERT_NO_FATAL_FAILURE(close_all(form));
}

// Where the customers' two lists stand in their window, as "left,top-right,bottom" each.
std::string lists_place(HWND customers) {
    std::string places;
    for (HWND grid : grids_down(customers)) {
        RECT place{};
        GetWindowRect(grid, &place);
        MapWindowPoints(nullptr, customers, reinterpret_cast<POINT*>(&place), 2);
        places += std::to_string(place.left) + "," + std::to_string(place.top) + "-" + std::to_string(place.right) +
                  "," + std::to_string(place.bottom) + " ";
    }
    return places;
}

// However the viewer is left, maximised or not, minimised first or not, in a frame of any size, the customers come back
// with their two lists where they stood.
TEST_F(InvoicePreview, LeavesTheCustomersListsWhereTheyStood) {
    struct Way {
        const char* name;
        std::function<void(HWND viewer)> close;
    };
    const auto minimise = [](HWND window) {
        PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(wait_until([&] { return IsIconic(window) != 0; }));
    };
    const std::vector<Way> ways = {
        {"File > Close", [this](HWND) { close_viewer(); }},
        {"Esc", [](HWND) { press_on_keyboard(VK_ESCAPE); }},
        {"Ctrl+F4", [](HWND) { press_on_keyboard(VK_F4, {VK_CONTROL}); }},
        {"its close box", [](HWND viewer) { PostMessageA(viewer, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"minimised, then closed",
         [&](HWND viewer) {
             minimise(viewer);
             PostMessageA(viewer, WM_SYSCOMMAND, SC_CLOSE, 0);
         }},
        {"the frame minimised and restored, then closed",
         [&](HWND viewer) {
             minimise(frame());
             PostMessageA(frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
             ASSERT_TRUE(wait_until([&] { return !IsIconic(frame()); }));
             press_on_keyboard(VK_ESCAPE);
             (void)viewer;
         }},
    };
    struct Frame {
        const char* name;
        int width = 0;  // 0: as it starts
        int height = 0;
        bool viewer_restored = false;
    };
    const std::vector<Frame> frames = {{"as it starts"}, {"817 by 611, the viewer restored", 817, 611, true}};
    start();
    ASSERT_FALSE(HasFatalFailure());
    for (const Frame& size : frames) {
        if (size.width) {
            // The lists give way to the smaller frame.
            const std::string larger = lists_place(customers());
            // A frame of its own size, which comes back to that size from its icon.
            if (IsZoomed(frame())) {
                PostMessageA(frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
                ASSERT_TRUE(wait_until([&] { return !IsZoomed(frame()); }));
            }
            SetWindowPos(frame(), nullptr, 0, 0, size.width, size.height, SWP_NOZORDER | SWP_NOACTIVATE);
            ASSERT_TRUE(wait_until([&] {
                RECT place{};
                GetWindowRect(frame(), &place);
                return place.right - place.left == size.width && place.bottom - place.top == size.height;
            }));
            ASSERT_TRUE(wait_until([&] { return lists_place(customers()) != larger; }));
        }
        // Settled: the desk has come to rest since, so every step of the change of size has gone through its windows
        // (the frame's bars fitted, the client's scroll bars gone) and the lists have been laid out for the last one;
        // then the same for a few looks running. Before it rests the lists can stand as for a step on the way.
        ASSERT_TRUE(went_idle(program(), "after the frame's change of size"));
        std::string before;
        int same = 0;
        ASSERT_TRUE(wait_until([&] {
            same = std::exchange(before, lists_place(customers())) == before ? same + 1 : 0;
            return same == 5;
        }));
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", " + size.name);
            const HWND form = previewed(0, "Order 40");
            ASSERT_TRUE(form);
            ASSERT_TRUE(page_says("Page 1 of 1"));
            ASSERT_TRUE(page_shows("$2,636.28"));
            const HWND viewer = viewer_window();
            ASSERT_TRUE(viewer);
            if (size.viewer_restored) {
                PostMessageA(viewer, WM_SYSCOMMAND, SC_RESTORE, 0);
                ASSERT_TRUE(wait_until([&] { return !IsZoomed(viewer) && IsWindowVisible(viewer); }));
            }
            ASSERT_NO_FATAL_FAILURE(way.close(viewer));
            ASSERT_NO_FATAL_FAILURE(viewer_gone());
            ASSERT_NO_FATAL_FAILURE(leave(form));
            ASSERT_TRUE(wait_until([&] { return lists_place(customers()) == before; }))
                << "the lists stood at " << before << "and stand at " << lists_place(customers());
        }
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The columns of the customers' table that an earlier desk made, before the printed list's keys.
constexpr const char* columns_before =
    "customer_no, name, contact, phone, email, street, city, since, credit_limit, terms, on_hold, by_email, note, "
    "search_key";

// For ask_database: a procedure that makes the customers' table again as the earlier desk made it, on the desk's own
// file or on a server, the customers in it as they were, and reports "made as before".
std::string customers_made_as_before(bool own_file) {
    const std::string text = own_file ? "char" : "varchar", day = own_file ? "datetime" : "timestamp",
                      amount = own_file ? "double" : "numeric(12,2)";
    const std::string earlier =
        "customer_no int not null primary key, name " + text + " (40) not null unique, contact " + text +
        " (30), phone " + text + " (10), email " + text + " (40), street " + text + " (40), city " + text +
        " (20), since " + day + ", credit_limit " + amount + ", terms " + text +
        " (16), on_hold int, by_email int, note " + text + " (600), search_key " + text + " (92)";
    return reports_once_committed(
        "made as before", "\n    sql create table customers_before (" + earlier +
                              ")\n    sql insert into customers_before select " + columns_before +
                              " from customers\n    sql drop table customers\n    sql create table customers (" +
                              earlier +
                              ")\n    sql insert into customers select * from customers_before\n"
                              "    sql drop table customers_before\n");
}

// For ask_database: every customer, two lines each, as the earlier desk kept them.
std::string every_customer_as_before() {
    return "proc check()\n    vars no[20], name[20](40), contact[20](30), phone[20](10), email[20](40), "
           "street[20](40), \\\n"
           "        city[20](20), since[20](20), limit[20], terms[20](16), hold[20], mail[20], note[20](255), "
           "key[20](92)\n"
           "    vars row\n"
           "    dbms alias no, name, contact, phone, email, street, city, since, limit, terms, hold, mail, note, key\n"
           "    sql select " +
           std::string(columns_before) +
           " from customers order by customer_no\n    dbms alias\n"
           "    for row = 1 while row <= 20 && no[row] != \"\" step 1\n    {\n"
           "        call report(no[row] ## \"|\" ## name[row] ## \"|\" ## contact[row] ## \"|\" ## phone[row] ## "
           "\"|\" ## \\\n"
           "            email[row] ## \"|\" ## street[row] ## \"|\" ## city[row] ## \"|\" ## since[row])\n"
           "        call report(limit[row] ## \"|\" ## terms[row] ## \"|\" ## hold[row] ## \"|\" ## mail[row] ## "
           "\"|\" ## \\\n"
           "            note[row] ## \"|\" ## key[row])\n    }\n";
}

// The customer list from the File menu, on each store: the viewer shows every city with its customers and their number,
// under the columns' headings, saves the list as PDF and prints it, and closing it goes back to the customers.
class CustomerList : public InvoicePreview, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        if (GetParam() != "Kdb") use_odbc(GetParam() == "Sqlite" ? "sqlite" : "postgres");
    }

    // Moves Alder & Finch Architects from Portland to `city` through the customer form: the city, the sixth field,
    // typed over and saved.
    void alder_and_finch_moved_to(std::string_view city) {
        const HWND form = found_customer_opened("alder", "Customer 1", "Alder & Finch Architects");
        ASSERT_TRUE(form);
        for (int field = 1; field < 6; ++field) press_on_keyboard(VK_TAB);
        ASSERT_TRUE(focus_shows("Portland"));
        ASSERT_TRUE(retyped(city));
        press_on_keyboard('T', {VK_CONTROL});
        ASSERT_TRUE(closes(form)) << boxes_and_front(program());
    }
};

TEST_P(CustomerList, ShowsEveryCityAndSavesAndPrintsIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(view_customer_list());
    for (const char* shown : {"Customers by city", "Credit limit", "Juniper Health Clinic", "1 customer", "2 customers",
                              "16 customers in all", "212,000.00"}) {
        EXPECT_TRUE(page_shows(shown)) << shown;
    }
    ASSERT_NO_FATAL_FAILURE(save_as_pdf());
    ASSERT_NO_FATAL_FAILURE(print());
    ASSERT_NO_FATAL_FAILURE(close_viewer());
    ASSERT_TRUE(status_says("Type part of a name"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The list groups the customers by their cities' letters and orders each city's customers by their names' letters,
// whatever their capitals or accents, as the list on the screen orders the names, the same on every store, whatever
// the server's collation: customers whom another program wrote, and a city that the desk saves. A store's own order
// would put small letters and accented ones after every capital, and make two cities of "salem" and "Salem"; a
// server set up for English would put A.B Trading before A&B Supplies, where the list on the screen sorts an
// ampersand before a full stop.
TEST_P(CustomerList, GroupsTheCitiesByTheirLettersOnEveryStoreWhateverTheServersCollation) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    // The desk's code page writes an E with an acute accent so.
    const std::string eclair =
                          "\xc9"
                          "clair Caf\xe9",
                      evry =
                          "\xc9"
                          "vry";
    struct Written {
        const char* name;
        std::string city;  // empty for none
    };
    const std::vector<Written> written = {
        {"Zeta Books", "Eugene"},    {"Harbor Books West", "Fresno"},
        {"Harbor Books", "Fresno"},  {"Sequoia Deli", "Salem"},
        {"deVries Bakery", "salem"}, {eclair.c_str(), "Salem"},
        {"Atelier Nord", evry},      {"Nomad Supply", ""},
        {"A.B Trading", "Eugene"},   {"A&B Supplies", "Eugene"},
    };
    // Beside the sample's first customer, Alder & Finch Architects in Portland: written with the search key, by which
    // the desk finds them, but none of the list's.
    std::string statements = "\n    sql delete from customers where customer_no > 1";
    for (size_t at = 0; at < written.size(); ++at) {
        const Written& customer = written[at];
        std::string key = customer.name;
        std::ranges::transform(key, key.begin(), [](unsigned char letter) { return std::toupper(letter); });
        statements += "\n    sql insert into customers (customer_no, name, city, credit_limit, search_key) values (" +
                      std::to_string(at + 2) + ", '" + customer.name + "', " +
                      (customer.city.empty() ? std::string("null") : "'" + customer.city + "'") + ", 1000, '" + key +
                      "')";
    }
    ASSERT_EQ(ask_database(reports_once_committed("kept", statements + "\n")), "kept\r\n");
    launch();
    ASSERT_NO_FATAL_FAILURE(started(false));
    ASSERT_TRUE(shows(customers(), "11 found"));

    // The cities' headings and the customers' names, as the page shows them from its top down.
    std::vector<std::string> wanted;
    for (const Written& customer : written) wanted.emplace_back(customer.name);
    for (const char* shown : {"Alder & Finch Architects", "Portland", "Eugene", "Fresno", "salem", "Salem", "SALEM",
                              "No city given", "Quill Supply"})
        wanted.emplace_back(shown);
    wanted.push_back(evry);
    const auto page_reads = [&] {
        std::vector<std::pair<RECT, std::string>> shown;
        for (HWND window : child_windows(GetForegroundWindow())) {
            std::string text = shown_text(window);
            if (!IsWindowVisible(window) || std::ranges::find(wanted, text) == wanted.end()) continue;
            RECT place{};
            GetWindowRect(window, &place);
            shown.emplace_back(place, std::move(text));
        }
        std::ranges::sort(shown, [](const auto& one, const auto& other) {
            return std::pair(one.first.top, one.first.left) < std::pair(other.first.top, other.first.left);
        });
        std::vector<std::string> texts;
        for (auto& [place, text] : shown) texts.push_back(std::move(text));
        return texts;
    };
    const auto lists = [&](const std::vector<std::string>& expected) {
        if (wait_until([&] { return page_reads() == expected; })) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure() << "the page reads";
        for (const std::string& text : page_reads()) failure << " | " << text;
        return failure;
    };
    const auto listed = [&](const std::vector<std::string>& expected) {
        press_on_keyboard('F', {VK_MENU});
        press_on_keyboard('L');
        ASSERT_TRUE(status_says("Page 1 of 1"));
        EXPECT_TRUE(lists(expected));
        ASSERT_NO_FATAL_FAILURE(close_viewer());
    };
    ASSERT_NO_FATAL_FAILURE(
        listed({"No city given", "Nomad Supply", "Eugene", "A&B Supplies", "A.B Trading", "Zeta Books", evry,
                "Atelier Nord", "Fresno", "Harbor Books", "Harbor Books West", "Portland", "Alder & Finch Architects",
                "salem", "deVries Bakery", eclair, "Sequoia Deli"}));

    // Alder & Finch Architects moved to SALEM by the desk. The city's heading is then theirs, the first of its
    // customers.
    ASSERT_NO_FATAL_FAILURE(alder_and_finch_moved_to("SALEM"));
    ASSERT_NO_FATAL_FAILURE(listed({"No city given", "Nomad Supply", "Eugene", "A&B Supplies", "A.B Trading",
                                    "Zeta Books", evry, "Atelier Nord", "Fresno", "Harbor Books", "Harbor Books West",
                                    "SALEM", "Alder & Finch Architects", "deVries Bakery", eclair, "Sequoia Deli"}));

    // Quill Supply, saved by the desk without a city, comes with Nomad Supply, whom another program wrote without one:
    // the keys that the desk makes again before it prints are those that its form made.
    const HWND quill = new_customer_named("Quill Supply");
    ASSERT_TRUE(quill);
    ASSERT_TRUE(closes(quill)) << boxes_and_front(program());
    ASSERT_NO_FATAL_FAILURE(
        listed({"No city given", "Nomad Supply", "Quill Supply", "Eugene", "A&B Supplies", "A.B Trading", "Zeta Books",
                evry, "Atelier Nord", "Fresno", "Harbor Books", "Harbor Books West", "SALEM",
                "Alder & Finch Architects", "deVries Bakery", eclair, "Sequoia Deli"}));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// A database that an earlier desk made keeps its customers without the list's keys. The desk gives them the keys'
// columns as it starts, on the desk's own file, to whose tables the built-in database adds no column, by moving the
// customers over to a table of the new form: every customer is kept as they were, and the desk then saves them and
// prints the list, which groups a city that the desk saves in other capitals with the city as the older desk kept it.
// Before, such a file could save no customer and print no list.
TEST_P(CustomerList, AnEarlierDesksCustomersAreKeptAndSavedAndListed) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(customers_made_as_before(GetParam() == "Kdb")), "made as before\r\n");
    const std::string every_customer = every_customer_as_before();
    const std::string kept = ask_database(every_customer);
    ASSERT_EQ(std::ranges::count(kept, '\n'), 32) << kept;

    launch();
    ASSERT_NO_FATAL_FAILURE(started());
    EXPECT_EQ(ask_database(every_customer), kept);
    // The desk's own file moved them through a copy, which is gone.
    EXPECT_EQ(ask_database("proc check()\n    call report(\"copy \" ## (copy_found() == 1))\n\nproc copy_found()\n"
                           "    vars status\n    dbms retvar status\n    sql select count(*) from customers_moved\n"
                           "    return 1\n"),
              "copy 0\r\n");

    // Alder & Finch Architects moved to BOISE, where Cedar Ridge School is, by the desk.
    ASSERT_NO_FATAL_FAILURE(alder_and_finch_moved_to("BOISE"));
    EXPECT_EQ(ask_database(reports_the_value("city(20)", "select city from customers where customer_no = 1")),
              "BOISE\r\n");
    press_on_keyboard('F', {VK_MENU});
    press_on_keyboard('L');
    ASSERT_TRUE(status_says("Page 1 of 1"));
    // The city's heading is its first customer's; one city of two customers, not two of one.
    EXPECT_TRUE(page_shows("16 customers in all"));
    ASSERT_TRUE(page_shows("BOISE"));
    for (HWND window : child_windows(GetForegroundWindow())) EXPECT_NE(shown_text(window), "Boise");
    ASSERT_NO_FATAL_FAILURE(close_viewer());
    ASSERT_NO_FATAL_FAILURE(quit());
}

// An earlier desk's file that opens for reading only, here while another program holds it, cannot move its customers
// over: the desk says so in its own words, and what to do, and does not start, the file as it was; the next start
// that writes the file moves them. Before, the desk started and its list said "Database error", listing nobody.
TEST_F(InvoicePreview, AnEarlierDesksFileThatOnlyReadsMovesOnTheNextStartThatWrites) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_EQ(ask_database(customers_made_as_before(true)), "made as before\r\n");
    const std::string every_customer = every_customer_as_before();
    const std::string kept = ask_database(every_customer);
    ASSERT_EQ(std::ranges::count(kept, '\n'), 32) << kept;
    {
        const OwnedHandle reader = read_elsewhere("orders.db", FILE_SHARE_READ);
        ASSERT_TRUE(reader);
        launch();
        const std::optional<std::string> said = box_read_and_answered("The customers of orders.db are still to move");
        ASSERT_TRUE(said) << boxes_and_front(program());
        EXPECT_THAT(*said, testing::HasSubstr("The file orders.db cannot be written."));
        EXPECT_THAT(*said, testing::HasSubstr("start the desk again: the customers move over then. Nothing in the "
                                              "file has changed."));
        EXPECT_TRUE(program().wait_for_exit());
    }
    EXPECT_EQ(ask_database(every_customer), kept);
    launch();
    ASSERT_NO_FATAL_FAILURE(started());
    EXPECT_EQ(ask_database(every_customer), kept);
    ASSERT_TRUE(search("alder", "1 found"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The viewer puts the other windows aside while it is open. Closing it brings Customers and Sales back as the user
// had cascaded or tiled them: Customers, which starts maximised, is not maximised again, nor Sales with it. The
// viewer, last closed maximised over the maximised Customers, comes maximised over the arranged windows too, and
// closing it does not hand its maximised state to Sales, which takes the input.
TEST_F(InvoicePreview, TheCascadedOrTiledWindowsComeBackAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(view_customer_list());
    const HWND first = viewer_window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(wait_until([&] { return IsZoomed(first); }));
    ASSERT_NO_FATAL_FAILURE(close_viewer());
    ASSERT_TRUE(sales_by_f6());
    const HWND sales = sales_window(frame());

    const auto same_size = [](const RECT& one, const RECT& other) {
        return one.right - one.left == other.right - other.left && one.bottom - one.top == other.bottom - other.top;
    };
    struct Arrangement {
        const char* name;
        char key;
        // Whether the windows, neither maximised, stand so. Before the arrangement is done, they can stand as they
        // come back from being maximised, each as large as it was left.
        std::function<bool(const RECT& customers, const RECT& sales)> done;
    };
    const std::vector<Arrangement> arrangements = {
        {"cascaded", 'C',
         [&](const RECT& customers, const RECT& sales) {
             // Sales below and to the right of Customers, as large as it.
             return sales.left > customers.left && sales.top > customers.top && same_size(customers, sales);
         }},
        {"tiled", 'T',
         [](const RECT& customers, const RECT& sales) {
             RECT common{};
             return !IntersectRect(&common, &customers, &sales) && customers.top == sales.top;
         }},
    };
    const auto state = [](HWND window) {
        RECT now{};
        GetWindowRect(window, &now);
        return std::string(IsWindowVisible(window) ? "shown" : "hidden") + (IsZoomed(window) ? " maximised" : "") +
               " at " + std::to_string(now.left) + "," + std::to_string(now.top) + " " +
               std::to_string(now.right - now.left) + "x" + std::to_string(now.bottom - now.top);
    };
    const auto stands_at = [](HWND window, const RECT& place) {
        RECT now{};
        return IsWindowVisible(window) && !IsZoomed(window) && GetWindowRect(window, &now) && EqualRect(&now, &place);
    };
    for (const Arrangement& arrangement : arrangements) {
        SCOPED_TRACE(arrangement.name);
        choose_on_keyboard('W', arrangement.key);
        RECT customers_place{};
        RECT sales_place{};
        ASSERT_TRUE(wait_until([&] {
            return !IsZoomed(customers()) && !IsZoomed(sales) && GetWindowRect(customers(), &customers_place) &&
                   GetWindowRect(sales, &sales_place) && arrangement.done(customers_place, sales_place);
        })) << state(customers())
            << "; " << state(sales);
        const auto both_shown = [&] {
            return stands_at(customers(), customers_place) && stands_at(sales, sales_place);
        };
        const std::string before = state(customers()) + "; " + state(sales);

        ASSERT_NO_FATAL_FAILURE(view_customer_list());
        ASSERT_TRUE(page_shows("Customers by city"));
        const HWND viewer = viewer_window();
        ASSERT_TRUE(viewer);
        EXPECT_TRUE(wait_until([&] { return IsZoomed(viewer); })) << "the viewer comes at its first size";

        ASSERT_NO_FATAL_FAILURE(close_viewer());
        ASSERT_TRUE(wait_until(both_shown))
            << "Customers and Sales were " << before << ", and are " << state(customers()) << "; " << state(sales);
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The window of the viewer's page that shows `text`, and the places of the other texts on the page, with what each
// shows; nothing while no window shows `text`.
struct PageTexts {
    RECT own{};
    std::vector<std::pair<std::string, RECT>> others;
};
std::optional<PageTexts> page_texts_beside(std::string_view text) {
    HWND own = nullptr;
    for (HWND window : child_windows(GetForegroundWindow()))
        if (shown_text(window) == text) own = window;
    if (!own) return std::nullopt;
    PageTexts texts;
    GetWindowRect(own, &texts.own);
    for (HWND window : child_windows(GetParent(own))) {
        const std::string shown = shown_text(window);
        RECT place{};
        if (window != own && !shown.empty() && GetWindowRect(window, &place)) texts.others.emplace_back(shown, place);
    }
    return texts;
}

// Where the display shows the logo's frame, which nothing else has the colour of.
std::optional<RECT> logo_place() {
    constexpr COLORREF logo_frame = RGB(31, 58, 104);
    const Picture screen = Picture::of_screen();
    std::optional<RECT> place;
    for (LONG y = 0; y < screen.height(); ++y) {
        for (LONG x = 0; x < screen.width(); ++x) {
            if (screen.at({x, y}) != logo_frame) continue;
            if (!place) place = RECT{x, y, x + 1, y + 1};
            place = RECT{std::min(place->left, x), std::min(place->top, y), std::max(place->right, x + 1),
                         std::max(place->bottom, y + 1)};
        }
    }
    return place;
}

// The middle of a text's window, where its letters are: the windows of the lines above and below it can reach a
// little into it.
RECT letters_of(RECT place) {
    const LONG quarter = (place.bottom - place.top) / 4;
    InflateRect(&place, 0, -quarter);
    return place;
}

// The text's window on the viewer's page, at actual size, meets no other text there, and on the invoice not the logo.
::testing::AssertionResult meets_nothing(std::string_view text, bool beside_the_logo) {
    std::optional<PageTexts> texts;
    if (!wait_until([&] { return (texts = page_texts_beside(text)).has_value(); }))
        return ::testing::AssertionFailure() << "the page shows no \"" << text << '"';
    RECT common{};
    const RECT own = letters_of(texts->own);
    for (const auto& [shown, place] : texts->others) {
        const RECT theirs = letters_of(place);
        if (IntersectRect(&common, &own, &theirs))
            return ::testing::AssertionFailure() << "it runs into \"" << shown << '"';
    }
    if (!beside_the_logo) return ::testing::AssertionSuccess();
    const std::optional<RECT> logo = logo_place();
    if (!logo) return ::testing::AssertionFailure() << "the page shows no logo";
    if (IntersectRect(&common, &own, &*logo)) return ::testing::AssertionFailure() << "it runs under the logo";
    return ::testing::AssertionSuccess();
}

// A customer's name of forty of the widest letters, wider than its forty columns, runs into nothing on the invoice,
// neither the logo nor the order's date, nor on the customer list into its credit limit; the heading of their orders
// shows it whole. Before, the name ran under the logo and the date, and into the credit limit, and the heading cut it
// at its edge.
TEST_F(InvoicePreview, ANameOfWideLettersRunsIntoNothingOnTheInvoiceOrTheCustomerList) {
    const std::string name(40, 'W');
    ASSERT_NO_FATAL_FAILURE(changed_by("update customers set name = '" + name + "' where customer_no = 1"));
    ASSERT_NO_FATAL_FAILURE(start());
    // The desk has made the search key again from the name.
    ASSERT_TRUE(search("wwww", "1 found"));
    ASSERT_TRUE(shows(customers(), "Orders of " + name));
    HWND heading = nullptr;
    for (HWND window : child_windows(customers()))
        if (shown_text(window) == "Orders of " + name) heading = window;
    ASSERT_TRUE(heading);
    const Picture shown = Picture::of_screen(heading);
    const COLORREF ground = shown.at({shown.width() - 1, shown.height() / 2});
    LONG ink_end = 0;
    for (LONG x = 0; x < shown.width(); ++x) {
        for (LONG y = 0; y < shown.height(); ++y)
            if (shown.at({x, y}) != ground) ink_end = x;
    }
    constexpr LONG room_to_spare = 10;
    EXPECT_LT(ink_end, shown.width() - room_to_spare) << "the heading's text reaches its edge";

    const HWND form = newest_invoice_at_its_size();
    ASSERT_TRUE(form);
    EXPECT_TRUE(meets_nothing(name, true)) << "on the invoice";
    ASSERT_NO_FATAL_FAILURE(close_viewer());
    ASSERT_NO_FATAL_FAILURE(leave(form));

    ASSERT_NO_FATAL_FAILURE(view_customer_list());
    choose_on_keyboard('V', 'A');
    ASSERT_TRUE(page_shows("Customers by city"));
    EXPECT_TRUE(meets_nothing(name, false)) << "on the customer list";
    ASSERT_NO_FATAL_FAILURE(close_viewer());
    ASSERT_NO_FATAL_FAILURE(quit());
}

// An order's reference of twenty of the widest letters, wider than its twenty columns, ends on the invoice where the
// figures do, inside the page's margin, and runs into nothing, the logo neither; saved as PDF it ends there too, as
// the check beside the test reads the document. Before, it ran on past the margin to the page's edge.
TEST_F(InvoicePreview, AReferenceOfWideLettersEndsWhereTheFiguresDo) {
    const std::string reference(20, 'W');
    ASSERT_NO_FATAL_FAILURE(changed_by("update orders set reference = '" + reference + "' where order_no = 40"));
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = newest_invoice_at_its_size();
    ASSERT_TRUE(form);
    EXPECT_TRUE(meets_nothing(reference, true));
    const std::optional<PageTexts> texts = page_texts_beside(reference);
    ASSERT_TRUE(texts);
    const auto heading =
        std::ranges::find(texts->others, std::string("Amount"), [](const auto& text) { return text.first; });
    ASSERT_NE(heading, texts->others.end());
    EXPECT_NEAR(texts->own.right, heading->second.right, 1) << "the reference ends elsewhere than the figures";
    ASSERT_NO_FATAL_FAILURE(save_as_pdf());
    ASSERT_NO_FATAL_FAILURE(close_all(form));
}

// The last column of the display that the window of the page's text, or its letters drawn past it, ink dark; nothing
// while no window shows the text or it inks nothing.
std::optional<LONG> ink_end_of(std::string_view text) {
    const std::optional<PageTexts> texts = page_texts_beside(text);
    if (!texts) return std::nullopt;
    constexpr LONG past_the_window = 8;
    RECT letters = letters_of(texts->own);
    letters.right += past_the_window;
    const Picture shown = Picture::of_screen().part(letters);
    std::optional<LONG> end;
    for (LONG x = 0; x < shown.width(); ++x) {
        for (LONG y = 0; y < shown.height(); ++y) {
            const COLORREF pixel = shown.at({x, y});
            if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 128) end = letters.left + x;
        }
    }
    return end;
}

using HeadedColumn = std::pair<std::string_view, std::vector<std::string_view>>;

// Each heading's letters end where those of the figures under it do, within a pixel.
void headings_end_with_their_figures(std::span<const HeadedColumn> columns) {
    for (const auto& [heading, figures] : columns) {
        std::optional<LONG> heading_end;
        ASSERT_TRUE(wait_until([&] { return (heading_end = ink_end_of(heading)).has_value(); })) << heading;
        for (const std::string_view figure : figures) {
            std::optional<LONG> figure_end;
            ASSERT_TRUE(wait_until([&] { return (figure_end = ink_end_of(figure)).has_value(); })) << figure;
            EXPECT_NEAR(*heading_end, *figure_end, 1) << heading << " beside " << figure;
        }
    }
}

// Shown whole, at a size some points smaller than their own, the invoice's and the customer list's headings end where
// their figures do, as at their size. Before, "Quantity", "Amount" and "Credit limit" ran 3 or 4 pixels past their
// figures: their letters, drawn at that size, reach farther than the face measures them.
TEST_F(InvoicePreview, TheHeadingsEndWhereTheirFiguresDoOnThePageShownWhole) {
    ASSERT_NO_FATAL_FAILURE(start());
    const HWND form = previewed(0, "Order 40");
    ASSERT_TRUE(form);
    ASSERT_TRUE(page_says("Page 1 of 1"));
    choose_on_keyboard('V', 'W');
    ASSERT_TRUE(page_shows("$2,636.28"));
    EXPECT_TRUE(logo_shows());
    const HeadedColumn invoice[] = {
        {"Quantity", {"3", "4"}},
        {"Price", {"615.00", "149.00"}},
        {"Amount", {"1,845.00", "596.00"}},
    };
    ASSERT_NO_FATAL_FAILURE(headings_end_with_their_figures(invoice));
    ASSERT_NO_FATAL_FAILURE(close_viewer());
    ASSERT_NO_FATAL_FAILURE(leave(form));

    ASSERT_NO_FATAL_FAILURE(view_customer_list());
    choose_on_keyboard('V', 'W');
    ASSERT_TRUE(page_shows("212,000.00"));
    const HeadedColumn customer_list[] = {{"Credit limit", {"212,000.00", "30,000.00"}}};
    ASSERT_NO_FATAL_FAILURE(headings_end_with_their_figures(customer_list));
    ASSERT_NO_FATAL_FAILURE(close_viewer());
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Clicks the window's scroll bar on its track beside its far arrow, a page at a time, as often as the longest page
// needs to be scrolled to its end: a click on the thumb come to the end moves nothing.
void page_to_the_end(HWND window, int bar) {
    RECT client{};
    GetClientRect(window, &client);
    const POINT track = bar == SB_HORZ ? POINT{client.right - GetSystemMetrics(SM_CXHSCROLL) - 3,
                                               client.bottom + GetSystemMetrics(SM_CYHSCROLL) / 2}
                                       : POINT{client.right + GetSystemMetrics(SM_CXVSCROLL) / 2,
                                               client.bottom - GetSystemMetrics(SM_CYVSCROLL) - 3};
    constexpr int pages = 8;
    for (int page = 0; page < pages; ++page) click(window, track);
}

// Whether the window's client area shows a dark line along most of one of its columns (or rows) within `within` pixels
// of its right (or bottom) edge.
bool edge_line_shows(HWND window, bool vertical, LONG within) {
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const Picture shown = Picture::of_screen().part(client);
    const LONG along = vertical ? shown.height() : shown.width();
    const LONG across = vertical ? shown.width() : shown.height();
    for (LONG at = std::max<LONG>(across - within, 0); at < across; ++at) {
        LONG dark = 0;
        for (LONG step = 0; step < along; ++step) {
            const COLORREF pixel = shown.at(vertical ? POINT{at, step} : POINT{step, at});
            if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 128) ++dark;
        }
        if (dark * 2 > along) return true;
    }
    return false;
}

// At its size in a window smaller than the page, the page's right and bottom frame lines come into sight once the
// scroll bars are taken to their ends, as the arrow keys bring them. Before, the bars stopped a pixel or two short,
// and the lines stayed under them.
TEST_F(InvoicePreview, TheScrollBarsReachThePagesEdgesAtItsSize) {
    HWND form = nullptr;
    const HWND viewer = viewer_showing(0, "Order 40", "Page 1 of 1", form);
    ASSERT_TRUE(viewer);
    PostMessageA(viewer, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(wait_until([&] { return !IsZoomed(viewer) && IsWindowVisible(viewer); }));
    choose_on_keyboard('V', 'A');
    ASSERT_TRUE(page_shows("$2,636.28"));
    constexpr LONG near_the_edge = 12;
    ASSERT_FALSE(edge_line_shows(viewer, true, near_the_edge)) << "the page's right edge shows before the scroll";
    page_to_the_end(viewer, SB_HORZ);
    EXPECT_TRUE(wait_until([&] { return edge_line_shows(viewer, true, near_the_edge); }))
        << "the page's right edge shows";
    page_to_the_end(viewer, SB_VERT);
    EXPECT_TRUE(wait_until([&] { return edge_line_shows(viewer, false, near_the_edge); }))
        << "the page's bottom edge shows";
    EXPECT_TRUE(edge_line_shows(viewer, true, near_the_edge)) << "the page's right edge still shows";
    ASSERT_NO_FATAL_FAILURE(close_all(form));
}

INSTANTIATE_TEST_SUITE_P(OnEveryStore, CustomerList, ::testing::Values("Kdb", "Sqlite", "Postgres"),
                         [](const auto& store) { return store.param; });

}  // namespace
}  // namespace kov::test
