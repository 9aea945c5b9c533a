// The report viewer's window in kovrun, as the user sees it: the fonts of a page's texts, the window's title, and
// scrolling over a page taller than the window.
#include <windows.h>

#include <commctrl.h>
#include <ddeml.h>
#include <gtest/gtest.h>
#include <winspool.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "kovchart/chart_file.h"
#include "mswin/input/type_ahead.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "rw/output/metafile_pages.h"
#include "rw/pictures/pictures.h"
#include "rw/report_tables.h"
#include "rw_windows/printer_calls.h"
#include "rw_windows/test_printer.h"
#include "support/temporary_folder.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/keys_ahead_of_a_run.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"
#include "support/windows/short_report.h"
#include "widgets/text/text_control.h"

namespace kov::test {
namespace {

constexpr int per_line = 10;
constexpr int spacing = 8;  // columns from one text to the next
constexpr int line_twips = 240;

std::string text_at(int page, int line, int column) {
    char text[16];
    std::snprintf(text, sizeof text, "p%dl%02dc%d", page, line, column);
    return text;
}

// A line of texts in one font.
void put_texts(rw_device_rec* device, int page, int line, const rw_page_spec& twips, const std::string& face) {
    for (int column = 0; column < per_line; ++column) {
        rw_output_item item = page_text(column * spacing, text_at(page, line, column), face, line_twips);
        rw_device_put_item(device, item, twips);
    }
}

// Pages of `lines` lines of texts in one font, in `orientation` (-1: the printer's), on `paper`.
bool write_pages(const std::string& path, int pages, int lines, const std::string& face = "Arial",
                 int32_t orientation = -1, const char* paper = "8.5 x 11in") {
    return write_metafile(
        path, paper, pages, lines, line_twips,
        [&](rw_device_rec* device, int page, int line, const rw_page_spec& twips) {
            put_texts(device, page, line, twips, face);
        },
        orientation);
}

constexpr int wide_spacing = 13;  // columns from one text to the next across a wide page

// Pages of `lines` lines of texts across paper 14 inches wide, lying on its side.
bool write_wide_pages(const std::string& path, int pages, int lines) {
    return write_metafile(path, "14 x 8.5in", pages, lines, line_twips,
                          [&](rw_device_rec* device, int page, int line, const rw_page_spec& twips) {
                              for (int column = 0; column < per_line; ++column) {
                                  rw_output_item item = page_text(column * wide_spacing, text_at(page, line, column),
                                                                  "Arial", line_twips);
                                  rw_device_put_item(device, item, twips);
                              }
                          });
}

// How far down its line a rule runs, in hundredths of the line: through the middle of the line's texts.
constexpr int rule_depth = 50;
constexpr int rule_columns = 80;

// One page of `lines` lines whose texts a rule crosses on every line, as a rule written on a text's line does.
bool write_ruled_page(const std::string& path, int lines, const std::string& face) {
    return write_metafile(path, "8.5 x 11in", 1, lines, line_twips,
                          [&](rw_device_rec* device, int page, int line, const rw_page_spec& twips) {
                              put_texts(device, page, line, twips, face);
                              rw_output_item rule;
                              rule.flags = rw_item_flag::box;
                              rule.y = rule_depth;
                              rule.width = rule_columns * 100;
                              rule.width_chars = rule.printed_width = rule_columns;
                              rule.char_width = 144;
                              rule.line_height = line_twips;
                              rule.data = rw_line_data{.kind = rw_line_kind::horizontal, .width = 1};
                              rw_device_put_item(device, rule, twips);
                          });
}

// A bordered screen titled `title` whose one text field `field` takes the cursor, with its `settings` and `keys`.
std::string keyed_screen(std::string_view title, std::string_view field, std::string_view keys,
                         std::string_view settings = "") {
    std::string toml = "\ntitle = \"";
    toml.append(title).append("\"\nborder = true\nfield = [{name = \"").append(field);
    toml.append("\", type = \"single_line_text\", line = 1, column = 1, length = 20}]\n");
    toml.append(settings).append("\n[keys]\n").append(keys).append("\n");
    return toml;
}

// The first screen, "Ready": one field, the settings (TOML lines) and the key bindings (lines of its [keys]).
std::string ready_screen(std::string_view keys, std::string_view settings = "") {
    return keyed_screen("Ready", "f", keys, settings);
}

constexpr std::string_view view_key = R"(PF2 = '^sm_rw_play_metafile("pages.rwm view")')";
const std::string first_screen = ready_screen(view_key);

// A label window of the page, and where it stands on the display.
struct Shown {
    HWND window = nullptr;
    RECT place{};
};

LONG height_of(const Shown& shown) { return shown.place.bottom - shown.place.top; }

// A screen that plays a long document to a text file on F4, opened on F3 of "Ready".
constexpr std::string_view play_long_run_key =
    R"(PF4 = '^sm_rw_play_metafile("pages.rwm driver=text output=played.txt overwrite")')";
const std::string runs_screen = keyed_screen("Runs", "g", play_long_run_key);

// "Ready", which plays a long document to a text file on F4.
const std::string long_run_screen = ready_screen(play_long_run_key);

// The text of the frame's status bar; empty while it has none.
std::string status_bar_text(HWND frame) {
    const std::vector<HWND> bars = child_windows(frame, "msctls_statusbar32");
    return bars.empty() ? std::string() : window_text(bars.front());
}

class DdeCommands;

class ViewerWindow : public KovrunTest {
protected:
    // Whether the only text field of `screen` comes to hold `text` and the blanks that fill it, or with
    // `FieldText::start` `text` followed by anything; a failure says what it holds.
    enum class FieldText { whole, start };
    static ::testing::AssertionResult field_comes_to_hold(HWND screen, std::string_view text,
                                                          FieldText match = FieldText::whole) {
        const std::vector<HWND> fields = child_windows(screen, text_window_class);
        if (fields.size() != 1) return ::testing::AssertionFailure() << fields.size() << " text fields";
        const auto holds = [&] {
            const std::string held = window_text(fields.front());
            return match == FieldText::start ? held.starts_with(text)
                                             : held.substr(0, held.find_last_not_of(' ') + 1) == text;
        };
        if (wait_until(holds)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the field holds \"" << window_text(fields.front()) << "\"";
    }

    void show(int pages, int lines, const std::string& face = "Arial", const std::string& from = first_screen) {
        ASSERT_TRUE(write_pages("pages.rwm", pages, lines, face));
        ASSERT_NO_FATAL_FAILURE(open_viewer(from));
    }

    // Opens the viewer on what "pages.rwm" holds, from `from`, a "Ready" screen that opens it on F2; `first_key`,
    // unless 0, is pressed on "Ready" before.
    void open_viewer(const std::string& from = first_screen, int first_key = 0) {
        ASSERT_NO_FATAL_FAILURE(start(from));
        ASSERT_TRUE(screen("Ready"));
        if (first_key != 0) press_key(first_key);
        press_key(VK_F2);
        ASSERT_TRUE(wait_until([&] {
            for (HWND window : {frame(), GetForegroundWindow()})
                if (HWND text = child_with_text(window, text_at(1, 0, 0))) viewer_ = GetParent(text);
            return viewer_ != nullptr;
        }));
    }

    // From "Ready", plays a long document of `pages` to a text file: the progress window's Cancel.
    HWND start_long_run(int pages) {
        if (!write_pages("pages.rwm", pages, 40)) return nullptr;
        start(long_run_screen);
        if (::testing::Test::HasFatalFailure() || !screen("Ready")) return nullptr;
        press_key(VK_F4);
        return progress_cancel();
    }

    // The Cancel of the progress window once that comes to the front; null when it does not.
    HWND progress_cancel() {
        HWND cancel = nullptr;
        if (!wait_until([&] { return (cancel = child_with_text(GetForegroundWindow(), "Cancel")) != nullptr; }))
            return nullptr;
        return cancel;
    }

    // From "Runs", over "Ready", plays a long document of `pages`: the progress window's Cancel once the window has
    // been up for the settling time, so that Esc works it.
    HWND start_long_run_from_runs(int pages) {
        if (!write_pages("pages.rwm", pages, 40)) return nullptr;
        add_screen("runs", runs_screen);
        start(ready_screen(R"(PF3 = "&runs")"));
        if (::testing::Test::HasFatalFailure() || !screen("Ready")) return nullptr;
        press_key(VK_F3);
        if (!screen("Runs")) return nullptr;
        press_key(VK_F4);
        const HWND cancel = progress_cancel();
        if (!cancel) return nullptr;
        const DWORD shown = GetTickCount();
        return wait_until([&] { return GetTickCount() - shown > type_ahead_settling_time; }) ? cancel : nullptr;
    }

    // Whether Esc is free for a hot key: kovrun has not taken it, as it does once the progress window has settled and
    // while it is in front.
    static bool escape_is_free() {
        constexpr int probe = 1;
        if (!RegisterHotKey(nullptr, probe, 0, VK_ESCAPE)) return false;
        UnregisterHotKey(nullptr, probe);
        return true;
    }

    // Runs `meanwhile` while kovrun's thread, that of `window`, is held, at a moment when Esc is its hot key.
    static void while_kovrun_holds_escape(HWND window, const std::function<void()>& meanwhile) {
        std::optional<HeldThread> held;
        ASSERT_TRUE(wait_until([&] {
            held.emplace(window);
            if (*held && !escape_is_free()) return true;
            held.reset();
            return false;
        })) << "kovrun never took Esc for its Cancel";
        meanwhile();
    }

    // From "Ready" opens "Runs" (added by the test), connects `commands` to it and starts its long run with F4: the
    // progress window's Cancel, or null.
    HWND open_runs_and_start_long_run(DdeCommands& commands);
    // The pages of the long document that the run which asks plays.
    static constexpr int asking_run_pages = 2000;
    // A run that asks, begun: its progress window's Cancel (null when it did not begin) and when that window showed.
    struct AskingRun {
        HWND cancel = nullptr;
        DWORD shown = 0;
    };
    // The same for the long document, where `commands` can run "ask", which asks "Go on?" in a Yes and No box titled
    // "Held" and titles the frame "answer" and the box's answer. The settling of keys typed ahead counts from `shown`.
    AskingRun start_long_run_that_asks(DdeCommands& commands);

    // The keys typed ahead since the progress window of `cancel` showed at `shown` settle. A message box that
    // `commands` open over it sets them aside; Esc answers the box, `after_box` runs while the run goes on, and a
    // further Esc stops the run.
    void set_keys_aside_and_stop_run(DdeCommands& commands, HWND cancel, DWORD shown,
                                     const std::function<void()>& after_box = {});

    // "Runs" is still open and reads the keys: an Esc left over would be read before this one and close it.
    void expect_runs_reads_keys() {
        type_text("z");
        const HWND runs = screen("Runs");
        ASSERT_TRUE(runs);
        EXPECT_TRUE(field_comes_to_hold(runs, "z", FieldText::start));
    }

    // From "Ready", runs the report "long" of `rows` rows with view on F2, until its first page shows in the viewer.
    void view_live_run(int rows);
    // The same with the report "long" given.
    void view_live_report(const std::string& report);

    // The print dialog that a print opened, and its Print to file box; false when it does not show.
    static bool print_dialog_shows(HWND& dialog, HWND& to_file) {
        return wait_until([&] {
            dialog = child_with_text(nullptr, "Print");
            return dialog && (to_file = child_with_text(dialog, "Print to fi&le")) != nullptr;
        });
    }

    // Ticks the print dialog's Print to file, where it is not ticked, and confirms the dialog.
    static void print_to_file(HWND dialog, HWND to_file) {
        if (SendMessageA(to_file, BM_GETCHECK, 0, 0) != BST_CHECKED) click(to_file);
        ASSERT_TRUE(wait_until([&] { return SendMessageA(to_file, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
        click(child_with_text(dialog, "OK"));
    }

    // File > Print, with Print to file ticked in the print dialog, which shows it unticked, and the dialog confirmed.
    void print_to_file_from_the_menu() {
        choose_on_keyboard('F', 'P');
        HWND dialog = nullptr;
        HWND to_file = nullptr;
        ASSERT_TRUE(print_dialog_shows(dialog, to_file));
        ASSERT_EQ(SendMessageA(to_file, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        ASSERT_NO_FATAL_FAILURE(print_to_file(dialog, to_file));
    }

    std::string viewer_status() { return status_bar_text(frame()); }

    // Two pages on show, at the first, and File > Print with Print to file ticked.
    void print_to_file_at_the_first_of_two_pages() {
        ASSERT_NO_FATAL_FAILURE(show(2, 5));
        ASSERT_TRUE(wait_until([&] { return viewer_status().starts_with("Page 1 of 2"); })) << viewer_status();
        ASSERT_NO_FATAL_FAILURE(print_to_file_from_the_menu());
    }

    // File > Print once more: the dialog's Print to file is `ticked` as the last print left it.
    void print_dialog_again(HWND& dialog, HWND& to_file, LRESULT ticked) {
        choose_on_keyboard('F', 'P');
        ASSERT_TRUE(print_dialog_shows(dialog, to_file));
        ASSERT_EQ(SendMessageA(to_file, BM_GETCHECK, 0, 0), ticked) << "the dialog keeps the choice";
    }

    // Cancels "Print To File", which the print asks for, and waits until it has gone; `picture`, where given, keeps
    // what it showed.
    void cancel_print_to_file(const char* picture = nullptr) {
        const HWND file_screen = screen("Print To File");
        ASSERT_TRUE(file_screen);
        if (picture) keep_picture(picture);
        press_key(VK_ESCAPE);
        ASSERT_TRUE(wait_until([&] { return !IsWindow(file_screen) || !IsWindowVisible(file_screen); }));
    }

    // Names `file` of the program's folder in "Print To File", which the print asks for, and waits until the printed
    // document there is whole: nothing goes to the printer's queue, and no file named after the printer's port is
    // left. The name goes alone, with no character typed with Shift: under load Wine now and then loses a held Shift,
    // and an absolute path typed so names a folder that is not there.
    void print_into(const std::string& file) {
        const HWND file_screen = screen("Print To File");
        ASSERT_TRUE(file_screen);
        type_text(file);
        ASSERT_TRUE(field_comes_to_hold(file_screen, file));
        press_key(VK_RETURN);
        EXPECT_TRUE(wait_until([&] { return read_file(file).value_or("").find("%%EOF") != std::string::npos; }));
        EXPECT_EQ(read_file(printed_file()).value_or("<none>"), "") << "nothing goes to the queue";
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("."))
            EXPECT_FALSE(entry.path().filename().string().starts_with("FILE")) << entry.path();
    }

    // File > Print, with `printer` chosen in the print dialog and the one page `page` asked for, and the dialog
    // confirmed.
    void print_page(const char* printer, const char* page) {
        // Wine's print dialog: the printer list, the Pages button and the page fields.
        constexpr int printer_list = 0x473;
        constexpr int pages_button = 0x422;
        constexpr int from_field = 0x480;
        constexpr int to_field = 0x481;
        choose_on_keyboard('F', 'P');
        HWND dialog = nullptr;
        ASSERT_TRUE(wait_until([&] {
            dialog = child_with_text(nullptr, "Print");
            return dialog && GetDlgItem(dialog, printer_list) && IsWindowVisible(dialog);
        }));
        const HWND list = GetDlgItem(dialog, printer_list);
        const LRESULT found =
            SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(printer));
        ASSERT_NE(found, CB_ERR) << printer;
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(printer_list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        SendMessageA(GetDlgItem(dialog, pages_button), BM_CLICK, 0, 0);
        SetWindowTextA(GetDlgItem(dialog, from_field), page);
        SetWindowTextA(GetDlgItem(dialog, to_field), page);
        click(child_with_text(dialog, "OK"));
        ASSERT_TRUE(wait_until([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
    }

    // Waits until the live run's status line counts more than `pages` pages written.
    bool run_has_written_more_than(int pages) const {
        return wait_until([&] {
            const std::string status = status_bar_text(frame());
            const size_t of = status.find(" of ");
            return status.find("(Running...)") != std::string::npos && of != std::string::npos &&
                   std::atoi(status.c_str() + of + 4) > pages;
        });
    }

    // The window that shows the page's texts.
    HWND viewer() const { return viewer_; }

    // The page's texts that show now, by text.
    std::map<std::string, Shown> texts() const {
        std::map<std::string, Shown> shown;
        HWND window = viewer();
        if (!window) return shown;
        for (HWND child : child_windows(window, "Static")) {
            const std::string text = window_text(child);
            if (text.empty() || text[0] != 'p') continue;
            Shown& each = shown[text];
            each.window = child;
            GetWindowRect(child, &each.place);
        }
        return shown;
    }

    HWND viewer_ = nullptr;

    // View > `zoom` ('A' at the page's size, 'W' whole); true once the page's `lines` lines of texts show anew, as
    // `shown` then holds them.
    bool zoom_to(char zoom, int lines, std::map<std::string, Shown>& shown) {
        const std::string first = text_at(1, 0, 0);
        const HWND before = texts().at(first).window;
        choose_on_keyboard('V', zoom);
        return wait_until([&] {
            shown = texts();
            return shown.size() == static_cast<size_t>(lines * per_line) && shown.at(first).window != before;
        });
    }

    // What a test looks at while the page shows at one zoom.
    using AtZoom = std::function<void(char zoom, const std::map<std::string, Shown>& shown)>;

    // One page of `lines` lines of texts in `face`, shown at its size and then whole; `at_each` looks at both.
    // `shown` is left holding the texts of the page shown whole.
    void show_actual_then_whole(int lines, std::map<std::string, Shown>& shown, const AtZoom& at_each = {},
                                const std::string& face = "Arial") {
        ASSERT_NO_FATAL_FAILURE(show(1, lines, face));
        for (const char zoom : {'A', 'W'}) {
            ASSERT_TRUE(zoom_to(zoom, lines, shown)) << shown.size();
            if (at_each) at_each(zoom, shown);
        }
    }

    // The KPL of a "Ready" screen whose procedure "bind" binds, for every window, each key (as "PF3") to the viewer's
    // menu command of that item, run from a file named as the item without "view_".
    std::string bind_view_commands(std::initializer_list<std::pair<std::string_view, std::string_view>> bindings) {
        std::string kpl = "kpl = '''\nproc bind()\n";
        for (const auto& [key, item] : bindings) {
            const std::string file(item.substr(item.find('_') + 1));
            kpl.append("    call sm_putjctrl(").append(key).append(", \"^").append(file).append("\", 1)\n");
            add_file(file, "call sm_rw_view_menu(\"" + std::string(item) + "\")\n");
        }
        return kpl + "'''\n";
    }

    // The viewer shows "pages.rwm" from "Ready"; F3 then works the control string `f3` over it, from the viewer's
    // keys (F4 binds it for every window, the viewer's too).
    void press_f3_over_the_viewer(const std::string& f3) {
        const std::string binds = "kpl = '''\nproc bind()\n    call sm_putjctrl(PF3, \"" + f3 + "\", 1)\n'''";
        ASSERT_NO_FATAL_FAILURE(start(ready_screen(std::string(view_key) + "\nPF4 = \"^bind\"", binds)));
        ASSERT_TRUE(screen("Ready"));
        press_key(VK_F4);
        press_key(VK_F2);
        ASSERT_TRUE(wait_until([&] { return child_with_text(frame(), text_at(1, 0, 0)) != nullptr; }));
        press_key(VK_F3);
    }

    // The viewer shows "pages.rwm" from "Ready"; F3 then runs the report "long" over it, from the viewer's keys, by
    // the KPL `runs`. "other.rwm" holds 2 pages of 5 lines for the run's KPL to show.
    void run_long_over_the_viewer(std::string_view runs = "call sm_rw_runreport(\"long view\")\n") {
        add_file("runlong", runs);
        ASSERT_TRUE(write_pages("pages.rwm", 1, 3));
        ASSERT_TRUE(write_pages("other.rwm", 2, 5));
        ASSERT_NO_FATAL_FAILURE(press_f3_over_the_viewer("^runlong"));
    }

    // The viewer shows the stored "other.rwm" that a run's KPL played, not that run's output, titled by the file;
    // `shown` is the window of its last text, and the screen goes to `picture`.
    void expect_stored_document_shown(const std::string& picture, HWND& shown) {
        ASSERT_TRUE(wait_until([&] { return (shown = child_with_text(frame(), text_at(1, 4, 0))) != nullptr; }));
        const auto status = [&] { return status_bar_text(frame()); };
        EXPECT_TRUE(wait_until([&] { return status().starts_with("Page 1 of 2"); })) << status();
        EXPECT_EQ(status().find("Running"), std::string::npos) << status();
        EXPECT_EQ(child_with_text(frame(), "Long row 1"), nullptr);
        EXPECT_TRUE(screen("other.rwm")) << "the viewer is titled by the stored file";
        keep_picture(picture);
    }
};

// What a print said, and the box that came with it.
struct PrintChosen {
    std::string printed;  // the PostScript
    std::string said;     // the box's text, or nothing when none came
};
class PrinterProperties : public ViewerWindow {
protected:
    static HWND button(HWND window, std::string_view label) {
        for (HWND each : child_windows(window, "Button")) {
            std::string text = window_text(each);
            std::erase(text, '&');
            if (text == label) return each;
        }
        return nullptr;
    }
    // The printer's list of papers in its Properties, and the name of the one selected.
    static HWND papers(HWND options) {
        const std::vector<HWND> lists = child_windows(options, "ListBox");
        return lists.empty() ? nullptr : lists.front();
    }
    static std::string paper_selected(HWND options) {
        const HWND list = papers(options);
        const LRESULT selected = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
        if (selected == LB_ERR) return {};
        // The printer's own dialog is a Unicode window of another process: its texts come as they are kept.
        std::wstring name(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, selected, 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(name.data()));
        return std::string(name.begin(), name.end());
    }
    // Clicks the paper `name` in the list, as the user does.
    static void choose_paper(HWND options, const char* name) {
        const HWND list = papers(options);
        ASSERT_TRUE(list);
        const std::wstring wide(name, name + std::char_traits<char>::length(name));
        const LRESULT item =
            SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide.c_str()));
        ASSERT_NE(item, LB_ERR) << name;
        RECT place{};
        ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&place)), LB_ERR);
        click(list, {(place.left + place.right) / 2, (place.top + place.bottom) / 2});
        ASSERT_TRUE(wait_until([&] { return paper_selected(options) == name; })) << paper_selected(options);
    }
    static void choose_landscape(HWND options) {
        ASSERT_EQ(SendMessageA(button(options, "Portrait"), BM_GETCHECK, 0, 0), BST_CHECKED);
        click(button(options, "Landscape"));
        ASSERT_TRUE(
            wait_until([&] { return SendMessageA(button(options, "Landscape"), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    }
    // File > Print, and the printer's Properties opened from its dialog.
    void properties_from_the_menu(HWND& dialog, HWND& options) {
        choose_on_keyboard('F', 'P');
        HWND to_file = nullptr;
        ASSERT_TRUE(print_dialog_shows(dialog, to_file));
        click(child_with_text(dialog, "&Properties"));
        ASSERT_TRUE(
            wait_until([&] { return (options = child_with_text(nullptr, "Options")) && IsWindowVisible(options); }));
    }
    // Closes the Properties, then the print dialog, each by its button `answer`.
    static void close_both(HWND dialog, HWND options, const char* answer) {
        for (const HWND window : {options, dialog}) {
            click(child_with_text(window, answer));
            ASSERT_TRUE(wait_until([&] { return !IsWindow(window); })) << window_text(window) << " stays";
        }
    }

    // File > Print with the choice `choose` makes in the printer's Properties, for a document of one page on `paper`
    // `laid_out` in an orientation, or in none (-1); a box that comes is acknowledged, and shown in `picture`.
    void print_choosing(int32_t laid_out, const std::function<void(HWND options)>& choose, PrintChosen& chosen,
                        const std::string& picture, const char* paper = "8.5 x 11in") {
        ASSERT_TRUE(write_pages("pages.rwm", 1, 5, "Arial", laid_out, paper));
        ASSERT_NO_FATAL_FAILURE(open_viewer());
        HWND dialog = nullptr;
        HWND options = nullptr;
        ASSERT_NO_FATAL_FAILURE(properties_from_the_menu(dialog, options));
        ASSERT_NO_FATAL_FAILURE(choose(options));
        ASSERT_NO_FATAL_FAILURE(close_both(dialog, options, "OK"));

        const std::string printed = printed_file();
        ASSERT_FALSE(printed.empty());
        HWND box = nullptr;
        ASSERT_TRUE(wait_until([&] {
            chosen.said = box_text(box);
            return !chosen.said.empty() || read_file(printed).value_or("").find("%%EOF") != std::string::npos;
        }));
        if (!chosen.said.empty()) {
            keep_picture(picture);
            press_key(VK_RETURN);
        }
        ASSERT_TRUE(wait_until([&] { return read_file(printed).value_or("").find("%%EOF") != std::string::npos; }));
        chosen.printed = *read_file(printed);
    }
};

// A page laid out in portrait prints in portrait whatever the printer's Properties say, and the user who chooses
// landscape there is told that it is not used. They show the page's again the next time.
TEST_F(PrinterProperties, AnOrientationThatThePageOverridesIsToldAsUnused) {
    PrintChosen chosen;
    ASSERT_NO_FATAL_FAILURE(print_choosing(0, choose_landscape, chosen, "print_orientation_not_used"));
    EXPECT_EQ(chosen.said,
              "The orientation chosen is not used: a report prints as it is laid out, and this page is laid out in "
              "portrait.");
    EXPECT_EQ(chosen.printed.find("-90 rotate"), std::string::npos) << chosen.printed.substr(0, 2000);

    HWND dialog = nullptr;
    HWND options = nullptr;
    ASSERT_NO_FATAL_FAILURE(properties_from_the_menu(dialog, options));
    EXPECT_EQ(SendMessageA(button(options, "Portrait"), BM_GETCHECK, 0, 0), BST_CHECKED) << "the page's, again";
    ASSERT_NO_FATAL_FAILURE(close_both(dialog, options, "Cancel"));
    HWND box = nullptr;
    EXPECT_EQ(box_text(box), "") << "a cancel says nothing";
}

// A page laid out in no orientation of its own prints in the one chosen, without a word.
TEST_F(PrinterProperties, AnOrientationThatThePageLeavesToThePrinterIsUsed) {
    PrintChosen chosen;
    ASSERT_NO_FATAL_FAILURE(print_choosing(-1, choose_landscape, chosen, "print_orientation_used"));
    EXPECT_EQ(chosen.said, "");
    EXPECT_NE(chosen.printed.find("-90 rotate"), std::string::npos) << chosen.printed.substr(0, 2000);
}

// Each page prints on the paper it was laid out on: the printer's Properties show a Letter page's paper, though the
// printer's own is A4, and the user who chooses A4 there is told that it is not used; the page comes out on Letter.
TEST_F(PrinterProperties, APaperThatThePageOverridesIsToldAsUnused) {
    PrintChosen chosen;
    ASSERT_NO_FATAL_FAILURE(print_choosing(
        0,
        [](HWND options) {
            keep_picture("print_properties_on_the_pages_paper");
            ASSERT_EQ(paper_selected(options), "US Letter") << "the page's";
            choose_paper(options, "A4");
        },
        chosen, "print_paper_not_used"));
    EXPECT_EQ(chosen.said,
              "The paper chosen is not used for this document: a report prints as it is laid out, and this page is "
              "laid out on 8.5 x "
              "11in (Letter).");
    EXPECT_NE(chosen.printed.find("PageSize[612 792]"), std::string::npos) << chosen.printed.substr(0, 3000);
    EXPECT_EQ(chosen.printed.find("PageSize[595 842]"), std::string::npos);
}

// A page on a paper that the printer does not offer: its Properties cannot show it, show one of their own (A4), and
// hand that back though the user chose none. Nothing is told of it; the user who does choose another (Letter) is told.
TEST_F(PrinterProperties, OnAPaperThatThePrinterLacksOnlyAPaperChosenIsTold) {
    PrintChosen chosen;
    ASSERT_NO_FATAL_FAILURE(print_choosing(
        0, [](HWND options) { ASSERT_EQ(paper_selected(options), "A4"); }, chosen, "print_paper_the_printer_lacks",
        "6 x 9in"));
    EXPECT_EQ(chosen.said, "");
}
TEST_F(PrinterProperties, OnAPaperThatThePrinterLacksAnotherChosenIsToldAsUnused) {
    PrintChosen chosen;
    ASSERT_NO_FATAL_FAILURE(print_choosing(
        0, [](HWND options) { choose_paper(options, "US Letter"); }, chosen, "print_paper_chosen_the_printer_lacks",
        "6 x 9in"));
    EXPECT_EQ(chosen.said,
              "The paper chosen is not used for this document: a report prints as it is laid out, and this page is "
              "laid out on 152.4 x 228.6 mm.");
}

// The run-report dialog's Printer Setup sets up the next run, which is laid out in portrait unless it asks for
// landscape: with no document on show, and with one laid out in landscape on show behind the dialog, the set-up
// shows portrait, and the user who chooses landscape there is told that it is not used. The dialog's button serves
// the printing destinations, chosen here for a print of the short report first.
TEST_F(PrinterProperties, TheRunReportDialogsPrinterSetupSetsUpTheNextRun) {
    add_screen("short", short_report());
    ASSERT_TRUE(write_pages("pages.rwm", 1, 5, "Arial", 1));
    add_file("rundialog", "call sm_rw_browse_menu(\"brwbin\")\n");
    const std::string binds = "kpl = '''\nproc bind()\n    call sm_putjctrl(PF5, \"^rundialog\", 1)\n'''";
    ASSERT_NO_FATAL_FAILURE(start(ready_screen(std::string(view_key) + "\nPF4 = \"^bind\"", binds)));
    ASSERT_TRUE(screen("Ready"));
    press_key(VK_F4);
    press_key(VK_F5);
    HWND dialog = screen("Run Report");
    ASSERT_TRUE(dialog);
    type_text("short");
    ASSERT_TRUE(run_to_the_printer(dialog));
    const std::string printed = printed_file();
    ASSERT_FALSE(printed.empty());
    ASSERT_TRUE(wait_until([&] { return read_file(printed).value_or("").find("%%EOF") != std::string::npos; }));
    ASSERT_TRUE(screen("Ready"));

    for (const bool over_the_viewer : {false, true}) {
        SCOPED_TRACE(over_the_viewer ? "the viewer behind" : "no document");
        if (over_the_viewer) {
            press_key(VK_F2);
            ASSERT_TRUE(wait_until([&] { return child_with_text(frame(), text_at(1, 0, 0)) != nullptr; }));
        }
        press_key(VK_F5);
        dialog = screen("Run Report");
        ASSERT_TRUE(dialog);
        click(child_with_text(dialog, "Printer Setup..."));
        HWND setup = nullptr;
        ASSERT_TRUE(
            wait_until([&] { return (setup = child_with_text(nullptr, "Print Setup")) && IsWindowVisible(setup); }));
        ASSERT_NO_FATAL_FAILURE(choose_landscape(setup));
        click(child_with_text(setup, "OK"));
        // Until it has gone, its own texts would be taken for the box's.
        ASSERT_TRUE(wait_until([&] { return !IsWindow(setup); })) << "the set-up stays";
        HWND box = nullptr;
        std::string said;
        ASSERT_TRUE(wait_until([&] { return !(said = box_text(box)).empty(); }));
        keep_picture(over_the_viewer ? "printer_setup_over_the_viewer" : "printer_setup_with_no_document");
        EXPECT_EQ(said,
                  "The orientation chosen is not used: a report prints as it is laid out, in portrait unless it asks "
                  "for landscape.");
        press_key(VK_RETURN);
        ASSERT_TRUE(wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
        press_key(VK_ESCAPE);
        ASSERT_TRUE(wait_until([&] { return !IsWindow(dialog); }));
    }
}

// File > Page Setup over a document laid out in portrait on A4, the printer's own paper: Letter and landscape chosen
// there are not used for it, as the viewer says, and the document prints as it was laid out. The next run printed
// takes the set-up's paper, and is laid out in portrait, as it does not ask for landscape.
TEST_F(PrinterProperties, APageSetUpOverADocumentServesTheNextRunOnItsPaper) {
    add_screen("short", short_report());
    ASSERT_TRUE(write_pages("pages.rwm", 1, 5, "Arial", 0, "210 x 297mm"));
    const std::string keys = std::string(view_key) + "\nPF3 = '^sm_rw_runreport(\"short print\")'";
    ASSERT_NO_FATAL_FAILURE(open_viewer(ready_screen(keys)));
    choose_on_keyboard('F', 'U');
    HWND setup = screen("Page Setup");
    ASSERT_TRUE(setup);
    // The paper is the printer's own A4, as a custom size: its text rubbed out and Letter typed. Then landscape, and
    // OK.
    HWND custom = nullptr;
    for (HWND field : child_windows(setup, "ThalvenMultitext"))
        if (window_text(field).starts_with("210 x 297mm (A4)")) custom = field;
    ASSERT_TRUE(custom);
    click(custom);
    press_key(VK_END);
    for (size_t typed = 0; typed < std::string_view("210 x 297mm (A4)").size(); ++typed) press_key(VK_BACK);
    type_text("8.5 x 11in");
    ASSERT_TRUE(wait_until([&] { return window_text(custom).starts_with("8.5 x 11in "); })) << window_text(custom);
    click(button(setup, "Landscape"));
    ASSERT_TRUE(wait_until([&] { return SendMessageA(button(setup, "Landscape"), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    click(button(setup, "OK"));
    ASSERT_TRUE(wait_until([&] { return !IsWindow(setup); })) << "the set-up stays";
    HWND box = nullptr;
    std::string said;
    ASSERT_TRUE(wait_until([&] { return !(said = box_text(box)).empty(); }));
    keep_picture("page_setup_not_used");
    EXPECT_EQ(said,
              "The paper and orientation chosen are not used for this document: a report prints as it is laid out, "
              "and this page is laid out on 210 x 297mm (A4) in portrait.");
    press_key(VK_RETURN);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    ASSERT_TRUE(wait_until([&] { return !IsWindow(setup); }));

    const std::string printed = printed_file();
    ASSERT_FALSE(printed.empty());
    const auto job_done = [&] { return read_file(printed).value_or("").find("%%EOF") != std::string::npos; };
    choose_on_keyboard('F', 'P');
    HWND dialog = nullptr;
    HWND to_file = nullptr;
    ASSERT_TRUE(print_dialog_shows(dialog, to_file));
    click(child_with_text(dialog, "OK"));
    ASSERT_TRUE(wait_until(job_done));
    std::string job = *read_file(printed);
    EXPECT_NE(job.find("PageSize[595 842]"), std::string::npos) << "the document's A4: " << job.substr(0, 3000);
    EXPECT_EQ(job.find("-90 rotate"), std::string::npos) << "the document's portrait";

    // The queue's file emptied in place, so that it shows the next job alone.
    ASSERT_TRUE(rt_fopen(printed, OpenMode::write));
    EXPECT_EQ(box_text(box), "") << "the print chose nothing that it does not use";
    choose_on_keyboard('F', 'C');
    ASSERT_TRUE(wait_until([&] { return child_with_text(frame(), text_at(1, 0, 0)) == nullptr; }));
    ASSERT_TRUE(screen("Ready"));
    press_key(VK_F3);
    ASSERT_TRUE(wait_until(job_done));
    job = *read_file(printed);
    EXPECT_NE(job.find("%%Page: 1 1"), std::string::npos) << job.substr(0, 3000);
    EXPECT_NE(job.find("PageSize[612 792]"), std::string::npos) << "the set-up's Letter: " << job.substr(0, 3000);
    EXPECT_EQ(job.find("-90 rotate"), std::string::npos) << "in portrait";
}

// Every text shows in its font at the page's scale, the first line as the rest, also in a face that the display lacks
// (the page's Arial is not installed under the test desktop): smaller when the page is shown whole than at its size.
TEST_F(ViewerWindow, TextsShowInTheirFontAtThePagesScale) {
    constexpr int lines = 30;
    std::map<char, LONG> heights;
    std::map<std::string, Shown> shown;
    ASSERT_NO_FATAL_FAILURE(show_actual_then_whole(lines, shown, [&](char zoom, const auto& at_zoom) {
        keep_picture(std::string("viewer_fonts_") + zoom);
        const LONG height = height_of(at_zoom.at(text_at(1, lines - 1, 0)));
        heights[zoom] = height;
        for (const auto& [text, each] : at_zoom) EXPECT_EQ(height_of(each), height) << text << " zoom " << zoom;
    }));
    EXPECT_LT(heights['W'] * 2, heights['A']) << "whole, the page's texts are scaled down with it";
}

// A page shown whole lies inside what the window shows, its frame lines too, clear of any scroll bar.
TEST_F(ViewerWindow, AWholePageShowsInsideTheWindow) {
    constexpr int lines = 30;
    std::map<std::string, Shown> whole;
    ASSERT_NO_FATAL_FAILURE(show_actual_then_whole(lines, whole));
    keep_picture("viewer_whole_page");
    // What the window shows, scroll bars left out: the page's frame is the two rows that a line crosses wider than
    // the page's texts.
    RECT client{};
    GetClientRect(viewer(), &client);
    MapWindowPoints(viewer(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    const Picture shown = Picture::of_screen().part(client);
    LONG texts_left = client.right;
    LONG texts_right = client.left;
    for (const auto& [text, each] : texts()) {
        texts_left = std::min(texts_left, each.place.left);
        texts_right = std::max(texts_right, each.place.right);
    }
    ASSERT_LT(texts_left, texts_right);
    constexpr COLORREF sheet = RGB(255, 255, 255);
    std::vector<int> frame_rows;
    for (int y = 0; y < shown.height(); ++y) {
        int run = 0;
        int longest = 0;
        for (int x = 0; x < shown.width(); ++x) {
            run = shown.at({x, y}) == sheet ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        if (longest > texts_right - texts_left) frame_rows.push_back(y);
    }
    EXPECT_EQ(frame_rows.size(), 2u) << "the page's top and bottom lines, each whole";
}

// Shown whole, a text in a proportional face keeps all its letters: its window is as wide as the text in the font it
// is drawn in, however the page's scale rounds.
TEST_F(ViewerWindow, AWholePageShowsEveryLetterOfAProportionalText) {
    constexpr int lines = 30;
    std::map<std::string, Shown> shown;
    ASSERT_NO_FATAL_FAILURE(show_actual_then_whole(lines, shown, {}, "Tahoma"));
    keep_picture("viewer_whole_page_tahoma");
    // A text cut short leaves its last letter's ink against the window's right edge.
    const Picture desktop = Picture::of_screen();
    constexpr COLORREF paper = RGB(255, 255, 255);
    for (const auto& [text, each] : shown) {
        const Picture label = desktop.part(each.place);
        ASSERT_GT(label.width(), 1) << text;
        for (int y = 0; y < label.height(); ++y)
            EXPECT_EQ(label.at({label.width() - 1, y}), paper) << text << " row " << y;
    }
}

// Of the texts wholly inside `area`, those that no row of pixels crosses from edge to edge in ink, as a rule through
// them would.
struct Crossing {
    int looked_at = 0;
    std::vector<std::string> uncrossed;
};

Crossing crossing(const std::map<std::string, Shown>& shown, const RECT& area) {
    constexpr COLORREF paper = RGB(255, 255, 255);
    const Picture desktop = Picture::of_screen();
    Crossing result;
    for (const auto& [text, each] : shown) {
        RECT inside{};
        if (!IntersectRect(&inside, &each.place, &area) || !EqualRect(&inside, &each.place)) continue;
        ++result.looked_at;
        const Picture label = desktop.part(each.place);
        bool crossed = false;
        for (int y = 0; y < label.height() && !crossed; ++y) {
            int inked = 0;
            for (int x = 0; x < label.width(); ++x) inked += label.at({x, y}) != paper ? 1 : 0;
            crossed = inked == label.width();
        }
        if (!crossed) result.uncrossed.push_back(text);
    }
    return result;
}

// At actual size a rule on a text's line shows across the text, as it does on paper: the texts leave the page's lines
// in sight. (Shown whole, the texts are too small to tell ink from a rule.)
TEST_F(ViewerWindow, ARuleOnATextsLineShowsAcrossTheText) {
    constexpr int lines = 5;
    ASSERT_TRUE(write_ruled_page("pages.rwm", lines, "Tahoma"));
    ASSERT_NO_FATAL_FAILURE(open_viewer());
    std::map<std::string, Shown> shown;
    ASSERT_TRUE(zoom_to('A', lines, shown)) << shown.size();
    RECT client{};
    GetClientRect(viewer(), &client);
    MapWindowPoints(viewer(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    // Painting follows the windows.
    Crossing seen;
    const bool all = wait_until([&] {
        seen = crossing(shown, client);
        return seen.uncrossed.empty();
    });
    keep_picture("viewer_ruled");
    EXPECT_GE(seen.looked_at, lines * 3) << "the window shows most of each line";
    EXPECT_TRUE(all) << "the rule does not show across " << testing::PrintToString(seen.uncrossed);
}

LONG scroll_bars_of(HWND window) { return GetWindowLongA(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); }

// Shown whole after it was shown at its size, the page leaves the window nothing to scroll: no scroll bar stays.
TEST_F(ViewerWindow, AWholePageAfterActualSizeLeavesNoScrollBars) {
    constexpr int lines = 50;
    std::map<std::string, Shown> shown;
    ASSERT_NO_FATAL_FAILURE(show_actual_then_whole(lines, shown, [&](char zoom, const auto&) {
        if (zoom == 'A') {
            EXPECT_TRUE(wait_until([&] { return scroll_bars_of(viewer()) != 0; })) << "a page taller than the window";
        }
    }));
    EXPECT_TRUE(wait_until([&] { return scroll_bars_of(viewer()) == 0; }));
    keep_picture("viewer_whole_after_actual");
}

// An empty viewer, of a document without pages or of none, leaves its window nothing to scroll: no scroll bar shows.
// Before, the window kept the scroll bars of its screen's own size, over nothing.
TEST_F(ViewerWindow, AnEmptyViewerShowsNoScrollBars) {
    ASSERT_TRUE(write_pages("empty.rwm", 0, 0));
    const struct {
        const char* what;
        const char* key;
    } cases[] = {
        {"a document without pages", R"(PF2 = '^sm_rw_play_metafile("empty.rwm view")')"},
        {"no document", R"(PF2 = '^sm_rw_browse_menu("viewer")')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start(ready_screen(c.key)));
        ASSERT_TRUE(screen("Ready"));
        press_key(VK_F2);
        ASSERT_TRUE(wait_until([&] { return status_bar_text(frame()).starts_with("Empty File"); }))
            << status_bar_text(frame());
        // The viewer's window is the frame's top child, under the name of its file, if any.
        const HWND client = FindWindowExA(frame(), nullptr, "MDIClient", nullptr);
        HWND window = nullptr;
        ASSERT_TRUE(wait_until([&] { return (window = GetTopWindow(client)) && window_text(window) != "Ready"; }));
        const auto bars = [&] {
            LONG shown = scroll_bars_of(window);
            for (HWND inner : child_windows(window)) shown |= scroll_bars_of(inner);
            return shown;
        };
        EXPECT_TRUE(wait_until([&] { return bars() == 0; })) << "scroll bars " << std::hex << bars();
        keep_picture(std::string("viewer_empty_") + std::to_string(&c - cases));
    }
}

// The window that the user sizes: the frame's child, or a window of its own, that holds the page's window.
HWND sized_window(HWND inner) {
    HWND window = inner;
    while (HWND parent = GetParent(window)) {
        char name[32] = {};
        GetClassNameA(parent, name, sizeof name);
        if (std::string_view(name) == "MDIClient") break;
        window = parent;
    }
    return window;
}

void grow_by(HWND window, int pixels) {
    RECT place{};
    GetWindowRect(window, &place);
    SetWindowPos(window, nullptr, 0, 0, place.right - place.left, place.bottom - place.top + pixels,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shown whole, the page is drawn again for the window's new size when the user makes the window taller; at its size
// it stays as it was and only shows more of itself.
TEST_F(ViewerWindow, AWholePageFitsTheWindowAgainWhenItIsResized) {
    constexpr int lines = 30;
    ASSERT_NO_FATAL_FAILURE(show(1, lines));
    const std::string first = text_at(1, 0, 0);
    const std::string last = text_at(1, lines - 1, 0);
    const auto span = [&](const std::map<std::string, Shown>& shown) {
        return shown.at(last).place.top - shown.at(first).place.top;
    };
    std::map<std::string, Shown> before = texts();
    ASSERT_EQ(before.size(), lines * per_line);
    grow_by(sized_window(viewer()), 150);
    std::map<std::string, Shown> after;
    ASSERT_TRUE(wait_until([&] {
        after = texts();
        return after.size() == lines * per_line && after.at(first).window != before.at(first).window;
    })) << "the page is drawn again";
    keep_picture("viewer_whole_page_resized");
    EXPECT_GT(span(after), span(before) * 5 / 4) << "the page grows with the window's height";

    choose_on_keyboard('V', 'A');
    ASSERT_TRUE(wait_until([&] {
        before = texts();
        return before.size() == lines * per_line && before.at(first).window != after.at(first).window;
    }));
    grow_by(sized_window(viewer()), -100);
    // A scroll read after the resize moves the page's windows; drawn again, the page would have new ones.
    choose_on_keyboard('V', 'D');
    ASSERT_TRUE(wait_until([&] {
        after = texts();
        return after.contains(first) && after.at(first).place.top != before.at(first).place.top;
    }));
    EXPECT_EQ(after.at(first).window, before.at(first).window) << "at its size the page is not drawn again";
}

// Opened over a maximised screen, the viewer is maximised and shows the page whole in it. Restored to its own size,
// maximised again from its caption and restored again, it shows the page whole each time, without scroll bars.
TEST_F(ViewerWindow, AWholePageFitsTheWindowAgainWhenItIsMaximisedOrRestored) {
    constexpr int lines = 30;
    ASSERT_NO_FATAL_FAILURE(show(1, lines, "Arial", ready_screen(view_key, "start_maximized = true")));
    const HWND window = sized_window(viewer());
    ASSERT_TRUE(wait_until([&] { return IsZoomed(window); }));
    const std::string first = text_at(1, 0, 0);
    const std::string last = text_at(1, lines - 1, 0);
    std::map<std::string, Shown> shown;
    ASSERT_TRUE(wait_until([&] { return (shown = texts()).size() == lines * per_line; })) << shown.size();
    const auto drawn_again = [&] {
        const std::map<std::string, Shown> before = shown;
        return wait_until([&] {
            shown = texts();
            return shown.size() == lines * per_line && shown.at(first).window != before.at(first).window;
        });
    };
    const auto span = [&] { return shown.at(last).place.top - shown.at(first).place.top; };
    const LONG maximised = span();

    PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(drawn_again()) << "restored, the page is drawn again";
    keep_picture("viewer_restored_from_maximised");
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_LT(span(), maximised * 3 / 4) << "the page shrinks with the window";
    EXPECT_TRUE(wait_until([&] { return scroll_bars_of(viewer()) == 0; }));
    const LONG restored = span();

    double_click(window, {40, -GetSystemMetrics(SM_CYCAPTION) / 2});
    ASSERT_TRUE(drawn_again()) << "maximised, the page is drawn again";
    EXPECT_TRUE(IsZoomed(window));
    EXPECT_EQ(span(), maximised);
    PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(drawn_again());
    EXPECT_EQ(span(), restored);
    EXPECT_TRUE(wait_until([&] { return scroll_bars_of(viewer()) == 0; }));
}

// Where a window's top left corner stands in its parent's client area.
std::pair<LONG, LONG> place_in_parent(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    return {place.left, place.top};
}

// A screen that starts maximised, minimised by the user before the viewer opens over it, is hidden while the viewer
// shows and comes back minimised, as the user left it, once the viewer closes, though it takes the keys again: its
// icon stands where it stood, also under a viewer that opens maximised, as the last one closed, and maximises the
// screen for a moment, while its tool bar makes the frame's client area shorter. Restored from its icon it is maximised
// again; shown again when it was not minimised, it comes back maximised. A screen that the application minimises and
// restores through its window state does the same, and its icon gets no scroll bars although it was maximised for a
// moment.
TEST_F(ViewerWindow, AScreenMinimisedUnderTheViewerComesBackMinimised) {
    ASSERT_TRUE(write_pages("pages.rwm", 1, 3));
    const std::string application_keys = std::string(view_key) + "\nPF5 = \"^minimise\"\nPF6 = \"^restore\"";
    ASSERT_NO_FATAL_FAILURE(start(ready_screen(application_keys, R"(start_maximized = true
kpl = '''
proc minimise()
    @screen("first")->window_state = PV_MINIMIZED
proc restore()
    @screen("first")->window_state = PV_NORMAL
''')")));
    const HWND ready = screen("Ready");
    ASSERT_TRUE(ready);
    ASSERT_TRUE(wait_until([&] { return IsZoomed(ready); }));
    bool viewer_maximised = false;
    const auto view_and_close = [&] {
        press_key(VK_F2);
        HWND page_text = nullptr;
        ASSERT_TRUE(wait_until([&] { return (page_text = child_with_text(frame(), text_at(1, 0, 0))) != nullptr; }));
        EXPECT_FALSE(IsWindowVisible(ready)) << "hidden while the viewer shows";
        viewer_maximised = IsZoomed(sized_window(page_text)) != FALSE;
        press_key(VK_ESCAPE);
        ASSERT_TRUE(wait_until([&] { return !child_with_text(frame(), text_at(1, 0, 0)) && IsWindowVisible(ready); }));
        ASSERT_TRUE(program().comes_to_rest());
    };
    // Minimised by `minimise` and viewed `times` times, the screen is an icon where it was put, without scroll bars.
    const auto minimised_and_viewed = [&](const std::function<void()>& minimise, const std::string& how, int times) {
        minimise();
        ASSERT_TRUE(wait_until([&] { return IsIconic(ready) != FALSE; })) << how;
        ASSERT_TRUE(program().comes_to_rest());
        const std::pair<LONG, LONG> put = place_in_parent(ready);
        for (int time = 1; time <= times; ++time) {
            ASSERT_NO_FATAL_FAILURE(view_and_close());
            keep_picture("screen_" + how + "_" + std::to_string(time));
            EXPECT_TRUE(IsIconic(ready)) << how << ", viewed " << time << " times";
            EXPECT_EQ(place_in_parent(ready), put) << how << ", viewed " << time << " times";
            EXPECT_FALSE(GetWindowLongA(ready, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) << "an icon has no scroll bars";
        }
    };
    const auto user_minimises = [&] { PostMessageA(ready, WM_SYSCOMMAND, SC_MINIMIZE, 0); };
    const auto user_restores = [&] {
        PostMessageA(ready, WM_SYSCOMMAND, SC_RESTORE, 0);
        ASSERT_TRUE(wait_until([&] { return IsZoomed(ready) != FALSE; }));
    };

    ASSERT_NO_FATAL_FAILURE(minimised_and_viewed(user_minimises, "minimised_under_viewer", 2));
    EXPECT_FALSE(viewer_maximised);
    ASSERT_NO_FATAL_FAILURE(user_restores());
    type_text("typed");
    EXPECT_TRUE(field_comes_to_hold(ready, "typed", FieldText::start));
    ASSERT_NO_FATAL_FAILURE(view_and_close());
    EXPECT_TRUE(IsZoomed(ready));
    EXPECT_TRUE(viewer_maximised) << "over a maximised screen";

    ASSERT_NO_FATAL_FAILURE(minimised_and_viewed(user_minimises, "minimised_under_maximised_viewer", 1));
    EXPECT_TRUE(viewer_maximised) << "as the last one closed";
    ASSERT_NO_FATAL_FAILURE(user_restores());

    // So too for a screen that the application minimised, until it restores it.
    ASSERT_NO_FATAL_FAILURE(
        minimised_and_viewed([&] { press_key(VK_F5); }, "minimised_by_application_under_maximised_viewer", 1));
    EXPECT_TRUE(viewer_maximised);
    press_key(VK_F6);
    ASSERT_TRUE(wait_until([&] { return IsZoomed(ready) != FALSE; }));
    ASSERT_NO_FATAL_FAILURE(view_and_close());
    EXPECT_TRUE(IsZoomed(ready)) << "restored by the application";
}

// Two screens minimised side by side under the viewer come back as icons each where it stood, under a viewer that opens
// maximised or not; one restored by the user in between and minimised again takes its own place again beside the other.
TEST_F(ViewerWindow, ScreensMinimisedSideBySideUnderTheViewerKeepTheirIconsPlaces) {
    ASSERT_TRUE(write_pages("pages.rwm", 1, 3));
    add_screen("second", keyed_screen("Second", "g", view_key, "start_maximized = true"));
    ASSERT_NO_FATAL_FAILURE(
        start(ready_screen(std::string(view_key) + "\nPF3 = \"&&second\"", "start_maximized = true")));
    const HWND ready = screen("Ready");
    ASSERT_TRUE(ready);
    ASSERT_TRUE(wait_until([&] { return IsZoomed(ready); }));
    press_key(VK_F3);
    HWND second = nullptr;
    ASSERT_TRUE(wait_until([&] { return (second = screen("Second")) != nullptr && IsZoomed(second); }));
    const auto minimise = [&](HWND window) {
        PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(wait_until([&] { return IsIconic(window) != FALSE; }));
        ASSERT_TRUE(program().comes_to_rest());
    };
    bool viewer_maximised = false;
    const auto view_and_close = [&] {
        press_key(VK_F2);
        HWND page_text = nullptr;
        ASSERT_TRUE(wait_until([&] { return (page_text = child_with_text(frame(), text_at(1, 0, 0))) != nullptr; }));
        EXPECT_FALSE(IsWindowVisible(ready) || IsWindowVisible(second)) << "hidden while the viewer shows";
        viewer_maximised = IsZoomed(sized_window(page_text)) != FALSE;
        press_key(VK_ESCAPE);
        ASSERT_TRUE(wait_until([&] {
            return !child_with_text(frame(), text_at(1, 0, 0)) && IsWindowVisible(ready) && IsWindowVisible(second);
        }));
        ASSERT_TRUE(program().comes_to_rest());
    };
    using Place = std::pair<LONG, LONG>;
    const auto icons_stand = [&](const std::string& how, Place ready_place, Place second_place) {
        keep_picture("icons_" + how);
        EXPECT_TRUE(IsIconic(ready) && IsIconic(second)) << how;
        EXPECT_EQ(place_in_parent(ready), ready_place) << how << ": Ready";
        EXPECT_EQ(place_in_parent(second), second_place) << how << ": Second";
    };

    ASSERT_NO_FATAL_FAILURE(minimise(ready));
    ASSERT_NO_FATAL_FAILURE(minimise(second));
    const Place ready_place = place_in_parent(ready);
    const Place second_place = place_in_parent(second);
    ASSERT_NE(ready_place, second_place);
    ASSERT_NO_FATAL_FAILURE(view_and_close());
    EXPECT_FALSE(viewer_maximised);
    ASSERT_NO_FATAL_FAILURE(icons_stand("under_a_viewer", ready_place, second_place));

    // Viewed from Second maximised, the viewer opens maximised from then on.
    PostMessageA(second, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(wait_until([&] { return IsZoomed(second) != FALSE; }));
    ASSERT_NO_FATAL_FAILURE(view_and_close());
    EXPECT_TRUE(viewer_maximised);
    EXPECT_TRUE(IsZoomed(second));
    EXPECT_TRUE(IsIconic(ready));
    EXPECT_EQ(place_in_parent(ready), ready_place) << "Ready, beside a maximised Second";
    ASSERT_NO_FATAL_FAILURE(minimise(second));
    EXPECT_EQ(place_in_parent(second), second_place) << "minimised again beside Ready";
    for (int time = 1; time <= 2; ++time) {
        ASSERT_NO_FATAL_FAILURE(view_and_close());
        EXPECT_TRUE(viewer_maximised);
        ASSERT_NO_FATAL_FAILURE(
            icons_stand("under_a_maximised_viewer_" + std::to_string(time), ready_place, second_place));
    }
}

// Two screens tiled side by side come back tiled once the viewer closes, as the user left them, also when the user has
// maximised the viewer meanwhile, and under a viewer that then opens maximised, as the last one closed.
TEST_F(ViewerWindow, ScreensTiledUnderAViewerMaximisedMeanwhileComeBackTiled) {
    ASSERT_TRUE(write_pages("pages.rwm", 1, 3));
    add_screen("second", keyed_screen("Second", "g", view_key));
    ASSERT_NO_FATAL_FAILURE(start(ready_screen(std::string(view_key) + "\nPF3 = \"&&second\"")));
    const HWND ready = screen("Ready");
    ASSERT_TRUE(ready);
    press_key(VK_F3);
    const HWND second = screen("Second");
    ASSERT_TRUE(second);
    SendMessageA(GetParent(ready), WM_MDITILE, MDITILE_VERTICAL, 0);
    const auto place = [](HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return std::tuple(rect.left, rect.top, rect.right, rect.bottom);
    };
    const auto tiled = std::pair(place(ready), place(second));
    for (const std::string_view viewer_opens : {"restored", "maximised"}) {
        press_key(VK_F2);
        HWND page_text = nullptr;
        ASSERT_TRUE(wait_until([&] { return (page_text = child_with_text(frame(), text_at(1, 0, 0))) != nullptr; }))
            << viewer_opens;
        const HWND window = sized_window(page_text);
        EXPECT_EQ(IsZoomed(window) != FALSE, viewer_opens == "maximised");
        if (!IsZoomed(window)) PostMessageA(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        ASSERT_TRUE(wait_until([&] { return IsZoomed(window) != FALSE; })) << viewer_opens;
        press_key(VK_ESCAPE);
        ASSERT_TRUE(wait_until([&] {
            return !child_with_text(frame(), text_at(1, 0, 0)) && IsWindowVisible(ready) && IsWindowVisible(second);
        })) << viewer_opens;
        // Rest, not an answer to a message sent to kovrun: its thread answers those within calls that wait for another
        // thread too, as its letting go of the mouse waits under Wine for each low-level mouse hook, this test's own
        // among them, while the viewer's bars still stand.
        ASSERT_TRUE(program().comes_to_rest());
        keep_picture("tiled_under_a_viewer_that_opened_" + std::string(viewer_opens));
        EXPECT_FALSE(IsZoomed(ready) || IsZoomed(second)) << "under a viewer that opened " << viewer_opens;
        EXPECT_EQ(std::pair(place(ready), place(second)), tiled) << "under a viewer that opened " << viewer_opens;
    }
}

// A page turned while the viewer is minimised shows whole when it is restored, at the scale of the page before.
TEST_F(ViewerWindow, APageTurnedWhileMinimisedShowsWholeOnceRestored) {
    constexpr int lines = 30;
    ASSERT_NO_FATAL_FAILURE(show(2, lines));
    const HWND window = sized_window(viewer());
    const auto page_shows = [&](int page, std::map<std::string, Shown>& shown) {
        return wait_until([&] {
            shown = texts();
            return shown.size() == lines * per_line && shown.contains(text_at(page, 0, 0));
        });
    };
    const auto span = [&](const std::map<std::string, Shown>& shown, int page) {
        return shown.at(text_at(page, lines - 1, 0)).place.top - shown.at(text_at(page, 0, 0)).place.top;
    };
    std::map<std::string, Shown> shown;
    ASSERT_TRUE(page_shows(1, shown)) << shown.size();

    PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(wait_until([&] { return IsIconic(window) != FALSE; }));
    press_key(VK_NEXT);
    ASSERT_TRUE(wait_until([&] { return status_bar_text(frame()).starts_with("Page 2 of 2"); }));
    PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(wait_until([&] { return !IsIconic(window); }));
    ASSERT_TRUE(page_shows(2, shown)) << shown.size();
    keep_picture("viewer_turned_while_minimised");
    const LONG turned = span(shown, 2);

    press_key(VK_PRIOR);
    ASSERT_TRUE(page_shows(1, shown)) << shown.size();
    EXPECT_GT(turned, lines);
    EXPECT_EQ(turned, span(shown, 1)) << "both pages are drawn whole in the restored window";
}

// The page's texts as they stand in the viewer's client area, by text.
std::map<std::string, RECT> page_in_client(HWND viewer) {
    std::map<std::string, RECT> page;
    for (HWND child : child_windows(viewer, "Static")) {
        const std::string text = window_text(child);
        if (text.empty()) continue;
        RECT& place = page[text];
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, viewer, reinterpret_cast<POINT*>(&place), 2);
    }
    return page;
}

// The first page a viewer shows, whole, stands as it does when it comes again: where the page puts its texts, not
// pushed together as the lines and columns of a screen. So too in a viewer opened again, which takes the size the
// last one had.
TEST_F(ViewerWindow, TheFirstPageShownStandsAsWhenItComesAgain) {
    constexpr int lines = 30;
    ASSERT_NO_FATAL_FAILURE(show(2, lines));
    const auto page_is = [&](int page) {
        const std::string shown = "Page " + std::to_string(page) + " of 2";
        return wait_until([&] { return status_bar_text(frame()).starts_with(shown); });
    };
    const auto laid_out = [&](std::map<std::string, RECT>& shown) {
        return wait_until([&] {
            shown = page_in_client(viewer());
            return shown.size() == lines * per_line && shown.contains(text_at(1, 0, 0));
        });
    };
    for (const char* opening : {"opened", "opened again"}) {
        SCOPED_TRACE(opening);
        std::map<std::string, RECT> first;
        ASSERT_TRUE(page_is(1) && laid_out(first)) << first.size();
        keep_picture(std::string("viewer_first_page_") + opening);
        press_key(VK_NEXT);
        ASSERT_TRUE(page_is(2));
        press_key(VK_PRIOR);
        ASSERT_TRUE(page_is(1));
        std::map<std::string, RECT> again;
        const auto same_place = [&](int line) {
            const std::string text = text_at(1, line, 0);
            return EqualRect(&again.at(text), &first.at(text));
        };
        EXPECT_TRUE(wait_until([&] { return laid_out(again) && same_place(0) && same_place(lines - 1); }))
            << "the first line at " << first.at(text_at(1, 0, 0)).top << ", the last at "
            << first.at(text_at(1, lines - 1, 0)).top << "; in sight again at " << again.at(text_at(1, 0, 0)).top
            << " and " << again.at(text_at(1, lines - 1, 0)).top;

        choose_on_keyboard('F', 'C');
        ASSERT_TRUE(wait_until([&] { return child_with_text(frame(), text_at(1, 0, 0)) == nullptr; }));
        ASSERT_TRUE(screen("Ready"));
        press_key(VK_F2);
        viewer_ = nullptr;
        ASSERT_TRUE(wait_until([&] {
            if (HWND text = child_with_text(frame(), text_at(1, 0, 0))) viewer_ = GetParent(text);
            return viewer_ != nullptr;
        }));
    }
}

// How the user minimises the program and gives it back its window.
enum class ByWay { system_menu, task_bar, keyboard };

void show_frame(HWND frame, ByWay way, bool minimised) {
    switch (way) {
        // The system menu, or a double click on the icon.
        case ByWay::system_menu: PostMessageA(frame, WM_SYSCOMMAND, minimised ? SC_MINIMIZE : SC_RESTORE, 0); break;
        // A task bar button shows the window minimised or restored.
        case ByWay::task_bar: ShowWindowAsync(frame, minimised ? SW_MINIMIZE : SW_RESTORE); break;
        // Alt+Space opens the system menu: N minimises, R restores.
        case ByWay::keyboard:
            press_on_keyboard(VK_SPACE, {VK_MENU});
            press_key(minimised ? 'N' : 'R');
            break;
    }
}

// With the whole program minimised, a page is laid out by each road that turns or lays out a page: the keys, the
// first and last page and a zoom from keys that KPL bound, the go-to-page window, and a key over a maximised viewer.
// Minimised and restored by the system menu, as a task bar does or by keys, the program shows the viewer as before,
// its caption and the top of its page clear of any left-over picture of the tool bar, and the page's texts stand
// where the same page, laid out again in sight, puts them.
TEST_F(ViewerWindow, APageLaidOutWhileTheProgramIsMinimisedShowsAsInSightOnceRestored) {
    constexpr int lines = 30;
    constexpr int pages = 3;
    // F4 binds, for every window, F3 to the last page, F5 to the first and F6 to the whole page.
    const std::string binds =
        bind_view_commands({{"PF3", "view_lastpage"}, {"PF5", "view_firstpage"}, {"PF6", "view_zoomfull"}});
    const auto page_is = [&](int page) {
        const std::string shown = "Page " + std::to_string(page) + " of " + std::to_string(pages);
        return wait_until([&] { return status_bar_text(frame()).starts_with(shown); });
    };
    // The texts of `page`, once they all show.
    const auto laid_out = [&](int page, std::map<std::string, RECT>& shown) {
        return wait_until([&] {
            shown = page_in_client(viewer());
            return shown.size() == lines * per_line && shown.contains(text_at(page, 0, 0));
        });
    };
    // The viewer's caption, unless it is maximised, and the page's top edge: what the viewer shows above the first
    // text.
    const auto above_the_page = [&](bool maximised, const std::map<std::string, RECT>& shown) {
        RECT place{};
        if (maximised) {
            GetClientRect(viewer(), &place);
            MapWindowPoints(viewer(), nullptr, reinterpret_cast<POINT*>(&place), 2);
        } else {
            GetWindowRect(sized_window(viewer()), &place);
        }
        POINT first{0, shown.at(text_at(1, 0, 0)).top};
        ClientToScreen(viewer(), &first);
        place.bottom = first.y;
        return place;
    };
    const struct {
        const char* what;
        ByWay way;
        std::function<void()> in_sight;   // before the program is minimised
        std::function<void()> minimised;  // what lays the page out
        int page;                         // that then shows
        const char* settings = "";        // of "Ready"
    } cases[] = {
        {"PgDn", ByWay::system_menu, [] {}, [] { press_key(VK_NEXT); }, 2},
        {"PgUp", ByWay::task_bar, [&] { press_key(VK_NEXT), void(page_is(2)); }, [] { press_key(VK_PRIOR); }, 1},
        {"last page, a key bound from KPL", ByWay::keyboard, [] {}, [] { press_key(VK_F3); }, 3},
        {"first page, a key bound from KPL", ByWay::task_bar, [&] { press_key(VK_F3), void(page_is(3)); },
         [] { press_key(VK_F5); }, 1},
        {"whole page after actual size, a key bound from KPL", ByWay::system_menu,
         [&] { choose_on_keyboard('V', 'A'); }, [] { press_key(VK_F6); }, 1},
        // A window over the viewer keeps the frame's own minimise from working.
        {"go to page", ByWay::task_bar,
         [&] {
             choose_on_keyboard('V', 'G');
             ASSERT_TRUE(screen("Go To Page"));
             type_text("3");
         },
         [] { press_key(VK_RETURN); }, 3},
        {"PgDn over a maximised viewer", ByWay::task_bar, [] {}, [] { press_key(VK_NEXT); }, 2,
         "start_maximized = true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_pages("pages.rwm", pages, lines));
        ASSERT_NO_FATAL_FAILURE(start(ready_screen(std::string(view_key) + "\nPF4 = \"^bind\"", binds + c.settings)));
        ASSERT_TRUE(screen("Ready"));
        press_key(VK_F4);
        press_key(VK_F2);
        viewer_ = nullptr;
        ASSERT_TRUE(wait_until([&] {
            if (HWND text = child_with_text(frame(), text_at(1, 0, 0))) viewer_ = GetParent(text);
            return viewer_ != nullptr && page_is(1);
        }));
        std::map<std::string, RECT> shown;
        ASSERT_TRUE(laid_out(1, shown));
        const RECT above = above_the_page(c.settings[0] != '\0', shown);
        // Looked at once the program has painted what it shows and that has reached the display: two looks alike in a
        // row could both come before a loaded program paints its tool bar or caption.
        ASSERT_TRUE(painted(frame()));
        const Picture before = Picture::of_screen().part(above);
        ASSERT_NO_FATAL_FAILURE(c.in_sight());

        show_frame(frame(), c.way, true);
        ASSERT_TRUE(wait_until([&] { return IsIconic(frame()) != FALSE; }));
        c.minimised();
        ASSERT_TRUE(page_is(c.page));
        show_frame(frame(), c.way, false);
        ASSERT_TRUE(wait_until([&] { return !IsIconic(frame()); }));
        std::map<std::string, RECT> restored;
        ASSERT_TRUE(laid_out(c.page, restored)) << restored.size();
        keep_picture(std::string("viewer_laid_out_while_program_minimised_") + std::to_string(&c - cases));

        // The same page laid out again in sight.
        const int other = c.page < pages ? c.page + 1 : c.page - 1;
        press_key(other > c.page ? VK_NEXT : VK_PRIOR);
        ASSERT_TRUE(page_is(other));
        press_key(other > c.page ? VK_PRIOR : VK_NEXT);
        ASSERT_TRUE(page_is(c.page));
        const std::string first = text_at(c.page, 0, 0);
        const std::string last = text_at(c.page, lines - 1, 0);
        EXPECT_TRUE(wait_until([&] {
            return laid_out(c.page, shown) && EqualRect(&shown.at(first), &restored.at(first)) &&
                   EqualRect(&shown.at(last), &restored.at(last));
        })) << "first text at "
            << restored.at(first).top << ", last at " << restored.at(last).top;
        EXPECT_TRUE(painted(frame()));
        EXPECT_TRUE(Picture::of_screen().part(above) == before) << "the caption and the page's top edge show";
    }
}

// The window of a stored file is titled by the file's name.
TEST_F(ViewerWindow, IsTitledByTheFileItShows) {
    ASSERT_NO_FATAL_FAILURE(show(1, 3));
    HWND window = viewer();
    while (window && GetParent(window) && GetParent(window) != frame() && window_text(window).empty())
        window = GetParent(window);
    ASSERT_TRUE(wait_until([&] { return window_text(window).find("pages.rwm") != std::string::npos; }))
        << window_text(window);
}

// The View menu names the keys that turn the pages after a tab, as a Windows menu does, and those keys turn them once
// each: the menu only names them.
TEST_F(ViewerWindow, TheViewMenuNamesTheKeysThatTurnThePages) {
    // The texts of the frame's menus, one a line, as a library loaded into the program writes them.
    ASSERT_TRUE(CopyFileA(KOV_MENU_TEXTS_LIBRARY, "menu_texts.dll", TRUE));
    add_file("menutexts",
             "call sm_slib_load(\"menu_texts.dll\")\n"
             "call sm_slib_install(\"write_menu_texts(s)\", 1, 0)\n"
             "@app()->title = \"drop-downs \" ## write_menu_texts(\"menus.txt\")\n");
    ASSERT_TRUE(write_pages("pages.rwm", 4, 3));
    ASSERT_NO_FATAL_FAILURE(press_f3_over_the_viewer("^menutexts"));
    ASSERT_TRUE(frame_title_becomes("drop-downs 3")) << window_text(frame());
    const std::string menus = "\n" + read_file("menus.txt").value_or("");
    for (const char* entry : {"\n&First Page\tCtrl Home\n", "\n&Previous Page\tPgUp\n", "\n&Next Page\tPgDn\n",
                              "\n&Last Page\tCtrl End\n", "\nScroll &Down\n", "\n&Whole Page\n", "\n&Close\n"})
        EXPECT_NE(menus.find(entry), std::string::npos) << entry << " in " << menus;

    const auto status_becomes = [&](std::string_view page) {
        return wait_until([&] { return status_bar_text(frame()).starts_with(page); });
    };
    press_key(VK_NEXT);
    EXPECT_TRUE(status_becomes("Page 2 of 4")) << status_bar_text(frame());
    press_on_keyboard(VK_END, {VK_CONTROL});
    EXPECT_TRUE(status_becomes("Page 4 of 4")) << status_bar_text(frame());
    press_key(VK_PRIOR);
    EXPECT_TRUE(status_becomes("Page 3 of 4")) << status_bar_text(frame());
    press_on_keyboard(VK_HOME, {VK_CONTROL});
    EXPECT_TRUE(status_becomes("Page 1 of 4")) << status_bar_text(frame());
    const auto drop_down_shows = [] {
        const HWND drop_down = FindWindowA("#32768", nullptr);
        return drop_down && IsWindowVisible(drop_down);
    };
    press_on_keyboard('V', {VK_MENU});
    ASSERT_TRUE(wait_until(drop_down_shows));
    keep_picture("viewer_view_menu_names_its_keys");
    press_key(VK_ESCAPE);
    EXPECT_TRUE(wait_until([&] { return !drop_down_shows(); }));
    press_key(VK_ESCAPE);
}

// At actual size scrolling down shows every line of the page whole before the next page comes.
TEST_F(ViewerWindow, ScrollingDownShowsEveryLineWholeBeforeThePageTurns) {
    constexpr int lines = 50;
    ASSERT_NO_FATAL_FAILURE(show(2, lines));
    choose_on_keyboard('V', 'A');
    const std::string last = text_at(1, lines - 1, 0);
    ASSERT_TRUE(wait_until([&] { return texts().contains(last); }));
    std::vector<bool> seen_whole(lines, false);
    bool turned = false;
    for (int step = 0; step < 20 && !turned; ++step) {
        RECT client{};
        HWND window = viewer();
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        for (const auto& [text, each] : texts()) {
            const int line = std::atoi(text.substr(3, 2).c_str());
            if (text[1] == '1' && each.place.top >= client.top && each.place.bottom <= client.bottom)
                seen_whole[line] = true;
        }
        const LONG before = texts().at(last).place.top;
        choose_on_keyboard('V', 'D');
        ASSERT_TRUE(wait_until([&] {
            const std::map<std::string, Shown> now = texts();
            turned = now.contains(text_at(2, 0, 0));
            return turned || (now.contains(last) && now.at(last).place.top != before);
        })) << "each scroll moves the page or turns it";
        if (step == 0) keep_picture("viewer_scrolled_once");
    }
    ASSERT_TRUE(turned);
    for (int line = 0; line < lines; ++line) EXPECT_TRUE(seen_whole[line]) << "line " << line;
}

// At the whole page, which fits the window, the arrows turn the page: they scrolled the window below the page first.
TEST_F(ViewerWindow, TheArrowsTurnTheWholePageWithoutScrollingIt) {
    ASSERT_NO_FATAL_FAILURE(show(2, 50));
    const std::string first = text_at(1, 0, 0);
    const std::string second = text_at(2, 0, 0);
    ASSERT_TRUE(wait_until([&] { return texts().contains(first); }));
    const LONG top = texts().at(first).place.top;
    press_key(VK_DOWN);
    ASSERT_TRUE(wait_until([&] { return texts().contains(second); })) << status_bar_text(frame());
    EXPECT_EQ(texts().at(second).place.top, top) << "the next page shows whole";
    press_key(VK_UP);
    ASSERT_TRUE(wait_until([&] { return texts().contains(first); })) << status_bar_text(frame());
    EXPECT_EQ(texts().at(first).place.top, top);
}

// A letter typed over the page number offered is refused, saying why, and leaves the number, still selected; a number
// left empty is refused by the window's check, and the window stays for one. Before, the letter emptied the number, and
// Enter then showed the first page without a word.
TEST_F(ViewerWindow, GoToPageKeepsItsNumberForALetterAndRefusesNone) {
    ASSERT_NO_FATAL_FAILURE(show(3, 3, "Arial", ready_screen(view_key, "kpl = 'call sm_option(CHAR_VAL_OPT, 1)'")));
    const auto status = [&] { return status_bar_text(frame()); };
    press_key(VK_NEXT);
    ASSERT_TRUE(wait_until([&] { return status().starts_with("Page 2 of 3"); })) << status();
    choose_on_keyboard('V', 'G');
    const HWND go_to = screen("Go To Page");
    ASSERT_TRUE(go_to);
    const std::vector<HWND> edits = child_windows(go_to, text_window_class);
    ASSERT_FALSE(edits.empty());
    const HWND page = edits.front();
    const auto offered_selected = [&](std::string_view number) {
        const std::string text = window_text(page);
        const auto selection = static_cast<DWORD>(SendMessageA(page, EM_GETSEL, 0, 0));
        return text.substr(0, text.find_last_not_of(' ') + 1) == number && LOWORD(selection) == 0 &&
               HIWORD(selection) == number.size();
    };
    ASSERT_TRUE(wait_until([&] { return offered_selected("2"); })) << window_text(page);
    type_text("x");
    EXPECT_TRUE(wait_until([&] { return status() == "Error: Enter digits only."; })) << status();
    EXPECT_TRUE(offered_selected("2")) << "offered \"" << window_text(page) << "\", selected "
                                       << SendMessageA(page, EM_GETSEL, 0, 0);
    keep_picture("viewer_go_to_page_keeps_its_number_for_a_letter");

    press_key(VK_BACK);
    ASSERT_TRUE(wait_until([&] { return offered_selected(""); })) << window_text(page);
    press_key(VK_RETURN);
    HWND box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = program().window("#32770")) != nullptr; }));
    EXPECT_TRUE(wait_until([&] { return child_with_text(box, "Error: An entry is required.") != nullptr; }));
    keep_picture("viewer_go_to_page_refuses_no_number");
    press_key(VK_RETURN);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(box); }));
    EXPECT_TRUE(IsWindow(go_to)) << "the window stays for a number";
    type_text("3");
    press_key(VK_RETURN);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(go_to); }));
    EXPECT_TRUE(wait_until([&] { return status().starts_with("Page 3 of 3"); })) << status();
}

// Where screen functions hear nothing of windows covered and uncovered, a window over the viewer still moves its cursor
// with the arrows: Down in Go To Page goes from the page's number to OK. Before, the viewer kept the arrows and the
// page keys, and they did nothing there. Back in the viewer, they are its own again.
TEST_F(ViewerWindow, GoToPageTakesItsArrowsAlsoWhereScreenFunctionsHearNothingOfCovering) {
    ASSERT_NO_FATAL_FAILURE(show(2, 5, "Arial", ready_screen(view_key, "kpl = 'call sm_option(38, 0)'")));
    const auto status = [&] { return status_bar_text(frame()); };
    ASSERT_TRUE(wait_until([&] { return status().starts_with("Page 1 of 2"); })) << status();
    const auto focus = [&] {
        GUITHREADINFO thread{.cbSize = sizeof(GUITHREADINFO)};
        GetGUIThreadInfo(GetWindowThreadProcessId(frame(), nullptr), &thread);
        return thread.hwndFocus;
    };
    choose_on_keyboard('V', 'G');
    const HWND go_to = screen("Go To Page");
    ASSERT_TRUE(go_to);
    const HWND ok = child_with_text(go_to, "OK");
    ASSERT_TRUE(ok);
    ASSERT_TRUE(wait_until([&] { return focus() && focus() != ok; }));
    press_key(VK_DOWN);
    EXPECT_TRUE(wait_until([&] { return focus() == ok; }));
    keep_picture("viewer_go_to_page_down_without_exposure_calls");
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(go_to); }));
    EXPECT_TRUE(status().starts_with("Page 1 of 2")) << status();
    press_key(VK_NEXT);
    EXPECT_TRUE(wait_until([&] { return status().starts_with("Page 2 of 2"); })) << status();
}

// Go To Page offers the page on show, selected: a number typed replaces it, and OK at once stays on that page. A number
// past the last page shows the last one, and the status line says which that is.
TEST_F(ViewerWindow, GoToPageOffersThePageOnShowForTheNumberTypedToReplace) {
    ASSERT_NO_FATAL_FAILURE(show(3, 3));
    const auto status = [&] { return status_bar_text(frame()); };
    press_key(VK_NEXT);
    ASSERT_TRUE(wait_until([&] { return status().starts_with("Page 2 of 3"); })) << status();
    const auto open_go_to = [&] {
        choose_on_keyboard('V', 'G');
        const HWND go_to = screen("Go To Page");
        const std::vector<HWND> edits = go_to ? child_windows(go_to, text_window_class) : std::vector<HWND>{};
        return std::pair(go_to, edits.empty() ? nullptr : edits.front());
    };
    const struct {
        const char* typed;  // nothing: OK as the window opens
        const char* offered;
        const char* shown;
    } cases[] = {
        {"", "2", "Page 2 of 3"}, {"3", "2", "Page 3 of 3"}, {"1", "3", "Page 1 of 3"}, {"7", "1", "Page 3 of 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto [go_to, page] = open_go_to();
        ASSERT_TRUE(go_to && page);
        const auto offered = [&] {
            const std::string text = window_text(page);
            return text.substr(0, text.find_last_not_of(' ') + 1);
        };
        EXPECT_TRUE(wait_until([&] {
            const auto selection = static_cast<DWORD>(SendMessageA(page, EM_GETSEL, 0, 0));
            return offered() == c.offered && LOWORD(selection) == 0 && HIWORD(selection) == 1;
        })) << "offered \""
            << offered() << "\", selected " << SendMessageA(page, EM_GETSEL, 0, 0);
        if (&c == cases) keep_picture("viewer_go_to_page_offers_the_page_on_show");
        type_text(c.typed);
        press_key(VK_RETURN);
        ASSERT_TRUE(wait_until([&] { return !IsWindow(go_to); }));
        EXPECT_TRUE(wait_until([&] { return status().starts_with(c.shown); })) << status();
    }
}

// Where the page shows in the viewer's window: which page, how far down it is scrolled, in pixels from where its first
// line stands when it shows from its top, and the first and last of its lines that show whole.
struct PageView {
    int page = 0;
    LONG scrolled = 0;
    int first_line = -1;
    int last_line = -1;
    bool operator==(const PageView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PageView& view) {
    return out << "page " << view.page << " scrolled " << view.scrolled << " lines " << view.first_line << "-"
               << view.last_line;
}

// The viewer at actual size over pages of `lines` lines, taller than its window.
class ScrolledViewer : public ViewerWindow {
protected:
    static constexpr int lines = 50;

    // Opens the viewer on `pages` pages from `from` and shows them at their size, from the top.
    void show_at_actual_size(int pages, const std::string& from = first_screen) {
        ASSERT_NO_FATAL_FAILURE(show(pages, lines, "Arial", from));
        std::map<std::string, Shown> shown;
        ASSERT_TRUE(zoom_to('A', lines, shown)) << shown.size();
        ASSERT_TRUE(wait_until([&] { return (resting_ = view()).page == 1; }));
        resting_top_ = top_in_client(text_at(1, 0, 0));
        resting_left_ = left_in_client(text_at(1, 0, 0));
        ASSERT_EQ(resting_.first_line, 0) << resting_;
    }

    // Opens the viewer on `pages` pages of `page_lines` lines, wider than its window, and shows them at their size;
    // `from` and `first_key` as for `open_viewer`.
    void show_wide_at_actual_size(int pages, int page_lines, const std::string& from = first_screen,
                                  int first_key = 0) {
        ASSERT_TRUE(write_wide_pages("pages.rwm", pages, page_lines));
        ASSERT_NO_FATAL_FAILURE(open_viewer(from, first_key));
        std::map<std::string, Shown> shown;
        ASSERT_TRUE(zoom_to('A', page_lines, shown)) << shown.size();
        ASSERT_TRUE(wait_until([&] { return (resting_ = view()).page == 1; }));
        resting_top_ = top_in_client(text_at(1, 0, 0));
        resting_left_ = left_in_client(text_at(1, 0, 0));
    }

    RECT client() const {
        RECT client{};
        GetClientRect(viewer(), &client);
        MapWindowPoints(viewer(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        return client;
    }

    LONG top_in_client(const std::string& text) const {
        const std::map<std::string, Shown> shown = texts();
        const auto found = shown.find(text);
        return found == shown.end() ? 0 : found->second.place.top - client().top;
    }

    LONG left_in_client(const std::string& text) const {
        const std::map<std::string, Shown> shown = texts();
        const auto found = shown.find(text);
        return found == shown.end() ? 0 : found->second.place.left - client().left;
    }

    // How far the page on show is scrolled across, in pixels, from where it showed first.
    LONG across() const { return resting_left_ - left_in_client(text_at(view().page, 0, 0)); }

    PageView view() const {
        PageView seen;
        const std::map<std::string, Shown> shown = texts();
        if (shown.empty()) return seen;
        seen.page = shown.begin()->first[1] - '0';
        const auto first = shown.find(text_at(seen.page, 0, 0));
        if (first == shown.end()) return seen;
        seen.scrolled = resting_top_ - (first->second.place.top - client().top);
        const RECT area = client();
        for (const auto& [text, each] : shown) {
            if (each.place.top < area.top || each.place.bottom > area.bottom) continue;
            const int line = std::atoi(text.substr(3, 2).c_str());
            if (seen.first_line < 0 || line < seen.first_line) seen.first_line = line;
            seen.last_line = std::max(seen.last_line, line);
        }
        return seen;
    }

    // View > Scroll Down or Up, until the page moves or turns.
    ::testing::AssertionResult scroll(char item) {
        const PageView before = view();
        choose_on_keyboard('V', item);
        PageView after;
        if (wait_until([&] { return (after = view()) != before && after.first_line >= 0; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "still " << after;
    }

    // Waits until the page shows so, and says where it shows when it does not.
    ::testing::AssertionResult comes_to(const std::function<bool(const PageView&)>& wanted) {
        PageView seen;
        if (wait_until([&] { return wanted(seen = view()); })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << seen;
    }

    ::testing::AssertionResult at_top_of(int page) {
        return comes_to([&](const PageView& seen) { return seen.page == page && seen.scrolled == 0; });
    }

    std::string status() const { return status_bar_text(frame()); }

    // Closes the viewer and views a document again from "Ready" by `key`, until the viewer's status line begins with
    // `page`.
    void close_and_view_again(int key, std::string_view page) {
        choose_on_keyboard('F', 'C');
        ASSERT_TRUE(wait_until([&] { return texts().empty(); }));
        ASSERT_TRUE(screen("Ready"));
        press_key(key);
        viewer_ = nullptr;
        ASSERT_TRUE(wait_until([&] {
            if (HWND text = child_with_text(frame(), text_at(1, 0, 0))) viewer_ = GetParent(text);
            return viewer_ && status().starts_with(page);
        })) << status();
    }

    PageView resting_;
    LONG resting_top_ = 0;
    LONG resting_left_ = 0;
};

// Printing the document from File > Print leaves the page where the user scrolled it: the print dialog and the
// printer's progress window come and go over it, and the next scroll goes on from there.
TEST_F(ScrolledViewer, PrintingLeavesThePageWhereItWasScrolled) {
    ASSERT_NO_FATAL_FAILURE(show_at_actual_size(2));
    ASSERT_TRUE(scroll('D'));
    const PageView scrolled = view();
    ASSERT_EQ(scrolled.page, 1);
    ASSERT_GT(scrolled.scrolled, 0);
    keep_picture("viewer_scrolled_before_print");

    choose_on_keyboard('F', 'P');
    HWND dialog = nullptr;
    ASSERT_TRUE(wait_until([&] { return (dialog = child_with_text(nullptr, "Print")) != nullptr; }));
    press_key(VK_RETURN);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(dialog); }));
    const std::string printed = printed_file();
    ASSERT_FALSE(printed.empty());
    ASSERT_TRUE(wait_until([&] { return read_file(printed).value_or("").find("%%EOF") != std::string::npos; }));
    EXPECT_TRUE(comes_to([&](const PageView& seen) { return seen == scrolled; }));
    keep_picture("viewer_scrolled_after_print");

    // The next scroll goes on from where the page was, not from its top.
    ASSERT_TRUE(scroll('D'));
    EXPECT_TRUE(comes_to([&](const PageView& seen) {
        return seen.page == 1 && seen.scrolled > scrolled.scrolled && seen.first_line > scrolled.first_line;
    }));
}

// File > Print with the print dialog's Print to file ticked asks for the file in "Print To File". Cancelled there, it
// prints nothing and says nothing: the viewer goes on taking keys. Named there, the next time, the printer's output
// goes to that file and not to the queue.
TEST_F(ViewerWindow, APrintToFileThatTheUserCancelsPrintsNothingQuietly) {
    ASSERT_NO_FATAL_FAILURE(print_to_file_at_the_first_of_two_pages());
    ASSERT_NO_FATAL_FAILURE(cancel_print_to_file("viewer_print_to_file_asked"));
    press_key(VK_NEXT);
    EXPECT_TRUE(wait_until([&] { return viewer_status().starts_with("Page 2 of 2"); })) << viewer_status();
    EXPECT_FALSE(program().window("#32770")) << "no box";
    EXPECT_EQ(read_file(printed_file()).value_or("<none>"), "");

    HWND dialog = nullptr;
    HWND to_file = nullptr;
    ASSERT_NO_FATAL_FAILURE(print_dialog_again(dialog, to_file, BST_CHECKED));
    click(child_with_text(dialog, "OK"));
    print_into("named.ps");
}

// Print to file, ticked for one print and cleared for the next, leaves that one to the printer: the dialog's box says
// where it goes, though the dialog hands back the flag that showed it ticked. Before, every print after the first to a
// file asked for a file again.
TEST_F(ViewerWindow, PrintToFileClearedAgainPrintsOnThePrinter) {
    ASSERT_NO_FATAL_FAILURE(print_to_file_at_the_first_of_two_pages());
    ASSERT_NO_FATAL_FAILURE(print_into("named.ps"));

    HWND dialog = nullptr;
    HWND to_file = nullptr;
    ASSERT_NO_FATAL_FAILURE(print_dialog_again(dialog, to_file, BST_CHECKED));
    click(to_file);
    ASSERT_TRUE(wait_until([&] { return SendMessageA(to_file, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
    click(child_with_text(dialog, "OK"));
    const auto asks_for_file = [&] {
        return child_with_text(frame(), "Print To File") || child_with_text(nullptr, "Print To File");
    };
    const auto printed = [] { return read_file(printed_file()).value_or("").find("%%EOF") != std::string::npos; };
    EXPECT_TRUE(wait_until([&] { return printed() || asks_for_file(); }));
    EXPECT_FALSE(asks_for_file()) << "it asks for a file";
    EXPECT_TRUE(printed()) << "the printer has nothing";
}

// A run's own print dialog (printer=?) with Print to file ticked asks for the file in "Print To File", as File > Print
// does. Cancelled there, the run prints nothing and says nothing. Named there, the printer's output goes to that file,
// not to the queue nor to a file named after the printer's port.
TEST_F(ViewerWindow, ARunsOwnPrintDialogAsksForTheFileToPrintTo) {
    ASSERT_TRUE(write_pages("pages.rwm", 1, 5));
    ASSERT_NO_FATAL_FAILURE(
        start(ready_screen(R"(PF2 = '^sm_rw_play_metafile("pages.rwm driver=windows printer=?")')")));
    ASSERT_TRUE(screen("Ready"));
    const auto print_to_file_from_f2 = [&] {
        press_key(VK_F2);
        HWND dialog = nullptr;
        HWND to_file = nullptr;
        ASSERT_TRUE(print_dialog_shows(dialog, to_file));
        ASSERT_NO_FATAL_FAILURE(print_to_file(dialog, to_file));
    };
    ASSERT_NO_FATAL_FAILURE(print_to_file_from_f2());
    ASSERT_NO_FATAL_FAILURE(cancel_print_to_file("run_print_to_file_asked"));
    EXPECT_FALSE(program().window("#32770")) << "no box";

    ASSERT_NO_FATAL_FAILURE(print_to_file_from_f2());
    print_into("run.ps");

    // Cancelled once a file has been named, the print takes nothing from the print before: no question whether to
    // overwrite that file stands in the way of the next print, and the file is as it was.
    const std::string printed = read_file("run.ps").value_or("<none>");
    ASSERT_NO_FATAL_FAILURE(print_to_file_from_f2());
    ASSERT_NO_FATAL_FAILURE(cancel_print_to_file());
    ASSERT_NO_FATAL_FAILURE(print_to_file_from_f2());
    ASSERT_NO_FATAL_FAILURE(cancel_print_to_file());
    EXPECT_EQ(read_file("run.ps").value_or("<none>"), printed);
}

// The printer settings that a print dialog with Print to file ticked keeps serve a later print that names no printer:
// it too asks for its file in "Print To File", rather than writing a file named after the printer's port.
TEST_F(ViewerWindow, APrintOnSettingsKeptForPrintingToFileAsksForTheFile) {
    ASSERT_TRUE(write_pages("pages.rwm", 1, 5));
    const std::string prints = std::string(view_key) + "\nPF3 = '^sm_rw_play_metafile(\"pages.rwm print\")'";
    ASSERT_NO_FATAL_FAILURE(open_viewer(ready_screen(prints)));
    ASSERT_NO_FATAL_FAILURE(print_to_file_from_the_menu());
    ASSERT_NO_FATAL_FAILURE(print_into("viewed.ps"));
    choose_on_keyboard('F', 'C');
    ASSERT_TRUE(wait_until([&] { return texts().empty(); }));

    ASSERT_TRUE(screen("Ready"));
    press_key(VK_F3);
    print_into("printed.ps");
}

// A printer of the test printer's make on the FILE port, the default while it lives. The prefix outlives the test:
// the printer goes again, and the test printer is the default once more.
class FilePortPrinter {
public:
    FilePortPrinter() {
        HANDLE test_printer = nullptr;
        if (!OpenPrinterA(const_cast<char*>("kovtest"), &test_printer, nullptr)) return;
        DWORD size = 0;
        GetPrinterA(test_printer, printer_details_level, nullptr, 0, &size);
        std::vector<BYTE> bytes(size);
        const bool read = size && GetPrinterA(test_printer, printer_details_level, bytes.data(), size, &size);
        ClosePrinter(test_printer);
        if (!read) return;
        PRINTER_INFO_2A info = *reinterpret_cast<const PRINTER_INFO_2A*>(bytes.data());
        info.pPrinterName = const_cast<char*>(name);
        info.pShareName = nullptr;
        info.pPortName = const_cast<char*>("FILE:");
        info.Attributes &= ~PRINTER_ATTRIBUTE_DEFAULT;
        printer_ = AddPrinterA(nullptr, printer_details_level, reinterpret_cast<BYTE*>(&info));
        if (printer_ && !SetDefaultPrinterA(name)) ADD_FAILURE() << "the printer on the FILE port is no default";
    }
    FilePortPrinter(const FilePortPrinter&) = delete;
    FilePortPrinter& operator=(const FilePortPrinter&) = delete;
    ~FilePortPrinter() {
        if (!printer_) return;
        SetDefaultPrinterA("kovtest");
        DeletePrinter(printer_);
        ClosePrinter(printer_);
    }
    explicit operator bool() const { return printer_ != nullptr; }

    static constexpr const char* name = "kovfile";

private:
    HANDLE printer_ = nullptr;
};

// A run that prints on the default printer (printer=!), where that printer is on the FILE port, asks for the file in
// "Print To File" as a print to file does, and writes its pages there: not to a file named after the port.
TEST_F(ViewerWindow, ARunOnADefaultPrinterOnTheFilePortAsksForTheFile) {
    ASSERT_TRUE(write_pages("pages.rwm", 1, 5));
    ASSERT_NO_FATAL_FAILURE(
        start(ready_screen(R"(PF2 = '^sm_rw_play_metafile("pages.rwm driver=windows printer=!")')")));
    ASSERT_TRUE(screen("Ready"));
    // Made once the program runs: the printing system's own default would be taken again as it starts.
    const FilePortPrinter printer;
    ASSERT_TRUE(printer) << "the prefix takes no printer on the FILE port";
    press_key(VK_F2);
    ASSERT_TRUE(screen("Print To File"));
    keep_picture("default_printer_on_file_port_asked");
    print_into("default.ps");
}

// A printer named on the FILE port, played with no output file, prints nothing and says nothing: the play answers
// 0 with no box, and no file is written for the port. With an output file it prints there; an output file that
// cannot be made, and a printer that is not there, are still told.
TEST_F(ViewerWindow, APrinterNamedOnTheFilePortWithNoOutputFileRefusesQuietly) {
    ASSERT_TRUE(write_pages("pages.rwm", 1, 5));
    const auto play = [](const std::string& options) {
        return "@app()->title = \"played \" ## sm_rw_play_metafile(\"pages.rwm driver=windows " + options + "\")\n";
    };
    const std::string on_file_port = "printer=" + std::string(FilePortPrinter::name);
    add_file("quiet", play(on_file_port));
    add_file("named", play(on_file_port + " output=named.ps"));
    add_file("unwritable", play(on_file_port + " output=nosuchfolder/named.ps"));
    add_file("missing", play("printer=nosuchprinter"));
    ASSERT_NO_FATAL_FAILURE(
        start(ready_screen("PF2 = '^quiet'\nPF3 = '^named'\nPF4 = '^unwritable'\nPF5 = '^missing'")));
    ASSERT_TRUE(screen("Ready"));
    const FilePortPrinter printer;
    ASSERT_TRUE(printer) << "the prefix takes no printer on the FILE port";
    struct Case {
        const char* what;
        WORD key;
        const char* answer;
        const char* said;  // the box's text; null for none
        const char* picture;
    };
    const Case cases[] = {
        {"no output file", VK_F2, "played 0", nullptr, "file_port_printer_refused_quietly"},
        {"an output file", VK_F3, "played 0", nullptr, "file_port_printer_printed_to_file"},
        {"an output file that cannot be made", VK_F4, "played -1", "Cannot create file for output.",
         "file_port_printer_output_not_made"},
        {"a printer that is not there", VK_F5, "played -1", "Could not open printer.", "missing_printer_told"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetWindowTextA(frame(), "test");
        press_key(c.key);
        HWND box = nullptr;
        std::string text;
        ASSERT_TRUE(wait_until([&] {
            text = box_text(box);
            return !text.empty() || window_text(frame()).starts_with("played ");
        }));
        keep_picture(c.picture);
        if (c.said)
            EXPECT_NE(text.find(c.said), std::string::npos) << text;
        else
            EXPECT_EQ(text, "");
        if (!text.empty()) press_key(VK_RETURN);
        EXPECT_TRUE(frame_title_becomes(c.answer)) << window_text(frame());
        EXPECT_FALSE(program().window("#32770")) << "no box is left";
        EXPECT_TRUE(screen("Ready"));
    }
    EXPECT_NE(read_file("named.ps").value_or("").find("%!PS"), std::string::npos) << "the named file is printed";
    for (const char* port_file : {"FILE", "FILE:", "kovfile"})
        EXPECT_FALSE(read_file(port_file)) << port_file << ": no file for the port";
    EXPECT_EQ(read_file(printed_file()).value_or("<none>"), "") << "nothing goes to the queue";
}

// A page turned by keys or by the View menu shows from its top, whatever the page before was scrolled to; scrolling up
// past a page's top shows the page before from its foot, and a zoom shows the page from its top.
TEST_F(ScrolledViewer, ATurnedPageShowsFromItsTopAndScrollingUpFromItsFoot) {
    ASSERT_NO_FATAL_FAILURE(show_at_actual_size(3));
    ASSERT_TRUE(scroll('D'));
    keep_picture("viewer_scrolled_before_page_down");
    press_key(VK_NEXT);
    EXPECT_TRUE(at_top_of(2));
    keep_picture("viewer_page_down_at_top");
    EXPECT_EQ(view().first_line, 0);

    ASSERT_TRUE(scroll('D'));
    choose_on_keyboard('V', 'N');
    EXPECT_TRUE(at_top_of(3));
    ASSERT_TRUE(scroll('D'));
    press_key(VK_PRIOR);
    EXPECT_TRUE(at_top_of(2));

    // Up from the top of page 2: page 1 from its foot, its last line whole above the window's bottom.
    ASSERT_TRUE(scroll('U'));
    EXPECT_TRUE(comes_to([](const PageView& seen) { return seen.page == 1 && seen.last_line == lines - 1; }));
    keep_picture("viewer_scrolled_up_to_foot");
    EXPECT_GT(view().scrolled, 0);

    std::map<std::string, Shown> shown;
    ASSERT_TRUE(zoom_to('W', lines, shown));
    ASSERT_TRUE(zoom_to('A', lines, shown));
    EXPECT_TRUE(at_top_of(1));
}

// The arrows scroll the page a line at a time, as in any window; View > Scroll Down, also right after an arrow, scrolls
// it a window's height. Before, the arrows scrolled a window's height too.
TEST_F(ScrolledViewer, TheArrowsScrollALineAndScrollDownAWindow) {
    ASSERT_NO_FATAL_FAILURE(show_at_actual_size(2));
    const LONG height = client().bottom - client().top;
    press_key(VK_DOWN);
    ASSERT_TRUE(comes_to([](const PageView& seen) { return seen.page == 1 && seen.scrolled > 0; }));
    const LONG line = view().scrolled;
    EXPECT_LT(line, height / 8) << "a line of a window " << height << " high";
    keep_picture("viewer_arrow_scrolled_a_line");
    press_key(VK_DOWN);
    EXPECT_TRUE(comes_to([&](const PageView& seen) { return seen.page == 1 && seen.scrolled == 2 * line; }));
    press_key(VK_UP);
    EXPECT_TRUE(comes_to([&](const PageView& seen) { return seen.page == 1 && seen.scrolled == line; }));
    ASSERT_TRUE(scroll('D'));
    EXPECT_GT(view().scrolled, line + height / 2) << "View > Scroll Down goes on by a window's height";
}

// On a page wider and taller than the window, End shows the page's foot and Home its top, and Left and Right move it a
// column across, as far as its right edge, as in any window that scrolls; none of them turns the page.
TEST_F(ScrolledViewer, HomeEndLeftAndRightScrollAWidePage) {
    constexpr int wide_lines = 40;
    ASSERT_NO_FATAL_FAILURE(show_wide_at_actual_size(2, wide_lines));
    const LONG width = client().right - client().left;
    const DWORD style = GetWindowLongA(viewer(), GWL_STYLE);
    ASSERT_TRUE((style & WS_VSCROLL) && (style & WS_HSCROLL)) << "the page is wider and taller than the window";

    press_key(VK_END);
    EXPECT_TRUE(comes_to([](const PageView& seen) { return seen.page == 1 && seen.last_line == wide_lines - 1; }));
    const LONG foot = view().scrolled;
    EXPECT_GT(foot, 0);
    keep_picture("viewer_end_shows_the_foot");

    press_key(VK_RIGHT);
    ASSERT_TRUE(wait_until([&] { return across() > 0; }));
    const LONG column = across();
    EXPECT_LT(column, width / 8) << "a column of a window " << width << " wide";
    EXPECT_EQ(view().scrolled, foot) << "across only";
    press_key(VK_RIGHT);
    EXPECT_TRUE(wait_until([&] { return across() == 2 * column; })) << across();
    press_key(VK_LEFT);
    EXPECT_TRUE(wait_until([&] { return across() == column; })) << across();
    press_key(VK_HOME);
    EXPECT_TRUE(at_top_of(1));
    EXPECT_EQ(across(), column) << "down only";
    press_key(VK_LEFT);
    press_key(VK_LEFT);
    EXPECT_TRUE(wait_until([&] { return across() == 0; })) << across();

    // As far right as the page goes: its last texts show whole, and a Right there moves nothing.
    press_key(VK_END);
    for (int press = 0; press < 200; ++press) press_key(VK_RIGHT);
    press_key(VK_HOME);
    ASSERT_TRUE(at_top_of(1)) << "every Right has been taken";
    const LONG right_edge = across();
    EXPECT_GT(right_edge, width / 2);
    const std::map<std::string, Shown> at_edge = texts();
    EXPECT_LE(at_edge.at(text_at(1, 0, per_line - 1)).place.right, client().right) << "the last text shows whole";
    keep_picture("viewer_scrolled_to_the_right_edge");
    press_key(VK_RIGHT);
    press_key(VK_LEFT);
    EXPECT_TRUE(wait_until([&] { return across() == right_edge - column; })) << across();

    // On the next page, at its top, Home turns back to no page before it.
    press_key(VK_NEXT);
    EXPECT_TRUE(comes_to([](const PageView& seen) { return seen.page == 2 && seen.scrolled == 0; }));
    press_key(VK_HOME);
    press_key(VK_LEFT);
    press_key(VK_DOWN);
    EXPECT_TRUE(comes_to([](const PageView& seen) { return seen.page == 2 && seen.scrolled > 0; }));
    keep_picture("viewer_wide_page_two_after_home_left_down");

    // Shown whole, the page fits the window, wherever it was scrolled to down and across at its size.
    press_key(VK_PRIOR);
    ASSERT_TRUE(wait_until([&] { return status().starts_with("Page 1 of 2") && texts().count(text_at(1, 0, 0)); }));
    ASSERT_TRUE(wait_until([&] { return view().page == 1 && across() > 0; })) << across();
    std::map<std::string, Shown> whole;
    ASSERT_TRUE(zoom_to('W', wide_lines, whole));
    keep_picture("viewer_whole_page_after_scrolling_across");
    const RECT area = client();
    const RECT first = whole.at(text_at(1, 0, 0)).place;
    const RECT last = whole.at(text_at(1, wide_lines - 1, per_line - 1)).place;
    EXPECT_TRUE(first.left >= area.left && first.top >= area.top && last.right <= area.right &&
                last.bottom <= area.bottom)
        << "the page's first text at " << first.left << "," << first.top << " and its last at " << last.right << ","
        << last.bottom << " in the window's " << area.left << "," << area.top << " to " << area.right << ","
        << area.bottom;
}

// At its size, a page scrolled to its foot and its right edge stays there when the window grows: the window scrolls
// back by what it grew, down and across, rather than show beyond the page's end, and a Left then moves one column.
// So it does in the zooms that only code asks for, which keep the page as the last zoom drew it and draw it again for
// the window's new size.
struct GrowingZoom {
    const char* zoom;
    int key;  // that zooms so, from the page at its size shown from its top left; none for actual size
    const char* picture;
};

// Each zoom is a case of its own, so that each has the whole time a test may take.
class GrownAtThePagesEnd : public ScrolledViewer, public ::testing::WithParamInterface<GrowingZoom> {};

TEST_P(GrownAtThePagesEnd, ItShowsThePageToItsNewEdges) {
    constexpr int wide_lines = 40;
    // F4 binds, for every window, F3, F5 and F6 to zoom in, zoom out and zoom to fit.
    const std::string binds =
        bind_view_commands({{"PF3", "view_zoomin"}, {"PF5", "view_zoomout"}, {"PF6", "view_zoomfit"}});
    ASSERT_NO_FATAL_FAILURE(show_wide_at_actual_size(
        1, wide_lines, ready_screen(std::string(view_key) + "\nPF4 = \"^bind\"", binds), VK_F4));
    const HWND window = sized_window(viewer());
    RECT first_place{};
    GetWindowRect(window, &first_place);
    const auto resize = [&](int wider, int taller) {
        SetWindowPos(window, nullptr, 0, 0, first_place.right - first_place.left + wider,
                     first_place.bottom - first_place.top + taller, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const GrowingZoom& growing = GetParam();
    if (growing.key != 0) {
        resize(0, 0);
        HWND drawn = nullptr;
        ASSERT_TRUE(wait_until([&] {
            const std::map<std::string, Shown> shown = texts();
            const auto first = shown.find(text_at(1, 0, 0));
            return first != shown.end() && (drawn = first->second.window) != nullptr;
        }));
        press_key(growing.key);
        ASSERT_TRUE(wait_until([&] {
            const std::map<std::string, Shown> shown = texts();
            return shown.size() == static_cast<size_t>(wide_lines * per_line) &&
                   shown.at(text_at(1, 0, 0)).window != drawn && across() == 0 && view().scrolled == 0;
        })) << "drawn again from the top left";
    }
    press_key(VK_RIGHT);
    ASSERT_TRUE(wait_until([&] { return across() > 0; }));
    const LONG column = across();
    for (int press = 0; press < 200; ++press) press_key(VK_RIGHT);
    press_key(VK_END);
    ASSERT_TRUE(comes_to([](const PageView& seen) { return seen.last_line == wide_lines - 1; }));
    LONG right_edge = 0;
    ASSERT_TRUE(wait_until([&] { return (right_edge = across()) > 3 * column + 200; })) << across();
    const LONG foot = view().scrolled;
    ASSERT_GT(foot, 100);

    constexpr int wider = 200;
    constexpr int taller = 100;
    resize(wider, taller);
    EXPECT_TRUE(wait_until([&] { return across() == right_edge - wider && view().scrolled == foot - taller; }))
        << "scrolled " << across() << " across and " << view().scrolled << " down";
    keep_picture(growing.picture);
    const std::map<std::string, Shown> at_edge = texts();
    EXPECT_LE(at_edge.at(text_at(1, 0, per_line - 1)).place.right, client().right) << "the last text shows whole";
    press_key(VK_LEFT);
    EXPECT_TRUE(wait_until([&] { return across() == right_edge - wider - column; })) << across();
}

INSTANTIATE_TEST_SUITE_P(ScrolledViewer, GrownAtThePagesEnd,
                         ::testing::Values(GrowingZoom{"actual size", 0, "viewer_grown_at_the_pages_end"},
                                           GrowingZoom{"zoom in", VK_F3, "viewer_zoomed_in_grown_at_the_pages_end"},
                                           GrowingZoom{"zoom out", VK_F5, "viewer_zoomed_out_grown_at_the_pages_end"},
                                           GrowingZoom{"zoom to fit", VK_F6,
                                                       "viewer_zoomed_to_fit_grown_at_the_pages_end"}),
                         [](const ::testing::TestParamInfo<GrowingZoom>& info) {
                             std::string name = info.param.zoom;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// The zooms that only code asks for keep a page shown whole as it was drawn: it still fits the window, which has
// nothing to scroll. The Up arrow at the top of page 2 shows page 1, whole, rather than the room below its foot, and
// End, Right and a taller window leave the page where it shows.
TEST_F(ScrolledViewer, ZoomedByCodeAfterTheWholePageItStillFitsTheWindow) {
    ASSERT_TRUE(write_pages("pages.rwm", 2, lines));
    ASSERT_NO_FATAL_FAILURE(open_viewer(
        ready_screen(std::string(view_key) + "\nPF4 = \"^bind\"", bind_view_commands({{"PF3", "view_zoomin"}})),
        VK_F4));
    std::map<std::string, Shown> shown;
    // Once every text of `page` shows inside the window.
    const auto fits = [&](int page) {
        return wait_until([&] {
            shown = texts();
            const RECT area = client();
            return shown.size() == static_cast<size_t>(lines * per_line) && shown.contains(text_at(page, 0, 0)) &&
                   std::ranges::all_of(shown, [&](const auto& each) {
                       const RECT& place = each.second.place;
                       return place.top >= area.top && place.bottom <= area.bottom && place.left >= area.left &&
                              place.right <= area.right;
                   });
        });
    };
    ASSERT_TRUE(fits(1));
    const HWND drawn = shown.at(text_at(1, 0, 0)).window;
    press_key(VK_F3);
    ASSERT_TRUE(wait_until([&] {
        const std::map<std::string, Shown> now = texts();
        return now.contains(text_at(1, 0, 0)) && now.at(text_at(1, 0, 0)).window != drawn;
    })) << "drawn again";
    ASSERT_TRUE(fits(1));
    press_key(VK_NEXT);
    ASSERT_TRUE(fits(2));
    press_key(VK_UP);
    EXPECT_TRUE(fits(1));
    keep_picture("viewer_zoomed_in_after_whole_page_scrolled_up");
    EXPECT_TRUE(status().starts_with("Page 1 of 2")) << status();
    press_key(VK_END);
    press_key(VK_RIGHT);
    grow_by(sized_window(viewer()), 100);
    EXPECT_TRUE(fits(1));
    EXPECT_TRUE(wait_until([&] { return scroll_bars_of(viewer()) == 0; }));
}

// A document that the viewer opens next, in its window or in the next one, shows from the top of its first page,
// though the last was scrolled down.
TEST_F(ScrolledViewer, TheNextDocumentShowsFromTheTopOfItsFirstPage) {
    ASSERT_TRUE(write_pages("other.rwm", 1, lines));
    const std::string views_either = std::string(view_key) + "\nPF3 = '^sm_rw_play_metafile(\"other.rwm view\")'";
    ASSERT_NO_FATAL_FAILURE(show_at_actual_size(2, ready_screen(views_either)));
    ASSERT_TRUE(scroll('D'));
    ASSERT_TRUE(scroll('D'));
    keep_picture("viewer_scrolled_before_close");
    ASSERT_NO_FATAL_FAILURE(close_and_view_again(VK_F3, "Page 1 of 1"));
    EXPECT_TRUE(at_top_of(1));
    keep_picture("viewer_next_document_at_top");
    EXPECT_EQ(view().first_line, 0);

    // File > Open, with the viewer scrolled down again.
    ASSERT_TRUE(scroll('D'));
    choose_on_keyboard('F', 'O');
    HWND box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = child_with_text(nullptr, "Open Report Output File")) != nullptr; }));
    type_text("pages.rwm");
    press_key(VK_RETURN);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(box); }));
    ASSERT_TRUE(wait_until([&] { return status().starts_with("Page 1 of 2"); })) << status();
    EXPECT_TRUE(at_top_of(1));
    EXPECT_TRUE(comes_to([](const PageView& seen) { return seen.first_line == 0; }));
}

// Closed and opened again at its size, with scroll bars over a long document, the viewer's window comes back as large
// as it was, each time, rather than by the scroll bars' room larger.
TEST_F(ScrolledViewer, ReopenedItKeepsItsSizeWhateverItsScrollBarsShow) {
    constexpr int reopenings = 5;
    ASSERT_NO_FATAL_FAILURE(show_at_actual_size(2));
    const auto size_of = [](HWND window) {
        RECT place{};
        GetWindowRect(window, &place);
        return std::pair{place.right - place.left, place.bottom - place.top};
    };
    const auto first = size_of(sized_window(viewer()));
    const DWORD style = GetWindowLongA(viewer(), GWL_STYLE);
    ASSERT_TRUE((style & WS_VSCROLL) && (style & WS_HSCROLL)) << "the page at its size needs both bars";
    for (int opening = 1; opening <= reopenings; ++opening) {
        ASSERT_NO_FATAL_FAILURE(close_and_view_again(VK_F2, "Page 1 of 2"));
        EXPECT_EQ(size_of(sized_window(viewer())), first) << "opened again " << opening << " times";
    }
    keep_picture("viewer_reopened_keeps_its_size");
}

// The viewer closed at the page's size comes back as large as it was also where its window opens before the page is
// drawn: for a viewed run, and for a file opened in the empty viewer. Before, it took the size of the page there, as
// far as the frame had room: its caption buttons out of sight, and so for every viewer after it.
TEST_F(ViewerWindow, ReopenedWhereItOpensBeforeItsPageItKeepsItsSize) {
    add_screen("short", short_report());
    ASSERT_TRUE(write_pages("pages.rwm", 1, 3));
    ASSERT_NO_FATAL_FAILURE(start(ready_screen(R"(PF2 = '^sm_rw_runreport("short view")'
PF3 = '^sm_rw_browse_menu("viewer")')")));
    ASSERT_TRUE(screen("Ready"));
    // The window that holds `text`, once it differs from `before`.
    const auto shown = [&](std::string_view text, HWND before) {
        HWND window = nullptr;
        const bool seen = wait_until([&] {
            const HWND label = child_with_text(frame(), text);
            window = label && label != before ? label : nullptr;
            return window != nullptr;
        });
        return seen ? window : nullptr;
    };
    const auto size_of = [](HWND label) {
        RECT place{};
        GetWindowRect(sized_window(GetParent(label)), &place);
        return std::pair{place.right - place.left, place.bottom - place.top};
    };
    const auto close = [&](std::string_view text) {
        choose_on_keyboard('F', 'C');
        return wait_until([&] { return !child_with_text(frame(), text); });
    };
    press_key(VK_F2);
    HWND label = shown("Short report", nullptr);
    ASSERT_TRUE(label);
    choose_on_keyboard('V', 'A');
    label = shown("Short report", label);
    ASSERT_TRUE(label) << "drawn at its size";
    const auto first = size_of(label);
    for (int opening = 1; opening <= 2; ++opening) {
        ASSERT_TRUE(close("Short report"));
        press_key(VK_F2);
        ASSERT_TRUE(label = shown("Short report", nullptr));
        EXPECT_EQ(size_of(label), first) << "a viewed run, opened again " << opening << " times";
    }
    ASSERT_TRUE(close("Short report"));
    // The empty viewer, then File > Open.
    press_key(VK_F3);
    ASSERT_TRUE(wait_until([&] { return status_bar_text(frame()).starts_with("Empty File"); }))
        << status_bar_text(frame());
    choose_on_keyboard('F', 'O');
    HWND box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = program().window("#32770")) != nullptr; }));
    type_text("pages.rwm");
    press_key(VK_RETURN);
    ASSERT_TRUE(label = shown(text_at(1, 0, 0), nullptr));
    EXPECT_EQ(size_of(label), first) << "a file opened in the empty viewer";
    keep_picture("viewer_reopened_before_its_page");
}

// The dialog "Asks" of one field, whose KPL is `kpl` and whose keys are bound by `keys` (lines of the keys table).
std::string asks_dialog(std::string_view kpl, std::string_view keys) {
    return R"(
title = "Asks"
dialog = true
border = true
field = [{name = "g", type = "single_line_text", line = 1, column = 1, length = 20}]
kpl = '''
)" + std::string(kpl) +
           "'''\n[keys]\n" + std::string(keys);
}

// A maximised screen fills the frame and the frame's title names it; a dialog over it shows the viewer, which fills
// the frame in its place. Once the viewer has gone, the title names the screen again, not the viewer.
TEST_F(ViewerWindow, FrameTitleNamesTheViewerOnlyWhileItShows) {
    add_screen("asks", asks_dialog(R"(proc retitle()
    @screen("first")->title = "Renamed"
)",
                                   R"(PF2 = '^sm_rw_play_metafile("pages.rwm view")'
PF4 = "^retitle"
)"));
    const std::string maximised = ready_screen(R"(PF3 = "&asks")", "start_maximized = true");
    ASSERT_TRUE(write_pages("pages.rwm", 1, 3));
    ASSERT_NO_FATAL_FAILURE(start(maximised));
    ASSERT_TRUE(screen("Ready"));
    ASSERT_TRUE(frame_title_becomes("test - [Ready]")) << window_text(frame());
    press_key(VK_F3);
    ASSERT_TRUE(screen("Asks"));
    press_key(VK_F2);
    ASSERT_TRUE(frame_title_becomes("test - [pages.rwm]")) << window_text(frame());
    choose_on_keyboard('F', 'C');
    ASSERT_TRUE(wait_until([&] { return !child_with_text(frame(), "pages.rwm"); }));
    EXPECT_TRUE(frame_title_becomes("test - [Ready]")) << window_text(frame());
    // The screen fills the client again, without the room the viewer's tool bar took.
    HWND client = FindWindowExA(frame(), nullptr, "MDIClient", nullptr);
    HWND ready = GetTopWindow(client);
    RECT inside{};
    RECT whole{};
    GetClientRect(ready, &inside);
    GetClientRect(client, &whole);
    EXPECT_EQ(inside.bottom, whole.bottom) << window_text(ready);
    // Windows has lost track of the maximised window by now: a new title of the window still reaches the frame.
    press_key(VK_F4);
    EXPECT_TRUE(frame_title_becomes("test - [Renamed]")) << window_text(frame());
}

// A report named `name` of one row area showing the field row_text, whose rows come from the KPL procedure next_row
// of `kpl` and whose print actions are `print`.
std::string long_rows_report(std::string_view kpl, std::string_view print, std::string_view name = "long") {
    return "\nkpl = '''\n" + std::string(kpl) + R"toml('''
[[field]]
name = "row_text"
line = 0
column = 0
length = 20
)toml" + row_area_report("source = \"function\"\nquery = \"next_row()\"\nprint = " + std::string(print) + "\n", name);
}

// A report `name` of `rows` long rows whose KPL procedure from_row, called by each row's print actions as `print`
// orders them, does `from_row_body`.
std::string long_report(std::string_view from_row_body, std::string_view print, int rows = 3000,
                        std::string_view name = "long") {
    return long_rows_report(R"(vars counter = 0
proc next_row()
    counter = counter + 1
    if counter > )" + std::to_string(rows) +
                                R"(
        return 3
    row_text = "Long row " ## counter
    return 0
proc from_row()
)" + std::string(from_row_body) +
                                "\n    return 0\n",
                            print, name);
}

void ViewerWindow::view_live_run(int rows) {
    view_live_report(long_report("", R"p([{area = "row"}, {kpl_call = "from_row()"}])p", rows));
}

void ViewerWindow::view_live_report(const std::string& report) {
    add_screen("long", report);
    ASSERT_NO_FATAL_FAILURE(start(ready_screen(R"(PF2 = '^sm_rw_runreport("long view")')")));
    ASSERT_TRUE(screen("Ready"));
    press_key(VK_F2);
    HWND text = nullptr;
    ASSERT_TRUE(wait_until([&] { return (text = child_with_text(frame(), "Long row 1")) != nullptr; }));
    viewer_ = GetParent(text);
}

// A print asked while a viewed run that shows its warnings writes, on a printer on the FILE port, treats the file
// named in "Print To File" as a print to file does: one that the user will not have replaced warns "Output canceled."
// and stays as it was, and the screen left without a name says nothing. Before, the refusal said nothing: the print
// took an error state of its own, which showed no warnings.
TEST_F(ViewerWindow, APrintOnTheFilePortToAFileThatTheUserWillNotReplaceWarns) {
    add_screen("long", long_report("", R"p([{area = "row"}])p", 2000000));
    ASSERT_NO_FATAL_FAILURE(start(ready_screen(R"(PF2 = '^sm_rw_runreport("long view showwarnings")')")));
    ASSERT_TRUE(screen("Ready"));
    const FilePortPrinter printer;
    ASSERT_TRUE(printer) << "the prefix takes no printer on the FILE port";
    ScratchDirectory::write("kept.ps", "kept");
    // Prints page 1 on the printer on the FILE port, once the run has ended: the viewer closed, which ends it, brings
    // "Print To File" up.
    const auto print_on_the_file_port = [&] {
        ASSERT_TRUE(screen("Ready"));
        press_key(VK_F2);
        ASSERT_TRUE(wait_until([&] { return child_with_text(frame(), "Long row 1") != nullptr; }));
        ASSERT_NO_FATAL_FAILURE(print_page(FilePortPrinter::name, "1"));
        // Closed by a key that types no character, which would land in "Print To File".
        press_on_keyboard(VK_F4, {VK_CONTROL});
    };

    ASSERT_NO_FATAL_FAILURE(print_on_the_file_port());
    const HWND file_screen = screen("Print To File");
    ASSERT_TRUE(file_screen);
    type_text("kept.ps");
    ASSERT_TRUE(field_comes_to_hold(file_screen, "kept.ps"));
    press_key(VK_RETURN);
    HWND box = nullptr;
    std::string text;
    ASSERT_TRUE(wait_until([&] { return (text = box_text(box)).find("Overwrite existing file") != std::string::npos; }))
        << text;
    click(child_with_text(box, "&No"));
    ASSERT_TRUE(wait_until([&] { return (text = box_text(box)).find("Output canceled.") != std::string::npos; }))
        << text;
    keep_picture("file_port_file_not_replaced_warns");
    press_key(VK_RETURN);
    ASSERT_TRUE(screen("Ready"));
    EXPECT_EQ(read_file("kept.ps").value_or("<none>"), "kept");

    ASSERT_NO_FATAL_FAILURE(print_on_the_file_port());
    ASSERT_NO_FATAL_FAILURE(cancel_print_to_file());
    ASSERT_TRUE(screen("Ready"));
    EXPECT_EQ(box_text(box), "") << "a screen left without a name says nothing";
    EXPECT_EQ(read_file(printed_file()).value_or("<none>"), "") << "nothing goes to the queue";
}

// A long report whose row 150 runs another report with view from its KPL, as a print action may, and puts the answer
// in the frame's title; its last row adds that it got there.
const std::string nesting_report = long_report(R"kpl(    if counter == 150
        @app()->title = "shown " ## sm_rw_runreport("short view")
    if counter == 3000
        @app()->title = @app()->title ## " last")kpl",
                                               R"p([{area = "row"}, {kpl_call = "from_row()"}])p");

// The report run from inside a viewed run takes the one viewer, and the run it took it from goes on unseen to its
// last row: the viewer shows the short report, finished, and closing it gives the first screen back.
TEST_F(ViewerWindow, AReportViewedFromInsideAViewedRunTakesTheViewer) {
    add_screen("long", nesting_report);
    add_screen("short", short_report());
    ASSERT_NO_FATAL_FAILURE(start(ready_screen(R"(PF2 = '^sm_rw_runreport("long view")')")));
    ASSERT_TRUE(screen("Ready"));
    press_key(VK_F2);
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).starts_with("shown 0"); })) << window_text(frame());
    HWND shown = nullptr;
    ASSERT_TRUE(wait_until([&] { return (shown = child_with_text(frame(), "Short report")) != nullptr; }));
    const auto status = [&] { return status_bar_text(frame()); };
    EXPECT_TRUE(wait_until([&] { return status().starts_with("Page 1 of 1"); })) << status();
    keep_picture("nested-viewer");
    EXPECT_EQ(status().find("Running"), std::string::npos) << status();
    EXPECT_EQ(child_with_text(frame(), "Long row 1"), nullptr) << "the long report's page has gone";
    // Closing the viewer would stop the long run: it is closed once that run has got to its last row.
    EXPECT_TRUE(wait_until([&] { return window_text(frame()).starts_with("shown 0 last"); })) << window_text(frame());
    choose_on_keyboard('F', 'C');
    EXPECT_TRUE(wait_until([&] { return !IsWindow(shown); }));
    EXPECT_TRUE(screen("Ready"));
    EXPECT_EQ(child_with_text(frame(), "Short report"), nullptr);
}

// A report of long rows that goes on until the file "go" appears.
const std::string until_go_report = long_rows_report(R"(vars counter = 0
proc next_row()
    counter = counter + 1
    if sm_file_exists("go")
        return 3
    row_text = "Long row " ## counter
    return 0
)",
                                                     R"p([{area = "row"}])p");

// The pages of a live run come while the whole program is minimised: restored by keys, the program shows the viewer
// as before, caption and all, and its page where the page laid out again in sight stands. The run goes on until the
// test has seen it go on while minimised, however long that takes on a busy machine.
TEST_F(ViewerWindow, ALiveRunsPagesWhileTheProgramIsMinimisedLeaveTheViewerAsInSight) {
    ASSERT_NO_FATAL_FAILURE(view_live_report(until_go_report));
    const auto status = [&] { return status_bar_text(frame()); };
    // The status line follows the first page.
    ASSERT_TRUE(wait_until([&] { return status().find("(Running...)") != std::string::npos; })) << status();
    RECT caption{};
    GetWindowRect(sized_window(viewer()), &caption);
    POINT client{};
    ClientToScreen(viewer(), &client);
    caption.bottom = client.y;
    // Taken once it holds still with the program answering between looks, so that what the program had painted has
    // reached the display: two looks alike in a row could both come before a loaded program paints its caption. The
    // whole frame would not hold still, its status line following the run.
    const std::optional<Picture> shown = look_once_still(frame(), [&] { return Picture::of_screen().part(caption); });
    ASSERT_TRUE(shown) << "the caption holds still";
    const Picture before = *shown;

    show_frame(frame(), ByWay::system_menu, true);
    ASSERT_TRUE(wait_until([&] { return IsIconic(frame()) != FALSE; }));
    ASSERT_NE(status().find("(Running...)"), std::string::npos) << "the run goes on while minimised";
    // Its second page, for the turn below.
    ASSERT_TRUE(wait_until([&] {
        const std::string text = status();
        constexpr std::string_view first = "Page 1 of ";
        return text.starts_with(first) && std::atoi(text.c_str() + first.size()) > 1;
    })) << status();
    add_file("go", "");
    ASSERT_TRUE(wait_until([&] {
        return status().starts_with("Page 1 of ") && status().find("Running") == std::string::npos;
    })) << status();
    show_frame(frame(), ByWay::keyboard, false);
    ASSERT_TRUE(wait_until([&] { return !IsIconic(frame()); }));
    const std::map<std::string, RECT> restored = page_in_client(viewer());
    keep_picture("viewer_live_run_while_program_minimised");

    press_key(VK_NEXT);
    ASSERT_TRUE(wait_until([&] { return status().starts_with("Page 2 of "); })) << status();
    press_key(VK_PRIOR);
    std::map<std::string, RECT> again;
    EXPECT_TRUE(wait_until([&] {
        again = page_in_client(viewer());
        return again.size() == restored.size() && std::ranges::all_of(restored, [&](const auto& each) {
                   return again.contains(each.first) && EqualRect(&again.at(each.first), &each.second);
               });
    })) << restored.size()
        << " texts restored, " << again.size() << " in sight";
    EXPECT_TRUE(painted(frame()));
    EXPECT_TRUE(Picture::of_screen().part(caption) == before) << "the caption shows as before";
}

// While a live run has not reached a page gone to far ahead, the user still sees the page on show, and PgUp turns from
// that one: it does not wait for the page before the far one. The page on show after the go-to is the last written
// then, however many the run had written by the time the go-to was read.
TEST_F(ViewerWindow, PgUpAfterAPageGoneToFarAheadOfALiveRunTurnsFromThePageOnShow) {
    // More pages than the test waits for: closing the viewer stops the run.
    ASSERT_NO_FATAL_FAILURE(view_live_run(2000000));
    const auto status = [&] { return status_bar_text(frame()); };
    // The page on show and the pages written, from "Page 2 of 14(Running...)".
    const auto page_of = [&](int which) {
        const std::string shown = status();
        if (!shown.starts_with("Page ")) return 0;
        const size_t of = shown.find(" of ");
        return std::atoi(shown.substr(which == 0 ? 5 : of + 4).c_str());
    };
    press_key(VK_NEXT);
    ASSERT_TRUE(wait_until([&] { return status().starts_with("Page 2 of "); })) << status();
    choose_on_keyboard('V', 'G');
    const HWND go_to = screen("Go To Page");
    ASSERT_TRUE(go_to);
    type_text("99999");
    press_key(VK_RETURN);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(go_to); }));
    // The run waits while the go-to window is open; the status after the next page it writes shows the go-to's page.
    const int written = page_of(1);
    ASSERT_TRUE(wait_until([&] { return page_of(1) > written; })) << "the run goes on: " << status();
    const int on_show = page_of(0);
    ASSERT_GE(on_show, 2) << status();
    ASSERT_TRUE(wait_until([&] { return page_of(1) > written + 1; })) << status();
    ASSERT_EQ(page_of(0), on_show) << "the page on show stays while the far page is awaited: " << status();
    ASSERT_NE(status().find("(Running...)"), std::string::npos) << status();
    press_key(VK_PRIOR);
    EXPECT_TRUE(wait_until([&] { return page_of(0) == on_show - 1; })) << status();
    keep_picture("viewer_page_up_after_far_go_to");
    EXPECT_NE(status().find("(Running...)"), std::string::npos) << status();
    press_key(VK_ESCAPE);
    EXPECT_TRUE(wait_until([&] { return !IsWindow(viewer()); }));
    EXPECT_TRUE(screen("Ready"));
}

// While a live run writes, the viewer's keys scroll the page on show at its size, as they do a stored document's: End
// to its foot, Right and Left a column across, Home back to its top, and the Down arrow a line; the pages that the run
// adds meanwhile leave the page where it was scrolled.
TEST_F(ViewerWindow, ItsKeysScrollThePageOnShowWhileALiveRunWrites) {
    // More pages than the test waits for: closing the viewer stops the run.
    ASSERT_NO_FATAL_FAILURE(view_live_run(2000000));
    const auto status = [&] { return status_bar_text(frame()); };
    const auto running = [&] { return status().find("(Running...)") != std::string::npos; };
    // Where the page's first row stands in the viewer's client, and its window, which a page drawn again replaces.
    const auto first_row = [&] {
        Shown shown{child_with_text(viewer(), "Long row 1")};
        POINT origin{};
        ClientToScreen(viewer(), &origin);
        if (shown.window) GetWindowRect(shown.window, &shown.place);
        OffsetRect(&shown.place, -origin.x, -origin.y);
        return shown;
    };
    const HWND whole = first_row().window;
    choose_on_keyboard('V', 'A');
    Shown rest;
    ASSERT_TRUE(wait_until([&] { return (rest = first_row()).window && rest.window != whole; }));
    ASSERT_TRUE(running()) << status();
    const DWORD style = GetWindowLongA(viewer(), GWL_STYLE);
    ASSERT_TRUE((style & WS_VSCROLL) && (style & WS_HSCROLL)) << "the page is wider and taller than the window";

    press_key(VK_END);
    Shown now;
    ASSERT_TRUE(wait_until([&] { return (now = first_row()).place.top < rest.place.top - 100; })) << now.place.top;
    const LONG foot = now.place.top;
    EXPECT_TRUE(running()) << status();
    const auto written = [&] { return std::atoi(status().substr(status().find(" of ") + 4).c_str()); };
    const int pages = written();
    ASSERT_TRUE(run_has_written_more_than(pages + 1)) << status();
    EXPECT_EQ(first_row().place.top, foot) << "the pages written meanwhile leave the page at its foot";
    EXPECT_EQ(first_row().window, rest.window) << "the page is not drawn again";
    EXPECT_TRUE(status().starts_with("Page 1 of ")) << status();

    press_key(VK_RIGHT);
    ASSERT_TRUE(wait_until([&] { return (now = first_row()).place.left < rest.place.left; })) << now.place.left;
    const LONG column = rest.place.left - now.place.left;
    EXPECT_EQ(now.place.top, foot) << "across only";
    press_key(VK_RIGHT);
    EXPECT_TRUE(wait_until([&] { return first_row().place.left == rest.place.left - 2 * column; }))
        << first_row().place.left;
    keep_picture("viewer_live_run_scrolled_across_at_its_foot");
    press_key(VK_LEFT);
    press_key(VK_LEFT);
    EXPECT_TRUE(wait_until([&] { return first_row().place.left == rest.place.left; })) << first_row().place.left;
    press_key(VK_HOME);
    EXPECT_TRUE(wait_until([&] { return first_row().place.top == rest.place.top; })) << first_row().place.top;
    press_key(VK_DOWN);
    EXPECT_TRUE(wait_until([&] {
        now = first_row();
        return now.place.top < rest.place.top && now.place.top > rest.place.top - 50;
    })) << now.place.top;
    EXPECT_TRUE(running()) << status();
    EXPECT_TRUE(status().starts_with("Page 1 of ")) << status();
    press_key(VK_ESCAPE);
    EXPECT_TRUE(wait_until([&] { return !IsWindow(viewer()); }));
    EXPECT_TRUE(screen("Ready"));
}

// A live run viewed from a first page beyond its end shows all of its pages once it has ended, from the first, as the
// stored document shown with that range does.
TEST_F(ViewerWindow, ALiveRunViewedFromAPageBeyondItsEndShowsItsPagesOnceEnded) {
    add_screen("long", long_report("", R"p([{area = "row"}, {kpl_call = "from_row()"}])p", 300));
    ASSERT_NO_FATAL_FAILURE(start(ready_screen(R"(PF2 = '^sm_rw_runreport("long view frompage=99999")')")));
    ASSERT_TRUE(screen("Ready"));
    press_key(VK_F2);
    const auto status = [&] { return status_bar_text(frame()); };
    ASSERT_TRUE(wait_until([&] { return status().starts_with("Page 1 of "); })) << status();
    EXPECT_EQ(status().find("(Running...)"), std::string::npos) << status();
    HWND text = nullptr;
    ASSERT_TRUE(wait_until([&] { return (text = child_with_text(frame(), "Long row 1")) != nullptr; }));
    viewer_ = GetParent(text);
    keep_picture("viewer_live_range_beyond_end");
    press_key(VK_NEXT);
    EXPECT_TRUE(wait_until([&] { return status().starts_with("Page 2 of "); })) << status();
    press_key(VK_ESCAPE);
    EXPECT_TRUE(wait_until([&] { return !IsWindow(viewer()); }));
    EXPECT_TRUE(screen("Ready"));
}

// A live run viewed from a page beyond what it writes before it fails ends as a failed run does: its error is shown
// and the viewer goes with it, rather than staying as an empty document.
TEST_F(ViewerWindow, ALiveRunThatFailsBeforeThePageAskedForShowsItsErrorAndTakesTheViewer) {
    add_screen("long", long_report("    if counter == 300\n        call no_such_procedure()",
                                   R"p([{area = "row"}, {kpl_call = "from_row()"}])p", 3000));
    ASSERT_NO_FATAL_FAILURE(start(ready_screen(R"(PF2 = '^sm_rw_runreport("long view frompage=99999")')")));
    const HWND ready = screen("Ready");
    ASSERT_TRUE(ready);
    press_key(VK_F2);
    const HWND client = FindWindowExA(frame(), nullptr, "MDIClient", nullptr);
    const auto status = [&] { return status_bar_text(frame()); };
    const auto viewer_gone = [&] { return GetTopWindow(client) == ready && !program().window("#32770"); };
    std::vector<std::string> said;
    for (;;) {
        HWND box = nullptr;
        std::string text;
        ASSERT_TRUE(wait_until([&] {
            text = box_text(box);
            return !text.empty() || (!said.empty() && viewer_gone());
        })) << "a box shows the error; the status line says "
            << status();
        if (text.empty()) break;
        if (said.empty()) keep_picture("failed_before_range_error");
        EXPECT_EQ(status().find("Empty File"), std::string::npos) << status();
        said.push_back(text);
        ASSERT_LT(said.size(), 4u) << text;
        press_key(VK_RETURN);
        ASSERT_TRUE(wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); })) << text;
    }
    EXPECT_NE(said.front().find("no_such_procedure"), std::string::npos) << said.front();
    keep_picture("failed_before_range_after");
    EXPECT_EQ(child_with_text(frame(), "Long row 1"), nullptr) << "the viewer has gone";
    EXPECT_EQ(status().find("Empty File"), std::string::npos) << status();
}

// Two prints asked while a live run writes, each in its own print dialog: page 1 on the default printer, then page 3
// on the second queue. The viewer closed before the run's end makes them of the pages written, each on the printer
// and with the page that its own dialog chose, although the second dialog replaced the printer settings it kept.
TEST_F(ViewerWindow, TwoPrintsAskedWhileALiveRunWritesEachGoWhereTheirDialogSent) {
    ASSERT_NO_FATAL_FAILURE(view_live_run(2000000));
    // The dialogs offer the pages written so far: page 3 is there once the status line counts more than that.
    ASSERT_TRUE(run_has_written_more_than(3)) << status_bar_text(frame());
    ASSERT_NO_FATAL_FAILURE(print_page("kovtest", "1"));
    ASSERT_NO_FATAL_FAILURE(print_page("kovother", "3"));
    EXPECT_NE(status_bar_text(frame()).find("(Running...)"), std::string::npos) << "the run still writes";
    EXPECT_EQ(read_file(printed_file()).value_or("<none>"), "") << "the prints wait for the run";
    choose_on_keyboard('F', 'C');
    ASSERT_TRUE(wait_until([&] { return !IsWindow(viewer()); }));
    const std::string other = printed_file().substr(0, printed_file().size() - 6) + "other.ps";
    for (const std::string& queue : {printed_file(), other}) {
        std::string job;
        EXPECT_TRUE(wait_until([&] {
            return (job = read_file(queue).value_or("")).find("%%EOF") != std::string::npos;
        })) << queue;
        EXPECT_NE(job.find("%%Page: 1 1"), std::string::npos) << queue;
        EXPECT_EQ(job.find("%%Page: 2 2"), std::string::npos) << queue << ": one page";
    }
}
// A print asked while a live run writes, whose printer is deleted before the run ends, says that it could not open
// that printer, and names no file: it wrote none.
TEST_F(ViewerWindow, AHeldPrintWhosePrinterWentSaysItCouldNotOpenThePrinter) {
    const char* folder = std::getenv("KOV_PRINTER_FOLDER");
    const char* server = std::getenv("CUPS_SERVER");
    ASSERT_TRUE(folder && server) << "the test runs beside a printer of its own";
    ASSERT_NO_FATAL_FAILURE(view_live_run(2000000));
    ASSERT_TRUE(run_has_written_more_than(1)) << status_bar_text(frame());
    ASSERT_NO_FATAL_FAILURE(print_page("kovother", "1"));
    // The printing system lets the printer go; the program knew it when it started, and its dialog offered it.
    const std::string gone = std::string(folder) + "/kovother.gone";
    ASSERT_TRUE(run_on_host({"/bin/sh", "-c", R"(lpadmin -h "$0" -x kovother && touch "$1")", server, gone}));
    ASSERT_TRUE(std::filesystem::exists("Z:" + gone)) << "the printing system keeps kovother";
    choose_on_keyboard('F', 'C');
    HWND box = nullptr;
    std::string said;
    ASSERT_TRUE(wait_until([&] { return !(said = box_text(box)).empty(); }));
    keep_picture("held_print_printer_gone");
    EXPECT_NE(said.find("Printer: kovother"), std::string::npos) << said;
    EXPECT_NE(said.find("Could not open printer."), std::string::npos) << said;
    EXPECT_EQ(said.find("Error writing file."), std::string::npos) << said;
    EXPECT_EQ(said.find("File IO error"), std::string::npos) << said;
    press_key(VK_RETURN);
    EXPECT_TRUE(wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
}

// Another program, here the test, keeps the clipboard open while Edit > Copy asks for it: the copy says it could not
// have it, and the status line does not show the page as after a copy. Once the clipboard is free the copy is made.
TEST_F(ViewerWindow, ACopyWhileAnotherProgramKeepsTheClipboardSaysSo) {
    ASSERT_NO_FATAL_FAILURE(show(1, 3));
    ASSERT_TRUE(wait_until([&] { return status_bar_text(frame()).starts_with("Page 1 of 1"); }));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    choose_on_keyboard('E', 'C');
    HWND box = nullptr;
    std::string said;
    const bool told = wait_until([&] { return !(said = box_text(box)).empty(); });
    CloseClipboard();
    ASSERT_TRUE(told);
    keep_picture("copy_clipboard_in_use");
    EXPECT_NE(said.find("The clipboard is in use by another program."), std::string::npos) << said;
    EXPECT_EQ(said.find("Error writing file."), std::string::npos) << said;
    press_key(VK_RETURN);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    EXPECT_TRUE(wait_until([&] { return status_bar_text(frame()).starts_with("Page not copied"); }))
        << status_bar_text(frame());
    keep_picture("copy_not_copied_status");

    choose_on_keyboard('E', 'C');
    EXPECT_TRUE(wait_until([&] { return status_bar_text(frame()).starts_with("Page 1 of 1"); }))
        << status_bar_text(frame());
    EXPECT_TRUE(wait_until([] { return IsClipboardFormatAvailable(CF_METAFILEPICT) != 0; }));
}

// Save As PDF takes every name that the file box gives, up to the longest its dialog takes; a name one longer fails in
// the dialog, which is told, and nothing is saved.
TEST_F(ViewerWindow, SaveAsPdfTakesTheLongestNameTheFileBoxGivesAndSaysWhenItGivesNone) {
    ASSERT_NO_FATAL_FAILURE(show(1, 3));
    ASSERT_TRUE(wait_until([&] { return status_bar_text(frame()).starts_with("Page 1 of 1"); }));
    // The file box opens in the program's folder, and gives the whole path.
    const std::string folder = std::filesystem::current_path().string();
    const auto of_length = [&](size_t length) { return std::string(length - folder.size() - 5, 'n') + ".pdf"; };
    const auto save_as = [&](const std::string& name) {
        choose_on_keyboard('F', 'D');
        HWND dialog = nullptr;
        ASSERT_TRUE(wait_until([&] { return (dialog = child_with_text(nullptr, "Save output as pdf")) != nullptr; }));
        for (const HWND edit : child_windows(dialog, "Edit")) SetWindowTextA(edit, name.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(wait_until([&] { return !IsWindow(dialog); }));
    };

    const std::string longest = of_length(MAX_PATH - 1);
    ASSERT_NO_FATAL_FAILURE(save_as(longest));
    EXPECT_TRUE(wait_until([&] { return read_file(longest).value_or("").find("%%EOF") != std::string::npos; }));
    EXPECT_TRUE(wait_until([&] { return status_bar_text(frame()).starts_with("File saved as PDF"); }))
        << status_bar_text(frame());

    const std::string too_long = of_length(MAX_PATH);
    ASSERT_NO_FATAL_FAILURE(save_as(too_long));
    HWND box = nullptr;
    std::string said;
    ASSERT_TRUE(wait_until([&] { return !(said = box_text(box)).empty(); })) << "the failed dialog is told";
    keep_picture("save_pdf_name_too_long");
    EXPECT_NE(said.find("The file cannot be found or opened."), std::string::npos) << said;
    press_key(VK_RETURN);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    EXPECT_TRUE(wait_until([&] { return status_bar_text(frame()).starts_with("Page 1 of 1"); }))
        << status_bar_text(frame());
    int saved = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("."))
        saved += entry.path().extension() == ".pdf";
    EXPECT_EQ(saved, 1) << "the name refused saves nothing";
}

// The report's KPL ends the program while the viewer follows the run, with the run's live file open and, in the second
// case, a live file of a run viewed from inside it already written: the program ends at once with the code asked for,
// and no live file stays behind.
TEST_F(ViewerWindow, TheProgramEndedUnderAViewedRunEndsAtOnce) {
    add_screen("short", short_report());
    // Row 300 waits for the file "go", then ends the program.
    const auto ending = [](std::string_view before) {
        return long_report(std::string(before) + R"kpl(    if counter == 300
    {
        while !sm_file_exists("go")
        {
        }
        call sm_cancel(5)
    })kpl",
                           R"p([{area = "row"}, {kpl_call = "from_row()"}])p");
    };
    const struct {
        const char* what;
        std::string report;
    } cases[] = {
        {"the run", ending("")},
        {"after a nested run", ending(R"kpl(    if counter == 150
        call sm_rw_runreport("short view")
)kpl")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("go");
        const TemporaryFolder temporary(std::filesystem::absolute("tmp").string());
        add_screen("long", c.report);
        ASSERT_NO_FATAL_FAILURE(start(ready_screen(R"(PF2 = '^sm_rw_runreport("long view")')")));
        ASSERT_TRUE(screen("Ready"));
        press_key(VK_F2);
        ASSERT_TRUE(wait_until([&] { return !temporary.files().empty(); })) << "the live file";
        add_file("go", "");
        EXPECT_EQ(program().wait_for_exit(), 5u) << "kovrun is " << program().state();
        EXPECT_TRUE(temporary.files().empty()) << temporary.files().front();
    }
}

// A report of long rows that goes on until the file "go" appears: the row after that runs the short report with view
// from its KPL, and the report ends ten rows later.
const std::string nesting_on_go_report = long_rows_report(R"(vars counter = 0
vars nested = 0
proc next_row()
    counter = counter + 1
    if nested > 0
    {
        if counter > nested + 10
            return 3
    }
    row_text = "Long row " ## counter
    return 0
proc from_row()
    if nested == 0
    {
        if sm_file_exists("go")
        {
            nested = counter
            @app()->title = "shown " ## sm_rw_runreport("short view")
        }
    }
    return 0
)",
                                                          R"p([{area = "row"}, {kpl_call = "from_row()"}])p");

// The user opens a window over a live viewer and leaves it open; a row of that run then runs another report with
// view, which takes the viewer. The viewer shows the new document under the window, which stays the one the keys
// reach.
TEST_F(ViewerWindow, ANestedRunShowsItsDocumentUnderAWindowLeftOpenOverTheViewer) {
    add_screen("long", nesting_on_go_report);
    add_screen("short", short_report());
    add_screen("other", keyed_screen("Other", "o", ""));
    // F4 has F3 open the other window from any window, the viewer's too.
    const std::string binds = "kpl = '''\nproc bind()\n    call sm_putjctrl(PF3, \"&other\", 1)\n'''";
    ASSERT_NO_FATAL_FAILURE(start(ready_screen(R"(PF2 = '^sm_rw_runreport("long view")'
PF4 = "^bind")",
                                               binds)));
    ASSERT_TRUE(screen("Ready"));
    press_key(VK_F4);
    press_key(VK_F2);
    ASSERT_TRUE(wait_until([&] { return child_with_text(frame(), "Long row 1") != nullptr; }));
    press_key(VK_F3);
    const HWND other = screen("Other");
    ASSERT_TRUE(other);
    press_key(VK_F5);  // bound to nothing: the run goes on
    add_file("go", "");
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).starts_with("shown 0"); })) << window_text(frame());
    ASSERT_TRUE(wait_until([&] { return child_with_text(frame(), "Short report") != nullptr; }));
    const auto status = [&] { return status_bar_text(frame()); };
    EXPECT_TRUE(wait_until([&] { return status().starts_with("Page 1 of 1"); })) << status();
    keep_picture("window_over_nested_viewer");
    EXPECT_EQ(GetForegroundWindow(), other);
    type_text("z");
    EXPECT_TRUE(field_comes_to_hold(other, "z", FieldText::start));
}

// A long report whose first row, before it prints, plays a stored document with view and then puts the answer and
// its own field in the frame's title; its last row adds that it got there.
const std::string showing_first_report = long_report(
    R"kpl(    if counter == 1
        @app()->title = "shown " ## sm_rw_play_metafile("other.rwm view") ## " " ## row_text
    if counter == 3000
        @app()->title = @app()->title ## " last")kpl",
    R"p([{kpl_call = "from_row()"}, {area = "row"}])p");

// A stored document shown from inside a viewed run before its viewer opened takes the viewer, which stays off the
// run's windows: the run's KPL still finds its own field, and the run goes on unseen to its last row.
TEST_F(ViewerWindow, ADocumentShownFromARunBeforeItsViewerOpenedLeavesTheRunItsScreen) {
    add_screen("long", showing_first_report);
    ASSERT_TRUE(write_pages("other.rwm", 2, 5));
    ASSERT_NO_FATAL_FAILURE(start(ready_screen(R"(PF2 = '^sm_rw_runreport("long view")')")));
    ASSERT_TRUE(screen("Ready"));
    press_key(VK_F2);
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).starts_with("shown 0 Long row 1"); }))
        << window_text(frame());

    HWND shown = nullptr;
    ASSERT_NO_FATAL_FAILURE(expect_stored_document_shown("stored-before-viewer", shown));

    EXPECT_TRUE(wait_until([&] { return window_text(frame()).starts_with("shown 0 Long row 1 last"); }))
        << window_text(frame());
    choose_on_keyboard('F', 'C');
    EXPECT_TRUE(wait_until([&] { return !IsWindow(shown); }));
    EXPECT_TRUE(screen("Ready"));
}

// The same from a viewed run started from the viewer's keys while it shows a stored document: the run's report screen
// lies over the viewer until the run's first output, and the document its first row shows leaves it there.
TEST_F(ViewerWindow, ADocumentShownFromARunStartedOverTheViewerLeavesTheRunItsScreen) {
    add_screen("long", showing_first_report);
    ASSERT_NO_FATAL_FAILURE(run_long_over_the_viewer());
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).starts_with("shown 0 Long row 1"); }))
        << window_text(frame());
    HWND shown = nullptr;
    ASSERT_NO_FATAL_FAILURE(expect_stored_document_shown("stored-over-viewer", shown));

    choose_on_keyboard('F', 'C');
    EXPECT_TRUE(wait_until([&] { return !IsWindow(shown); }));
    EXPECT_TRUE(screen("Ready"));
}

// Whether the frame's tool bar shows buttons, as it does for the viewer's menu (the first screen's has none). Asked
// with a time limit, so that a program that no longer answers fails the test instead of holding it.
bool has_viewer_menu(HWND frame) {
    constexpr UINT answer_ms = 5000;
    const HWND toolbar = child_with_text(frame, "Toolbar");
    DWORD_PTR buttons = 0;
    return toolbar && SendMessageTimeoutA(toolbar, TB_BUTTONCOUNT, 0, 0, SMTO_ABORTIFHUNG, answer_ms, &buttons) != 0 &&
           buttons > 0;
}

// How the viewer is closed: by the user, or by application code that F9's control string runs.
enum class CloseRoad { file_close, close_box, ctrl_f4, escape, control_string };

struct ClosedOverRun {
    const char* name;
    CloseRoad road;
    bool stored;  // the run's first row shows a stored document, which takes the viewer; else it shows its own output
    bool ended;   // the viewer is closed once the run has ended, else while the run goes on
};

// The viewer shows a stored document; a viewed run started from its keys covers it with its report screen, and the
// run brings the viewer back over its screens between pages without entering it. The run puts what its first row
// showed in the frame's title, its last row " last", and the KPL that started it " ran" and the run's answer.
class ViewerClosedOverRun : public ViewerWindow, public ::testing::WithParamInterface<ClosedOverRun> {
protected:
    // A run that is to go on while the viewer closes never ends of itself, so only the close can end it, however late
    // the close comes. A run of a fixed length, however long, could end first on a busy machine.
    static constexpr int endless_rows = std::numeric_limits<std::int32_t>::max();
    static constexpr int short_rows = 40;

    void run_over_the_viewer(const ClosedOverRun& closing) {
        const int rows = closing.ended ? short_rows : endless_rows;
        const std::string first_row = closing.stored ? R"(sm_rw_play_metafile("other.rwm view"))" : R"("own")";
        add_screen("long", long_report("    if counter == 1\n        @app()->title = \"shown \" ## " + first_row +
                                           "\n    if counter == " + std::to_string(rows) +
                                           "\n        @app()->title = @app()->title ## \" last\"",
                                       R"p([{kpl_call = "from_row()"}, {area = "row"}])p", rows));
        run_long_over_the_viewer(
            "call sm_putjctrl(PF9, \"^sm_close_window\", 1)\n"
            "vars ran = sm_rw_runreport(\"long view\")\n@app()->title = @app()->title ## \" ran \" ## ran\n");
    }

    bool run_has_ended() const {
        return wait_until([&] { return window_text(frame()).find(" ran ") != std::string::npos; });
    }

    void close_viewer(CloseRoad road, HWND window) {
        switch (road) {
            case CloseRoad::file_close: choose_on_keyboard('F', 'C'); break;
            case CloseRoad::close_box: PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
            case CloseRoad::ctrl_f4: press_on_keyboard(VK_F4, {VK_CONTROL}); break;
            case CloseRoad::escape: press_key(VK_ESCAPE); break;
            case CloseRoad::control_string: press_key(VK_F9); break;
        }
    }
};

// However the user or the application's code closes the viewer, while the run goes on or after it, the viewer leaves as
// it does from File > Close: the windows it hid come back, the application's menu and status line too, a run still
// going stops before its last row, and the next document opens the viewer again with its menu.
TEST_P(ViewerClosedOverRun, GivesBackWhatItHidAndStopsARunGoingOn) {
    const ClosedOverRun& closing = GetParam();
    ASSERT_NO_FATAL_FAILURE(run_over_the_viewer(closing));
    const std::string shown_text = closing.stored ? text_at(1, 4, 0) : "Long row 1";
    HWND shown = nullptr;
    ASSERT_TRUE(wait_until([&] { return (shown = child_with_text(frame(), shown_text)) != nullptr; }));
    const auto status = [&] { return status_bar_text(frame()); };
    ASSERT_TRUE(wait_until([&] { return status().starts_with("Page 1 of"); })) << status();
    if (closing.ended) {
        ASSERT_TRUE(run_has_ended()) << window_text(frame());
    }
    ASSERT_TRUE(has_viewer_menu(frame()));
    ASSERT_EQ(child_with_text(frame(), "Ready"), nullptr) << "the viewer hides the windows behind it";

    close_viewer(closing.road, sized_window(shown));
    ASSERT_TRUE(wait_until([&] { return !IsWindow(shown); }));
    ASSERT_TRUE(run_has_ended()) << window_text(frame());
    const std::string title = window_text(frame());
    EXPECT_TRUE(title.ends_with(" ran 0")) << title;
    EXPECT_EQ(title.find(" last") != std::string::npos, closing.ended) << "a run going on stops: " << title;
    EXPECT_TRUE(screen("Ready")) << "the window the viewer hid shows again";
    EXPECT_TRUE(wait_until([&] { return status().empty(); })) << status();
    EXPECT_FALSE(has_viewer_menu(frame()));
    keep_picture(std::string("viewer-closed-over-run-") + closing.name);

    press_key(VK_F2);
    ASSERT_TRUE(wait_until([&] { return (shown = child_with_text(frame(), text_at(1, 0, 0))) != nullptr; }));
    EXPECT_TRUE(wait_until([&] { return status().starts_with("Page 1 of 1"); })) << status();
    EXPECT_TRUE(has_viewer_menu(frame()));
    keep_picture(std::string("viewer-reopened-") + closing.name);
    choose_on_keyboard('F', 'C');
    EXPECT_TRUE(wait_until([&] { return !IsWindow(shown); }));
    EXPECT_TRUE(screen("Ready"));
}

INSTANTIATE_TEST_SUITE_P(Roads, ViewerClosedOverRun,
                         ::testing::Values(ClosedOverRun{"file_close", CloseRoad::file_close, true, false},
                                           ClosedOverRun{"close_box", CloseRoad::close_box, true, false},
                                           ClosedOverRun{"ctrl_f4", CloseRoad::ctrl_f4, true, false},
                                           ClosedOverRun{"escape", CloseRoad::escape, true, false},
                                           ClosedOverRun{"close_box_own_output", CloseRoad::close_box, false, false},
                                           ClosedOverRun{"escape_own_output", CloseRoad::escape, false, false},
                                           ClosedOverRun{"control_string", CloseRoad::control_string, true, false},
                                           ClosedOverRun{"control_string_own_output", CloseRoad::control_string, false,
                                                         false},
                                           ClosedOverRun{"close_box_after_the_run", CloseRoad::close_box, false, true},
                                           ClosedOverRun{"escape_after_the_run", CloseRoad::escape, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A report printed on the test printer, not viewed, whose first row shows a document with `shows` and then puts the
// answer and its own field in the frame's title.
class PrintedRun : public ViewerWindow {
protected:
    // The run goes on with its own screen to its end, and the viewer then comes up showing `shown_text`, with
    // `status_text` on the status bar.
    void shows_once_ended(const std::string& shows, const std::string& shown_text, const char* status_text,
                          const char* picture) {
        const std::string body =
            "    if counter == 1\n        @app()->title = \"shown \" ## " + shows + " ## \" \" ## row_text";
        add_screen("long", long_report(body, R"p([{kpl_call = "from_row()"}, {area = "row"}])p", 40));
        add_screen("short", short_report());
        ASSERT_TRUE(write_pages("other.rwm", 2, 5));
        ASSERT_NO_FATAL_FAILURE(
            start(ready_screen(R"(PF2 = '^sm_rw_runreport("long driver=windows printer=kovtest")')")));
        ASSERT_TRUE(screen("Ready"));
        press_key(VK_F2);
        EXPECT_TRUE(wait_until([&] { return window_text(frame()).starts_with("shown 0 Long row 1"); }))
            << window_text(frame());
        HWND shown = nullptr;
        ASSERT_TRUE(wait_until([&] { return (shown = child_with_text(frame(), shown_text)) != nullptr; }));
        const auto status = [&] { return status_bar_text(frame()); };
        EXPECT_TRUE(wait_until([&] { return status().starts_with(status_text); })) << status();
        EXPECT_EQ(child_with_text(frame(), "Long row 1"), nullptr);
        const std::string printed = printed_file();
        ASSERT_FALSE(printed.empty());
        EXPECT_TRUE(wait_until([&] { return read_file(printed).value_or("").find("%%EOF") != std::string::npos; }))
            << "the printed run went on to its end";
        keep_picture(picture);

        choose_on_keyboard('F', 'C');
        EXPECT_TRUE(wait_until([&] { return !IsWindow(shown); }));
        EXPECT_TRUE(screen("Ready"));
    }
};

TEST_F(PrintedRun, AStoredDocumentShownFromItComesUpOnceItHasEnded) {
    shows_once_ended(R"(sm_rw_play_metafile("other.rwm view"))", text_at(1, 4, 0), "Page 1 of 2", "printed-run-stored");
}

TEST_F(PrintedRun, AViewedRunStartedFromItComesUpOnceItHasEnded) {
    shows_once_ended(R"(sm_rw_runreport("short view"))", "Short report", "Page 1 of 1", "printed-run-viewed");
}

// A dialog opened over the viewer shows another document from its keys: the viewer takes it and comes to the front,
// the answer is 0, and closing the viewer gives the dialog back.
TEST_F(ViewerWindow, ADocumentShownFromADialogOverTheViewerGoesIntoIt) {
    add_screen("asks", asks_dialog(R"(proc show_other()
    @app()->title = "shown " ## sm_rw_play_metafile("other.rwm view")
)",
                                   R"(PF2 = "^show_other"
)"));
    ASSERT_TRUE(write_pages("pages.rwm", 1, 3));
    ASSERT_TRUE(write_pages("other.rwm", 2, 5));
    ASSERT_NO_FATAL_FAILURE(press_f3_over_the_viewer("&asks"));
    const HWND asks = screen("Asks");
    ASSERT_TRUE(asks);
    press_key(VK_F2);
    ASSERT_TRUE(frame_title_becomes("shown 0")) << window_text(frame());
    EXPECT_TRUE(wait_until([&] { return child_with_text(frame(), text_at(1, 4, 0)) != nullptr; }))
        << "the viewer shows the other document";
    const auto status = [&] { return status_bar_text(frame()); };
    EXPECT_TRUE(wait_until([&] { return status().starts_with("Page 1 of 2"); })) << status();
    keep_picture("viewer-over-dialog");
    choose_on_keyboard('F', 'C');
    EXPECT_TRUE(wait_until([&] { return child_with_text(frame(), text_at(1, 0, 0)) == nullptr; }));
    EXPECT_TRUE(IsWindow(asks) && IsWindowVisible(asks));
    EXPECT_TRUE(screen("Asks"));
}

// A file that is no metafile, played with view over a shown document, is told once, by the viewer's box: the play
// answers -1 once the box is closed, and the viewer still shows its document.
TEST_F(ViewerWindow, AFileThatIsNoMetafileIsToldOnceAndTheShownDocumentStays) {
    add_file("junk.rwm", "not a report output");
    add_file("bad", "@app()->title = \"played \" ## sm_rw_play_metafile(\"junk.rwm view\")\n");
    ASSERT_TRUE(write_pages("pages.rwm", 2, 5));
    ASSERT_NO_FATAL_FAILURE(press_f3_over_the_viewer("^bad"));
    // A window at the top that shows a text holding `part`; else null.
    const auto window_holding = [](std::string_view part) -> HWND {
        for (HWND top : child_windows(nullptr))
            for (HWND child : child_windows(top))
                if (window_text(child).find(part) != std::string::npos) return top;
        return nullptr;
    };
    HWND box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = window_holding("Unrecognized File Format !")) != nullptr; }));
    keep_picture("no-metafile-box");
    press_key(VK_RETURN);
    EXPECT_TRUE(frame_title_becomes("played -1")) << window_text(frame());
    keep_picture("no-metafile-after-box");
    EXPECT_EQ(window_holding("Cannot open"), nullptr);
    EXPECT_FALSE(IsWindow(box) && IsWindowVisible(box));
    EXPECT_NE(child_with_text(frame(), text_at(1, 0, 0)), nullptr) << "the shown document stays";
    EXPECT_TRUE(status_bar_text(frame()).starts_with("Page 1 of 2")) << status_bar_text(frame());
}

// A long run to a file shows its progress window, whose Cancel stops the run: the file never gets the last page.
TEST_F(ViewerWindow, CancelInTheProgressWindowStopsALongRun) {
    constexpr int pages = 600;
    const HWND cancel = start_long_run(pages);
    ASSERT_TRUE(cancel);
    click(cancel);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(cancel); }));
    ASSERT_TRUE(screen("Ready"));
    EXPECT_EQ(read_file("played.txt").value_or("").find(text_at(pages, 0, 0)), std::string::npos);
}

// Esc typed at the progress window once it has been in sight for a moment stops the run, though a key typed ahead
// waits before it; that key reaches the form once the window has gone.
TEST_F(ViewerWindow, EscBehindAKeyTypedAheadStopsALongRun) {
    constexpr int pages = 1000;
    const HWND cancel = start_long_run(pages);
    ASSERT_TRUE(cancel);
    const HWND form = screen("Ready");
    ASSERT_TRUE(form);
    const DWORD shown = GetTickCount();
    type_text("q");
    ASSERT_TRUE(wait_until([&] { return GetTickCount() - shown > type_ahead_settling_time; }));
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(cancel); }));
    EXPECT_EQ(read_file("played.txt").value_or("").find(text_at(pages, 0, 0)), std::string::npos);
    EXPECT_TRUE(field_comes_to_hold(form, "q"));
}

// One press (repeated while no release came between) or release of a key.
void send_key(int key, DWORD flags) {
    INPUT input{.type = INPUT_KEYBOARD};
    input.ki = {.wVk = static_cast<WORD>(key),
                .wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)),
                .dwFlags = flags};
    SendInput(1, &input, sizeof input);
}

// A key held down until it repeats: its presses come all at once, then its release.
void hold_key_repeating(int key, int presses) {
    std::vector<INPUT> inputs(presses + 1, INPUT{.type = INPUT_KEYBOARD});
    for (INPUT& input : inputs)
        input.ki = {.wVk = static_cast<WORD>(key), .wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC))};
    inputs.back().ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Esc pressed again and again while a long run is busy works one Cancel: the window behind it stays open.
TEST_F(ViewerWindow, EscRepeatingAtTheProgressWindowLeavesTheWindowBehindOpen) {
    constexpr int pages = 1000;
    const HWND cancel = start_long_run_from_runs(pages);
    ASSERT_TRUE(cancel);
    keep_picture("progress_before_esc_repeats");
    hold_key_repeating(VK_ESCAPE, 4);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(cancel); }));
    EXPECT_EQ(read_file("played.txt").value_or("").find(text_at(pages, 0, 0)), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(expect_runs_reads_keys());
    keep_picture("runs_after_esc_repeats");
}

// Esc held down past the end of the run that it cancels: its repeats after the progress window has gone are the same
// press, and leave the window behind open.
TEST_F(ViewerWindow, EscHeldPastTheCancelLeavesTheWindowBehindOpen) {
    const HWND cancel = start_long_run_from_runs(1000);
    ASSERT_TRUE(cancel);
    send_key(VK_ESCAPE, 0);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(cancel); }));
    for (int repeat = 0; repeat < 3; ++repeat) send_key(VK_ESCAPE, 0);
    send_key(VK_ESCAPE, KEYEVENTF_KEYUP);
    expect_runs_reads_keys();
}

// A drag of the progress window ended by letting the button go leaves the run going; Esc pressed while the user
// drags it ends the drag and stops the run. Keys typed ahead for the window behind, which waited while the drags went
// on, reach that window afterwards in the order typed, each once, while another program (this test) keeps asking the
// window for its text.
TEST_F(ViewerWindow, EscWhileTheProgressWindowIsDraggedStopsALongRun) {
    constexpr int pages = 1000;
    const HWND cancel = start_long_run_from_runs(pages);
    ASSERT_TRUE(cancel);
    const HWND progress = GetAncestor(cancel, GA_ROOT);
    type_text("zY");
    press_key(VK_LEFT);
    type_text("x");
    RECT before{};
    GetWindowRect(progress, &before);
    const POINT caption{40, -GetSystemMetrics(SM_CYCAPTION) / 2};
    const auto moved = [&] {
        RECT now{};
        return GetWindowRect(progress, &now) && now.left != before.left;
    };
    // On a desktop that has just started, a move of the pointer sent as the drag begins is now and then undone: the
    // drag holds the mouse with the pointer back where the button went down. The move is sent again then.
    const auto drag = [&] {
        move_mouse(progress, caption);
        button_down();
        return wait_until([&] {
            if (moved()) return true;
            move_mouse(progress, {caption.x + 30, caption.y + 20});
            return moved();
        });
    };
    ASSERT_TRUE(drag()) << "the window follows the drag";
    button_up();
    EXPECT_TRUE(IsWindow(cancel)) << "a drag ended by the button goes on with the run";
    GetWindowRect(progress, &before);
    ASSERT_TRUE(drag()) << "the window follows the second drag";
    keep_picture("progress_dragged");
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(cancel); }));
    button_up();
    EXPECT_EQ(read_file("played.txt").value_or("").find(text_at(pages, 0, 0)), std::string::npos);
    const HWND runs = screen("Runs");
    ASSERT_TRUE(runs);
    EXPECT_TRUE(field_comes_to_hold(runs, "zxY"));
}

// A move of the mouse over the progress window and then a press on its caption wait behind keys typed ahead, and are
// taken in their order: the drag that the press begins does not take the move, which would put the window where the
// pointer had been. The window follows the drag alone, and the run goes on.
TEST_F(ViewerWindow, TheMouseBehindAKeyTypedAheadIsTakenInItsOrder) {
    const HWND cancel = start_long_run_from_runs(1000);
    ASSERT_TRUE(cancel);
    const HWND progress = GetAncestor(cancel, GA_ROOT);
    type_text("z");
    RECT before{};
    GetWindowRect(progress, &before);
    RECT client{};
    GetClientRect(progress, &client);
    POINT caption{40, -GetSystemMetrics(SM_CYCAPTION) / 2};
    ClientToScreen(progress, &caption);
    const POINT dragged{caption.x + 30, caption.y + 20};
    {
        // Kovrun finds them all waiting at once, the second key between the moves, which the window system would
        // otherwise fold into one.
        const HeldThread held(progress);
        ASSERT_TRUE(held);
        move_mouse(progress, middle_of(client));
        type_text("y");
        move_mouse(GetDesktopWindow(), caption);
        button_down();
    }
    const auto dragging = [&] {
        GUITHREADINFO thread{.cbSize = sizeof thread};
        return GetGUIThreadInfo(GetWindowThreadProcessId(progress, nullptr), &thread) &&
               (thread.flags & GUI_INMOVESIZE) != 0;
    };
    ASSERT_TRUE(wait_until(dragging));
    // The second answer comes once the drag has taken what waited for it.
    ASSERT_TRUE(answers(progress) && answers(progress));
    RECT now{};
    GetWindowRect(progress, &now);
    EXPECT_EQ(std::pair(now.left, now.top), std::pair(before.left, before.top)) << "before the mouse moved on";
    move_mouse(GetDesktopWindow(), dragged);
    EXPECT_TRUE(wait_until([&] {
        return GetWindowRect(progress, &now) && now.left == before.left + 30 && now.top == before.top + 20;
    })) << "at "
        << now.left - before.left << "," << now.top - before.top;
    button_up();
    ASSERT_TRUE(wait_until([&] { return !dragging(); }));
    EXPECT_TRUE(IsWindow(cancel)) << "the run goes on";
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(cancel); }));
    EXPECT_TRUE(field_comes_to_hold(screen("Runs"), "zy"));
}

// A thousand keys typed ahead of a run, the mouse moved over its progress window between each two, all waiting at
// once: the program looks past them for what else may be handled without going over each move again, so the run goes
// on to its end, and then every key reaches the window behind, where each counts itself.
TEST_F(ViewerWindow, KeysTypedAheadBetweenManyMovesOfTheMouseWaitForTheRunsEnd) {
    constexpr int keys = 1000;
    ASSERT_TRUE(write_pages("pages.rwm", 200, 40));
    ASSERT_NO_FATAL_FAILURE(start(counting_keys_screen));
    press_key(VK_F4);
    const HWND cancel = progress_cancel();
    ASSERT_TRUE(cancel);
    const HWND progress = GetAncestor(cancel, GA_ROOT);
    {
        const HeldThread held(progress);
        ASSERT_TRUE(held);
        press_counting_keys_between_moves(progress, keys);
    }
    // The run's end, and then the count, each within a wait: with all those events waiting, the pages take a loaded
    // machine twice as long as alone, some 14 s at a load of 60, and the keys a few seconds more.
    ASSERT_TRUE(wait_until([&] { return !IsWindow(cancel); })) << "the run goes on: " << window_text(frame());
    EXPECT_TRUE(frame_title_becomes("counted " + std::to_string(keys) + " after 0")) << window_text(frame());
}

// "Runs" over "Ready": F4 there plays a long document to a text file, then titles the frame "played" and the play's
// answer.
class KeysAheadOfARun : public ViewerWindow {
protected:
    static constexpr int long_run = 1000;  // pages

    // "Runs", or null; its run plays that many pages.
    HWND open_runs(int pages = long_run) {
        pages_ = pages;
        if (!write_pages("pages.rwm", pages, 40)) return nullptr;
        add_file("playlong",
                 "@app()->title = \"played \" ## "
                 "sm_rw_play_metafile(\"pages.rwm driver=text output=played.txt overwrite\")\n");
        add_screen("runs", keyed_screen("Runs", "g", R"(PF4 = "^playlong")"));
        start(ready_screen(R"(PF3 = "&runs")"));
        if (::testing::Test::HasFatalFailure() || !screen("Ready")) return nullptr;
        press_key(VK_F3);
        return screen("Runs");
    }

    // Types the keys, F4 first, while kovrun is held: they are all older than the progress window, however fast it
    // would have opened.
    void type_before_the_window(const std::function<void()>& type) const {
        const HeldThread held(frame());
        ASSERT_TRUE(held) << "kovrun's thread is not held: " << GetLastError();
        type();
        // The window begins its hold at a later tick than the last key's.
        const DWORD typed = GetTickCount();
        ASSERT_TRUE(wait_until([&] { return GetTickCount() != typed; }));
    }

    bool run_has_ended() const {
        return wait_until([&] { return window_text(frame()).starts_with("played "); });
    }
    bool run_was_stopped() const {
        return read_file("played.txt").value_or("").find(text_at(pages_, 0, 0)) == std::string::npos;
    }

private:
    int pages_ = 0;
};

// When Esc, then letters, were typed ahead of the progress window.
enum class TypedAhead { before_the_window, as_it_shows };

class EscTypedAhead : public KeysAheadOfARun, public ::testing::WithParamInterface<TypedAhead> {};

// Esc typed as the first key ahead of a long run's progress window works its Cancel once: the run stops, the window
// behind stays open, and the letters typed after the Esc reach it in their order once the progress window has gone.
TEST_P(EscTypedAhead, StopsTheRunOnceAndTheLettersAfterItReachTheWindowBehind) {
    const HWND runs = open_runs();
    ASSERT_TRUE(runs);
    const std::vector<HWND> fields = child_windows(runs, text_window_class);
    ASSERT_EQ(fields.size(), 1u);
    HWND cancel = nullptr;  // of the run that the keys were typed ahead of
    if (GetParam() == TypedAhead::as_it_shows) {
        // Typed while kovrun is held once the window shows, before the window has settled: kovrun has not yet taken
        // Esc from the keyboard for its Cancel, so the keys wait in its queue, Esc first. Where the window settled
        // before the test could hold kovrun, that run is stopped and the next one tried.
        constexpr int most_runs = 10;
        bool typed = false;
        for (int run = 0; run < most_runs; ++run) {
            press_key(VK_F4);
            cancel = progress_cancel();
            ASSERT_TRUE(cancel);
            {
                const HeldThread held(frame());
                ASSERT_TRUE(held);
                typed = escape_is_free();
                if (typed) {
                    press_key(VK_ESCAPE);
                    type_text("xyz");
                }
            }
            if (typed) break;
            press_key(VK_ESCAPE);
            ASSERT_TRUE(wait_until([&] { return !IsWindow(cancel); }));
            ASSERT_TRUE(run_has_ended()) << window_text(frame());
        }
        ASSERT_TRUE(typed) << "every window settled before the keys were typed";
    } else {
        ASSERT_NO_FATAL_FAILURE(type_before_the_window([] {
            press_key(VK_F4);
            press_key(VK_ESCAPE);
            type_text("xyz");
        }));
    }
    ASSERT_TRUE(wait_until([&] { return !IsWindow(cancel); }));
    ASSERT_TRUE(run_has_ended()) << window_text(frame());
    keep_picture("esc_typed_ahead");
    EXPECT_TRUE(run_was_stopped());
    ASSERT_TRUE(IsWindow(runs)) << "the Esc went to the Cancel alone";
    const auto typed = [&] {
        const std::string text = window_text(fields.front());
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    EXPECT_TRUE(wait_until([&] { return typed() == "xyz"; })) << typed();
}

INSTANTIATE_TEST_SUITE_P(Keys, EscTypedAhead, ::testing::Values(TypedAhead::before_the_window, TypedAhead::as_it_shows),
                         [](const auto& info) {
                             return info.param == TypedAhead::as_it_shows ? "AsTheWindowShows" : "BeforeTheWindow";
                         });

// A report whose KPL fails while its progress window is up shows its errors in boxes that the user answers with the
// keys the boxes take; the run stops there, the progress window goes, and the form takes keys again.
TEST_F(ViewerWindow, AnErrorWhileTheProgressWindowIsUpIsAcknowledgedAndStopsTheRun) {
    add_screen("long", long_report("    if counter == 2000\n        call no_such_procedure()",
                                   R"p([{area = "row"}, {kpl_call = "from_row()"}])p", 4000));
    add_file("runlong",
             "@app()->title = \"ran \" ## sm_rw_runreport(\"long driver=text output=long.txt overwrite\")\n");
    ASSERT_NO_FATAL_FAILURE(start(ready_screen(R"(PF4 = "^runlong")")));
    const HWND ready = screen("Ready");
    ASSERT_TRUE(ready);
    press_key(VK_F4);
    const HWND cancel = progress_cancel();
    ASSERT_TRUE(cancel);
    std::vector<std::string> said;
    while (!window_text(frame()).starts_with("ran ")) {
        HWND box = nullptr;
        std::string text;
        ASSERT_TRUE(wait_until([&] {
            text = box_text(box);
            return !text.empty() || window_text(frame()).starts_with("ran ");
        })) << "a box shows the error";
        if (text.empty()) break;
        if (said.empty()) keep_picture("error_over_progress_window");
        said.push_back(text);
        ASSERT_LT(said.size(), 4u) << text;
        press_key(VK_RETURN);
        ASSERT_TRUE(wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); })) << text;
    }
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back().find("Abnormal termination."), std::string::npos) << said.back();
    EXPECT_TRUE(frame_title_becomes("ran -1")) << window_text(frame());
    EXPECT_TRUE(wait_until([&] { return !IsWindow(cancel); })) << "the progress window has gone";
    const std::string written = read_file("long.txt").value_or("");
    EXPECT_NE(written.find("Long row 1999"), std::string::npos);
    EXPECT_EQ(written.find("Long row 4000"), std::string::npos) << "the run stopped";
    type_text("z");
    EXPECT_TRUE(field_comes_to_hold(ready, "z", FieldText::start));
}

// Enter typed ahead of a long run's progress window, before it shows, was meant for the window behind: the run goes on
// to its end, and the Enter and the letters after it reach that window in their order. The Enter goes to the next
// field, on this screen the start of the same one, so the letters go in before "ab".
TEST_F(KeysAheadOfARun, EnterTypedBeforeTheProgressWindowShowsWaitsForTheWindowBehind) {
    // The keys wait for the whole run, which need not be long: the window opens as it starts.
    constexpr int pages = 50;
    const HWND runs = open_runs(pages);
    ASSERT_TRUE(runs);
    type_text("ab");
    ASSERT_NO_FATAL_FAILURE(type_before_the_window([] {
        press_key(VK_F4);
        press_key(VK_RETURN);
        type_text("xyz");
    }));
    ASSERT_TRUE(run_has_ended()) << window_text(frame());
    EXPECT_FALSE(run_was_stopped());
    EXPECT_TRUE(field_comes_to_hold(runs, "xyzab", FieldText::start));
}

// Enter at the progress window, once it has been in sight for a moment, works its Cancel at the first press.
TEST_F(ViewerWindow, EnterAtTheProgressWindowStopsALongRun) {
    const HWND cancel = start_long_run_from_runs(1000);
    ASSERT_TRUE(cancel);
    press_key(VK_RETURN);
    EXPECT_TRUE(wait_until([&] { return !IsWindow(cancel); }));
}

// A client of the program's DDE service, which runs the commands it is sent as control strings.
class DdeCommands {
public:
    DdeCommands() { DdeInitializeA(&instance_, callback, APPCMD_CLIENTONLY, 0); }
    DdeCommands(const DdeCommands&) = delete;
    DdeCommands& operator=(const DdeCommands&) = delete;
    ~DdeCommands() {
        if (conversation_) DdeDisconnect(conversation_);
        DdeUninitialize(instance_);
    }

    bool connect(const char* service, const char* topic) {
        HSZ service_name = DdeCreateStringHandleA(instance_, service, CP_WINANSI);
        HSZ topic_name = DdeCreateStringHandleA(instance_, topic, CP_WINANSI);
        conversation_ = DdeConnect(instance_, service_name, topic_name, nullptr);
        DdeFreeStringHandle(instance_, service_name);
        DdeFreeStringHandle(instance_, topic_name);
        return conversation_ != nullptr;
    }
    bool execute(std::string command) {
        constexpr DWORD timeout = 5000;
        DWORD result = 0;
        return DdeClientTransaction(reinterpret_cast<BYTE*>(command.data()), static_cast<DWORD>(command.size() + 1),
                                    conversation_, nullptr, CF_TEXT, XTYP_EXECUTE, timeout, &result) != nullptr;
    }

    // Sent without waiting for the answer, which the program may give late.
    bool execute_later(std::string command) {
        DWORD transaction = 0;
        return DdeClientTransaction(reinterpret_cast<BYTE*>(command.data()), static_cast<DWORD>(command.size() + 1),
                                    conversation_, nullptr, CF_TEXT, XTYP_EXECUTE, TIMEOUT_ASYNC,
                                    &transaction) != nullptr;
    }

private:
    static HDDEDATA CALLBACK callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

    DWORD instance_ = 0;
    HCONV conversation_ = nullptr;
};

HWND ViewerWindow::open_runs_and_start_long_run(DdeCommands& commands) {
    start(ready_screen(R"(PF3 = "&runs")"));
    if (::testing::Test::HasFatalFailure() || !screen("Ready")) return nullptr;
    press_key(VK_F3);
    if (!screen("Runs") || !commands.connect("test", "runs")) return nullptr;
    press_key(VK_F4);
    return progress_cancel();
}

ViewerWindow::AskingRun ViewerWindow::start_long_run_that_asks(DdeCommands& commands) {
    if (!write_pages("pages.rwm", asking_run_pages, 40)) return {};
    add_screen("runs", runs_screen);
    // A module whose entry code asks, run by its name.
    add_file("ask", "@app()->title = \"answer \" ## sm_message_box(\"Go on?\", \"Held\", SM_MB_YESNO, \"\")\n");
    const HWND cancel = open_runs_and_start_long_run(commands);
    // Taken before anything else is looked at.
    return {cancel, GetTickCount()};
}

void ViewerWindow::set_keys_aside_and_stop_run(DdeCommands& commands, HWND cancel, DWORD shown,
                                               const std::function<void()>& after_box) {
    // Typed ahead, however long they took: kovrun has been back for its messages since, and the run goes on.
    ASSERT_TRUE(answers(cancel) && IsWindow(cancel)) << "the keys typed ahead wait while the run goes on";
    ASSERT_TRUE(wait_until([&] { return GetTickCount() - shown > type_ahead_settling_time; }));
    ASSERT_TRUE(commands.execute("^ask"));
    const HWND box = screen("Held");
    ASSERT_TRUE(box);
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(box); }));
    EXPECT_TRUE(frame_title_becomes("answer 7"));
    if (after_box) after_box();
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(cancel); }));
}

// A message box that opens over the progress window while keys typed ahead wait for the window behind is not
// answered by them, and gets its own Esc: the run goes on. The next Esc stops the run, and the keys typed ahead reach
// the window behind in the order typed (characters, Shift with them, and keys that give none), before the keys typed
// once the box had gone.
TEST_F(ViewerWindow, AMessageBoxOverTheProgressWindowReadsOnlyItsOwnKeys) {
    DdeCommands commands;
    const AskingRun run = start_long_run_that_asks(commands);
    ASSERT_TRUE(run.cancel);
    const HWND runs = screen("Runs");
    ASSERT_TRUE(runs);
    type_text("aB");
    press_key(VK_LEFT);
    type_text("c\n");
    // Typed ahead, however long they took: kovrun has been back for its messages since, and the run goes on.
    ASSERT_TRUE(answers(run.cancel) && IsWindow(run.cancel)) << "the keys typed ahead wait while the run goes on";
    ASSERT_TRUE(wait_until([&] { return GetTickCount() - run.shown > type_ahead_settling_time; }));

    ASSERT_TRUE(commands.execute("^ask"));
    const HWND box = screen("Held");
    ASSERT_TRUE(box);
    keep_picture("message_box_over_progress");
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(box); }));
    EXPECT_TRUE(frame_title_becomes("answer 7")) << "not Yes, which the Enter typed ahead would have chosen";
    ASSERT_TRUE(IsWindow(run.cancel)) << "the run goes on";
    type_text("de");
    press_key(VK_HOME);
    type_text("f");
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(run.cancel); }));
    EXPECT_EQ(read_file("played.txt").value_or("").find(text_at(asking_run_pages, 0, 0)), std::string::npos);
    EXPECT_TRUE(field_comes_to_hold(runs, "facdeB", FieldText::start));
}

// Keys typed ahead at the progress window wait behind a message box that opens over it; once the run has stopped,
// the first of them opens a file box of the system's, which gets the rest, the first letter of the name included:
// the display is brought up to date before the box opens, and leaves the keys waiting for it.
TEST_F(ViewerWindow, AFileBoxOpenedByKeysSetAsideGetsTheRest) {
    constexpr int pages = 2000;
    ASSERT_TRUE(write_pages("pages.rwm", pages, 40));
    std::string runs = keyed_screen("Runs", "g", std::string(play_long_run_key) + "\nPF6 = \"^save\"");
    const std::string_view short_field = "length = 20";
    runs.replace(runs.find(short_field), short_field.size(), "length = 250");  // the whole path chosen
    add_screen("runs", runs);
    add_file("ask", "@app()->title = \"answer \" ## sm_message_box(\"Go on?\", \"Held\", SM_MB_YESNO, \"\")\n");
    add_file("save", "@app()->title = \"saved \" ## sm_jfilebox(\"g\", \"\", \"*.txt\", \"Save it\", FB_SAVE)\n");
    DdeCommands commands;
    const HWND cancel = open_runs_and_start_long_run(commands);
    ASSERT_TRUE(cancel);
    const DWORD shown = GetTickCount();
    press_key(VK_F6);
    type_text("x.txt");
    press_key(VK_RETURN);
    ASSERT_NO_FATAL_FAILURE(set_keys_aside_and_stop_run(commands, cancel, shown));
    EXPECT_TRUE(frame_title_becomes("saved 1")) << window_text(frame());
    keep_picture("file_box_got_the_keys_set_aside");
    EXPECT_TRUE(wait_until([&] { return !program().window("#32770"); })) << "the file box has closed";
    const std::vector<HWND> fields = child_windows(screen("Runs"), text_window_class);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_TRUE(wait_until([&] { return window_text(fields.front()).find("\\x.txt ") != std::string::npos; }))
        << window_text(fields.front());
}

// As a dialog, a menu of the frame opened by a key set aside gets the keys behind it, before the keys typed once
// they were set aside: Alt+K opens the Keys menu, "1" (no item's letter) leaves it open, and C chooses Clear Fields,
// which clears "ab" from the form's field. "z" is typed there after it, then "y", typed after the box.
TEST_F(ViewerWindow, AMenuOpenedByKeysSetAsideGetsTheRest) {
    ASSERT_TRUE(write_pages("pages.rwm", 2000, 40));
    add_file("ask", "@app()->title = \"answer \" ## sm_message_box(\"Go on?\", \"Held\", SM_MB_YESNO, \"\")\n");
    start(long_run_screen);
    const HWND ready = screen("Ready");
    ASSERT_TRUE(ready);
    DdeCommands commands;
    ASSERT_TRUE(commands.connect("test", "first"));
    type_text("ab");
    press_key(VK_F4);
    const HWND cancel = progress_cancel();
    ASSERT_TRUE(cancel);
    const DWORD shown = GetTickCount();
    press_key('K', {VK_MENU});
    type_text("1");
    press_key('C');
    type_text("z");
    ASSERT_NO_FATAL_FAILURE(set_keys_aside_and_stop_run(commands, cancel, shown, [&] { type_text("y"); }));
    EXPECT_TRUE(field_comes_to_hold(ready, "zy ", FieldText::start));
    keep_picture("menu_got_the_keys_set_aside");
}

// A window of the test's own, standing for another program's, hidden until it comes in front of kovrun: it counts the
// presses of Esc that reach it.
class OtherProgram {
public:
    OtherProgram() {
        WNDCLASSA kind{};
        kind.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) CALLBACK -> LRESULT {
            if (message == WM_KEYDOWN && wparam == VK_ESCAPE)
                ++*reinterpret_cast<int*>(GetWindowLongPtrA(window, GWLP_USERDATA));
            return DefWindowProcA(window, message, wparam, lparam);
        };
        kind.hInstance = GetModuleHandleA(nullptr);
        kind.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        kind.lpszClassName = "other_program";
        RegisterClassA(&kind);
        window_ = CreateWindowA("other_program", "Other", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                                kind.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&escapes_));
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    ~OtherProgram() { DestroyWindow(window_); }

    HWND window() const { return window_; }
    int escapes() const { return escapes_; }
    bool comes_in_front() const {
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        return wait_until([&] { return GetForegroundWindow() == window_; });
    }

private:
    HWND window_ = nullptr;
    int escapes_ = 0;
};

// When the user presses Esc in the other program: once kovrun has seen that it is no longer in front, or before; and
// then, before kovrun looks, turns back to kovrun, whose window system may not tell it that it went behind meanwhile.
enum class EscPressed { after_kovrun_looked, before_kovrun_looks, before_kovrun_looks_and_back_to_kovrun };

class EscInAnotherProgram : public ViewerWindow, public ::testing::WithParamInterface<EscPressed> {};

// A window of another program that the user turns to while a long run is busy gets its own Esc, once, which cancels
// nothing here; back at the progress window, Esc stops the run. The run takes Esc from every program while it is in
// front, and sees that it is not only when it next looks at its messages: an Esc pressed before that is the other
// program's all the same, as it is pressed, and stays so where the user turns back to kovrun before it looks.
TEST_P(EscInAnotherProgram, IsItsOwnAndBackHereCancels) {
    constexpr int pages = 2000;
    const HWND cancel = start_long_run(pages);
    ASSERT_TRUE(cancel);
    const HWND progress = GetAncestor(cancel, GA_ROOT);
    const DWORD shown = GetTickCount();
    ASSERT_TRUE(wait_until([&] { return GetTickCount() - shown > type_ahead_settling_time; }));
    const OtherProgram other;
    ASSERT_TRUE(other.window());
    if (GetParam() == EscPressed::after_kovrun_looked) {
        ASSERT_TRUE(other.comes_in_front());
        ASSERT_TRUE(wait_until(escape_is_free)) << "kovrun keeps Esc from the program in front";
        press_key(VK_ESCAPE);
    } else {
        ASSERT_NO_FATAL_FAILURE(while_kovrun_holds_escape(progress, [&] {
            ASSERT_TRUE(other.comes_in_front());
            press_key(VK_ESCAPE);
            ASSERT_TRUE(wait_until([&] { return other.escapes() == 1; })) << "not given to it while kovrun is busy";
            if (GetParam() != EscPressed::before_kovrun_looks_and_back_to_kovrun) return;
            SetForegroundWindow(progress);
            ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == progress; }));
        }));
    }
    EXPECT_TRUE(wait_until([&] { return other.escapes() == 1; })) << other.escapes();
    ASSERT_TRUE(answers(progress) && IsWindow(cancel)) << "the run went on";
    EXPECT_EQ(other.escapes(), 1);
    keep_picture("esc_in_another_program");
    SetForegroundWindow(progress);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == progress; }));
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(cancel); }));
    EXPECT_EQ(read_file("played.txt").value_or("").find(text_at(pages, 0, 0)), std::string::npos);
    EXPECT_EQ(other.escapes(), 1);
}

INSTANTIATE_TEST_SUITE_P(Order, EscInAnotherProgram,
                         ::testing::Values(EscPressed::after_kovrun_looked, EscPressed::before_kovrun_looks,
                                           EscPressed::before_kovrun_looks_and_back_to_kovrun),
                         [](const auto& info) {
                             switch (info.param) {
                                 case EscPressed::after_kovrun_looked: return "AfterKovrunLooked";
                                 case EscPressed::before_kovrun_looks: return "BeforeKovrunLooks";
                                 default: return "BeforeKovrunLooksAndBackToKovrun";
                             }
                         });

// An Esc pressed in another program just as a box of ours comes up over the progress window is that program's, though
// the box takes the front as it comes (as Wine lets it), before that program has taken the press that the run had
// taken as its Cancel key and handed on. The box still waits for its answer, and the next Esc, pressed there, answers
// it; the run goes on until Esc stops it.
TEST_F(ViewerWindow, AnEscPressedInAnotherProgramAsABoxOfOursComesUpIsThatProgramsOwn) {
    DdeCommands commands;
    const AskingRun run = start_long_run_that_asks(commands);
    ASSERT_TRUE(run.cancel);
    const HWND progress = GetAncestor(run.cancel, GA_ROOT);
    ASSERT_TRUE(wait_until([&] { return GetTickCount() - run.shown > type_ahead_settling_time; }));
    const OtherProgram other;
    ASSERT_TRUE(other.window());
    // The box is asked for before Esc is pressed, so that the program reads the question first.
    ASSERT_NO_FATAL_FAILURE(while_kovrun_holds_escape(progress, [&] {
        ASSERT_TRUE(commands.execute_later("^ask"));
        ASSERT_TRUE(other.comes_in_front());
        press_key(VK_ESCAPE);
    }));
    // The other program is busy until the box has taken the front: it takes no message before.
    HWND box = nullptr;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < patience_ms;) {
        if ((box = FindWindowA("#32770", "Held")) && GetForegroundWindow() == box) break;
    }
    ASSERT_TRUE(box && GetForegroundWindow() == box) << "the box never came in front";
    EXPECT_TRUE(wait_until([&] { return other.escapes() == 1; })) << other.escapes();
    ASSERT_TRUE(answers(box) && IsWindow(box)) << "the box took the other program's Esc";
    SetForegroundWindow(box);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == box; }));
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(box); }));
    EXPECT_TRUE(frame_title_becomes("answer 7"));
    ASSERT_TRUE(IsWindow(run.cancel)) << "the run goes on";
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(run.cancel); }));
    EXPECT_EQ(other.escapes(), 1);
}

// An Esc pressed at the progress window while the program is busy, before a box of its own comes up over it, is the
// window's Cancel, as the keys typed ahead are the window's: the box's loop, the first to look at the program's
// messages since, does not take it for its answer. The box takes the key pressed once it shows, and the run stops once
// the box has gone.
TEST_F(ViewerWindow, AnEscPressedBeforeABoxComesUpIsTheProgressWindowsCancel) {
    DdeCommands commands;
    // Busy until the file "go" appears, looking at no message, then asks.
    add_file("ask_on_go", R"(@app()->title = "waiting"
while !sm_file_exists("go")
{
}
@app()->title = "answer " ## sm_message_box("Go on?", "Held", SM_MB_YESNO, "")
)");
    const AskingRun run = start_long_run_that_asks(commands);
    ASSERT_TRUE(run.cancel);
    ASSERT_TRUE(wait_until([&] { return GetTickCount() - run.shown > type_ahead_settling_time; }));
    ASSERT_TRUE(commands.execute_later("^ask_on_go"));
    ScopeExit go([&] { add_file("go", ""); });
    // The frame's title as the window system keeps it: the busy program answers no message.
    const auto busy = [&] {
        std::array<char, 16> title{};
        GetWindowTextA(frame(), title.data(), static_cast<int>(title.size()));
        return std::string_view(title.data()) == "waiting";
    };
    ASSERT_TRUE(wait_until(busy)) << "the module did not begin";
    ASSERT_FALSE(escape_is_free()) << "kovrun did not take Esc for its Cancel";
    press_key(VK_ESCAPE);
    add_file("go", "");
    go.dismiss();
    const HWND box = screen("Held");
    ASSERT_TRUE(box) << "the box took the Esc pressed before it came up";
    press_key('Y');
    ASSERT_TRUE(wait_until([&] { return !IsWindow(box); })) << "the box was not answered";
    EXPECT_TRUE(frame_title_becomes("answer 6"));
    EXPECT_TRUE(wait_until([&] { return !IsWindow(run.cancel); })) << "the run goes on";
}

// A page's graph is a chart file in the temporary folder while the page shows, and goes when the page turns or the
// viewer closes.
TEST_F(ViewerWindow, AGraphsChartFileLastsAsLongAsItsPageShows) {
    const TemporaryFolder temporary(std::filesystem::absolute("tmp").string());
    ASSERT_TRUE(write_metafile("pages.rwm", "8.5 x 11in", 2, 2, line_twips,
                               [](rw_device_rec* device, int page, int line, const rw_page_spec& twips) {
                                   if (line == 0) return put_texts(device, page, line, twips, "Arial");
                                   rw_output_item graph = page_graph(chart::write_chart(chart::Chart{}), line_twips);
                                   rw_device_put_item(device, graph, twips);
                               }));
    ASSERT_TRUE(temporary.files().empty()) << "the document holds the charts";
    ASSERT_NO_FATAL_FAILURE(open_viewer());
    std::vector<std::string> shown;
    ASSERT_TRUE(wait_until([&] { return (shown = temporary.files()).size() == 1; })) << "page 1's chart";
    choose_on_keyboard('V', 'N');
    EXPECT_TRUE(wait_until([&] {
        const std::vector<std::string> now = temporary.files();
        return now.size() == 1 && now != shown;
    })) << "page 2's chart in place of page 1's";
    choose_on_keyboard('F', 'C');
    EXPECT_TRUE(wait_until([&] { return temporary.files().empty(); })) << temporary.files().size();
}

// Two pages of a line of texts; page 1's second line is a graph whose chart file holds `chart` (no file for none).
bool write_graph_pages(const std::string& path, const std::optional<std::string>& chart) {
    return write_metafile(path, "8.5 x 11in", 2, 2, line_twips,
                          [&](rw_device_rec* device, int page, int line, const rw_page_spec& twips) {
                              if (line == 0) return put_texts(device, page, line, twips, "Arial");
                              if (page != 1) return;
                              rw_output_item graph = page_graph(chart.value_or(""), line_twips);
                              graph.height = 1000;
                              if (!chart) graph.data = rw_file_data{};  // its file goes with its holder
                              rw_device_put_item(device, graph, twips);
                          });
}

// How long the viewer may take to show a page or answer the user: far below what a box or a wait would hold it up.
constexpr DWORD answer_bound_ms = 8000;

// The program's visible top-level windows.
std::vector<HWND> top_windows_of(const Program& program) {
    struct Search {
        DWORD process;
        std::vector<HWND> found;
    } search{GetProcessId(program.process()), {}};
    EnumWindows(
        [](HWND window, LPARAM context) CALLBACK {
            auto& each = *reinterpret_cast<Search*>(context);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == each.process && IsWindowVisible(window)) each.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct GraphCase {
    const char* name;
    std::optional<std::string> chart;  // the chart file's bytes; none for no file
    bool shows;
};

std::string sound_chart() { return chart::write_chart(chart::Chart{}); }

// The start of a bitmap file: a picture, not a chart.
const std::string bitmap_bytes("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\1\0\0\0\1\0\0\0\1\0\x18\0", 30);

class ViewerGraph : public ViewerWindow, public ::testing::WithParamInterface<GraphCase> {};

// A graph whose chart file is missing or no chart is left out of its page: the page shows at once, no window of the
// program's own comes up beside the frame, and the viewer answers keys and the mouse at once. A sound chart shows.
TEST_P(ViewerGraph, ShowsAtOnceAndAnswersTheUser) {
    const GraphCase& graph = GetParam();
    ASSERT_TRUE(write_graph_pages("pages.rwm", graph.chart));
    const DWORD started = GetTickCount();
    ASSERT_NO_FATAL_FAILURE(open_viewer());
    const auto charts = [&] { return child_windows(viewer(), "graphchart").size(); };
    if (graph.shows) {
        EXPECT_TRUE(wait_until([&] { return charts() == 1; })) << "the chart shows";
    }
    keep_picture(std::string("viewer_graph_") + graph.name);
    EXPECT_EQ(charts(), graph.shows ? 1u : 0u);

    choose_on_keyboard('V', 'N');
    EXPECT_TRUE(wait_until([&] { return child_with_text(viewer(), text_at(2, 0, 0)) != nullptr; }))
        << "keys turn the page";
    const HWND window = sized_window(viewer());
    double_click(window, {40, -GetSystemMetrics(SM_CYCAPTION) / 2});
    // Held while it is maximised, the frame counts as hidden until the viewer comes into view.
    EXPECT_TRUE(wait_until([&] { return IsZoomed(window) && IsWindowVisible(window); }))
        << "the mouse maximises the viewer";
    EXPECT_LT(GetTickCount() - started, answer_bound_ms);
    const std::vector<HWND> shown = top_windows_of(program());
    EXPECT_EQ(shown, std::vector<HWND>{frame()}) << (shown.empty() ? "none shows" : window_text(shown.back()));
}

INSTANTIATE_TEST_SUITE_P(
    ChartFiles, ViewerGraph,
    ::testing::Values(GraphCase{"missing", std::nullopt, false}, GraphCase{"empty", std::string(), false},
                      GraphCase{"truncated", sound_chart().substr(0, sound_chart().size() / 2), false},
                      GraphCase{"junk", std::string("not a chart, only plain bytes\n"), false},
                      GraphCase{"picture", bitmap_bytes, false}, GraphCase{"sound", sound_chart(), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Printed, copied to the clipboard and saved as PDF, PostScript or HTML, a document whose graph holds no chart gives
// its pages without the graph, quietly: the screen answers the next key at once, and no window of the program's own
// comes up.
TEST_F(ViewerWindow, AGraphWhoseChartFileIsDamagedIsLeftOutOfPrintCopyAndPdfQuietly) {
    ASSERT_TRUE(write_graph_pages("pages.rwm", std::string("not a chart, only plain bytes\n")));
    ASSERT_NO_FATAL_FAILURE(
        start(ready_screen(R"(PF3 = '^sm_rw_play_metafile("pages.rwm driver=pdf output=out.pdf overwrite")'
PF4 = '^sm_rw_play_metafile("pages.rwm driver=clipboard")'
PF5 = '^sm_rw_play_metafile("pages.rwm driver=windows printer=kovtest")'
PF6 = '^sm_rw_play_metafile("pages.rwm driver=postscript output=out.ps overwrite")'
PF7 = '^sm_rw_play_metafile("pages.rwm driver=html output=out.html overwrite")')")));
    const HWND ready = screen("Ready");
    ASSERT_TRUE(ready);
    const std::vector<HWND> fields = child_windows(ready, text_window_class);
    ASSERT_EQ(fields.size(), 1u);
    std::string typed;
    for (const int key : {VK_F3, VK_F4, VK_F5, VK_F6, VK_F7}) {
        SCOPED_TRACE(key);
        const DWORD started = GetTickCount();
        press_key(key);
        type_text("z");
        typed += 'z';
        EXPECT_TRUE(wait_until([&] { return window_text(fields.front()).starts_with(typed); }))
            << window_text(fields.front());
        EXPECT_LT(GetTickCount() - started, answer_bound_ms);
        const std::vector<HWND> shown = top_windows_of(program());
        EXPECT_EQ(shown, std::vector<HWND>{frame()}) << (shown.empty() ? "none shows" : window_text(shown.back()));
        if (key == VK_F3) keep_picture("pdf_saved_without_error");
    }
    const std::string pdf = read_file("out.pdf").value_or("");
    EXPECT_TRUE(pdf.starts_with("%PDF"));
    EXPECT_NE(pdf.find("/Helvetica"), std::string::npos) << "the installation's colour map gives Arial its face";
    EXPECT_NE(read_file("out.ps").value_or("").find(text_at(2, 0, 0)), std::string::npos);
    const std::string html = read_file("out.html").value_or("");
    EXPECT_NE(html.find(text_at(2, 0, 0)), std::string::npos) << html;
    EXPECT_EQ(html.find("<img src="), std::string::npos) << "only the page links have pictures";
}

// A report run started from KPL that fails shows its error in a box until the user acknowledges it, as runs from the
// Report menu do, rather than as a status notice that the next text takes away; then the screen takes keys again, the
// first key typed as well, whether the run was to be viewed, printed or written to a file, whether it failed at once
// or after some pages, and whether it was started from a viewer that showed a stored document, which goes with it. A
// viewed run inside a viewed run that fails so takes the one viewer with it, and the run outside then fails too.
struct FailedRunCase {
    const char* name;
    const char* invocation;
    // The texts that each box in turn says, in part.
    std::vector<std::vector<std::string>> said;
    // What the viewer shows under the last box, of a run that it followed until it failed; null for nothing.
    const char* shown_under_box = nullptr;
    // Started by F3 over the viewer, which shows "pages.rwm" from "Ready", rather than by F3 of "Ready".
    bool over_viewer = false;
};

const std::vector<std::vector<std::string>> missing_report_said = {
    {"nosuch.rpt"}, {"RW ERROR:", "Report File: 'nosuch.rpt'", "Abnormal termination."}};

// The long report's row 150 fails its KPL call, after the report's first pages.
const std::string failing_report =
    long_report("    if counter == 150\n        return -1", R"p([{area = "row"}, {kpl_call = "from_row()"}])p", 300);
const std::vector<std::vector<std::string>> failing_report_said = {{"RW ERROR:", "Report File: 'long'"}};

// Viewed reports `name` of 300 rows whose row `row` runs "long" with view from its KPL, before the row prints: the
// failure of "long" takes the viewer, and the run outside fails as it writes on. Its last row would name itself in the
// frame's title.
std::string nesting_failing_report(std::string_view name, int row) {
    return long_report(
        "    if counter == " + std::to_string(row) +
            "\n        call sm_rw_runreport(\"long view\")\n    if counter == 300\n        @app()->title = "
            "\"last row of " +
            std::string(name) + "\"",
        R"p([{kpl_call = "from_row()"}, {area = "row"}])p", 300, name);
}
const std::vector<std::vector<std::string>> nested_failing_said = {failing_report_said.front(),
                                                                   {"RW ERROR:", "Error writing file."}};

const FailedRunCase failed_runs[] = {
    {"ToAFile", "nosuch.rpt driver=text output=x.txt", missing_report_said},
    {"Viewed", "nosuch.rpt view", missing_report_said},
    {"Printed", "nosuch.rpt driver=windows printer=kovtest", missing_report_said},
    {"ViewedAfterPages", "long view", failing_report_said, "Long row 1"},
    {"PrintedAfterPages", "long driver=windows printer=kovtest", failing_report_said},
    {"ViewedOverTheViewer", "nosuch.rpt view", missing_report_said, nullptr, true},
    {"NestedViewedAfterPages", "nests view", nested_failing_said},
    {"NestedViewedBeforeItsViewer", "nestsfirst view", nested_failing_said},
};

class FailedKplRun : public ViewerWindow, public testing::WithParamInterface<FailedRunCase> {};

TEST_P(FailedKplRun, ShowsItsErrorUntilAcknowledged) {
    add_screen("long", failing_report);
    add_screen("nests", nesting_failing_report("nests", 150));
    add_screen("nestsfirst", nesting_failing_report("nestsfirst", 1));
    const std::string invocation = GetParam().invocation;
    if (GetParam().over_viewer) {
        ASSERT_TRUE(write_pages("pages.rwm", 1, 3));
        // F3 is bound by KPL, whose text holds the control string with its quotes escaped.
        ASSERT_NO_FATAL_FAILURE(press_f3_over_the_viewer("^sm_rw_runreport(\\\"" + invocation + "\\\")"));
    } else {
        ASSERT_NO_FATAL_FAILURE(start(ready_screen("PF3 = '^sm_rw_runreport(\"" + invocation + "\")'")));
        press_key(VK_F3);
    }
    for (const std::vector<std::string>& parts : GetParam().said) {
        HWND box = nullptr;
        std::string text;
        ASSERT_TRUE(wait_until([&] {
            text = box_text(box);
            return !text.empty();
        })) << "a box shows the run's error";
        const bool last = &parts == &GetParam().said.back();
        if (last) keep_picture(std::string("kpl_run_error_box_") + GetParam().name);
        if (last && GetParam().shown_under_box) {
            EXPECT_TRUE(child_with_text(frame(), GetParam().shown_under_box)) << "the viewer followed the run";
        }
        for (const std::string& part : parts) EXPECT_NE(text.find(part), std::string::npos) << text;
        press_key(VK_RETURN);
        // As a quick hand does, right behind the key that answers the last box.
        if (last) type_text("zy");
        ASSERT_TRUE(wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    }
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == frame(); }));
    // A viewer over "Ready" hides it while it shows.
    const HWND ready = screen("Ready");
    ASSERT_TRUE(ready);
    EXPECT_TRUE(field_comes_to_hold(ready, "zy", FieldText::start));
    keep_picture(std::string("kpl_run_failed_then_typed_") + GetParam().name);
    EXPECT_EQ(top_windows_of(program()), std::vector<HWND>{frame()});
    EXPECT_EQ(child_with_text(frame(), "Long row 1"), nullptr) << "the failed run's viewer has gone";
    EXPECT_EQ(child_with_text(frame(), text_at(1, 0, 0)), nullptr) << "the stored document went with it";
    EXPECT_EQ(window_text(frame()).find("last row"), std::string::npos) << "a failed run's later rows do not run";
}

INSTANTIATE_TEST_SUITE_P(ViewerWindow, FailedKplRun, testing::ValuesIn(failed_runs),
                         [](const auto& info) { return std::string(info.param.name); });

// The first page shown whole stands as the same page laid out again at the next zoom also where it cannot be turned
// away and back: a document of one page, in landscape, and a viewer opened while the whole program is minimised; so too
// where the window opens before its page, for a viewed run and a file opened in the empty viewer.
TEST_F(ViewerWindow, TheFirstPageShownWholeStandsAsLaidOutAgainOnEveryRoad) {
    constexpr int lines = 30;
    add_screen("long", long_report("", R"p([{area = "row"}, {kpl_call = "from_row()"}])p", 2000));
    ASSERT_TRUE(write_metafile("landscape.rwm", "11 x 8.5in", 1, lines, line_twips,
                               [&](rw_device_rec* device, int page, int line, const rw_page_spec& twips) {
                                   put_texts(device, page, line, twips, "Arial");
                               }));
    ASSERT_TRUE(write_pages("pages.rwm", 2, lines));
    const auto same = [](const std::map<std::string, RECT>& one, const std::map<std::string, RECT>& other) {
        return std::ranges::equal(one, other, [](const auto& a, const auto& b) {
            return a.first == b.first && EqualRect(&a.second, &b.second);
        });
    };
    enum class Road { played, minimised, empty_viewer };
    const struct {
        const char* what;
        const char* key;
        std::string text;  // the first
        Road road = Road::played;
    } cases[] = {
        {"a landscape document of one page", R"(PF2 = '^sm_rw_play_metafile("landscape.rwm view")')", text_at(1, 0, 0)},
        {"opened while the program is minimised", view_key.data(), text_at(1, 0, 0), Road::minimised},
        {"a viewed run", R"(PF2 = '^sm_rw_runreport("long view")')", "Long row 1"},
        {"a file opened in the empty viewer", R"(PF2 = '^sm_rw_browse_menu("viewer")')", text_at(1, 0, 0),
         Road::empty_viewer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start(ready_screen(c.key)));
        ASSERT_TRUE(screen("Ready"));
        if (c.road == Road::minimised) {
            ShowWindowAsync(frame(), SW_MINIMIZE);
            ASSERT_TRUE(wait_until([&] { return IsIconic(frame()) != FALSE; }));
        }
        press_key(VK_F2);
        if (c.road == Road::empty_viewer) {
            ASSERT_TRUE(wait_until([&] { return status_bar_text(frame()).starts_with("Empty File"); }));
            choose_on_keyboard('F', 'O');
            ASSERT_TRUE(wait_until([&] { return program().window("#32770") != nullptr; }));
            type_text("pages.rwm");
            press_key(VK_RETURN);
        }
        ASSERT_TRUE(wait_until([&] { return status_bar_text(frame()).starts_with("Page 1 of "); }));
        if (c.road == Road::minimised) {
            ShowWindowAsync(frame(), SW_RESTORE);
            ASSERT_TRUE(wait_until([&] { return !IsIconic(frame()); }));
        }
        viewer_ = nullptr;
        std::map<std::string, RECT> first, shown;
        ASSERT_TRUE(wait_until([&] {
            if (HWND text = child_with_text(frame(), c.text)) viewer_ = GetParent(text);
            if (!viewer_) return false;
            first = std::exchange(shown, page_in_client(viewer_));
            return shown.contains(c.text) && same(first, shown) &&
                   status_bar_text(frame()).find("Running") == std::string::npos;
        }));
        keep_picture(std::string("viewer_first_page_whole_") + std::to_string(&c - cases));

        choose_on_keyboard('V', 'A');
        ASSERT_TRUE(wait_until([&] {
            shown = page_in_client(viewer_);
            return shown.contains(c.text) && !EqualRect(&shown.at(c.text), &first.at(c.text));
        })) << "at actual size";
        choose_on_keyboard('V', 'W');
        EXPECT_TRUE(wait_until([&] { return same(first, shown = page_in_client(viewer_)); }))
            << "the first text at " << first.at(c.text).top << ", laid out again at "
            << (shown.contains(c.text) ? shown.at(c.text).top : -1);
    }
}

}  // namespace
}  // namespace kov::test
