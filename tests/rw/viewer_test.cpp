// The report viewer on the character display: stored and live documents, navigation, the menus, the print dialogs
// and the run-report dialog's invocation.
#include "rw/viewer/viewer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <kov/cursor.h>
#include <kov/dialogue.h>
#include <kov/fields.h>
#include <kov/inquire.h>
#include <kov/keys.h>
#include <kov/menus.h>
#include <kov/messages.h>
#include <kov/options.h>
#include <kov/properties.h>
#include <kov/screens.h>

#include "kovpack/command_line.h"
#include "kpl/functions/registry.h"
#include "objects/box.h"
#include "objects/fonts.h"
#include "objects/ids.h"
#include "objects/label.h"
#include "objects/options.h"
#include "runtime/display_hook.h"
#include "runtime/files.h"
#include "runtime/qz/libraries.h"
#include "runtime/scope_guard.h"
#include "rw/drivers/pdf_driver.h"
#include "rw/gui_hooks.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/output/metafile_pages.h"
#include "rw/output/output_fixture.h"
#include "rw/output/raise.h"
#include "rw/report_fixture.h"
#include "rw/report_tables.h"
#include "rw/viewer/char_presenter.h"
#include "rw/viewer/graphic_presenter.h"
#include "rw/viewer/print_commands.h"
#include "rw/viewer/print_settings.h"
#include "rw/viewer/report_menu.h"
#include "rw/viewer/viewer_functions.h"
#include "screen/dialogs/dialog_requests.h"
#include "screen/dialogue/control_strings.h"
#include "screen/keys/key_reader.h"
#include "screen/messages/status_line.h"
#include "screen/windows/viewport.h"
#include "screen/windows/window_stack.h"
#include "support/called_from.h"
#include "support/key_notes.h"
#include "support/paths.h"
#include "support/temporary_folder.h"

namespace kov::test {
namespace {

using testing::HasSubstr;

// One line for each customer, under a heading.
constexpr const char* name_list = R"(
[[label]]
line = 0
column = 0
text = "Customers"
[[box]]
type = "area"
name = "head"
line = 1
[[field]]
name = "cname"
line = 2
column = 2
length = 10
[[box]]
type = "area"
name = "row"
line = 3
[[report]]
name = "names"
[[report.format]]
page_header = [{area = "head"}]
[[report.format.detail]]
query = "select cname from customers order by cname"
print = [{area = "row"}]
)";

// Three customers to a page.
constexpr const char* small_pages = " lines=4 topmargin=0 bottommargin=0";

class ViewerTest : public ReportTest {
protected:
    ViewerTest() {
        make_customers();
        define_report("names", name_list);
    }
    ~ViewerTest() override {
        while (current_screen && sm_close_screen() == 0) {
        }
    }

    // Views the five-page names report, closes the windows that keys typed behind it ask to close, and checks that the
    // viewer is left showing `page`.
    void view_names_and_expect_page(int page) {
        EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
        while (sm_keyhit(0))
            if (sm_getkey() == CLWIN) sm_close_window();
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, rw_viewer_screen);
        EXPECT_EQ(rw_viewer_current().current_page, page);
        sm_rw_view_update();
        EXPECT_EQ(rw_viewer_current().shown_page, page);
    }

    // Views the names report, two lines to a page, while the run writes: as the viewer reads a page key, the pages
    // written so far are saved into part.rwm, typed where the save asks for its file, and `key` is pressed. Answers the
    // file's path.
    std::string view_saving_as_the_run_writes(int key) {
        std::string part = directory.path() + "/part.rwm";
        terminal.press(SPGU).then([&] {
            terminal.type(part).press(NL);
            EXPECT_EQ(rw_viewer_command("file_save"), 0);
            terminal.press(key);
        });
        EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
        return part;
    }

    // Writes the report to a metafile and answers its name.
    std::string stored(const std::string& options = small_pages) {
        const std::string path = directory.path() + "/names.rwm";
        EXPECT_EQ(sm_rw_runreport(("names driver=rwmetafile overwrite output=" + path + options).c_str()), 0)
            << (sm_rw_error_message() ? sm_rw_error_message() : "");
        return path;
    }

    static int item_active(const char* menu, const char* item) {
        return sm_n_mnitem_get_int(MNL_APPLIC, rw_viewer_menu_script, menu, item, MNI_ACTIVE);
    }

    // Runs the viewer's window as the dialogue would, until the script runs out or the window closes.
    void work() { rw_modal_loop(); }

    // After runs that ended without failing, the one viewer is the current window, shown in place, with `pages` pages
    // of a `temporary` document or not, over the `windows` there were before: the runs' report screens are closed.
    static void expect_viewer_alone_on_top(int windows, bool temporary, int pages) {
        EXPECT_EQ(rw_error_lowest_class(), 0);
        const rw_viewer_view view = rw_viewer_current();
        EXPECT_EQ(view.temporary, temporary);
        EXPECT_EQ(view.last_page, pages);
        EXPECT_EQ(view.title_suffix, "");
        EXPECT_FALSE(view.window_parked);
        EXPECT_EQ(std::ranges::count(win_open_screens(), std::string_view(rw_viewer_screen), &screen_rec::name), 1);
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, rw_viewer_screen);
        EXPECT_EQ(sm_wcount(), windows + 1) << "the runs' report screens are closed";
    }

    std::string shown_text() {
        std::string text;
        if (!current_screen) return text;
        for (const auto& label : current_screen->labels) text += std::string(label->text) + "|";
        return text;
    }
};

// The names of the open windows, from the back, each time a live run's viewer passes a stage while this lives. A run
// started to fail raises a write error once its document is complete.
class WindowStacks {
public:
    WindowStacks() {
        start_run(false);
        follow_ = std::exchange(rw_viewer_progress, record);
    }
    ~WindowStacks() { rw_viewer_progress = follow_; }
    WindowStacks(const WindowStacks&) = delete;
    WindowStacks& operator=(const WindowStacks&) = delete;

    const std::vector<std::vector<std::string>>& stacks() const { return stacks_; }
    // Forgets the stacks kept so far, for a run that fails at its end or does not.
    void start_run(bool fails) {
        stacks_.clear();
        failing_ = fails;
    }

private:
    static int record(ViewerStage stage, std::string_view file, int64_t written) {
        if (failing_ && stage == ViewerStage::document_complete)
            rw_error_raise(rw_error(ErrorContext::general, RwMessage::write_error));
        const int result = follow_(stage, file, written);
        std::vector<std::string> names;
        for (const screen_rec* screen : win_open_screens()) names.push_back(screen->name);
        stacks_.push_back(names);
        return result;
    }

    static inline std::vector<std::vector<std::string>> stacks_;
    static inline rw_viewer_progress_fn follow_ = nullptr;
    static inline bool failing_ = false;
};

TEST_F(ViewerTest, AStoredDocumentOpensOnItsFirstPageAndTurnsPages) {
    const std::string path = stored();
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen);
    std::string first;
    std::string second;
    terminal.then([&] {
        first = shown_text();
        EXPECT_EQ(terminal.status_line().substr(0, 11), "Page 1 of 2");
        EXPECT_EQ(item_active("meta_view", "view_prevpage"), 0);
        EXPECT_EQ(item_active("meta_view", "view_nextpage"), 1);
    });
    terminal.press(SPGU).then([&] {
        second = shown_text();
        EXPECT_EQ(terminal.status_line().substr(0, 11), "Page 2 of 2");
        EXPECT_EQ(item_active("meta_view", "view_nextpage"), 0);
    });
    terminal.press(SPGU).then([&] { EXPECT_EQ(rw_viewer_current().current_page, 2) << "no page after the last"; });
    // The key that pages back, as PgUp gives it.
    terminal.press(SPGD).then([&] { EXPECT_EQ(rw_viewer_current().current_page, 1); });
    terminal.press(EXIT);
    work();
    EXPECT_THAT(first, HasSubstr("Anna"));
    EXPECT_THAT(first, HasSubstr("Customers"));
    EXPECT_THAT(second, HasSubstr("Dora"));
    EXPECT_THAT(second, testing::Not(HasSubstr("Anna")));
    EXPECT_TRUE(terminal.script_finished());
    EXPECT_TRUE(std::filesystem::exists(path)) << "a stored document is the user's";
    EXPECT_EQ(rw_viewer_current().last_page, 0) << "closing the window lets the document go";
}

// Ctrl+End and Ctrl+Home, as elsewhere to the end and the start of a document.
TEST_F(ViewerTest, CtrlEndAndCtrlHomeGoToTheLastAndTheFirstPage) {
    const std::string path = stored(" lines=3 topmargin=0 bottommargin=0");
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    const int last = rw_viewer_current().last_page;
    ASSERT_GT(last, 2) << "the last page is not the next";
    terminal.press(EOFD).then([&] { EXPECT_EQ(rw_viewer_current().current_page, last); });
    terminal.press(BOFD).then([&] { EXPECT_EQ(rw_viewer_current().current_page, 1); });
    terminal.press(EXIT);
    work();
    EXPECT_TRUE(terminal.script_finished());
}

// `pages` letter-sized pages of `lines` lines, "p1l0", "p1l1" and on.
bool write_numbered_pages(const std::string& path, int pages, int lines) {
    return write_metafile(path, "8.5 x 11in", pages, lines, 240,
                          [](rw_device_rec* device, int page, int line, const rw_page_spec& twips) {
                              rw_output_item item =
                                  page_text(0, "p" + std::to_string(page) + "l" + std::to_string(line), "", 240);
                              rw_device_put_item(device, item, twips);
                          });
}

// Two pages of paper wider and taller than the window: 40 lines of texts across 140 columns.
bool write_wide_pages(const std::string& path) {
    return write_metafile(
        path, "14 x 8.5in", 2, 40, 240, [](rw_device_rec* device, int page, int line, const rw_page_spec& twips) {
            for (int column = 0; column < 130; column += 26) {
                const std::string text =
                    "p" + std::to_string(page) + "l" + std::to_string(line) + "c" + std::to_string(column);
                rw_output_item item = page_text(column, text, "", 240);
                rw_device_put_item(device, item, twips);
            }
        });
}

// Home and End show the page's top and its foot, Left and Right move it a column across, as far as its right edge;
// none of them turns the page, at its ends or anywhere, nor moves it the other way.
TEST_F(ViewerTest, HomeEndLeftAndRightScrollThePageAndNeverTurnIt) {
    const std::string path = directory.path() + "/wide.rwm";
    ASSERT_TRUE(write_wide_pages(path));
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    ASSERT_TRUE(current_screen);
    const auto viewport = [] { return win_viewport_of(*current_screen); };
    const auto shows = [&](int page, int line, int column) {
        return [&, page, line, column] {
            ASSERT_TRUE(current_screen);
            EXPECT_EQ(rw_viewer_current().current_page, page);
            EXPECT_EQ(viewport().line_offset, line);
            EXPECT_EQ(viewport().column_offset, column);
        };
    };
    int foot = 0;
    int right_edge = 0;
    terminal.then([&] {
        ASSERT_TRUE(current_screen);
        foot = current_screen->lines - viewport().lines;
        right_edge = current_screen->columns - viewport().columns;
        ASSERT_GT(viewport().lines, 0);
        ASSERT_GT(viewport().columns, 0);
        EXPECT_GT(foot, 0) << "the page is taller than the window";
        EXPECT_GT(right_edge, 0) << "and wider";
    });
    terminal.press(EOLN).then([&] { shows(1, foot, 0)(); });
    terminal.press(EOLN).then([&] { shows(1, foot, 0)(); });
    terminal.press(RARR).then([&] { shows(1, foot, 1)(); });
    terminal.press(RARR).then([&] { shows(1, foot, 2)(); });
    terminal.press(LARR).then([&] { shows(1, foot, 1)(); });
    terminal.press(BOLN).then(shows(1, 0, 1));
    terminal.press(LARR).press(LARR).then(shows(1, 0, 0));
    // On the second page, where a scroll up past the top would turn back to the first.
    terminal.press(SPGU).then(shows(2, 0, 0));
    terminal.press(BOLN).press(LARR).then(shows(2, 0, 0));
    for (int column = 0; column < 200; ++column) terminal.press(RARR);
    terminal.then([&] { shows(2, 0, right_edge)(); });
    terminal.press(EXIT);
    work();
    EXPECT_TRUE(terminal.script_finished());
}

TEST_F(ViewerTest, GoingToAPageClampsIntoTheRangeTheInvocationAllows) {
    const std::string path = stored(" lines=3 topmargin=0 bottommargin=0");
    ASSERT_EQ(sm_rw_play_metafile((path + " view frompage=2 topage=3").c_str()), 0);
    rw_viewer_view view = rw_viewer_current();
    EXPECT_EQ(view.first_page, 2);
    EXPECT_EQ(view.current_page, 2);
    EXPECT_EQ(view.last_page, 3);
    for (const auto& [typed, expected] : {std::pair{"0", 2}, {"9", 3}, {"2", 2}}) {
        sm_r_window("rwviewgo", 2, 2);
        EXPECT_STREQ(sm_n_fptr("viewrange"), "2 to 3") << "the window says which pages there are";
        sm_n_putfield("viewpage", typed);
        EXPECT_EQ(rw_viewer_command("view_page"), 0);
        EXPECT_EQ(rw_viewer_current().current_page, expected) << typed;
        while (sm_keyhit(0)) {
            const int key = sm_getkey();
            if (key == CLWIN) sm_close_window();
        }
    }
    EXPECT_EQ(rw_viewer_command("no_such_item"), -1);
}

// A name that is no command of the viewer does nothing, and the menu function says so, as it answers 0 for one that
// is. Before, every name answered 0.
TEST_F(ViewerTest, TheMenuFunctionRefusesANameThatIsNoCommand) {
    const std::string path = stored();
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    struct Case {
        const char* name;
        int answer;
        int page;  // on show after it
    };
    for (const Case& c :
         {Case{"view_nextpage", 0, 2}, Case{"no_such_item", -1, 2}, Case{"", -1, 2}, Case{"VIEW_PREVPAGE", -1, 2},
          Case{"view_gotopage", -1, 2}, Case{"view_prevpage", 0, 1}, Case{nullptr, -1, 1}}) {
        const std::string shown = c.name ? c.name : "(null)";
        EXPECT_EQ(sm_rw_view_menu(c.name), c.answer) << shown;
        EXPECT_EQ(rw_viewer_current().current_page, c.page) << shown;
    }
    while (sm_keyhit(0)) sm_getkey();
}

// The page is a number: a letter typed into it is refused, and what was typed stays. The window says how many there
// are.
TEST_F(ViewerTest, GoToPageTakesDigitsOnly) {
    const std::string path = stored(" lines=3 topmargin=0 bottommargin=0");
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    sm_putjctrl(PF9, "&rwviewgo", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    std::string typed;
    terminal.press(PF9).type("a3b").then([&] {
        typed = sm_n_fptr("viewpage") ? sm_n_fptr("viewpage") : "";
        const char* range = sm_n_fptr("viewrange");
        EXPECT_EQ(range ? range : "", "of " + std::to_string(rw_viewer_current().last_page));
    });
    terminal.press(XMIT).then([&] { EXPECT_EQ(rw_viewer_current().current_page, 3); });
    terminal.press(EXIT);
    work();
    EXPECT_EQ(typed, "3");
}

// A page number left empty is refused by the window's check, which says so, and the window stays for a number. Before,
// it was read as 0, and the first page showed without a word.
TEST_F(ViewerTest, GoToPageRefusesAnEmptyNumber) {
    const std::string path = stored(" lines=3 topmargin=0 bottommargin=0");
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    ASSERT_EQ(rw_viewer_command("view_lastpage"), 0);
    const int last = rw_viewer_current().current_page;
    ASSERT_GT(last, 2);
    sm_putjctrl(PF9, "&rwviewgo", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    messages.clear();
    std::string window;
    terminal.press(PF9).press({BKSP, BKSP, BKSP}).press(XMIT).then([&] {
        window = current_screen ? current_screen->name : "";
        EXPECT_EQ(rw_viewer_current().current_page, last);
    });
    terminal.type("2").press(XMIT).then([&] { EXPECT_EQ(rw_viewer_current().current_page, 2); });
    terminal.press(EXIT);
    work();
    EXPECT_EQ(window, "rwviewgo");
    EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(SM_RENTRY)));
}

// Ctrl+PgDn clears the page set-up's fields but leaves its buttons their captions.
TEST_F(ViewerTest, ClearingThePageSetUpLeavesItsButtonsTheirCaptions) {
    const std::string path = stored(" lines=3 topmargin=0 bottommargin=0");
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    sm_putjctrl(PF8, "^sm_rw_view_page_setup", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF8, "", 1); });
    std::string captions;
    terminal.press(PF8).press(CLR).then([&] {
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, "rwviewpl");
        for (const char* button : {"ok_button", "cancel_button"})
            captions += std::string(sm_n_fptr(button) ? sm_n_fptr(button) : "") + ";";
    });
    terminal.press(EXIT).press(EXIT);
    work();
    EXPECT_EQ(captions, "OK;Cancel;");
}

// The arrows scroll the page, and past its end turn it, while the viewer has the keyboard; a window over the viewer
// (Go To Page, Page Setup), and every screen once it has closed, keeps the arrows and the page keys for its cursor.
// So it is also for an application whose screen functions hear nothing of windows covered and uncovered.
TEST_F(ViewerTest, TheArrowsScrollThePageOnlyWhileTheViewerHasTheKeyboard) {
    const auto routing = [](int key) {
        const int routing = sm_keyoption(key, KEY_ROUTING, 0);
        sm_keyoption(key, KEY_ROUTING, routing);
        return routing;
    };
    constexpr std::array viewer_keys{DARR, UARR, SPGU, SPGD, BOFD, EOFD, LARR, RARR, BOLN, EOLN};
    const auto routings = [&] {
        std::vector<int> each;
        for (const int key : viewer_keys) each.push_back(routing(key));
        return each;
    };
    const std::vector<int> cursor_keys = routings();
    ASSERT_THAT(cursor_keys, testing::Each(testing::Ne(RETURN)));
    const std::string path = stored();
    sm_putjctrl(PF9, "&rwviewgo", 1);
    sm_putjctrl(PF8, "^sm_rw_view_page_setup", 1);
    const ScopeExit unbind([] {
        sm_putjctrl(PF9, "", 1);
        sm_putjctrl(PF8, "", 1);
    });
    for (const int exposure : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "screen functions hear of exposure: " << exposure);
        const ScopedValue option_set(options[EXPOSE_FUNCTIONS], exposure);
        ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
        const auto on_page = [](int page) { return [page] { EXPECT_EQ(rw_viewer_current().current_page, page); }; };
        const auto over_the_viewer = [&](const char* name) {
            return [&, name] {
                ASSERT_TRUE(current_screen);
                EXPECT_EQ(current_screen->name, name);
                EXPECT_EQ(routings(), cursor_keys) << "the window over the viewer moves its cursor with these keys";
                EXPECT_EQ(rw_viewer_current().current_page, 1);
            };
        };
        terminal.press(DARR).then(on_page(2)).press(UARR).then(on_page(1));
        terminal.press(PF9).press(DARR).press(SPGU).then(over_the_viewer("rwviewgo"));
        terminal.press(EXIT).press(DARR).then(on_page(2)).press(SPGD).then(on_page(1));
        terminal.press(PF8).press(DARR).press(SPGU).then(over_the_viewer("rwviewpl"));
        terminal.press(EXIT).press(SPGU).then(on_page(2)).press(EXIT);
        work();
        EXPECT_TRUE(terminal.script_finished());
        EXPECT_EQ(routings(), cursor_keys);
    }
}

TEST_F(ViewerTest, AnEmptyDocumentSaysSoAndOffersNothingToDo) {
    const std::string path = directory.path() + "/empty.rwm";
    directory.write("empty.rwm", std::string("RW\x06\x03", 4));
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    terminal.then([&] {
        EXPECT_EQ(terminal.status_line().substr(0, 10), "Empty File");
        for (const char* item : {"view_nextpage", "view_lastpage", "view_scrolldown"})
            EXPECT_EQ(item_active("meta_view", item), 0) << item;
        for (const char* item : {"file_save", "file_save_pdf", "file_print"})
            EXPECT_EQ(item_active("meta_file", item), 0) << item;
    });
    terminal.press(EXIT);
    work();
}

TEST_F(ViewerTest, AFileThatIsNoMetafileLeavesTheShownDocument) {
    const std::string path = stored();
    directory.write("junk.rwm", "not a report output");
    ASSERT_EQ(rw_viewer_show_document(path, 1), 0);
    EXPECT_EQ(rw_viewer_show_document(directory.path() + "/junk.rwm", 1), viewer_refused);
    EXPECT_EQ(rw_viewer_current().file_name, path);
    EXPECT_EQ(rw_viewer_current().last_page, 2);
}

// What the user is told while an action runs: the display each time the program waits for a key (a box; each wait
// is answered by NL), then each message the session collected.
class ViewerWaitsTest : public ViewerTest {
protected:
    std::vector<std::string> told_during(const std::function<void()>& action) {
        waits_.clear();
        const size_t earlier_messages = messages.size();
        const int watch = ++watch_;
        terminal.then([this, watch] { look(watch); });
        action();
        ++watch_;
        waits_.insert(waits_.end(), messages.begin() + static_cast<std::ptrdiff_t>(earlier_messages), messages.end());
        return waits_;
    }

private:
    // A look left in the script by an earlier watch does nothing.
    void look(int watch) {
        if (watch != watch_) return;
        waits_.push_back(terminal.text() + terminal.status_line());
        terminal.press(NL).then([this, watch] { look(watch); });
    }

    std::vector<std::string> waits_;
    int watch_ = 0;
};

// A file that is no metafile is told once, by the viewer's box, on every road to the viewer: played with view with
// no viewer open and over a shown document, chosen by File > Open, and in the Report menu's empty viewer. What the
// viewer shows stays, and playing it answers -1.
TEST_F(ViewerWaitsTest, AFileThatIsNoMetafileIsToldOnceOnEveryRoad) {
    const std::string path = stored();
    directory.write("junk.rwm", "not a report output");
    const std::string junk = directory.path() + "/junk.rwm";
    const auto expect_told_once = [](const std::vector<std::string>& told, const char* road) {
        ASSERT_EQ(told.size(), 1u) << road << ": " << told.back();
        EXPECT_THAT(told.front(), HasSubstr("Unrecognized File Format !")) << road;
    };
    const auto play_junk = [&] { EXPECT_EQ(sm_rw_play_metafile((junk + " view").c_str()), -1); };

    expect_told_once(told_during(play_junk), "no viewer open");
    EXPECT_FALSE(current_screen && current_screen->name == rw_viewer_screen);

    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    expect_told_once(told_during(play_junk), "over a shown document");
    EXPECT_EQ(rw_viewer_current().file_name, path);
    EXPECT_EQ(rw_viewer_current().last_page, 2);

    terminal.type("junk.rwm").press(NL);
    expect_told_once(told_during([] { EXPECT_EQ(rw_viewer_command("file_open"), 0); }), "File > Open");
    EXPECT_EQ(rw_viewer_current().file_name, path);
    EXPECT_EQ(rw_viewer_current().last_page, 2);
    while (current_screen && sm_close_screen() == 0) {
    }

    ASSERT_EQ(rw_viewer_show_document("", 0), 0);
    terminal.type("junk.rwm").press(NL);
    expect_told_once(told_during([] { EXPECT_EQ(rw_viewer_command("file_open"), 0); }), "the empty viewer");
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen);
    EXPECT_EQ(rw_viewer_current().last_page, 0);
}

// A run's output saved to a device or port is written there without a question, and the output stays on show at the
// page the user was on: there is no saved copy to open in its place.
TEST_F(ViewerWaitsTest, ARunsOutputSavedToADeviceStaysOnShow) {
#ifdef _WIN32
    const std::string device = "NUL";
#else
    // The file box follows the link to the device.
    const std::string device = directory.path() + "/printer";
    std::filesystem::create_symlink("/dev/null", device);
#endif
    ASSERT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
    ASSERT_EQ(sm_rw_view_menu("view_nextpage"), 0);
    while (sm_keyhit(0)) sm_getkey();
    sm_rw_view_update();
    const rw_viewer_view before = rw_viewer_current();
    ASSERT_TRUE(before.temporary);
    ASSERT_EQ(before.current_page, 2);

    terminal.type(device).press(NL);
    EXPECT_THAT(told_during([] { EXPECT_EQ(sm_rw_view_menu("file_save"), 0); }), testing::IsEmpty());
    const rw_viewer_view after = rw_viewer_current();
    EXPECT_EQ(after.file_name, before.file_name);
    EXPECT_TRUE(after.temporary);
    EXPECT_EQ(after.current_page, 2);
    EXPECT_EQ(after.last_page, before.last_page);
    EXPECT_THAT(terminal.status_line(), testing::StartsWith("File saved"));
    EXPECT_TRUE(file_exists(before.file_name));
    EXPECT_EQ(terminal.keys_missed(), 0);
}

std::vector<std::string> file_type_calls;
int record_file_types(const char* description, const char* pattern) {
    file_type_calls.push_back(std::string(description ? description : "-") + "|" + (pattern ? pattern : "-"));
    return 0;
}

// Open offers report output by name where the file dialogs keep a list of file types, and clears it again; Save As and
// Save As PDF give their patterns alone, which the dialog offers as their own types, and leave the list as it is.
TEST_F(ViewerTest, OpeningAFileOffersReportOutputByNameAndTheSavesTheirPatterns) {
#ifndef _WIN32
    const ScopedValue plugin(rw_pdf_library, dist_dir() + "/ThvPDF32.dll");
#endif
    const std::span<const installed_function_rec> installed = installed_functions(HookKind::prototyped);
    const std::vector<installed_function_rec> saved(installed.begin(), installed.end());
    install_kpl_functions({kpl_function("sm_filetypes(s,s)", record_file_types)});
    const ScopeExit put_back([&] { replace_functions(HookKind::prototyped, saved); });
    const std::string path = stored();
    ASSERT_EQ(rw_viewer_show_document("", 0), 0);
    struct Case {
        const char* command;
        std::string name;
        std::vector<std::string> types_set;
    };
    const Case cases[] = {
        {"file_open", path, {"Report Output (*.rwm)|*.rwm", "-|-"}},
        {"file_save", directory.path() + "/saved.rwm", {}},
        {"file_save_pdf", directory.path() + "/saved.pdf", {}},
    };
    for (const Case& c : cases) {
        file_type_calls.clear();
        terminal.type(c.name).press(NL);
        EXPECT_EQ(rw_viewer_command(c.command), 0);
        EXPECT_EQ(file_type_calls, c.types_set) << c.command;
        EXPECT_TRUE(file_exists(c.name)) << c.command;
    }
    EXPECT_THAT(rw_viewer_current().file_name, testing::EndsWith("names.rwm"));
}

// A run's output saved from the viewer stays on show at the page the user was on, now as the saved file, and the
// status line says it was saved.
TEST_F(ViewerTest, SavingARunsOutputKeepsThePageAndSaysSo) {
    ASSERT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
    ASSERT_EQ(sm_rw_view_menu("view_nextpage"), 0);
    ASSERT_EQ(sm_rw_view_menu("view_nextpage"), 0);
    while (sm_keyhit(0)) sm_getkey();
    sm_rw_view_update();
    ASSERT_EQ(rw_viewer_current().current_page, 3);
    const std::string saved = directory.path() + "/saved.rwm";
    terminal.type(saved).press(NL);
    EXPECT_EQ(sm_rw_view_menu("file_save"), 0);
    const rw_viewer_view view = rw_viewer_current();
    EXPECT_THAT(view.file_name, testing::EndsWith("saved.rwm"));
    EXPECT_FALSE(view.temporary);
    EXPECT_EQ(view.current_page, 3);
    EXPECT_EQ(view.shown_page, 3);
    EXPECT_THAT(terminal.status_line(), testing::StartsWith("File saved"));
}

// A save over a file that another program reads, as another viewer of the output may, replaces it all the same.
TEST_F(ViewerTest, SavingOverAFileAnotherProgramReadsReplacesIt) {
    ASSERT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
    while (sm_keyhit(0)) sm_getkey();
    const std::string saved = directory.path() + "/saved.rwm";
    ScratchDirectory::write(saved, "last week's output");
    const File reading = rt_fopen(saved, OpenMode::read);
    ASSERT_TRUE(reading);
    terminal.type(saved).press(NL);
    terminal.press(NL);  // yes, overwrite it
    EXPECT_EQ(sm_rw_view_menu("file_save"), 0);
    EXPECT_THAT(terminal.status_line(), testing::StartsWith("File saved"));
    EXPECT_THAT(read_file(saved).value_or(""), testing::StartsWith("RW"));
    EXPECT_EQ(terminal.keys_missed(), 0);
}

// What a save said on the status line goes with the next print, copy, save as PDF that fails or save that saves
// nothing: the page on show is shown again, or, after a print, that the job has gone.
TEST_F(ViewerTest, APrintOrACopyAfterASaveShowsThePageAgain) {
    const std::string path = stored();
    const std::string pdf = directory.path() + "/saved.pdf";
#ifndef _WIN32
    const ScopedValue plugin(rw_pdf_library, dist_dir() + "/ThvPDF32.dll");
#endif
    rw_print_settings.driver = rw_plain_text_printer;
    rw_print_settings.spool_file = directory.path() + "/printed.txt";
    rw_print_settings.pipe_output = 0;
    const ScopeExit reset([] { rw_print_settings = {}; });
    // The window system's clipboard driver, which takes the page and draws it nowhere.
    const rw_driver_entry clipboard = rw_driver_register("clipboard", [](rw_device_rec*, int, void*) { return 0; });
    const ScopeExit unregister([clipboard] { rw_driver_register("clipboard", clipboard); });
    const std::string kept = directory.path() + "/kept.rwm";
    ScratchDirectory::write(kept, "kept");
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    ASSERT_EQ(sm_rw_view_menu("view_nextpage"), 0);
    while (sm_keyhit(0)) sm_getkey();
    sm_rw_view_update();
    struct Command {
        const char* name;
        std::function<void()> run;
        const char* status = "Page 2 of 2";
    };
    const std::vector<Command> commands = {
        {"print", [] { sm_rw_view_print(); }, "Sent to the printer"},
        {"copy", [] { sm_rw_view_menu("edit_copy"); }},
        {"the print dialog, while it asks",
         [&] {
             std::string asking;
             terminal.then([&] { asking = terminal.status_line(); }).press(EXIT);
             sm_rw_view_printer_dialog("print");
             EXPECT_THAT(asking, testing::StartsWith("Page 2 of 2"));
         }},
        {"a save as PDF that fails",
         [&] {
             terminal.type(directory.path() + "/no such folder/saved.pdf").press(NL);
             sm_rw_view_menu("file_save_pdf");
         }},
        // A save that saves nothing says nothing of the save before it.
        {"a save as PDF over the file, which the user will not replace",
         [&] {
             terminal.type(pdf).press(NL).type("n");
             sm_rw_view_menu("file_save_pdf");
         }},
        {"a save as PDF whose file box is left",
         [&] {
             terminal.press(EXIT);
             sm_rw_view_menu("file_save_pdf");
         }},
        {"a save over a file that the user will not replace",
         [&] {
             terminal.type(kept).press(NL).type("n");
             sm_rw_view_menu("file_save");
             EXPECT_EQ(read_file(kept).value_or(""), "kept");
         }},
    };
    for (const Command& command : commands) {
        terminal.type(pdf).press(NL);
        if (std::filesystem::exists(pdf)) terminal.press(NL);
        EXPECT_EQ(sm_rw_view_menu("file_save_pdf"), 0);
        ASSERT_THAT(terminal.status_line(), testing::StartsWith("File saved as PDF")) << command.name;
        command.run();
        EXPECT_THAT(terminal.status_line(), testing::StartsWith(command.status)) << command.name;
    }
    EXPECT_THAT(read_file(directory.path() + "/printed.txt").value_or(""), HasSubstr("Emil"));
}

// Saving as PDF plays the document as an invocation would: a save that works keeps no error text of an earlier one
// that failed, and one that fails keeps its own.
TEST_F(ViewerTest, ASaveAsPdfKeepsAnErrorTextOnlyWhenItFails) {
    const std::string path = stored();
#ifndef _WIN32
    const ScopedValue plugin(rw_pdf_library, dist_dir() + "/ThvPDF32.dll");
#endif
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    while (sm_keyhit(0)) sm_getkey();
    terminal.type(directory.path() + "/no such folder/saved.pdf").press(NL);
    EXPECT_EQ(sm_rw_view_menu("file_save_pdf"), 0);
    ASSERT_NE(sm_rw_error_message(), nullptr);
    EXPECT_THAT(sm_rw_error_message(), HasSubstr("Cannot create file for output."));

    terminal.type(directory.path() + "/saved.pdf").press(NL);
    EXPECT_EQ(sm_rw_view_menu("file_save_pdf"), 0);
    EXPECT_THAT(terminal.status_line(), testing::StartsWith("File saved as PDF"));
    EXPECT_EQ(sm_rw_error_message(), nullptr);
}

// A copy whose page does not reach the clipboard says so, on the status line too, which does not show the page as
// after a copy that worked.
TEST_F(ViewerTest, ACopyThatFailsSaysSoAndDoesNotShowThePageAsCopied) {
    const std::string path = stored();
    // The window system's clipboard driver, when another program keeps the clipboard.
    const rw_driver_entry clipboard = rw_driver_register("clipboard", [](rw_device_rec*, int operation, void*) {
        return operation == static_cast<int>(DriverOp::close) ? -1 : 0;
    });
    const ScopeExit unregister([clipboard] { rw_driver_register("clipboard", clipboard); });
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    while (sm_keyhit(0)) sm_getkey();
    sm_rw_view_update();
    ASSERT_THAT(terminal.status_line(), testing::StartsWith("Page 1 of 2"));
    messages.clear();
    EXPECT_EQ(sm_rw_view_menu("edit_copy"), 0);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_THAT(terminal.status_line(), testing::StartsWith("Page not copied"));
}

// A save as PDF without the plug-in, or a print to a file whose driver cannot open, leaves no file of its own behind
// and keeps the one it was to replace. The PDF driver binds its plug-in at its first open for the rest of the process,
// so one that an earlier test loaded would still be there: the driver stands in for itself, failing its open as it
// does without the plug-in.
TEST_F(ViewerTest, ASaveOrPrintToFileThatCannotOpenLeavesTheFilesAsTheyWere) {
    const std::string path = stored();
    static rw_driver_entry pdf_driver = nullptr;
    pdf_driver = rw_driver_register("pdf", [](rw_device_rec* device, int operation, void* argument) {
        if (operation != static_cast<int>(DriverOp::open)) return pdf_driver(device, operation, argument);
        rw_output_raise(rw_error(ErrorContext::general, RwMessage::pdf_library_missing));
        return 1;
    });
    const ScopeExit unregister([] { rw_driver_register("pdf", pdf_driver); });
    // Printed output meant for a procedure that is not installed.
    ScratchDirectory::write("proc.toml", "procedure = \"not_there\"\n");
    const std::vector<std::string> arguments{"device", directory.path() + "/proc.dev", "proc.toml"};
    ASSERT_EQ(pack::run_command_line(arguments).errors, "");
    rw_print_settings = {};
    rw_print_settings.print_to_file = true;
    rw_print_settings.device_file = directory.path() + "/proc.dev";
    const ScopeExit reset([] { rw_print_settings = {}; });
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    while (sm_keyhit(0)) sm_getkey();
    const std::string old = directory.path() + "/old.out";
    for (const std::string name : {"pdf", "print"}) {
        const auto command = [&](const std::string& file) {
            terminal.type(file).press(name == "pdf" ? NL : XMIT);
            if (std::filesystem::exists(file)) terminal.press(NL);  // yes, overwrite it
            if (name == "pdf")
                EXPECT_EQ(sm_rw_view_menu("file_save_pdf"), 0);
            else
                sm_rw_view_print();
        };
        const std::string fresh = directory.path() + "/fresh.out";
        command(fresh);
        EXPECT_FALSE(std::filesystem::exists(fresh)) << name;
        EXPECT_THAT(terminal.status_line(), testing::Not(testing::StartsWith("File saved as PDF"))) << name;
        ScratchDirectory::write(old, "old");
        command(old);
        EXPECT_EQ(read_file(old), "old") << name;
    }
    EXPECT_EQ(terminal.keys_missed(), 0);
}

TEST_F(ViewerTest, TheCharacterDisplayHasNoZoomItems) {
    EXPECT_EQ(item_active("meta_view", "view_zoomfull"), -1);
    EXPECT_EQ(item_active("meta_view", "view_actsize"), -1);
    EXPECT_EQ(item_active("meta_view", "view_firstpage"), 1);
}

// Each page-turning button of the toolbar has a picture for when it can be pressed and one for when it cannot, both in
// the report writer's library; a button without them leaves an empty toolbar.
TEST_F(ViewerTest, EveryToolbarButtonHasItsPicturesInTheLibrary) {
    for (const char* item : {"view_firstpage", "view_prevpage", "view_nextpage", "view_lastpage"}) {
        EXPECT_EQ(sm_n_mnitem_get_int(MNL_APPLIC, rw_viewer_menu_script, "meta_view", item, MNI_DISPLAY_ON),
                  DISPLAY_BOTH)
            << item;
        for (const int picture : {MNI_ACT_PIXMAP, MNI_INACT_PIXMAP}) {
            const char* name = sm_n_mnitem_get_str(MNL_APPLIC, rw_viewer_menu_script, "meta_view", item, picture);
            ASSERT_TRUE(name && *name) << item;
            EXPECT_TRUE(lib_find_member(name, FileKind::any)) << name;
        }
    }
}

TEST_F(ViewerTest, ALiveRunShowsItsPagesWhileItWritesAndEndsWithoutTheSuffix) {
    std::vector<std::string> statuses;
    // The user turns a page while the run is still writing, then waits for its end.
    terminal.press(SPGU).then([&] { statuses.push_back(terminal.status_line()); });
    const int result = sm_rw_runreport(("names view lines=2 topmargin=0 bottommargin=0"));
    EXPECT_EQ(result, 0) << (sm_rw_error_message() ? sm_rw_error_message() : "");
    ASSERT_FALSE(statuses.empty());
    EXPECT_THAT(statuses.front(), testing::AllOf(testing::StartsWith("Page "), testing::HasSubstr("(Running...)")));
    const rw_viewer_view view = rw_viewer_current();
    EXPECT_EQ(view.title_suffix, "");
    EXPECT_EQ(view.last_page, 5);
    EXPECT_TRUE(view.temporary);
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen) << "the viewer stays open after the run";
    const std::string temporary = view.file_name;
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    EXPECT_FALSE(std::filesystem::exists(temporary)) << "a run's output goes with its viewer";
}

// A viewed run of a report that cannot be found fails once, and opens no viewer for the nothing it wrote: its output
// goes. Nor does a viewer open after a printed run inside which it ran, when a row before it showed a stored document
// with view, which waited for that run's end and which the failed run's output took the place of: the printed run
// goes on to its last row.
TEST_F(ViewerTest, AViewedRunOfAMissingReportOpensNoViewer) {
    const std::string stored_path = stored(" lines=2 topmargin=0 bottommargin=0");
    const std::string shows_stored = "sm_rw_play_metafile(\"" + stored_path + " view\")";
    // The first row shows the stored document, the fourth runs the missing report with view.
    const std::string kpl =
        "kpl = '''\nproc from_row\n    if cname == \"Anna\"\n        call note(\"shown \" ## " + shows_stored + R"()
    if cname == "Dora"
        call note("failed " ## sm_rw_runreport("nosuch view"))
    if cname == "Emil"
        call note("last")
    return 0
'''
)";
    define_report("printed", kpl + cname_field +
                                 row_area_report("query = \"select cname from customers order by cname\"\nprint = "
                                                 "[{area = \"row\"}, {kpl_call = \"from_row()\"}]\n",
                                                 "printed"));
    struct Case {
        const char* what;
        std::string invocation;
        int result;
        const char* notes;
    };
    const Case cases[] = {
        {"at once", "nosuch view", -1, ""},
        {"inside a printed run", "printed driver=text overwrite nocancel output=" + directory.path() + "/printed.txt",
         0, "shown 0 failed -1 last"},
    };
    static rw_view_hook_fn present = nullptr;
    static int opened = 0;
    static std::string output;
    static rw_viewer_progress_fn follow = nullptr;
    present = rw_view_hook;
    follow = rw_viewer_progress;
    const ScopedValue counting(rw_view_hook, [](ViewOp op, void* metafile, void* state) {
        if (op == ViewOp::open) ++opened;
        return present(op, metafile, state);
    });
    const ScopedValue watched(rw_viewer_progress, [](ViewerStage stage, std::string_view file, int64_t written) {
        output = file;
        return follow(stage, file, written);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened = 0;
        output.clear();
        notes.clear();
        messages.clear();
        EXPECT_EQ(sm_rw_runreport(c.invocation.c_str()), c.result);
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(std::ranges::count(win_open_screens(), std::string_view(rw_viewer_screen), &screen_rec::name), 0);
        EXPECT_EQ(rw_viewer_current().file_name, "");
        ASSERT_FALSE(output.empty());
        EXPECT_FALSE(std::filesystem::exists(output));
        EXPECT_EQ(std::ranges::count_if(
                      messages,
                      [](const std::string& text) { return text.find("Abnormal termination") != std::string::npos; }),
                  1);
    }
}

// The pages an invocation asks for limit what the viewer shows of a run's output while it grows and after it ends.
TEST_F(ViewerTest, ALiveRunShowsOnlyThePagesItsInvocationAsksFor) {
    const int result = sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0 frompage=2 topage=4");
    EXPECT_EQ(result, 0) << (sm_rw_error_message() ? sm_rw_error_message() : "");
    const rw_viewer_view view = rw_viewer_current();
    EXPECT_EQ(view.first_page, 2);
    EXPECT_EQ(view.last_page, 4) << "of five pages written";
    EXPECT_EQ(view.current_page, 2);
    for (const auto& [command, page] : {std::pair{"view_lastpage", 4}, {"view_nextpage", 4}, {"view_firstpage", 2}}) {
        EXPECT_EQ(sm_rw_view_menu(command), 0);
        EXPECT_EQ(rw_viewer_current().current_page, page) << command;
    }
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();
}

// Until a live run has written the first page its invocation asks for, the viewer shows none of its output, as a
// stored document with no page in its range shows none: the page before it is not drawn under "(Running...)".
TEST_F(ViewerTest, ALiveRunShowsNoPageBeforeTheFirstItsInvocationAsksFor) {
    std::string shown;
    std::string status;
    terminal.press(SPGU).then([&] {
        sm_rw_view_update();
        shown = shown_text();
        status = terminal.status_line();
    });
    ASSERT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0 frompage=4"), 0);
    EXPECT_THAT(status, HasSubstr("(Running...)"));
    EXPECT_THAT(shown, testing::Not(HasSubstr("Anna")));
    EXPECT_THAT(shown, testing::Not(HasSubstr("Customers")));
    sm_rw_view_update();
    EXPECT_THAT(shown_text(), HasSubstr("Emil")) << "the page turned to while the first was awaited, once written";
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();
}

// A range only narrows the document, live or stored alike: a first page beyond the document's end leaves all of it
// to show, from its first page, once the run has ended.
TEST_F(ViewerTest, ARangeBeyondTheEndShowsTheSamePagesLiveAndStored) {
    const char* const five_pages = " lines=2 topmargin=0 bottommargin=0";
    const std::string path = stored(five_pages);
    struct Case {
        const char* range;
        int first;
        int last;
        std::vector<int> keys;  // typed ahead of the live run
        int current;
    };
    const Case cases[] = {
        {" frompage=9", 1, 5, {}, 1},           {" frompage=6 topage=9", 1, 5, {}, 1},
        {" frompage=9 topage=3", 1, 3, {}, 1},  {" frompage=4 topage=2", 4, 5, {}, 4},
        {" frompage=9", 1, 5, {SPGU, SPGU}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.range) + (c.keys.empty() ? "" : ", pages turned ahead"));
        for (const int key : c.keys) terminal.press(key);
        ASSERT_EQ(sm_rw_runreport((std::string("names view") + five_pages + c.range).c_str()), 0)
            << (sm_rw_error_message() ? sm_rw_error_message() : "");
        const rw_viewer_view live = rw_viewer_current();
        EXPECT_EQ(live.first_page, c.first) << "live";
        EXPECT_EQ(live.last_page, c.last) << "live";
        EXPECT_EQ(live.current_page, c.current) << "live";
        EXPECT_EQ(live.shown_page, c.current) << "live";
        EXPECT_THAT(terminal.status_line(),
                    testing::StartsWith("Page " + std::to_string(c.current) + " of " + std::to_string(c.last)));
        EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        while (sm_keyhit(0)) sm_getkey();
        if (!c.keys.empty()) continue;
        ASSERT_EQ(sm_rw_play_metafile((path + " view" + c.range).c_str()), 0);
        const rw_viewer_view stored_view = rw_viewer_current();
        EXPECT_EQ(stored_view.first_page, c.first) << "stored";
        EXPECT_EQ(stored_view.last_page, c.last) << "stored";
        EXPECT_EQ(stored_view.current_page, c.current) << "stored";
        EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// Pages turned by keys typed ahead of a live run, which the viewer reads while the run has written only its first
// page, show once the run has written them; the document's end, or the last page its invocation asks for, stops them
// at the last page. A page asked for back again, before the one awaited came, is the one that shows.
TEST_F(ViewerTest, PagesTurnedAheadOfALiveRunShowOnceWritten) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        const char* options;
        int page;
    };
    // One customer to a page.
    const char* const five_pages = " lines=2 topmargin=0 bottommargin=0";
    const Case cases[] = {
        {"one page on", {SPGU}, five_pages, 2},
        {"two pages on", {SPGU, SPGU}, five_pages, 3},
        {"two on and one back", {SPGU, SPGU, SPGD}, five_pages, 2},
        {"past the document's end", {SPGU, SPGU, SPGU, SPGU, SPGU, SPGU, SPGU}, five_pages, 5},
        {"past the last page asked for", {SPGU, SPGU, SPGU}, " lines=2 topmargin=0 bottommargin=0 topage=2", 2},
        {"a document of one page", {SPGU}, "", 1},
        {"before the first page asked for is written", {SPGU}, " lines=2 topmargin=0 bottommargin=0 frompage=3", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int key : c.keys) terminal.press(key);
        const std::string invocation = std::string("names view") + c.options;
        EXPECT_EQ(sm_rw_runreport(invocation.c_str()), 0) << (sm_rw_error_message() ? sm_rw_error_message() : "");
        const rw_viewer_view view = rw_viewer_current();
        EXPECT_EQ(view.current_page, c.page);
        EXPECT_EQ(view.shown_page, c.page) << "the page turned to is the one drawn";
        EXPECT_THAT(terminal.status_line(), testing::StartsWith("Page " + std::to_string(c.page) + " of "));
        EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// A page asked for in the go-to-page window ahead of a live run shows once written, the last page when the document
// ends before it; the first and the last page are those written when asked.
TEST_F(ViewerTest, APageGoneToAheadOfALiveRunShowsOnceWritten) {
    const auto go_to = [](const char* page) {
        return [page] {
            ASSERT_EQ(sm_r_window("rwviewgo", 2, 2), 0);
            sm_n_putfield("viewpage", page);
            EXPECT_EQ(rw_viewer_current().last_page, 1) << "asked while the run has written one page";
            EXPECT_EQ(rw_viewer_command("view_page"), 0);
        };
    };
    const auto command = [](const char* name) { return [name] { EXPECT_EQ(rw_viewer_command(name), 0); }; };
    const struct {
        const char* what;
        std::function<void()> asked;
        int page;
    } cases[] = {
        {"a page not written yet", go_to("4"), 4},
        {"a page beyond the end", go_to("99"), 5},
        {"the last page", command("view_lastpage"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Asked once the viewer has read the key typed behind the one that started the run.
        terminal.press(SPGD).then(c.asked);
        ASSERT_NO_FATAL_FAILURE(view_names_and_expect_page(c.page));
        EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// A page gone to far ahead of a live run is awaited only until the user turns a page: the user sees the page on show,
// and the turn counts from that one.
TEST_F(ViewerTest, ATurnAfterAPageGoneToFarAheadOfALiveRunCountsFromThePageOnShow) {
    static std::function<void(int)> on_page;
    static rw_viewer_progress_fn follow = nullptr;
    static int pages = 0;
    follow = rw_viewer_progress;
    const ScopedValue watched(rw_viewer_progress, [](ViewerStage stage, std::string_view file, int64_t written) {
        if (stage == ViewerStage::page_complete) on_page(++pages);
        return follow(stage, file, written);
    });
    const ScopeExit forget([] { on_page = nullptr; });
    const struct {
        const char* what;
        std::optional<int> key;
        int page;
    } cases[] = {
        {"the page before", SPGD, 1},
        {"the next page", SPGU, 3},
        {"no turn: the last page at the end", std::nullopt, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pages = 0;
        on_page = [this, &c](int written) {
            // Once page 2 is written the user turns to it and asks for page 99, then turns once page 4 is written.
            if (written == 2)
                terminal.press(SPGU).then([] {
                    ASSERT_EQ(sm_r_window("rwviewgo", 2, 2), 0);
                    sm_n_putfield("viewpage", "99");
                    EXPECT_EQ(rw_viewer_command("view_page"), 0);
                });
            if (written == 4 && c.key) terminal.press(*c.key);
        };
        ASSERT_NO_FATAL_FAILURE(view_names_and_expect_page(c.page));
        EXPECT_THAT(terminal.status_line(), testing::StartsWith("Page " + std::to_string(c.page) + " of 5"));
        EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// Esc typed behind a page turned ahead of a live run is not lost to the wait for that page: it closes the viewer,
// which stops the run.
TEST_F(ViewerTest, EscapeBehindAPageTurnedAheadOfALiveRunClosesTheViewer) {
    static int pages = 0;
    static rw_viewer_progress_fn follow = nullptr;
    pages = 0;
    follow = rw_viewer_progress;
    const ScopedValue counting(rw_viewer_progress, [](ViewerStage stage, std::string_view file, int64_t written) {
        if (stage == ViewerStage::page_complete) ++pages;
        return follow(stage, file, written);
    });
    const int opened = sm_wcount();
    terminal.press({SPGU, SPGU, EXIT});
    EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
    EXPECT_EQ(sm_wcount(), opened);
    EXPECT_EQ(rw_viewer_current().last_page, 0) << "the document is let go";
    EXPECT_LT(pages, 4) << "the run stops at the page where the viewer closed";
    EXPECT_TRUE(terminal.script_finished());
    while (sm_keyhit(0)) sm_getkey();
}

// With nobody at the keyboard the viewer only brings itself up to date after each page: the run never waits for
// keys that do not come.
TEST_F(ViewerTest, ALiveRunThatNobodyTouchesNeverWaitsForTheKeyboard) {
    // What the status line shows once each page is written.
    static std::vector<std::string> statuses;
    static rw_viewer_progress_fn follow = nullptr;
    static const ScriptedTerminal* shown = nullptr;
    statuses.clear();
    follow = rw_viewer_progress;
    shown = &terminal;
    const ScopedValue watched(rw_viewer_progress, [](ViewerStage stage, std::string_view file, int64_t written) {
        const int result = follow(stage, file, written);
        if (stage == ViewerStage::page_complete) statuses.push_back(shown->status_line());
        return result;
    });
    const std::uint32_t started = terminal.now;
    EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
    EXPECT_EQ(rw_viewer_current().last_page, 5);
    EXPECT_LT(terminal.now - started, 500u) << "milliseconds the run waited";
    ASSERT_EQ(statuses.size(), 4u) << "the last page ends with the document";
    for (size_t page = 1; page <= statuses.size(); ++page)
        EXPECT_THAT(statuses[page - 1], testing::StartsWith("Page 1 of " + std::to_string(page) + "(Running...)"));
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();
}

// A window that a key typed as a live run's first page opens over the viewer stays while the user is in it: the wait
// for keys between pages, which ends once the user leaves the keyboard alone, waits while it is open. Here F1 opens,
// within the wait's own input, the help screen that the application gives the viewer as the key comes, which any key
// closes. Before, the help went after half a second, as the wait's idle key closed it.
TEST_F(ViewerTest, AWindowOpenedOverALiveViewerStaysUntilAKey) {
    install_single_hook(HookKind::key_change, hook_row(
                                                  "help", +[](int key) {
                                                      if (key == HELP) sm_prop_set_str(0, PR_HELP_SCREEN, "kmviewhl");
                                                      return key;
                                                  }));
    const ScopeExit unhook([] { remove_single_hook(HookKind::key_change); });
    std::string shown_over_the_viewer;
    terminal.press(HELP).pause(20).then([&] {
        if (current_screen) shown_over_the_viewer = current_screen->name;
        terminal.press(EXIT);
    });
    EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
    EXPECT_EQ(shown_over_the_viewer, "kmviewhl");
    EXPECT_EQ(rw_viewer_current().last_page, 5);
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen);
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();
}

// A refresh after a page that fails (here the presenter runs out of memory) ends neither the run nor the viewer, and
// leaves the busy cursor as it was, whether it ran at once or through the update key with a key waiting.
TEST_F(ViewerTest, ALiveRefreshThatFailsLetsTheRunGoOn) {
    static rw_view_hook_fn present = nullptr;
    present = rw_view_hook;
    const ScopedValue failing(rw_view_hook, [](ViewOp op, void* metafile, void* state) {
        if (op == ViewOp::show_page) throw std::bad_alloc();
        return present(op, metafile, state);
    });
    for (const bool key_waiting : {false, true}) {
        SCOPED_TRACE(key_waiting ? "a key waiting" : "nobody at the keyboard");
        if (key_waiting) terminal.press(SPGU);
        const int cursor = sm_delay_cursor(delay_cursor_query);
        EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0)
            << (sm_rw_error_message() ? sm_rw_error_message() : "");
        EXPECT_EQ(rw_viewer_current().last_page, 5) << "every page is written";
        EXPECT_EQ(sm_delay_cursor(delay_cursor_query), cursor);
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, rw_viewer_screen);
        EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// The user opens the go-to-page window over a live viewer and a key that nothing binds ends the wait for keys: the
// window goes aside with the viewer while the run writes and comes back over it, and the stack stays whole. A run
// that fails at its end takes both.
TEST_F(ViewerTest, AWindowLeftOpenOverALiveViewerComesBackOverIt) {
    WindowStacks watch;
    const auto& stacks = watch.stacks();
    sm_putjctrl(PF9, "&rwviewgo", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    const int opened = sm_wcount();
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the run fails" : "the run succeeds");
        watch.start_run(fails);
        terminal.press(PF9).press(PF5);
        EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0") != 0, fails);
        ASSERT_FALSE(stacks.empty());
        // While the run writes, it finds the stack as it left it.
        for (size_t stage = 0; stage + 1 < stacks.size(); ++stage)
            EXPECT_THAT(stacks[stage], testing::AllOf(testing::Not(testing::Contains(rw_viewer_screen)),
                                                      testing::Not(testing::Contains("rwviewgo"))))
                << stage;
        while (sm_keyhit(0)) sm_getkey();
        if (fails) {
            EXPECT_EQ(sm_wcount(), opened);
            continue;
        }
        ASSERT_GE(stacks.back().size(), 2u);
        EXPECT_EQ(stacks.back()[stacks.back().size() - 2], rw_viewer_screen);
        EXPECT_EQ(stacks.back().back(), "rwviewgo");
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, "rwviewgo");
        EXPECT_EQ(win_stack_number(*current_screen), sm_wcount());
        sm_close_window();
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, rw_viewer_screen);
        EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        EXPECT_EQ(sm_wcount(), opened);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// The user brings a window that was open before the run over the live viewer: while the run writes, that window is
// back in its place below the run's own.
TEST_F(ViewerTest, AWindowBroughtOverALiveViewerGoesBackToItsPlaceWhileTheRunWrites) {
    const WindowStacks watch;
    const auto& stacks = watch.stacks();
    ASSERT_EQ(sm_r_window("rwviewgo", 3, 5), 0);
    sm_putjctrl(PF9, "^sm_wselect(0)", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    terminal.press(PF9).press(PF5);
    EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    ASSERT_GE(stacks.size(), 2u);
    for (size_t stage = 0; stage + 1 < stacks.size(); ++stage) {
        ASSERT_FALSE(stacks[stage].empty());
        EXPECT_EQ(stacks[stage].front(), "rwviewgo") << stage;
        EXPECT_THAT(stacks[stage], testing::Not(testing::Contains(rw_viewer_screen))) << stage;
    }
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen);
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();
}

// The user opens the go-to-page window over a live viewer, then brings the viewer over it again: while the run writes
// both go aside, and they come back in the order the user left them, so the window in front is the one the keys reach.
TEST_F(ViewerTest, WindowsParkedWithALiveViewerComeBackInTheUsersOrder) {
    const WindowStacks watch;
    const auto& stacks = watch.stacks();
    sm_putjctrl(PF9, "&rwviewgo", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    terminal.press(PF9)
        .then([] {
            for (const screen_rec* screen : win_open_screens())
                if (screen->name == rw_viewer_screen) win_select_screen(*screen);
        })
        .press(PF5);
    EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    ASSERT_GE(stacks.size(), 2u);
    for (size_t stage = 0; stage + 1 < stacks.size(); ++stage)
        EXPECT_THAT(stacks[stage], testing::AllOf(testing::Not(testing::Contains(rw_viewer_screen)),
                                                  testing::Not(testing::Contains("rwviewgo"))))
            << stage;
    ASSERT_GE(stacks.back().size(), 2u);
    EXPECT_EQ(stacks.back()[stacks.back().size() - 2], "rwviewgo");
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen);
    EXPECT_EQ(win_stack_number(*current_screen), sm_wcount());
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, "rwviewgo");
    sm_close_window();
    while (sm_keyhit(0)) sm_getkey();
}

// A live run that fails closes its viewer; the next viewer opens where and as large as the last one was, not as the
// window that the closed viewer uncovered.
TEST_F(ViewerTest, AViewerAfterAFailedLiveRunKeepsTheLastViewersPlace) {
    const std::string path = stored(" lines=2 topmargin=0 bottommargin=0");
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    sm_rw_view_update();
    const Viewport shown = win_viewport_of(*current_screen);
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();

    ASSERT_EQ(sm_r_window("rwviewgo", 3, 5), 0);
    terminal.press(SPGU).then([] { rw_error_raise(rw_error(ErrorContext::general, RwMessage::write_error)); });
    EXPECT_NE(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, "rwviewgo") << "the failed run's viewer has closed";
    while (sm_keyhit(0)) sm_getkey();

    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    EXPECT_EQ(win_viewport_of(*current_screen), shown);
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();
}

// There is one viewer: a document shown while it is open, stored or a run's, goes into that window.
TEST_F(ViewerTest, ADocumentShownWhileTheViewerIsOpenGoesIntoIt) {
    const std::string path = stored(" lines=2 topmargin=0 bottommargin=0");
    const auto viewers = [] {
        return std::ranges::count(win_open_screens(), std::string_view(rw_viewer_screen), &screen_rec::name);
    };
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    ASSERT_EQ(viewers(), 1);

    EXPECT_EQ(sm_rw_runreport("names view lines=3 topmargin=0 bottommargin=0"), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    EXPECT_EQ(viewers(), 1);
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen);
    EXPECT_TRUE(rw_viewer_current().temporary);
    EXPECT_EQ(rw_viewer_current().last_page, 3);

    const std::string other = directory.path() + "/other.rwm";
    std::filesystem::copy_file(path, other);
    ASSERT_EQ(sm_r_window("rwviewgo", 3, 5), 0);
    ASSERT_EQ(sm_rw_play_metafile((other + " view").c_str()), 0);
    EXPECT_EQ(viewers(), 1);
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen) << "the viewer comes to the front";
    EXPECT_EQ(rw_viewer_current().file_name, other);
    std::string status;
    terminal.then([&] { status = terminal.status_line(); }).press(EXIT);
    work();
    EXPECT_EQ(status.rfind("Page 1 of 5", 0), 0u) << status;
    EXPECT_EQ(viewers(), 0);
    while (sm_keyhit(0)) sm_getkey();
}

// The list of customers again, whose row for `row` shows another document in the viewer from its KPL, before the
// row prints when `before`: `show` is the call that shows it, and the row notes what it answered, then its own
// field, as it finds it on its report screen. The last row notes that the run got there.
std::string showing_from_a_row(const std::string& show, const std::string& row = "Bernd", bool before = false) {
    const std::string call = R"t({kpl_call = "from_row()"})t";
    const std::string area = R"t({area = "row"})t";
    const std::string print = "[" + (before ? call + ", " + area : area + ", " + call) + "]";
    return "kpl = '''\nproc from_row\n    if cname == \"" + row + "\"\n    {\n        call note(\"shown \" ## " + show +
           ")\n        call note(cname)\n    }\n    if cname == \"Emil\"\n        call note(\"last\")\n    return "
           "0\n'''\n" +
           cname_field +
           row_area_report("query = \"select cname from customers order by cname\"\nprint = " + print + "\n", "outer");
}

// A report run with view from inside a viewed run (here from a row's KPL, as a print action may) takes the one viewer,
// as a stored document played with view does. The run whose document went goes on unseen to its end, its later rows
// and their KPL included, on its own stack, and does not fail; its output goes. The viewer comes back with the
// document that took it, and the stack is whole.
TEST_F(ViewerTest, ADocumentShownFromInsideAViewedRunTakesTheViewerAndThatRunGoesOnUnseen) {
    const std::string stored_path = stored(" lines=2 topmargin=0 bottommargin=0");
    const std::string viewed_run = R"(sm_rw_runreport("names view lines=3 topmargin=0 bottommargin=0"))";
    const std::string stored_show = "sm_rw_play_metafile(\"" + stored_path + " view\")";
    struct Case {
        const char* what;
        const char* row;
        std::string report;
        bool temporary;
        int pages;
    };
    const Case cases[] = {
        {"a viewed run", "Bernd", showing_from_a_row(viewed_run), true, 3},
        {"a stored document", "Bernd", showing_from_a_row(stored_show), false, 5},
        {"a viewed run before the viewer opened", "Anna", showing_from_a_row(viewed_run, "Anna", true), true, 3},
        {"a stored document before the viewer opened", "Anna", showing_from_a_row(stored_show, "Anna", true), false, 5},
    };
    // The output of the run that is shown first: the outer one.
    static std::string outer_output;
    static rw_viewer_show_fn show = nullptr;
    show = rw_viewer_show;
    const ScopedValue watched(rw_viewer_show,
                              [](std::string_view file, bool temporary, bool live, rw_viewer_range range) {
                                  if (outer_output.empty() && live) outer_output = std::string(file);
                                  return show(file, temporary, live, range);
                              });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        define_report("nesting", c.report);
        const int windows = sm_wcount();
        outer_output.clear();
        notes.clear();
        EXPECT_EQ(sm_rw_runreport("nesting view lines=2 topmargin=0 bottommargin=0"), 0)
            << (sm_rw_error_message() ? sm_rw_error_message() : "");
        EXPECT_EQ(notes, "shown 0 " + std::string(c.row) + " last");
        ASSERT_NO_FATAL_FAILURE(expect_viewer_alone_on_top(windows, c.temporary, c.pages));
        EXPECT_EQ(terminal.status_line().rfind("Page 1 of " + std::to_string(c.pages), 0), 0u)
            << terminal.status_line();
        EXPECT_FALSE(outer_output.empty());
        EXPECT_FALSE(std::filesystem::exists(outer_output)) << "the outer run's output is gone";
        EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// The user runs a report with view from a key while a viewed run waits between pages: it takes the viewer, and the
// run that was shown goes on unseen to its last page once the user has left the keyboard, with its own screen on top,
// its viewer staying with the new document.
TEST_F(ViewerTest, AViewedRunStartedFromTheKeysOfALiveViewerTakesIt) {
    sm_putjctrl(PF9, R"(^sm_rw_runreport("names view lines=3 topmargin=0 bottommargin=0"))", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    static int outer_pages = 0;
    static std::string outer_output;
    static rw_viewer_progress_fn follow = nullptr;
    outer_pages = 0;
    outer_output.clear();
    follow = rw_viewer_progress;
    const ScopedValue counting(rw_viewer_progress, [](ViewerStage stage, std::string_view file, int64_t written) {
        if (outer_output.empty()) outer_output = std::string(file);
        const int result = follow(stage, file, written);
        if (file == outer_output && stage == ViewerStage::page_complete) {
            ++outer_pages;
            EXPECT_EQ(current_screen ? current_screen->name : "", "names") << "the run finds its own screen on top";
        }
        return result;
    });
    const int windows = sm_wcount();
    terminal.press(PF9);
    EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    EXPECT_EQ(outer_pages, 4) << "of five pages, the last ending with the document";
    EXPECT_EQ(rw_error_lowest_class(), 0);
    const rw_viewer_view view = rw_viewer_current();
    EXPECT_TRUE(view.temporary);
    EXPECT_EQ(view.last_page, 3) << "the document of the run started from the key";
    EXPECT_EQ(view.title_suffix, "");
    EXPECT_FALSE(view.window_parked);
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen);
    EXPECT_EQ(sm_wcount(), windows + 1);
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    EXPECT_EQ(sm_wcount(), windows);
    while (sm_keyhit(0)) sm_getkey();
}

// The user closes the viewer while a run whose document another took waits between its pages with the viewer in
// front: the viewer goes, and that run stops there without failing, as any viewed run whose viewer the user closes;
// so does a run further out whose document went before.
TEST_F(ViewerTest, ClosingTheViewerWhileARunLetGoWaitsStopsThatRun) {
    const std::string names_view = R"(sm_rw_runreport("names view lines=3 topmargin=0 bottommargin=0"))";
    define_report("nesting", showing_from_a_row(names_view));
    define_report("inner", showing_from_a_row(names_view));
    define_report("deep", showing_from_a_row(R"(sm_rw_runreport("inner view lines=2 topmargin=0 bottommargin=0"))"));
    // The live outputs in the order their runs start, and the one whose first page closes the viewer.
    static std::vector<std::string> outputs;
    static size_t closing_run = 0;
    static bool closed = false;
    static rw_viewer_show_fn show = nullptr;
    static rw_viewer_progress_fn follow = nullptr;
    show = rw_viewer_show;
    follow = rw_viewer_progress;
    const ScopedValue watched(rw_viewer_show,
                              [](std::string_view file, bool temporary, bool live, rw_viewer_range range) {
                                  if (live) outputs.emplace_back(file);
                                  return show(file, temporary, live, range);
                              });
    const ScopedValue closing(rw_viewer_progress, [](ViewerStage stage, std::string_view file, int64_t written) {
        if (outputs.size() > closing_run && file == outputs[closing_run] && stage == ViewerStage::page_complete &&
            !closed) {
            closed = true;
            sm_ungetkey(EXIT);
        }
        return follow(stage, file, written);
    });
    struct Case {
        const char* report;
        size_t closing_run;
        const char* notes;
    };
    for (const Case& c : {Case{"nesting", 0, "shown 0 Bernd"}, Case{"deep", 1, "shown 0 Bernd shown 0 Bernd"}}) {
        SCOPED_TRACE(c.report);
        outputs.clear();
        closing_run = c.closing_run;
        closed = false;
        const int windows = sm_wcount();
        notes.clear();
        EXPECT_EQ(sm_rw_runreport((std::string(c.report) + " view lines=2 topmargin=0 bottommargin=0").c_str()), 0)
            << (sm_rw_error_message() ? sm_rw_error_message() : "");
        EXPECT_TRUE(closed);
        EXPECT_EQ(notes, c.notes) << "the runs stop at the page where the user closed the viewer";
        EXPECT_EQ(rw_error_lowest_class(), 0);
        EXPECT_EQ(sm_wcount(), windows);
        EXPECT_EQ(rw_viewer_current().last_page, 0);
        for (const std::string& output : outputs) EXPECT_FALSE(std::filesystem::exists(output));
        while (sm_keyhit(0)) sm_getkey();
    }
}

// A viewed run inside a viewed run fails, after its pages or before any (its report missing, too), and its failure
// takes the one viewer with it, also one that was never opened.
// The run outside, whose document the inner one took, then has nothing to show what it writes: it fails at its next
// notice with the output's write error, after the inner run's errors, its later rows not run, however deep it is and
// also when the inner run was started from its viewer's keys or from a printed run between the two, which goes on to
// its end. A failed run inside it that is not viewed leaves the viewer alone, and the run outside goes on to its end.
TEST_F(ViewerTest, AViewedRunWhoseViewerWentWithAFailedRunInsideItFails) {
    // "failing" lists the customers and fails at the row of `row`, once the row has printed.
    const auto failing_at = [](const std::string& row) {
        return "kpl = '''\nproc from_row\n    if cname == \"" + row +
               "\"\n        call no_such_proc()\n    return 0\n'''\n" + cname_field +
               row_area_report(
                   "query = \"select cname from customers order by cname\"\nprint = [{area = \"row\"}, "
                   "{kpl_call = \"from_row()\"}]\n",
                   "failing");
    };
    const std::string failing_viewed = R"(sm_rw_runreport("failing view lines=2 topmargin=0 bottommargin=0"))";
    const std::string failing_printed =
        "sm_rw_runreport(\"failing driver=text overwrite nocancel output=" + directory.path() + "/failing.txt\")";
    define_report("middle", showing_from_a_row(failing_viewed));
    define_report("printing", showing_from_a_row(failing_viewed));
    sm_putjctrl(PF9, ("^" + failing_viewed).c_str(), 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    struct Case {
        const char* what;
        const char* failing_row;  // where the inner run fails
        std::string outer;        // the report run with view; "names" when the inner run starts from PF9
        const char* notes;
        int result;
        int write_errors;  // of the runs outside the failed one
        const char* inner_error = "no_such_proc";
    };
    const std::string two_deep = R"(sm_rw_runreport("middle view lines=2 topmargin=0 bottommargin=0"))";
    const std::string printed_between =
        "sm_rw_runreport(\"printing driver=text overwrite nocancel output=" + directory.path() + "/printing.txt\")";
    const Case cases[] = {
        {"after its pages, the outer viewer open", "Dora", showing_from_a_row(failing_viewed), "shown -1 Bernd", -1, 1},
        {"after its pages, before the outer viewer opened", "Dora", showing_from_a_row(failing_viewed, "Anna", true),
         "shown -1 Anna", -1, 1},
        {"before its first page", "Anna", showing_from_a_row(failing_viewed), "shown -1 Bernd", -1, 1},
        {"a missing report, before the outer viewer opened", "Dora",
         showing_from_a_row(R"(sm_rw_runreport("nosuch view"))", "Anna", true), "shown -1 Anna", -1, 1, "nosuch"},
        {"at the outer run's last row", "Dora", showing_from_a_row(failing_viewed, "Emil"), "shown -1 Emil last", -1,
         1},
        {"two runs deep", "Dora", showing_from_a_row(two_deep), "shown -1 Bernd shown -1 Bernd", -1, 2},
        {"inside a printed run inside it", "Dora", showing_from_a_row(printed_between),
         "shown -1 Bernd last shown 0 Bernd", -1, 1},
        {"started from the outer viewer's keys", "Dora", name_list, "", -1, 1},
        {"a printed run", "Dora", showing_from_a_row(failing_printed), "shown -1 Bernd last", 0, 0},
    };
    static std::vector<std::string> outputs;
    static rw_viewer_show_fn show = nullptr;
    show = rw_viewer_show;
    const ScopedValue watched(rw_viewer_show,
                              [](std::string_view file, bool temporary, bool live, rw_viewer_range range) {
                                  if (live) outputs.emplace_back(file);
                                  return show(file, temporary, live, range);
                              });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        define_report("failing", failing_at(c.failing_row));
        define_report("outer", c.outer);
        if (c.outer == name_list) terminal.press(PF9);
        const int windows = sm_wcount();
        outputs.clear();
        notes.clear();
        messages.clear();
        EXPECT_EQ(sm_rw_runreport("outer view lines=2 topmargin=0 bottommargin=0"), c.result);
        EXPECT_EQ(notes, c.notes) << "the outer run's rows after the failure do not run";
        // The inner run's KPL error comes first; each run outside that fails then says why, last.
        ASSERT_GE(messages.size(), 2u);
        EXPECT_THAT(messages.front(), HasSubstr(c.inner_error));
        EXPECT_EQ(std::ranges::count_if(
                      messages,
                      [](const std::string& text) { return text.find("Error writing file.") != std::string::npos; }),
                  c.write_errors);
        if (c.write_errors > 0) {
            EXPECT_THAT(messages.back(), HasSubstr("Error writing file."));
        }
        EXPECT_EQ(rw_error_lowest_class(), 0);
        if (c.result == 0) {
            ASSERT_NO_FATAL_FAILURE(expect_viewer_alone_on_top(windows, true, 3));
            EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        }
        for (const std::string& output : outputs) EXPECT_FALSE(std::filesystem::exists(output)) << output;
        EXPECT_EQ(std::ranges::count(win_open_screens(), std::string_view(rw_viewer_screen), &screen_rec::name), 0);
        EXPECT_EQ(sm_wcount(), windows);
        EXPECT_EQ(rw_viewer_current().last_page, 0);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// The viewer shows a stored document; a viewed run started from its keys covers it with its report screen and brings
// it back over that screen between pages without entering it, following the run's own output or the stored document
// a row showed in it. EXIT at a page, or once the run has ended, and a key whose control string closes the window at a
// page, leave the viewer as File > Close does: the run stops at that page, the status line is given back, and the next
// document opens the viewer anew.
TEST_F(ViewerTest, ClosingAViewerThatARunBroughtBackUnenteredLeavesIt) {
    const std::string path = stored(" lines=2 topmargin=0 bottommargin=0");
    define_report("shows_stored", showing_from_a_row("sm_rw_play_metafile(\"" + path + " view\")", "Anna", true));
    sm_putjctrl(PF9, "^sm_close_window", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    static int close_at_page = 0;
    static rw_viewer_progress_fn follow = nullptr;
    follow = rw_viewer_progress;
    const ScopedValue closing(rw_viewer_progress, [](ViewerStage stage, std::string_view file, int64_t written) {
        if (stage == ViewerStage::page_complete && close_at_page != 0) sm_ungetkey(std::exchange(close_at_page, 0));
        return follow(stage, file, written);
    });
    struct Case {
        const char* report;
        int key_at_page;  // 0: EXIT once the run has ended
        const char* notes;
    };
    for (const Case& c : {Case{"names", EXIT, ""}, Case{"shows_stored", EXIT, "shown 0 Anna"}, Case{"names", 0, ""},
                          Case{"shows_stored", 0, "shown 0 Anna last"}, Case{"names", PF9, ""},
                          Case{"shows_stored", PF9, "shown 0 Anna"}}) {
        SCOPED_TRACE(std::string(c.report) + (c.key_at_page == EXIT  ? " EXIT at a page"
                                              : c.key_at_page == PF9 ? " sm_close_window at a page"
                                                                     : " after the run"));
        const int windows = sm_wcount();
        sm_flush();
        const std::string status_before = terminal.status_line();
        ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
        ASSERT_TRUE(current_screen);
        ASSERT_EQ(current_screen->name, rw_viewer_screen);
        close_at_page = c.key_at_page;
        notes.clear();
        EXPECT_EQ(sm_rw_runreport((std::string(c.report) + " view lines=2 topmargin=0 bottommargin=0").c_str()), 0)
            << (sm_rw_error_message() ? sm_rw_error_message() : "");
        if (c.key_at_page == 0) {
            terminal.press(EXIT);
            work();
        }
        EXPECT_EQ(close_at_page, 0);
        EXPECT_EQ(notes, c.notes) << "a run stops at the page where the user closed the viewer";
        EXPECT_EQ(rw_error_lowest_class(), 0);
        EXPECT_EQ(sm_wcount(), windows);
        EXPECT_EQ(rw_viewer_current().last_page, 0);
        sm_flush();
        EXPECT_EQ(terminal.status_line(), status_before);

        ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
        std::string status;
        terminal.then([&] { status = terminal.status_line(); }).press(EXIT);
        work();
        EXPECT_EQ(status.rfind("Page 1 of 5", 0), 0u) << status;
        EXPECT_EQ(sm_wcount(), windows);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// At a page of a viewed run the user presses a key that jumps to a form, which closes every window: the viewer, the
// report screens of the run and of a run it is nested in, and one the viewer showed before. The runs stop there without
// failing, the form stays alone in front, and the next document opens the viewer anew.
TEST_F(ViewerTest, AJumpToAFormAtAPageStopsTheRunsAndLeavesTheForm) {
    const std::string path = stored(" lines=2 topmargin=0 bottommargin=0");
    define_screen("elsewhere", R"(field = [{name = "where", line = 0, column = 0, length = 5}])");
    define_report("shows_stored", showing_from_a_row("sm_rw_play_metafile(\"" + path + " view\")", "Anna", true));
    define_report("nesting", showing_from_a_row(R"(sm_rw_runreport("names view lines=3 topmargin=0 bottommargin=0"))"));
    sm_putjctrl(PF9, "elsewhere", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    static bool jump_at_page = false;
    static rw_viewer_progress_fn follow = nullptr;
    follow = rw_viewer_progress;
    const ScopedValue jumping(rw_viewer_progress, [](ViewerStage stage, std::string_view file, int64_t written) {
        if (stage == ViewerStage::page_complete && std::exchange(jump_at_page, false)) sm_ungetkey(PF9);
        return follow(stage, file, written);
    });
    struct Case {
        const char* report;
        bool stored_first;
        const char* notes;
    };
    for (const Case& c : {Case{"names", false, ""}, Case{"names", true, ""}, Case{"shows_stored", true, "shown 0 Anna"},
                          Case{"nesting", false, "shown 0"}}) {
        SCOPED_TRACE(std::string(c.report) + (c.stored_first ? " over a stored document" : ""));
        if (c.stored_first) {
            ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
        }
        jump_at_page = true;
        notes.clear();
        EXPECT_EQ(sm_rw_runreport((std::string(c.report) + " view lines=2 topmargin=0 bottommargin=0").c_str()), 0)
            << (sm_rw_error_message() ? sm_rw_error_message() : "");
        EXPECT_FALSE(jump_at_page);
        EXPECT_EQ(notes, c.notes) << "the runs stop at the page where the user left";
        EXPECT_EQ(rw_error_lowest_class(), 0);
        EXPECT_EQ(sm_wcount(), 0);
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, "elsewhere");
        EXPECT_EQ(rw_viewer_current().last_page, 0);

        ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
        std::string status;
        terminal.then([&] { status = terminal.status_line(); }).press(EXIT);
        work();
        EXPECT_EQ(status.rfind("Page 1 of 5", 0), 0u) << status;
        EXPECT_EQ(sm_wcount(), 0);
        while (sm_keyhit(0)) sm_getkey();
        sm_close_screen();
    }
}

// The report's KPL jumps to a form while a viewed run writes. The jump closes every window, and the viewer with them,
// though between the run's pages it is off the stack: as with a jump by a key at a page, the run stops there without
// failing, its output goes and the form stays alone in front, whether the viewer had shown a page yet, showed the
// document of a viewed run started from a row before, or its run is nested in a printed one. A viewed run that the
// KPL starts after the jump shows in a viewer of its own over the form.
TEST_F(ViewerTest, AJumpToAFormFromAViewedRunsKplLeavesTheForm) {
    const TemporaryFolder temporary{directory.path() + "/tmp"};
    define_screen("elsewhere", R"(field = [{name = "where", line = 0, column = 0, length = 5}])");
    const std::string viewed = " view lines=2 topmargin=0 bottommargin=0";
    const std::string jump = "sm_jform(\"elsewhere\")";
    const std::string viewed_names = "sm_rw_runreport(\"names" + viewed + "\")";
    // The row's KPL makes the calls given for its customer, in turn.
    const auto calling = [](std::initializer_list<std::pair<const char*, std::vector<std::string>>> rows) {
        std::string kpl = "kpl = '''\nproc at_row\n";
        for (const auto& [row, calls] : rows) {
            kpl += "    if cname == \"" + std::string(row) + "\"\n    {\n";
            for (const std::string& call : calls) kpl += "        call note(" + call + ")\n";
            kpl += "    }\n";
        }
        return kpl + "    return 0\n'''\n" + cname_field +
               row_area_report(
                   "query = \"select cname from customers order by cname\"\n"
                   "print = [{area = \"row\"}, {kpl_call = \"at_row()\"}]\n");
    };
    define_report("printing", calling({{"Anna", {"sm_rw_runreport(\"jumping" + viewed + "\")"}}}));
    struct Case {
        const char* what;
        std::string report;  // the viewed run's
        std::string invocation;
        int pages;  // of the document of a viewer over the form after the run, if any
    };
    const Case cases[] = {
        {"at the first row", calling({{"Anna", {jump}}}), "jumping" + viewed, 0},
        {"after a page", calling({{"Chloe", {jump}}}), "jumping" + viewed, 0},
        {"at the last row", calling({{"Emil", {jump}}}), "jumping" + viewed, 0},
        {"after a viewed run from a row", calling({{"Anna", {viewed_names}}, {"Chloe", {jump}}}), "jumping" + viewed,
         0},
        {"nested in a printed run", calling({{"Bernd", {jump}}}), "printing driver=text overwrite output=printed.txt",
         0},
        {"then starting a viewed run", calling({{"Bernd", {jump, viewed_names}}}), "jumping" + viewed, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        define_report("jumping", c.report);
        messages.clear();
        EXPECT_EQ(sm_rw_runreport(c.invocation.c_str()), 0) << (sm_rw_error_message() ? sm_rw_error_message() : "");
        EXPECT_THAT(messages, testing::IsEmpty());
        EXPECT_EQ(rw_error_lowest_class(), 0);
        std::vector<std::string> stack;
        for (const screen_rec* window : win_open_screens()) stack.push_back(window->name);
        if (c.pages == 0) {
            EXPECT_THAT(stack, testing::ElementsAre("elsewhere"));
            EXPECT_EQ(rw_viewer_current().last_page, 0);
            EXPECT_THAT(temporary.files(), testing::IsEmpty()) << "the run's output goes";
        } else {
            EXPECT_THAT(stack, testing::ElementsAre("elsewhere", rw_viewer_screen));
            EXPECT_EQ(rw_viewer_current().last_page, c.pages);
        }
        while (current_screen && sm_close_screen() == 0) {
        }
        EXPECT_THAT(temporary.files(), testing::IsEmpty());
    }
}

// Three viewed runs, each started from a row of the one before it. The middle one and then the outermost go on
// unseen to their ends, each with its stack as it left it, finding its own fields.
TEST_F(ViewerTest, ARunNestedTwoDeepLeavesEachOuterRunItsStack) {
    define_report("inner", showing_from_a_row(R"(sm_rw_runreport("names view lines=3 topmargin=0 bottommargin=0"))"));
    define_report("nesting", showing_from_a_row(R"(sm_rw_runreport("inner view lines=2 topmargin=0 bottommargin=0"))"));
    const int windows = sm_wcount();
    notes.clear();
    EXPECT_EQ(sm_rw_runreport("nesting view lines=2 topmargin=0 bottommargin=0"), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    EXPECT_EQ(notes, "shown 0 Bernd last shown 0 Bernd last");
    const rw_viewer_view view = rw_viewer_current();
    EXPECT_EQ(view.last_page, 3);
    EXPECT_FALSE(view.window_parked);
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen);
    EXPECT_EQ(sm_wcount(), windows + 1);
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();
}

// The user opens the go-to-page window over a live viewer and leaves it open; a row of that run then runs another
// report with view, one or two runs deep. The viewer takes the new document and shows it, under the window, which
// stays in front.
TEST_F(ViewerTest, ANestedRunShowsItsDocumentUnderAWindowLeftOpenOverTheViewer) {
    const std::string names_view = R"(sm_rw_runreport("names view lines=3 topmargin=0 bottommargin=0"))";
    define_report("inner", showing_from_a_row(names_view));
    define_report("nesting", showing_from_a_row(names_view));
    define_report("deep", showing_from_a_row(R"(sm_rw_runreport("inner view lines=2 topmargin=0 bottommargin=0"))"));
    sm_putjctrl(PF9, "&rwviewgo", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    for (const std::string report : {"nesting", "deep"}) {
        SCOPED_TRACE(report);
        const int windows = sm_wcount();
        terminal.press(PF9).press(PF5);
        EXPECT_EQ(sm_rw_runreport((report + " view lines=2 topmargin=0 bottommargin=0").c_str()), 0)
            << (sm_rw_error_message() ? sm_rw_error_message() : "");
        std::vector<std::string> names;
        for (const screen_rec* screen : win_open_screens()) names.push_back(screen->name);
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(names[names.size() - 2], rw_viewer_screen) << testing::PrintToString(names);
        EXPECT_EQ(names.back(), "rwviewgo") << testing::PrintToString(names);
        EXPECT_EQ(sm_wcount(), windows + 2);
        const rw_viewer_view view = rw_viewer_current();
        EXPECT_EQ(view.last_page, 3);
        EXPECT_EQ(view.shown_page, view.current_page) << "the page on show is the new document's";
        EXPECT_EQ(terminal.status_line().rfind("Page 1 of 3", 0), 0u) << terminal.status_line();
        while (sm_keyhit(0)) sm_getkey();
        sm_close_window();
        EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// A viewed run started while the viewer is open (over a stored document, or from the keys of a live viewer) has its
// report screen over the viewer until its first output brings the viewer over it. A document shown from its first row
// before that goes into the viewer, which leaves the run's windows as they were: the row still finds its own field,
// and the run goes on unseen to its last row, with the viewer showing that document.
TEST_F(ViewerTest, ADocumentShownFromARunStartedOverAnOpenViewerLeavesTheRunItsScreen) {
    const std::string stored_path = stored(" lines=2 topmargin=0 bottommargin=0");
    const std::string viewed_run = R"(sm_rw_runreport("names view lines=3 topmargin=0 bottommargin=0"))";
    define_report("shows_stored",
                  showing_from_a_row("sm_rw_play_metafile(\"" + stored_path + " view\")", "Anna", true));
    define_report("runs_viewed", showing_from_a_row(viewed_run, "Anna", true));
    const auto viewed_run_of = [](const std::string& report) {
        return "sm_rw_runreport(\"" + report + " view lines=2 topmargin=0 bottommargin=0\")";
    };
    define_report("runs_shows_stored", showing_from_a_row(viewed_run_of("shows_stored"), "Anna", true));
    define_report("runs_runs_viewed", showing_from_a_row(viewed_run_of("runs_viewed"), "Anna", true));
    sm_putjctrl(PF9, R"(^sm_rw_runreport("shows_stored view lines=2 topmargin=0 bottommargin=0"))", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    struct Case {
        const char* what;
        const char* report;
        bool from_keys;  // started from PF9 while a live viewer waits, else over a stored document on show
        bool temporary;
        int pages;
        const char* notes = "shown 0 Anna last";
    };
    // Three deep, the innermost document is shown while two runs wait for their first output over the viewer.
    const char* const both_rows = "shown 0 Anna last shown 0 Anna last";
    for (const Case& c : {Case{"a stored document over a stored one", "shows_stored", false, false, 5},
                          Case{"a viewed run over a stored document", "runs_viewed", false, true, 3},
                          Case{"a stored document from a live viewer's keys", "names", true, false, 5},
                          Case{"a stored document three deep", "runs_shows_stored", false, false, 5, both_rows},
                          Case{"a viewed run three deep", "runs_runs_viewed", false, true, 3, both_rows}}) {
        SCOPED_TRACE(c.what);
        if (c.from_keys) {
            terminal.press(PF9);
        } else {
            ASSERT_EQ(sm_rw_play_metafile((stored_path + " view").c_str()), 0);
        }
        const int windows = sm_wcount();
        notes.clear();
        const std::string run = std::string(c.report) + " view lines=2 topmargin=0 bottommargin=0";
        EXPECT_EQ(sm_rw_runreport(run.c_str()), 0) << (sm_rw_error_message() ? sm_rw_error_message() : "");
        EXPECT_EQ(notes, c.notes) << "each run goes on to its last row";
        EXPECT_EQ(rw_error_lowest_class(), 0);
        const rw_viewer_view view = rw_viewer_current();
        EXPECT_EQ(view.temporary, c.temporary);
        EXPECT_EQ(view.last_page, c.pages);
        EXPECT_FALSE(view.window_parked);
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, rw_viewer_screen);
        EXPECT_EQ(sm_wcount(), windows + (c.from_keys ? 1 : 0));
        EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// A report that is not viewed (printed to a file) needs its report screen as long as it runs. A document shown with
// view from its KPL, or from a viewed run started from it, waits for the runs in progress to end: the printed run
// still finds its own field and goes on to its last row, and the viewer then comes up with that document. Inside a
// viewed run, the printed run's document takes the viewer, and the viewed run goes on unseen to its end.
TEST_F(ViewerTest, ADocumentShownFromARunThatIsNotViewedWaitsForTheRunsToEnd) {
    const std::string stored_path = stored(" lines=2 topmargin=0 bottommargin=0");
    const std::string printed = " driver=text overwrite output=" + directory.path() + "/printed.txt";
    const std::string viewed_run = R"(sm_rw_runreport("names view lines=3 topmargin=0 bottommargin=0"))";
    const std::string stored_show = "sm_rw_play_metafile(\"" + stored_path + " view\")";
    define_report("prints_stored", showing_from_a_row(stored_show, "Anna", true));
    const std::string printed_run = "sm_rw_runreport(\"prints_stored" + printed + "\")";
    sm_putjctrl(PF9, ("^" + printed_run).c_str(), 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    struct Case {
        const char* what;
        std::string report;  // run as "outer"
        std::string options;
        bool from_keys;  // the printed run is started from PF9 while the outer run's viewer waits
        const char* notes;
        bool temporary;
        int pages;
    };
    const Case cases[] = {
        {"a stored document from a printed run", showing_from_a_row(stored_show, "Anna", true), printed, false,
         "shown 0 Anna last", false, 5},
        {"a stored document after the printed run's first page", showing_from_a_row(stored_show, "Dora"), printed,
         false, "shown 0 Dora last", false, 5},
        {"a viewed run inside a printed run", showing_from_a_row(viewed_run), printed, false, "shown 0 Bernd last",
         true, 3},
        {"a printed run inside a viewed run, before its viewer opened", showing_from_a_row(printed_run, "Anna", true),
         " view lines=2 topmargin=0 bottommargin=0", false, "shown 0 Anna last shown 0 Anna last", false, 5},
        {"a printed run inside a viewed run, its viewer parked", showing_from_a_row(printed_run, "Dora"),
         " view lines=2 topmargin=0 bottommargin=0", false, "shown 0 Anna last shown 0 Dora last", false, 5},
        {"a printed run from the keys of a live viewer", name_list, " view lines=2 topmargin=0 bottommargin=0", true,
         "shown 0 Anna last", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        define_report("outer", c.report);
        if (c.from_keys) terminal.press(PF9);
        const int windows = sm_wcount();
        notes.clear();
        const std::string run = "outer" + c.options;
        EXPECT_EQ(sm_rw_runreport(run.c_str()), 0) << (sm_rw_error_message() ? sm_rw_error_message() : "");
        EXPECT_EQ(notes, c.notes);
        ASSERT_NO_FATAL_FAILURE(expect_viewer_alone_on_top(windows, c.temporary, c.pages));
        std::string status;
        terminal.then([&] { status = terminal.status_line(); }).press(EXIT);
        work();
        EXPECT_EQ(status.rfind("Page 1 of " + std::to_string(c.pages), 0), 0u) << status;
        EXPECT_EQ(sm_wcount(), windows);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// The user opens the go-to-page window over the viewer of a viewed run that a printed run started, and leaves it open.
// When the viewed run ends, the printed run still needs its report screen on top: the viewer and that window go under
// it, the printed run goes on to its last row, and at its end they come up in the order the user left them. A document
// that the printed run then shows comes to the front in the viewer, over that window.
TEST_F(ViewerTest, AWindowLeftOverTheViewerOfARunInsideAPrintedOneComesUpWithItAtTheEnd) {
    // Without its progress window, whose wait would read the keys first.
    const std::string printed = " driver=text overwrite nocancel output=" + directory.path() + "/printed.txt";
    const std::string stored_path = stored(" lines=2 topmargin=0 bottommargin=0");
    const std::string viewed_run = R"(sm_rw_runreport("names view lines=3 topmargin=0 bottommargin=0"))";
    const std::string stored_show = "sm_rw_play_metafile(\"" + stored_path + " view\")";
    sm_putjctrl(PF9, "&rwviewgo", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF9, "", 1); });
    struct Case {
        const char* what;
        std::string show;  // at the printed run's row "Bernd"
        const char* notes;
        std::vector<std::string> top;  // the last windows of the stack, the current one last
        bool temporary;
        int pages;
    };
    const Case cases[] = {
        {"the viewed run alone", viewed_run, "shown 0 Bernd last", {rw_viewer_screen, "rwviewgo"}, true, 3},
        {"a stored document shown after it",
         viewed_run + " ## " + stored_show,
         "shown 00 Bernd last",
         {"rwviewgo", rw_viewer_screen},
         false,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        define_report("outer", showing_from_a_row(c.show));
        const int windows = sm_wcount();
        notes.clear();
        terminal.press(PF9).press(PF5);
        EXPECT_EQ(sm_rw_runreport(("outer" + printed).c_str()), 0)
            << (sm_rw_error_message() ? sm_rw_error_message() : "");
        EXPECT_EQ(notes, c.notes) << "the printed run's rows after the viewed run find their fields";
        std::vector<std::string> names;
        for (const screen_rec* screen : win_open_screens()) names.push_back(screen->name);
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), c.top) << testing::PrintToString(names);
        EXPECT_EQ(sm_wcount(), windows + 2) << "the printed run's report screen is closed";
        EXPECT_EQ(rw_viewer_current().temporary, c.temporary);
        EXPECT_EQ(terminal.status_line().rfind("Page 1 of " + std::to_string(c.pages), 0), 0u)
            << terminal.status_line();
        while (sm_keyhit(0)) sm_getkey();
        if (names.back() == rw_viewer_screen) {
            EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
            sm_close_screen();  // the go-to-page window, the first on the stack now
        } else {
            sm_close_window();
            EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        }
        EXPECT_EQ(sm_wcount(), windows);
        while (sm_keyhit(0)) sm_getkey();
    }
}

// A viewed run whose output the viewer did not take has nobody to show it to: the run fails with the output's write
// error, and its output goes.
TEST_F(ViewerTest, AViewedRunWhoseOutputTheViewerRefusedFails) {
    static std::string output;
    output.clear();
    const int windows = sm_wcount();
    const ScopedValue refusing(rw_viewer_show, [](std::string_view file, bool, bool, rw_viewer_range) {
        output = std::string(file);
        return 1;
    });
    messages.clear();
    EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), -1);
    ASSERT_FALSE(output.empty());
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(sm_wcount(), windows) << "no viewer opened";
    // The output is no file the user named: the error names none.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], HasSubstr("Error writing file."));
    EXPECT_THAT(messages[0], testing::Not(HasSubstr("File IO error")));
}

// A viewed run that fails takes its viewer with it and shows its error, whether or not it reached the first page its
// invocation asks for, at its first row or later, with keys typed ahead or not: it never ends as an empty document,
// and its output goes.
TEST_F(ViewerTest, ALiveRunThatFailsBeforeItsFirstPageAskedForShowsItsErrorAsAnyFailedRun) {
    static std::string output;
    static rw_viewer_show_fn show = nullptr;
    show = rw_viewer_show;
    const ScopedValue watched(rw_viewer_show,
                              [](std::string_view file, bool temporary, bool live, rw_viewer_range range) {
                                  if (live) output = file;
                                  return show(file, temporary, live, range);
                              });
    for (const std::string row : {"Anna", "Dora"}) {
        define_report("failing", "kpl = '''\nproc from_row\n    if cname == \"" + row +
                                     "\"\n        call no_such_proc()\n    return 0\n'''\n" + cname_field +
                                     row_area_report("query = \"select cname from customers order by cname\"\nprint = "
                                                     "[{area = \"row\"}, {kpl_call = \"from_row()\"}]\n",
                                                     "failing"));
        for (const std::string range : {"", " frompage=2", " frompage=9", " frompage=9 topage=12"}) {
            for (const bool typed_ahead : {false, true}) {
                SCOPED_TRACE(row + range + (typed_ahead ? ", a page turned ahead" : ""));
                const int windows = sm_wcount();
                output.clear();
                messages.clear();
                if (typed_ahead) terminal.press(SPGU);
                EXPECT_EQ(sm_rw_runreport(("failing view lines=2 topmargin=0 bottommargin=0" + range).c_str()), -1);
                ASSERT_FALSE(messages.empty());
                EXPECT_THAT(messages.front(), HasSubstr("no_such_proc"));
                EXPECT_EQ(std::ranges::count(win_open_screens(), std::string_view(rw_viewer_screen), &screen_rec::name),
                          0);
                EXPECT_EQ(sm_wcount(), windows);
                EXPECT_EQ(rw_viewer_current().last_page, 0);
                EXPECT_THAT(terminal.status_line(), testing::Not(HasSubstr("Empty File")));
                ASSERT_FALSE(output.empty());
                EXPECT_FALSE(std::filesystem::exists(output));
                while (sm_keyhit(0)) sm_getkey();
            }
        }
    }
}

// The user closes the application while a viewed run writes, with a save waiting for the run: the viewer goes as when
// closed by hand (the run stops without failing, the save is made of the pages written), and the application then
// hears the key, which would otherwise have been lost between two pages.
TEST_F(ViewerTest, ClosingTheApplicationWhileALiveRunWritesClosesTheViewerAndPassesTheKeyOn) {
    const std::string part = view_saving_as_the_run_writes(CLAPP);
    EXPECT_EQ(rw_error_lowest_class(), 0);
    EXPECT_EQ(std::ranges::count(win_open_screens(), std::string_view(rw_viewer_screen), &screen_rec::name), 0);
    const std::unique_ptr<rw_metafile_reader> written = rw_metafile_reader::open(part);
    ASSERT_TRUE(written) << "the save was made";
    EXPECT_GE(written->page_count(), 1);
    EXPECT_LT(written->page_count(), 5);
    ASSERT_TRUE(sm_keyhit(0));
    EXPECT_EQ(sm_getkey(), CLAPP);
}

TEST_F(ViewerTest, ClosingALiveViewerStopsTheRunWithoutFailure) {
    terminal.press(EXIT);
    const int result = sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rw_error_lowest_class(), 0);
    EXPECT_EQ(rw_viewer_current().last_page, 0);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        EXPECT_FALSE(entry.path().extension() == ".rwm" && entry.path().string().find("kov") != std::string::npos &&
                     std::filesystem::last_write_time(entry) >
                         std::filesystem::file_time_type::clock::now() - std::chrono::seconds(5))
            << entry.path();
}

// What the user saves or prints while a live run writes has errors of its own: the run keeps its warnings' threshold
// and its report file for its later errors, and a save that fails does not fail the run.
TEST_F(ViewerTest, SavingAndPrintingWhileALiveRunWritesLeaveTheRunsErrorsAlone) {
    const std::string printed = directory.path() + "/printed.txt";
    rw_print_settings.driver = rw_plain_text_printer;
    rw_print_settings.spool_file = printed;
    rw_print_settings.pipe_output = 0;
    int threshold_before = 0;
    int threshold_after = 0;
    int lowest_after = -1;
    terminal.press(SPGU).then([&] {
        threshold_before = rw_error_threshold();
        EXPECT_EQ(rw_play_to_driver(directory.path() + "/missing.rwm", "text", "failed.txt", 1, -1), -1);
        EXPECT_EQ(rw_play_to_driver(rw_viewer_current().file_name, "text", directory.path() + "/saved.txt", 1, -1), 0);
        EXPECT_EQ(sm_rw_view_print(), 0);
        threshold_after = rw_error_threshold();
        lowest_after = rw_error_lowest_class();
    });
    EXPECT_EQ(sm_rw_runreport("names view showwarnings lines=2 topmargin=0 bottommargin=0"), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    EXPECT_EQ(threshold_before, 16) << "showwarnings";
    EXPECT_EQ(threshold_after, threshold_before);
    EXPECT_EQ(lowest_after, 0) << "the failed save's error stays its own";
    EXPECT_THAT(read_file(directory.path() + "/saved.txt").value_or(""), HasSubstr("Anna"));
    EXPECT_THAT(read_file(printed).value_or(""), HasSubstr("Anna"));
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    rw_print_settings = {};

    // An error the run meets after a save still names its report file.
    std::string message;
    terminal.press(SPGU).then([&] {
        EXPECT_EQ(rw_play_to_driver(rw_viewer_current().file_name, "text", directory.path() + "/saved.txt", 1, -1), 0);
        rw_error_raise(rw_error(ErrorContext::general, RwMessage::write_error));
        message = sm_rw_error_message() ? sm_rw_error_message() : "";
    });
    EXPECT_NE(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
    EXPECT_THAT(message, HasSubstr("Report File: "));
    EXPECT_THAT(message, HasSubstr("Error writing file."));
    while (current_screen && current_screen->name == rw_viewer_screen) sm_rw_view_menu("file_exit");
    while (sm_keyhit(0)) sm_getkey();
}

// An existing file that the user will not have replaced cancels a save, a save as PDF or a print to file alike:
// nothing is written, and the warning "Output canceled." is told where warnings are shown, as for a run whose output
// file the user will not have replaced. A file box or screen left without a name cancels the output without a word.
TEST_F(ViewerTest, AFileTheUserWillNotReplaceCancelsEveryOutputWithAWarning) {
    const std::string kept = directory.path() + "/kept.out";
    rw_print_settings.driver = rw_plain_text_printer;
    rw_print_settings.print_to_file = true;
    const ScopeExit reset([] { rw_print_settings = {}; });
    struct Command {
        const char* name;
        int confirm;  // the key that takes the file named
        std::function<void()> run;
        std::function<void()> leave;  // leaves its file box or screen without a name
    };
    const auto cancel_screen = [this] { terminal.type("unnamed.out").press({TAB, TAB}).press(XMIT); };
    const std::vector<Command> commands = {
        {"save", NL, [] { sm_rw_view_menu("file_save"); }, [this] { terminal.press(EXIT); }},
        {"save as PDF", NL, [] { sm_rw_view_menu("file_save_pdf"); }, [this] { terminal.press(EXIT); }},
        {"print to file", XMIT, [] { sm_rw_view_print(); }, cancel_screen},
    };
    // The number of times each command told of the canceled output: the file refused, or else no file named.
    const auto refuse_each = [&](bool named = true) {
        std::vector<std::ptrdiff_t> told;
        for (const Command& command : commands) {
            ScratchDirectory::write(kept, "kept");
            messages.clear();
            if (named)
                terminal.type(kept).press(command.confirm).type("n");
            else
                command.leave();
            command.run();
            EXPECT_EQ(read_file(kept).value_or(""), "kept") << command.name;
            EXPECT_THAT(terminal.status_line(), testing::StartsWith("Page ")) << command.name;
            told.push_back(std::ranges::count_if(messages, [](const std::string& message) {
                return message.find("Output canceled.") != std::string::npos;
            }));
        }
        return told;
    };

    std::vector<std::ptrdiff_t> told_in_run;
    std::vector<std::ptrdiff_t> told_unnamed;
    terminal.press(SPGU).then([&] {
        told_in_run = refuse_each();
        told_unnamed = refuse_each(false);
    });
    EXPECT_EQ(sm_rw_runreport("names view showwarnings lines=2 topmargin=0 bottommargin=0"), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    EXPECT_THAT(told_in_run, testing::ElementsAre(1, 1, 1)) << "save, save as PDF, print to file";
    EXPECT_THAT(told_unnamed, testing::ElementsAre(0, 0, 0)) << "save, save as PDF, print to file";
    while (current_screen && current_screen->name == rw_viewer_screen) sm_rw_view_menu("file_exit");
    while (sm_keyhit(0)) sm_getkey();

    // Where warnings are not shown, nothing is told.
    ASSERT_EQ(sm_rw_play_metafile((stored() + " view").c_str()), 0);
    while (sm_keyhit(0)) sm_getkey();
    EXPECT_THAT(refuse_each(), testing::ElementsAre(0, 0, 0)) << "save, save as PDF, print to file";
}

// The pages of a PDF document, by its page objects.
int pdf_pages(const std::string& path) {
    const std::string pdf = read_file(path).value_or("");
    int pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

// A save, a PDF and a print asked while a live run has written only its first page (the user typed them right behind
// the key that showed the report) hold the whole document: they are done once the run has written all of it.
TEST_F(ViewerTest, WhatIsSavedOrPrintedWhileALiveRunWritesIsTheWholeDocument) {
    const std::string saved = directory.path() + "/saved.rwm";
    const std::string pdf = directory.path() + "/saved.pdf";
    const std::string printed = directory.path() + "/printed.txt";
#ifndef _WIN32
    // Windows finds the plug-in beside the program.
    const ScopedValue plugin(rw_pdf_library, dist_dir() + "/ThvPDF32.dll");
#endif
    rw_print_settings.driver = rw_plain_text_printer;
    rw_print_settings.spool_file = printed;
    rw_print_settings.pipe_output = 0;
    int pages_when_asked = 0;
    terminal.press(SPGU).then([&] {
        pages_when_asked = rw_viewer_current().last_page;
        terminal.type(saved).press(NL);
        EXPECT_EQ(rw_viewer_command("file_save"), 0);
        terminal.type(pdf).press(NL);
        EXPECT_EQ(rw_viewer_command("file_save_pdf"), 0);
        EXPECT_EQ(sm_rw_view_print(), 0);
    });
    EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    rw_print_settings = {};
    EXPECT_EQ(pages_when_asked, 1);
    const std::unique_ptr<rw_metafile_reader> copy = rw_metafile_reader::open(saved);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->page_count(), 5);
    EXPECT_EQ(pdf_pages(pdf), 5);
    const std::string text = read_file(printed).value_or("");
    EXPECT_THAT(text, HasSubstr("Anna"));
    EXPECT_THAT(text, HasSubstr("Emil")) << "the last page";
    const rw_viewer_view view = rw_viewer_current();
    EXPECT_EQ(view.last_page, 5);
    EXPECT_EQ(view.current_page, 2) << "the page turned to while the run wrote";
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();

    // Closed before the run has written the document, the viewer saves the pages written so far as it goes, and the
    // run stops.
    const std::string part = view_saving_as_the_run_writes(EXIT);
    const std::unique_ptr<rw_metafile_reader> written = rw_metafile_reader::open(part);
    ASSERT_TRUE(written);
    EXPECT_GE(written->page_count(), 1);
    EXPECT_LT(written->page_count(), 5);
    EXPECT_EQ(rw_viewer_current().last_page, 0) << "the document is let go";
    while (sm_keyhit(0)) sm_getkey();
}

// Prints asked while a live run writes keep what was chosen for each as it was asked: two prints with their own page
// ranges and spool files, and a print to the file named as it was asked, are made at the run's end each as chosen,
// whatever the settings hold by then. A print to a file whose name is cancelled waits for nothing, and the other
// prints are made all the same.
TEST_F(ViewerTest, PrintsAskedWhileALiveRunWritesEachKeepWhatWasChosenForThem) {
    const std::string first = directory.path() + "/first.txt";
    const std::string third = directory.path() + "/third.txt";
    const std::string to_file = directory.path() + "/to_file.txt";
    const std::string cancelled = directory.path() + "/cancelled.txt";
    const std::string later = directory.path() + "/later.txt";
    rw_print_settings.driver = rw_plain_text_printer;
    rw_print_settings.pipe_output = 0;
    int pages_when_asked = 0;
    bool file_screen_asked = false;
    terminal.press(SPGU).then([&] {
        pages_when_asked = rw_viewer_current().last_page;
        rw_print_settings.use_range = true;
        rw_print_settings.spool_file = first;
        rw_print_settings.from_page = rw_print_settings.to_page = 1;
        EXPECT_EQ(sm_rw_view_print(), 0);
        rw_print_settings.spool_file = third;
        rw_print_settings.from_page = rw_print_settings.to_page = 3;
        EXPECT_EQ(sm_rw_view_print(), 0);
        // Asked for its file at once; the name is kept for it.
        rw_print_settings.print_to_file = true;
        rw_print_settings.use_range = false;
        terminal.then([&] { file_screen_asked = current_screen && current_screen->name == "rwviewfn"; })
            .type(to_file)
            .press(XMIT);
        EXPECT_EQ(sm_rw_view_print(), 0);
        terminal.type(cancelled).press(EXIT);
        EXPECT_EQ(sm_rw_view_print(), 0);
        // What the settings hold once the run has ended serves none of them.
        rw_print_settings.print_to_file = false;
        rw_print_settings.spool_file = later;
        rw_print_settings.from_page = rw_print_settings.to_page = 5;
    });
    EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    rw_print_settings = {};
    EXPECT_EQ(pages_when_asked, 1);
    EXPECT_TRUE(file_screen_asked) << "the output file is asked for as the print is";
    const std::string page_one = read_file(first).value_or("<none>");
    EXPECT_THAT(page_one, HasSubstr("Anna"));
    EXPECT_THAT(page_one, testing::Not(HasSubstr("Chloe")));
    const std::string page_three = read_file(third).value_or("<none>");
    EXPECT_THAT(page_three, HasSubstr("Chloe"));
    EXPECT_THAT(page_three, testing::Not(HasSubstr("Anna")));
    EXPECT_THAT(read_file(to_file).value_or("<none>"), testing::AllOf(HasSubstr("Anna"), HasSubstr("Emil")))
        << "all pages, once written";
    EXPECT_FALSE(std::filesystem::exists(cancelled));
    EXPECT_FALSE(std::filesystem::exists(later));
    EXPECT_THAT(messages, testing::IsEmpty());
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();
}
// A stored document opened while a save waits for the run: the save is made first, of the pages written so far, and
// a file that is no document changes nothing, the save still waiting for the run. The stored document is not said to
// be running.
TEST_F(ViewerTest, WhatWaitsForTheRunIsMadeAsTheUserOpensAnotherDocument) {
    const std::string path = stored();
    const std::string junk = directory.path() + "/junk.rwm";
    directory.write("junk.rwm", "no document");
    const std::string part = directory.path() + "/part.rwm";
    const std::string whole = directory.path() + "/whole.rwm";
    terminal.press(SPGU).then([&] {
        terminal.type(whole).press(NL);
        EXPECT_EQ(rw_viewer_command("file_save"), 0);
        terminal.type(junk).press(NL).press(NL);
        EXPECT_EQ(rw_viewer_command("file_open"), 0);
        EXPECT_FALSE(std::filesystem::exists(whole)) << "the save still waits";
    });
    EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
    while (sm_keyhit(0)) sm_getkey();
    const std::unique_ptr<rw_metafile_reader> copy = rw_metafile_reader::open(whole);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->page_count(), 5);

    terminal.press(SPGU).then([&] {
        terminal.type(part).press(NL);
        EXPECT_EQ(rw_viewer_command("file_save"), 0);
        terminal.type(path).press(NL);
        EXPECT_EQ(rw_viewer_command("file_open"), 0);
        EXPECT_EQ(rw_viewer_current().title_suffix, "") << "no run writes it";
    });
    EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
    while (sm_keyhit(0)) sm_getkey();
    const std::unique_ptr<rw_metafile_reader> written = rw_metafile_reader::open(part);
    ASSERT_TRUE(written);
    EXPECT_GE(written->page_count(), 1);
    EXPECT_LT(written->page_count(), 5);
    EXPECT_THAT(rw_viewer_current().file_name, testing::EndsWith("names.rwm")) << "the document opened";
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();
}

// The file that a waiting save overwrites, opened while the run writes: the save is made first, and the document
// opened is the copy of the pages written so far, not the file as it was.
TEST_F(ViewerTest, TheFileAWaitingSaveOverwritesOpensAsSaved) {
    const std::string path = stored(" lines=2 topmargin=0 bottommargin=0");
    ASSERT_EQ(rw_metafile_reader::open(path)->page_count(), 5);
    rw_viewer_view opened;
    terminal.press(SPGU).then([&] {
        // The name, then Yes to overwrite it.
        terminal.type(path).press(NL).press(NL);
        EXPECT_EQ(rw_viewer_command("file_save"), 0);
        terminal.type(path).press(NL);
        EXPECT_EQ(rw_viewer_command("file_open"), 0);
        opened = rw_viewer_current();
    });
    EXPECT_EQ(sm_rw_runreport("names view lines=2 topmargin=0 bottommargin=0"), 0);
    while (sm_keyhit(0)) sm_getkey();
    const std::unique_ptr<rw_metafile_reader> saved = rw_metafile_reader::open(path);
    ASSERT_TRUE(saved);
    EXPECT_LT(saved->page_count(), 5) << "the pages written when the file was opened";
    EXPECT_THAT(opened.file_name, testing::EndsWith("names.rwm"));
    EXPECT_FALSE(opened.temporary);
    EXPECT_EQ(opened.last_page, saved->page_count());
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();
}

TEST_F(ViewerTest, PrintingGoesThroughTheTextDriverToTheSpoolCommand) {
    const std::string path = stored();
    const std::string spool_file = directory.path() + "/printed.txt";
    rw_print_settings.driver = rw_plain_text_printer;
    rw_print_settings.spool_file = spool_file;
    rw_print_settings.spool_command = "lpr -P office";
    rw_print_settings.pipe_output = 0;
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    terminal.commands.clear();
    terminal.status_at_commands.clear();
    EXPECT_EQ(sm_rw_view_print(), 0);
    EXPECT_THAT(terminal.status_line(), testing::StartsWith("Sent to the printer")) << "the job has gone";
    const std::string printed = read_file(spool_file).value_or("<none>");
    EXPECT_THAT(printed, HasSubstr("Anna"));
    EXPECT_THAT(printed, HasSubstr("Emil"));
    ASSERT_EQ(terminal.commands.size(), 1u);
    EXPECT_THAT(terminal.commands[0], testing::StartsWith("lpr -P office "));
    EXPECT_THAT(terminal.commands[0], HasSubstr("printed.txt"));
    ASSERT_EQ(terminal.status_at_commands.size(), 1u);
    EXPECT_THAT(terminal.status_at_commands[0], testing::StartsWith("Sending output...")) << "while the command runs";
    rw_print_settings.spool_command.reset();
    rw_print_settings.spool_file.reset();
    rw_print_settings.driver.reset();
}

// The print dialog as its user fills it in: a page range, printed through the spool command once the dialog has
// closed and the viewer hears the print key.
TEST_F(ViewerTest, ThePrintDialogTypedIntoPrintsThePagesChosen) {
    const std::string path = stored();
    const std::string spool_file = directory.path() + "/printed.txt";
    rw_print_settings.spool_file = spool_file;
    rw_print_settings.spool_command = "lpr -P office";
    rw_print_settings.pipe_output = 0;
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    terminal.commands.clear();
    std::string dialog;
    terminal.then([&] { dialog = terminal.text(); })
        .press(TAB)
        .press(DARR)
        .press(' ')
        .press(TAB)
        .type("2")
        .press(TAB)
        .type("2")
        .press(XMIT);
    EXPECT_EQ(sm_rw_view_printer_dialog("print"), 0);
    EXPECT_THAT(dialog, HasSubstr("Generic Printer"));
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen) << "the dialog has closed";
    // The viewer prints once it reads the key the dialog left; the user closes it when that is done.
    std::string printed;
    terminal.then([&] { printed = read_file(spool_file).value_or("<none>"); }).press(EXIT);
    work();
    EXPECT_TRUE(rw_print_settings.use_range);
    EXPECT_EQ(rw_print_settings.from_page, 2);
    EXPECT_EQ(rw_print_settings.to_page, 2);
    EXPECT_THAT(printed, HasSubstr("Dora"));
    EXPECT_THAT(printed, testing::Not(HasSubstr("Anna")));
    EXPECT_EQ(terminal.commands.size(), 1u);
    rw_print_settings = {};
}

// In Windows printing mode the print dialogs start on what prints. Asked from the viewer, that is the page on show's
// paper and orientation, which its print keeps; asked with no document, or from over the viewer as the run-report
// dialog's Printer Setup is, portrait, in which the next run is laid out unless it asks for landscape, on the paper
// the next run takes. A paper handed back as the dialog showed it leaves the next runs theirs; a choice that does not
// print is told.
TEST_F(ViewerTest, ThePrinterDialogsStartOnWhatPrintsAndTellAChoiceThatIsNotUsed) {
    rw_print_settings = {};
    const ScopeExit reset([] { rw_print_settings = {}; });
    const std::string path = stored(std::string(small_pages) + " paper_size=8.5x11in");
    static rw_print_request_rec shown;
    static std::function<void(rw_print_request_rec&)> choose;
    const ScopedValue dialogs(
        rw_gui_hook, +[](GuiOp op, void*, void* data) {
            if (op != GuiOp::print_dialog) return 0;
            auto& request = *static_cast<rw_print_request_rec*>(data);
            shown = request;
            if (choose) choose(request);
            return 1;
        });
    rw_print_settings.windows_printing = true;
    const auto open_viewer = [&] { ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0); };
    const auto landscape = [](rw_print_request_rec& request) { request.orientation = 1; };
    struct Case {
        const char* road;
        std::function<void()> open;
        std::function<void(rw_print_request_rec&)> choose;
        const char* paper_shown;  // the next runs' when null
        const char* told;         // null for nothing
        const char* next_runs_paper;
    };
    const char* a4 = "210 x 297mm (A4)";
    const char* legal = "8.5 x 14in (Legal)";
    const char* next_run_in_portrait =
        "The orientation chosen is not used: a report prints as it is laid out, in portrait unless it asks for "
        "landscape.";
    const Case cases[] = {
        {"from the viewer, handed back as shown", open_viewer, nullptr, "8.5 x 11in (Letter)", nullptr, a4},
        {"from the viewer, Legal in landscape chosen", open_viewer,
         [](rw_print_request_rec& request) {
             request.paper = "8.5 x 14in (Legal)";
             request.orientation = 1;
         },
         "8.5 x 11in (Letter)",
         "The paper and orientation chosen are not used for this document: a report prints as it is laid out, and this "
         "page is laid out "
         "on 8.5 x 11in (Letter) in portrait.",
         legal},
        {"from the viewer, A4 chosen", open_viewer,
         [](rw_print_request_rec& request) { request.paper = "210 x 297mm (A4)"; }, "8.5 x 11in (Letter)",
         "The paper chosen is not used for this document: a report prints as it is laid out, and this page is laid out "
         "on 8.5 x 11in "
         "(Letter).",
         a4},
        {"from the run-report dialog over the viewer, landscape chosen",
         [&] {
             open_viewer();
             ASSERT_EQ(sm_r_window("brwbin", 2, 2), 0);
         },
         landscape, nullptr, next_run_in_portrait, a4},
        {"with no document, landscape chosen", [] {}, landscape, nullptr, next_run_in_portrait, a4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        rw_print_settings.paper_size = "Custom";
        rw_print_settings.custom_paper_size = a4;
        rw_print_settings.orientation = 1;
        ASSERT_NO_FATAL_FAILURE(c.open());
        choose = c.choose;
        messages.clear();
        EXPECT_EQ(sm_rw_view_printer_dialog("setup"), 0);
        EXPECT_EQ(shown.paper, c.paper_shown ? c.paper_shown : a4);
        EXPECT_EQ(shown.orientation, 0);
        EXPECT_EQ(messages, c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{});
        EXPECT_EQ(rw_print_settings.custom_paper_size, c.next_runs_paper);
        while (current_screen && sm_close_screen() == 0) {
        }
    }
    choose = nullptr;
}

// The printer set-up, page set-up and output file screens keep what is typed into them.
TEST_F(ViewerTest, TheSetUpScreensKeepWhatIsTypedIntoThem) {
    rw_print_settings.pipe_output = 1;
    terminal.press(FERA).type("Office Laser").press(TAB).type("office.dev").press(TAB).type("out.ps");
    terminal.press(TAB).type("lpr").press(XMIT);
    EXPECT_EQ(sm_rw_view_printer_dialog("setup"), 0);
    EXPECT_EQ(rw_print_settings.driver, "Office Laser");
    EXPECT_EQ(rw_print_settings.device_file, "office.dev");
    EXPECT_EQ(rw_print_settings.spool_file, "out.ps");
    EXPECT_EQ(rw_print_settings.spool_command, "lpr");
    EXPECT_EQ(rw_print_settings.pipe_output, 0) << "the screen switches pipe output off";
    EXPECT_EQ(rw_print_settings.output_driver, "postscript");

    // A4, landscape, duplex along the short edge, a margin of an inch on the left.
    terminal.press(FERA).type("210 x 297mm (A4)").press({TAB, TAB, TAB}).press(' ');
    terminal.press({TAB, TAB, TAB, TAB}).press(' ').press(TAB).type("1in").press(XMIT);
    EXPECT_EQ(sm_rw_view_page_setup(), 0);
    EXPECT_EQ(rw_print_settings.paper_size, "210 x 297mm (A4)");
    EXPECT_EQ(rw_print_settings.orientation, 1);
    EXPECT_EQ(rw_print_settings.duplex, 3);
    EXPECT_EQ(rw_print_settings.left_margin, "1in");
    // With no document on show it serves the next runs, which are laid out in portrait unless they ask for landscape.
    EXPECT_THAT(messages, testing::ElementsAre("The orientation chosen is not used: a report prints as it is laid out, "
                                               "in portrait unless it asks for landscape."));
    rw_page_spec page = rw_print_default_page();
    rw_layout_to_twips(page, 144, 240);
    EXPECT_EQ(page.orientation, 1);
    EXPECT_EQ(page.left, 1440);
    EXPECT_NEAR(page.page_width, 210 * 1440 / 25.4, 2);

    // Printed to a file: the output screen asks for its name.
    rw_print_settings = {};
    rw_print_settings.print_to_file = true;
    const std::string path = stored();
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    const std::string typed = directory.path() + "/typed.txt";
    terminal.type(typed).press(XMIT);
    EXPECT_EQ(sm_rw_view_print(), 0);
    EXPECT_THAT(read_file(typed).value_or("<none>"), testing::AllOf(HasSubstr("Anna"), HasSubstr("Dora")));
    terminal.press(EXIT);
    work();
    rw_print_settings = {};
}

// A page set-up changed over a document on show leaves the document as its run laid it out, and says so; the next
// report viewed takes the set-up's margin, in portrait, as it does not ask for landscape. What the set-up leaves as
// it was, or what it is cancelled over, is not told.
TEST_F(ViewerTest, APageSetUpOverADocumentServesTheNextReportInItsOwnOrientation) {
    rw_print_settings = {};
    const std::string path = stored();
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    sm_rw_view_update();
    // A4; from the paper, the landscape button three fields on, the left margin five further.
    terminal.press(FERA).type("210 x 297mm (A4)").press({TAB, TAB, TAB}).press(' ');
    terminal.press({TAB, TAB, TAB, TAB, TAB}).type("1in").press(XMIT);
    EXPECT_EQ(sm_rw_view_page_setup(), 0);
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen);
    EXPECT_EQ(rw_print_settings.orientation, 1);
    EXPECT_EQ(rw_print_settings.left_margin, "1in");
    EXPECT_EQ(rw_viewer_metafile()->info(MetaInfo::orientation), 0) << "the document keeps its own";
    EXPECT_THAT(messages, testing::ElementsAre("The paper, margins and orientation chosen are not used for this "
                                               "document: a report prints as it is laid out, and this page is laid "
                                               "out on 215.9 x 16.9 mm in portrait."));
    messages.clear();
    terminal.press(XMIT);
    EXPECT_EQ(sm_rw_view_page_setup(), 0);
    terminal.press({TAB, TAB, TAB, TAB, TAB, TAB, TAB, TAB}).type("2in").press(EXIT);
    EXPECT_EQ(sm_rw_view_page_setup(), 0);
    EXPECT_THAT(messages, testing::IsEmpty());
    EXPECT_EQ(rw_print_settings.left_margin, "1in");

    terminal.press(EXIT);
    work();
    EXPECT_EQ(sm_rw_runreport("names view"), 0);
    while (sm_keyhit(0)) sm_getkey();
    ASSERT_TRUE(rw_viewer_metafile());
    EXPECT_EQ(rw_viewer_metafile()->info(MetaInfo::left), 1440);
    EXPECT_NEAR(rw_viewer_metafile()->info(MetaInfo::page_width), 210 * 1440 / 25.4, 2) << "on A4";
    EXPECT_EQ(rw_viewer_metafile()->info(MetaInfo::orientation), 0);
    terminal.press(EXIT);
    work();
    rw_print_settings = {};
}

// A duplex chosen over a document whose pages are laid out single-sided is not used for it, and the set-up says so.
TEST_F(ViewerTest, APageSetUpTellsADuplexThatTheDocumentDoesNotUse) {
    rw_print_settings = {};
    const std::string path = stored(std::string(small_pages) + " simplex");
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    // From the paper, duplex along the short edge seven fields on.
    terminal.press({TAB, TAB, TAB, TAB, TAB, TAB, TAB}).press(' ').press(XMIT);
    EXPECT_EQ(sm_rw_view_page_setup(), 0);
    EXPECT_EQ(rw_print_settings.duplex, 3);
    EXPECT_THAT(messages, testing::ElementsAre("The duplex chosen is not used for this document: a report prints as it "
                                               "is laid out."));
    terminal.press(EXIT);
    work();
    rw_print_settings = {};
}

// Cancel on the output file screen closes it and prints nothing.
TEST_F(ViewerTest, CancelOnTheOutputFileScreenPrintsNothing) {
    rw_print_settings = {};
    rw_print_settings.print_to_file = true;
    const std::string path = stored();
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    const std::string typed = directory.path() + "/cancelled.txt";
    terminal.type(typed).press({TAB, TAB}).press(XMIT);
    sm_rw_view_print();
    EXPECT_FALSE(std::filesystem::exists(typed));
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen);
    EXPECT_THAT(messages, testing::IsEmpty());
    terminal.press(EXIT);
    work();
    rw_print_settings = {};
}

// The Cancel button of each dialog closes it, as Escape does.
TEST_F(ViewerTest, CancelClosesTheDialogs) {
    for (const char* dialog : {"brwbin", "brwargs", "rwviewfn", "rwviewgo", "rwviewpd", "rwviewps", "rwviewpl"}) {
        ASSERT_EQ(sm_r_window(dialog, 0, 0), 0) << dialog;
        terminal.then([] { sm_n_gofield("cancel_button"); }).press(XMIT);
        rw_modal_loop();
        EXPECT_TRUE(terminal.script_finished()) << dialog;
        EXPECT_TRUE(!current_screen || current_screen->name != dialog) << dialog << " stays open";
        EXPECT_THAT(messages, testing::IsEmpty()) << dialog;
        messages.clear();
        while (current_screen && sm_close_screen() == 0) {
        }
    }
}

// A window that the report menu opens runs its AUTO control string as the AUTO key's action, as the dialogue loop
// runs it, and then the keys read in it as theirs.
TEST_F(ViewerTest, AWindowOfTheReportMenuRunsItsAutoAsThatKeysAction) {
    std::vector<int>& seen = install_key_notes(0);
    define_screen("greeting", R"(
        [keys]
        AUTO = "^note_key"
        PF5 = "^note_key"
    )");
    terminal.press(PF5).press(EXIT);
    rw_browse_menu("greeting");
    EXPECT_TRUE(terminal.script_finished());
    EXPECT_THAT(seen, testing::ElementsAre(AUTO, PF5));
}

// The arguments window keeps what OK left in it and shows it again the next time it opens, quotes and all.
TEST_F(ViewerTest, TheArgumentsWindowShowsTheArgumentsItKept) {
    terminal.then([] {
        sm_i_putfield("args", 1, "5");
        sm_i_putfield("args", 2, "say \"hi\"");
        sm_n_gofield("ok_button");
    });
    terminal.press(XMIT);
    rw_browse_menu("brwargs");
    std::vector<std::string> shown;
    terminal.then([&] {
        for (int occurrence = 1; occurrence <= 2; ++occurrence) {
            const char* text = sm_i_fptr("args", occurrence);
            shown.emplace_back(text ? text : "");
        }
    });
    terminal.press(EXIT);
    rw_browse_menu("brwargs");
    EXPECT_TRUE(terminal.script_finished());
    EXPECT_THAT(shown, testing::ElementsAre("5", "say \"hi\""));
}

// The report file chosen in the run-report dialog's file box goes into its field with the current directory in front,
// whatever the directory's length; a name that the field cannot hold whole is refused, and the user told.
TEST_F(ViewerTest, TheRunReportDialogsBrowseTakesTheDirectoryWholeOrRefusesTheName) {
    display_hook = [](unsigned code, int, void* request) {
        if (code == PX_EV_MSGLINE_FORWARD_C02.code) static_cast<FileDialogRequest*>(request)->file = "r.rpt";
        return 0;
    };
    const ScopeExit no_display([] { display_hook = nullptr; });
    ASSERT_EQ(sm_r_window("brwbin", 0, 0), 0);
    const std::filesystem::path home = std::filesystem::current_path();
    const ScopeExit back_home([&home] { std::filesystem::current_path(home); });
    // Of that length, made of directories below the scratch directory, or the scratch directory itself.
    const auto go_to_directory_of_length = [&home](size_t length) {
        std::string path = home.string();
        while (path.size() + 1 < length)
            path += "/" + std::string(std::min<size_t>(length - path.size() - 1, 200), 'd');
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
        return *rt_getcwd_alloc();  // as the system spells it
    };
    struct Case {
        size_t length;
        bool taken;
    };
    std::vector<Case> cases = {{0, true}, {249, true}, {250, false}};
#ifndef _WIN32
    cases.push_back({600, false});  // longer than the window system's paths
#endif
    for (const auto& [length, taken] : cases) {
        const std::string directory = go_to_directory_of_length(length);
        sm_n_putfield("smrwfile", "before");
        messages.clear();
        EXPECT_EQ(sm_rw_browse_filebox("*.rpt", "Report File"), 0);
        EXPECT_STREQ(sm_n_fptr("smrwfile"), taken ? (directory + "/r.rpt").c_str() : "before") << length;
        // The report file itself does not open, and says so as the list of its reports is made.
        EXPECT_EQ(std::ranges::count(messages, std::string(sm_msg_get(SM_NOFILE))), taken ? 0 : 1) << length;
    }
}

// The run-report dialog runs a report with a quoted argument as typed.
TEST_F(ViewerTest, TheRunReportDialogPassesAQuotedArgument) {
    rw_browse_state& kept = rw_browse_kept();
    kept = {.file = "names", .report = "(main)", .args = {"1", "\\\"say hi\\\""}, .no_warnings = false, .send = 1};
    EXPECT_EQ(sm_rw_browse_start(0), 0) << (sm_rw_error_message() ? sm_rw_error_message() : "");
    EXPECT_THAT(messages, testing::IsEmpty());
    kept = {};
}

// A report name with a blank, which the invocation would cut to another report's name, is refused with the run's error
// and nothing runs.
TEST_F(ViewerTest, TheRunReportDialogRefusesAReportNameWithABlank) {
    rw_browse_state& kept = rw_browse_kept();
    kept = {.file = "names", .report = "names list", .args = {}, .no_warnings = false, .send = 1};
    const int windows = sm_wcount();
    EXPECT_EQ(sm_rw_browse_start(0), -1);
    ASSERT_THAT(messages, testing::SizeIs(1));
    EXPECT_THAT(messages[0], testing::AllOf(HasSubstr("names list"), HasSubstr("Named report not found.")));
    EXPECT_EQ(sm_wcount(), windows) << "no report screen, no viewer";
    kept = {};
}

// A printed run from the run-report dialog whose KPL, at Bernd's row, jumps to a form, which closes the report's
// screen, and then opens the dialog again. The dialog's own steps (filling its list of reports as it opens, refusing a
// report name it cannot pass on) clear the error state, and the run stops at that row all the same: it prints no later
// row, nor writes one into the form's field of the same name.
TEST_F(ViewerTest, ARunFromTheDialogWhoseScreenWentStopsThoughTheDialogClearsTheErrors) {
    define_screen("elsewhere", R"(field = [{name = "cname", line = 0, column = 0, length = 10}])");
    define_report("jumping",
                  "kpl = '''\nproc at_row\n    if cname == \"Bernd\"\n    {\n"
                  "        call sm_jform(\"elsewhere\")\n        call sm_rw_browse_menu(\"brwbin\")\n"
                  "    }\n    return 0\n'''\n" +
                      cname_field +
                      row_area_report("query = \"select cname from customers order by cname\"\n"
                                      "print = [{area = \"row\"}, {kpl_call = \"at_row()\"}]\n"));
    const std::string spool_file = directory.path() + "/printed.txt";
    rw_print_settings.driver = rw_plain_text_printer;
    rw_print_settings.spool_file = spool_file;
    rw_print_settings.spool_command = "lpr";
    rw_print_settings.pipe_output = 0;
    const ScopeExit forget([] {
        rw_print_settings = {};
        rw_browse_kept() = {};
    });
    struct Case {
        const char* what;
        std::function<void()> then;  // in the dialog opened at Bernd's row, before its key
        int key;
        int messages;
    };
    const Case cases[] = {
        {"the dialog cancelled", [] {}, EXIT, 0},
        {"a report name refused", [] { sm_n_putfield("smrwrpt", "names list"); }, XMIT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rw_browse_kept() = {.file = "jumping", .report = "(main)", .args = {}, .no_warnings = false, .send = 2};
        std::filesystem::remove(spool_file);
        messages.clear();
        terminal.commands.clear();
        // The dialog opens on its Run button: Enter runs the report.
        terminal.press(XMIT).then(c.then).press(c.key);
        rw_browse_menu("brwbin");
        EXPECT_TRUE(terminal.script_finished());
        ASSERT_THAT(messages, testing::SizeIs(c.messages));
        if (c.messages) {
            EXPECT_THAT(messages[0], HasSubstr("Named report not found."));
        }
        const std::string printed = read_file(spool_file).value_or("<none>");
        EXPECT_THAT(printed, HasSubstr("Bernd"));
        EXPECT_THAT(printed, testing::Not(HasSubstr("Chloe"))) << "printed on after its screen went";
        EXPECT_EQ(terminal.commands.size(), 1u);
        EXPECT_EQ(rw_error_lowest_class(), 0);
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, "elsewhere");
        EXPECT_STREQ(sm_n_fptr("cname"), "");
        sm_close_screen();
    }
}

TEST_F(ViewerTest, TheReportMenuComesBeforeTheWindowMenu) {
    // As the program starts: the system menus first, then the report writer.
    ASSERT_EQ(sm_mnscript_load(MNL_APPLIC, "smsysmen"), 0);
    rw_report_menu_start();
    const int items = sm_menu_get_int(MNL_APPLIC, "smsysmen", "sm_main_menu", MN_NUM_ITEMS);
    ASSERT_GE(items, 2);
    EXPECT_STREQ(sm_mnitem_get_str(MNL_APPLIC, "smsysmen", "sm_main_menu", items - 2, MNI_LABEL), "Report");
    EXPECT_STREQ(sm_mnitem_get_str(MNL_APPLIC, "smsysmen", "sm_main_menu", items - 2, MNI_SUBMENU), "smrwapp");
}

TEST_F(ViewerTest, TheCharacterDisplayDrawsLinesInItsLineCharactersAndCutsTextsAtThePageEdge) {
    const std::string path = directory.path() + "/lines.rwm";
    rw_page_spec layout;
    rw_layout_parse(layout, -1, -1, "20 x 10", "0", "0", "0", "0");
    rw_output_request request{.driver = "rwmetafile", .output = path, .overwrite = 1};
    request.layout = layout;
    rw_device_rec* device = rw_device_open(nullptr, request);
    ASSERT_NE(device, nullptr);
    rw_page_spec twips = layout;
    rw_layout_to_twips(twips, 144, 240);
    rw_device_set_position(device, 240, 480, twips);
    for (rw_item_ptr& item : [] {
             std::vector<rw_item_ptr> items;
             items.push_back(line_item(0, rw_line_kind::horizontal, 3));
             items.push_back(line_item(4, rw_line_kind::vertical));
             items.push_back(line_item(6, rw_line_kind::top_left));
             items.push_back(text_item(15, "abcdefghij"));
             items.push_back(text_item(25, "beyond"));
             return items;
         }()) {
        item->char_width = 144;
        item->line_height = 240;
        rw_device_put_item(device, *item, twips);
    }
    rw_device_operation(device, &twips, DriverOp::line_end);
    rw_device_close(device);

    ASSERT_EQ(rw_viewer_show_document(path, 0), 0);
    sm_rw_view_update();
    std::vector<std::pair<int, std::string>> shown;
    for (const auto& label : current_screen->labels) shown.emplace_back(label->column, std::string(label->text));
    // The box string of the video file: five meeting points, then the frame's corners and sides.
    const std::string pieces = sm_pinquire(P_LINE_CHARS);
    ASSERT_GE(pieces.size(), 13u);
    EXPECT_THAT(shown, testing::UnorderedElementsAre(
                           std::pair{1, std::string(3, pieces[6])}, std::pair{5, std::string(1, pieces[8])},
                           std::pair{7, std::string(1, pieces[5])}, std::pair{16, std::string("abcd")}));
    while (sm_keyhit(0)) sm_getkey();
}

// A picture is an empty box one line lower and one column further right than a text at its place, cut at the
// page's edge; one that starts on or past the page's last line or column is not drawn.
TEST_F(ViewerTest, TheCharacterDisplayDrawsPicturesAsEmptyBoxesWithinThePage) {
    struct Case {
        int band_line;
        int column;
        int cells;
        int lines;
        std::optional<std::array<int, 4>> box;  // top, left, bottom, right
    };
    const Case cases[] = {
        {2, 3, 4, 2, std::array{4, 5, 6, 9}},
        {2, 14, 10, 20, std::array{4, 16, 10, 20}},  // cut at the page's right and bottom edge
        {8, 3, 4, 2, std::nullopt},                  // starts on the page's last line
        {2, 18, 4, 2, std::nullopt},                 // starts past the page's last column
    };
    for (const Case& c : cases) {
        const std::string path =
            directory.path() + "/picture" + std::to_string(c.band_line) + "_" + std::to_string(c.column) + ".rwm";
        rw_page_spec layout;
        rw_layout_parse(layout, -1, -1, "20 x 10", "0", "0", "0", "0");
        rw_output_request request{.driver = "rwmetafile", .output = path, .overwrite = 1};
        request.layout = layout;
        rw_device_rec* device = rw_device_open(nullptr, request);
        ASSERT_NE(device, nullptr);
        rw_page_spec twips = layout;
        rw_layout_to_twips(twips, 144, 240);
        rw_device_set_position(device, 240, c.band_line * 240, twips);
        rw_item_ptr item = picture_item(c.column, c.cells, c.lines, "logo.bmp", solid_picture(2, 2, {0, 0, 0}));
        item->char_width = 144;
        item->line_height = 240;
        rw_device_put_item(device, *item, twips);
        rw_device_operation(device, &twips, DriverOp::line_end);
        rw_device_close(device);

        ASSERT_EQ(rw_viewer_show_document(path, 0), 0);
        sm_rw_view_update();
        std::vector<std::array<int, 4>> boxes;
        for (const auto& box : current_screen->boxes) boxes.push_back({box->top, box->left, box->bottom, box->right});
        if (c.box)
            EXPECT_THAT(boxes, testing::ElementsAre(*c.box)) << c.band_line << " " << c.column;
        else
            EXPECT_THAT(boxes, testing::IsEmpty()) << c.band_line << " " << c.column;
        while (sm_keyhit(0)) sm_getkey();
    }
}

TEST_F(ViewerTest, ShowingTheRestDrawsTheLaterPagesOntoThePageOnShow) {
    const std::string path = stored();
    ASSERT_EQ(rw_viewer_show_document(path, 0), 0);
    rw_metafile_reader* metafile = rw_viewer_metafile();
    ASSERT_NE(metafile, nullptr);
    void* state = nullptr;
    ASSERT_EQ(rw_char_presenter(ViewOp::open, nullptr, &state), 0);
    ASSERT_EQ(metafile->goto_page(PageSeek::absolute, 1), 0);
    rw_char_presenter(ViewOp::show_page, metafile, state);
    EXPECT_THAT(shown_text(), testing::AllOf(HasSubstr("Anna"), testing::Not(HasSubstr("Dora"))));
    EXPECT_EQ(rw_char_presenter(ViewOp::show_rest, metafile, state), 0);
    EXPECT_THAT(shown_text(), testing::AllOf(HasSubstr("Anna"), HasSubstr("Dora")));
    EXPECT_EQ(rw_char_presenter(ViewOp::show_rest, metafile, nullptr), 0) << "no state, nothing drawn";
    rw_char_presenter(ViewOp::close, nullptr, &state);
    EXPECT_EQ(state, nullptr);
    while (sm_keyhit(0)) sm_getkey();
}

TEST(RunReportInvocation, EnclosesFileAndReportAndEscapedArgumentsAndDefaultsToView) {
    struct Case {
        rw_browse_state state;
        std::string expected;
        int send_after;
    };
    const Case cases[] = {
        {{"my reports.lib", "sales", {"1", "2"}, false, 2}, "\"'my reports.lib'!'sales'(1,2)\" print", 2},
        {{"r.lib", "(main)", {}, true, 3}, "\"'r.lib'\" nowarnings printtofile", 3},
        {{"r.lib", "", {"say \\\"hi\\\""}, false, 0}, "\"'r.lib'(say \\\"hi\\\")\" view", 1},
        {{"tab\there.lib", "x", {}, false, 1}, "\"'tab\there.lib'!'x'\" view", 1},
        {{"C:\\it\\'s\\", "x\"", {}, false, 1}, "\"'C:\\it\\\\\\'s\\\\'!'x\\\"'\" view", 1},
    };
    for (Case each : cases) {
        EXPECT_EQ(rw_browse_invocation(each.state), each.expected);
        EXPECT_EQ(each.state.send, each.send_after);
    }
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

// A window of the window system, measured in pixels, as the viewer's scrolling sees it: its size, and its scroll
// position, which follows what the viewer asks for.
struct PixelWindow {
    int width = 400;
    int height = 40;
    int scroll_y = 0;        // negated, as the window system answers it
    int scroll_x = 0;        // negated too
    std::vector<int> asked;  // scroll positions asked for, negated
};

PixelWindow* pixel_window = nullptr;
DisplayHook recording = nullptr;

int pixel_window_hook(unsigned code, int argument, void* data) {
    if (code == PX_EV_VIEWPORT_GET.code) {
        auto& window = *static_cast<WindowViewport*>(data);
        window.width = pixel_window->width;
        window.height = pixel_window->height;
        window.scroll_y = pixel_window->scroll_y;
        window.scroll_x = pixel_window->scroll_x;
        return 0;
    }
    if (code == PX_EV_VIEWPORT_SET.code) {
        pixel_window->scroll_y = static_cast<const WindowViewport*>(data)->scroll_y;
        pixel_window->scroll_x = static_cast<const WindowViewport*>(data)->scroll_x;
        pixel_window->asked.push_back(pixel_window->scroll_y);
        return 0;
    }
    return recording(code, argument, data);
}

// The graphical presenter on the recording window system: positions in fractions of a cell, scaled to the window.
class GraphicViewerTest : private ReportDatabaseStart, public NoticeSessionTest {
protected:
    GraphicViewerTest() {
        rw_view_hook = rw_graphic_presenter;
        dm_dbi_init_2();
        dm_init("kdb", kdbdrv_support, DM_DEFAULT_CASE, "");
        EXPECT_EQ(rw_init(), 0);
        for (const char* statement :
             {"engine kdb", "declare s connection with database='@system'", "sql create database shop",
              "close connection s", "declare c connection with database='shop'",
              "sql create table customers (cname char(10))", "sql insert into customers values ('Anna')"})
            EXPECT_EQ(dm_dbms(statement), 0) << statement;
        define_report("names", name_list);
    }
    ~GraphicViewerTest() override {
        if (pixel_window) {
            display_hook = recording;
            pixel_window = nullptr;
        }
        while (current_screen && sm_close_screen() == 0) {
        }
        rw_view_hook = nullptr;
    }

    // Where the label of that text begins, in cells; -1 when no label shows it.
    double column_of(std::string_view text) {
        if (!current_screen) return -1;
        for (const auto& label : current_screen->labels)
            if (std::string_view(label->text).starts_with(text))
                return sm_prop_get_dbl(obj_id_of(*label), PR_GUI_START_COLUMN);
        return -1;
    }

    // Shows the metafile at actual size in `window`, whose size and scroll position the viewer's scrolling reads and
    // sets from then on until the test ends.
    void view_at_actual_size_in(PixelWindow& window, const std::string& path, CalledFrom = {}) {
        ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
        ASSERT_EQ(sm_rw_view_menu("view_actsize"), 0);
        sm_rw_view_update();
        while (sm_keyhit(0)) sm_getkey();
        pixel_window = &window;
        recording = display_hook;
        display_hook = pixel_window_hook;
    }

    ScratchDirectory directory;
};

TEST_F(GraphicViewerTest, WholePageScalesToTheWindowAndActualSizeDoesNot) {
    const std::string path = directory.path() + "/names.rwm";
    ASSERT_EQ(sm_rw_runreport(("names driver=rwmetafile overwrite output=" + path).c_str()), 0);
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    EXPECT_EQ(rw_viewer_current().zoom_mode, static_cast<int>(ViewCommand::whole_page));
    sm_rw_view_update();
    const double whole = column_of("Anna");
    ASSERT_GE(whole, 0) << "the page shows";
    EXPECT_EQ(rw_view_hook(ViewOp::is_whole_page, nullptr, nullptr), 1);

    ASSERT_EQ(sm_rw_view_menu("view_actsize"), 0);
    sm_rw_view_update();
    while (sm_keyhit(0)) sm_getkey();
    EXPECT_GT(column_of("Anna"), whole) << "a window too small for the page still shows it, smaller";
    EXPECT_EQ(rw_view_hook(ViewOp::is_whole_page, nullptr, nullptr), 0);
    // The page's frame: four lines copied from the templates, which stay hidden.
    int shown = 0;
    int hidden = 0;
    for (const auto& box : current_screen->boxes) (box->hidden == HiddenState::shown ? shown : hidden) += 1;
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(hidden, 4);
}

// Shown whole, a page is scaled by the side that fills the window first and centred across the other, in the room
// the window has less its scroll bars' and a cell's offset; a window too small for any room still shows the page, at
// a scale above nothing.
TEST_F(GraphicViewerTest, AWholePageFillsTheWindowByItsLongerSideAndIsCentredAcrossTheOther) {
    struct Case {
        const char* paper;
        int window;  // width and height, in pixels
        bool tall;
    };
    constexpr int cell = 8;  // the recording display's cell width, the page's offset from the window's edges
    for (const Case& c : {Case{"5 x 10in", 400, true}, Case{"10 x 5in", 400, false}, Case{"5 x 10in", 10, true}}) {
        SCOPED_TRACE(std::string(c.paper) + " in " + std::to_string(c.window));
        const std::string path = directory.path() + "/fit.rwm";
        ASSERT_TRUE(
            write_metafile(path, c.paper, 1, 1, 240, [](rw_device_rec* device, int, int, const rw_page_spec& twips) {
                rw_output_item item = page_text(0, "Anna", "", 240);
                rw_device_put_item(device, item, twips);
            }));
        ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
        PixelWindow window{.width = c.window, .height = c.window};
        pixel_window = &window;
        recording = display_hook;
        display_hook = pixel_window_hook;
        sm_rw_view_resize_func(0, 0, 0, 0);
        while (sm_keyhit(0)) sm_getkey();
        EXPECT_GE(column_of("Anna"), 0) << "the page's text shows";
        if (c.window > 20 + cell) {
            double left = 1e9, right = 0, top = 1e9, bottom = 0;  // the page's frame, in pixels
            for (const auto& box : current_screen->boxes) {
                if (box->hidden != HiddenState::shown) continue;
                const int id = obj_id_of(*box);
                left = std::min(left, sm_prop_get_dbl(id, PR_GUI_START_COLUMN) * cell);
                right = std::max(right, sm_prop_get_dbl(id, PR_GUI_END_COLUMN) * cell);
                top = std::min(top, sm_prop_get_dbl(id, PR_GUI_START_ROW) * 16);
                bottom = std::max(bottom, sm_prop_get_dbl(id, PR_GUI_END_ROW) * 16);
            }
            const double room = c.window - 20 - cell;
            const auto [along_start, along_end, across_start, across_end] =
                c.tall ? std::tuple{top, bottom, left, right} : std::tuple{left, right, top, bottom};
            EXPECT_DOUBLE_EQ(along_start, cell);
            EXPECT_NEAR(along_end - along_start, room, 1);
            EXPECT_NEAR(across_end - across_start, room / 2, 1);
            EXPECT_NEAR(across_start, room - across_end, 1) << "centred";
        }
        display_hook = recording;
        pixel_window = nullptr;
        sm_rw_view_menu("file_exit");
        while (sm_keyhit(0)) sm_getkey();
    }
}

// The View menu offers Toolbar... on the menu alone, and choosing it asks the window system for its toolbar dialog.
TEST_F(GraphicViewerTest, TheViewMenusToolbarItemAsksTheWindowSystemForItsDialog) {
    const auto shown = [](const char* item) {
        return sm_n_mnitem_get_int(MNL_APPLIC, rw_viewer_menu_script, "meta_view", item, MNI_DISPLAY_ON);
    };
    EXPECT_EQ(shown("view_sep"), DISPLAY_MENU);
    EXPECT_EQ(shown("view_tb_config"), DISPLAY_MENU);
    const char* control =
        sm_n_mnitem_get_str(MNL_APPLIC, rw_viewer_menu_script, "meta_view", "view_tb_config", MNI_CONTROL);
    ASSERT_TRUE(control);
    notices.clear();
    app_run_control_string(control);
    EXPECT_THAT(notices, testing::Contains(SentNotice{0xC26, 0}));
}

TEST_F(GraphicViewerTest, ShowingTheRestAddsTheLaterRecordsInThePagesScale) {
    EXPECT_EQ(dm_dbms("sql insert into customers values ('Zeno')"), 0);
    const std::string path = directory.path() + "/names.rwm";
    ASSERT_EQ(sm_rw_runreport(
                  ("names driver=rwmetafile overwrite output=" + path + " lines=2 topmargin=0 bottommargin=0").c_str()),
              0);
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    sm_rw_view_update();
    while (sm_keyhit(0)) sm_getkey();
    const double anna = column_of("Anna");
    ASSERT_GE(anna, 0);
    ASSERT_LT(column_of("Zeno"), 0) << "the second page is not on show";
    rw_metafile_reader* metafile = rw_viewer_metafile();
    ASSERT_EQ(metafile->goto_page(PageSeek::absolute, 1), 0);
    void* state = nullptr;
    ASSERT_EQ(rw_graphic_presenter(ViewOp::open, nullptr, &state), 0);
    rw_graphic_presenter(ViewOp::show_page, metafile, state);
    EXPECT_EQ(rw_graphic_presenter(ViewOp::show_rest, metafile, state), 0);
    EXPECT_DOUBLE_EQ(column_of("Zeno"), anna) << "same column, same scale";
    // Texts without a background of their own take the window's, not a label's grey.
    const std::string window = sm_prop_get_str(obj_id_of(*current_screen), PR_BG_COLOR_NAME);
    EXPECT_FALSE(window.empty());
    for (const auto& label : current_screen->labels)
        EXPECT_EQ(sm_prop_get_str(obj_id_of(*label), PR_BG_COLOR_NAME), window) << label->text;
    rw_graphic_presenter(ViewOp::close, nullptr, &state);
    EXPECT_EQ(state, nullptr);
}

// The page's texts lie on it as on paper, in black unless they name a colour, and leave its lines in sight; only a
// text with a background of its own covers what lies under it.
TEST_F(GraphicViewerTest, OnlyATextsOwnBackgroundCoversThePageUnderIt) {
    // A text's colours travel with its web data.
    const auto coloured = [](std::string text, int column, rw_colour foreground, rw_colour background) {
        rw_output_item item = page_text(column, std::move(text), "", 240);
        item.web = std::make_unique<rw_web_data_rec>();
        item.web->foreground = foreground;
        item.web->background = background;
        return item;
    };
    const std::string path = directory.path() + "/marked.rwm";
    ASSERT_TRUE(
        write_metafile(path, "20 x 10", 1, 1, 240, [&](rw_device_rec* device, int, int, const rw_page_spec& twips) {
            rw_output_item items[] = {page_text(0, "plain", "", 240), coloured("marked", 6, {}, {255, 255, 0, 1}),
                                      coloured("red", 13, {255, 0, 0, 1}, {})};
            for (rw_output_item& item : items) rw_device_put_item(device, item, twips);
        }));

    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    sm_rw_view_update();
    while (sm_keyhit(0)) sm_getkey();
    using Look = std::pair<std::string, bool>;  // ink, and whether the text lets the page show through
    std::map<std::string, Look> shown;
    for (const auto& label : current_screen->labels)
        shown[label->text] = {sm_prop_get_str(obj_id_of(*label), PR_FG_COLOR_NAME), label->transparent};
    EXPECT_THAT(shown, testing::ElementsAre(testing::Pair("marked", Look{"0/0/0", false}),
                                            testing::Pair("plain", Look{"0/0/0", true}),
                                            testing::Pair("red", Look{"255/0/0", true})));
}

// What passes the page's right edge is not on the paper, nor on the page on show: a text across the edge ends there,
// and one beyond it is left out. Before, both showed past the edge.
TEST_F(GraphicViewerTest, WhatPassesThePagesEdgeIsCutThere) {
    const std::string path = directory.path() + "/wide.rwm";
    ASSERT_TRUE(
        write_metafile(path, "20 x 10", 1, 1, 240, [&](rw_device_rec* device, int, int, const rw_page_spec& twips) {
            rw_output_item items[] = {page_text(0, "inside", "", 240), page_text(16, "across the edge", "", 240),
                                      page_text(24, "beyond", "", 240)};
            for (rw_output_item& item : items) rw_device_put_item(device, item, twips);
        }));
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    ASSERT_EQ(sm_rw_view_menu("view_actsize"), 0);
    sm_rw_view_update();
    while (sm_keyhit(0)) sm_getkey();
    // The page's frame ends there.
    double page_right = 0;
    for (const auto& box : current_screen->boxes) {
        if (box->hidden == HiddenState::shown)
            page_right = std::max(page_right, sm_prop_get_dbl(obj_id_of(*box), PR_GUI_END_COLUMN));
    }
    std::map<std::string, std::pair<double, double>> shown;  // where each text starts and ends, in cells
    for (const auto& label : current_screen->labels) {
        const int id = obj_id_of(*label);
        const double start = sm_prop_get_dbl(id, PR_GUI_START_COLUMN);
        shown[label->text] = {start, start + sm_prop_get_dbl(id, PR_GUI_WIDTH)};
    }
    ASSERT_TRUE(shown.contains("inside") && shown.contains("across the edge")) << testing::PrintToString(shown);
    EXPECT_LT(shown["inside"].second, page_right);
    EXPECT_LT(shown["across the edge"].first, page_right);
    // Rounded up to the next pixel at most.
    EXPECT_LE(shown["across the edge"].second, page_right + 1.0 / 8) << page_right;
    EXPECT_FALSE(shown.contains("beyond"));
}

// The window system makes whole points: a page shown whole sizes its texts to the nearest one, and to one point at
// least. Before, ten points on a page shown at 0.57 of its size came out at five, not six, and a page shown at a
// hundredth of its size asked for none, which the window system takes for its own size.
TEST_F(GraphicViewerTest, APageShownWholeSizesItsTextsToTheNearestWholePoint) {
    const std::string path = directory.path() + "/total.rwm";
    ASSERT_TRUE(
        write_metafile(path, "20 x 10", 1, 1, 240, [&](rw_device_rec* device, int, int, const rw_page_spec& twips) {
            rw_output_item total = page_text(0, "$2,636.28", "", 240);
            rw_device_put_item(device, total, twips);
        }));
    const auto size_shown = [] {
        for (const auto& label : current_screen->labels)
            if (label->text == "$2,636.28") return scr_font_of(*label).size;
        return -1;
    };
    // The page is 2880 twips wide, 192 pixels at 96 an inch; the window's width less its margins takes from 0.55 to
    // 0.58 of that, or hardly anything.
    struct Case {
        int window_width;
        int tenths;
    };
    for (const Case& each : {Case{137, 60}, Case{30, 10}}) {
        PixelWindow window{.width = each.window_width, .height = 2000};
        pixel_window = &window;
        recording = display_hook;
        display_hook = pixel_window_hook;
        ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
        sm_rw_view_update();
        while (sm_keyhit(0)) sm_getkey();
        EXPECT_EQ(size_shown(), each.tenths) << each.window_width << " pixels wide";
        ASSERT_EQ(sm_rw_view_menu("view_actsize"), 0);
        sm_rw_view_update();
        EXPECT_EQ(size_shown(), 100) << "its own size at actual size";
        ASSERT_EQ(sm_rw_view_menu("view_zoomfull"), 0);
        ASSERT_EQ(sm_rw_view_menu("file_exit"), 0);
        while (sm_keyhit(0)) sm_getkey();
        display_hook = recording;
        pixel_window = nullptr;
    }
}

TEST_F(GraphicViewerTest, TheViewerOpensAsTheReportWritersOwnShownWindow) {
    const std::string path = directory.path() + "/names.rwm";
    ASSERT_EQ(sm_rw_runreport(("names driver=rwmetafile overwrite output=" + path).c_str()), 0);
    notices.clear();
    ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
    ASSERT_TRUE(current_screen);
    EXPECT_EQ(current_screen->name, rw_viewer_screen);
    EXPECT_FALSE(current_screen->has(ScreenFlag::window_hidden));
    const SentNotice before{PX_EV_SUPPRESS_NEXT.code, 0};
    const SentNotice after{PX_EV_SUPPRESS_NEXT.code, 1};
    const auto first = std::ranges::find(notices, before);
    ASSERT_NE(first, notices.end()) << "the window system hears of the opening";
    EXPECT_NE(std::find(first, notices.end(), after), notices.end());
}

// At actual size a page taller than its window scrolls by what the window shows of it, less a line, and turns only
// when the page's end is already in view: the next page shows from its top, the page before from its foot, and at the
// document's first and last page nothing moves.
TEST_F(GraphicViewerTest, ScrollingAPixelWindowMovesOverThePageAndTurnsOnlyAtItsEnds) {
    const std::string path = directory.path() + "/two.rwm";
    ASSERT_TRUE(write_numbered_pages(path, 2, 20));
    PixelWindow window;
    ASSERT_NO_FATAL_FAILURE(view_at_actual_size_in(window, path));
    // The key that a scroll past a page's end pushes, read as the viewer's screen binds it, then the refresh.
    const auto turn = [] {
        const int key = sm_keyhit(0) ? sm_getkey() : 0;
        if (key == SPGU) sm_rw_view_menu("view_nextpage");
        if (key == SPGD) sm_rw_view_menu("view_prevpage");
        while (sm_keyhit(0)) sm_getkey();  // the refresh, run here
        sm_rw_view_update();
        return key;
    };

    ASSERT_EQ(sm_rw_view_menu("view_scrollup"), 0);
    EXPECT_EQ(turn(), SPGD) << "above the top the previous page is asked for";
    EXPECT_EQ(rw_viewer_current().current_page, 1);
    EXPECT_TRUE(window.asked.empty()) << "the first page has none, and stays where it is";

    ASSERT_EQ(sm_rw_view_menu("view_scrolldown"), 0);
    ASSERT_EQ(window.asked.size(), 1U);
    const int step = -window.asked.front();
    EXPECT_GT(step, 0);
    // The window's size holds the room of its scroll bars.
    EXPECT_LT(step, window.height - 20) << "the line that the bottom edge cut stays in view, whole";
    EXPECT_EQ(sm_keyhit(0), 0) << "no page turn while the page goes on";
    for (int scrolls = 0; scrolls < 100 && !sm_keyhit(0); ++scrolls) sm_rw_view_menu("view_scrolldown");
    const int bottom = window.asked.back();
    EXPECT_LT(bottom, -step);
    EXPECT_EQ(turn(), SPGU) << "past the page's end the next page is asked for";
    EXPECT_EQ(rw_viewer_current().current_page, 2);
    EXPECT_EQ(window.asked.back(), 0) << "the next page shows from its top";

    window.asked.clear();
    ASSERT_EQ(sm_rw_view_menu("view_scrollup"), 0);
    EXPECT_EQ(turn(), SPGD);
    EXPECT_EQ(rw_viewer_current().current_page, 1);
    EXPECT_EQ(window.asked, std::vector{bottom}) << "the page before shows from its foot";

    window.asked.clear();
    ASSERT_EQ(sm_rw_view_menu("view_nextpage"), 0);
    while (sm_keyhit(0)) sm_getkey();
    sm_rw_view_update();
    EXPECT_EQ(window.asked, std::vector{0}) << "a page turned by its key shows from its top";
}

// An arrow, taken as the viewer's screen binds it, scrolls a line; the same command run by code while the dialogue
// waits for the next key (as a timer's or another program's would be), also right after an arrow, scrolls a window's
// height, as does Scroll Down chosen from the menu.
TEST_F(GraphicViewerTest, OnlyTheArrowKeysThemselvesScrollALine) {
    const std::string path = directory.path() + "/long.rwm";
    ASSERT_TRUE(write_numbered_pages(path, 1, 60));
    PixelWindow window{.height = 100};
    ASSERT_NO_FATAL_FAILURE(view_at_actual_size_in(window, path));
    const auto moved_by = [&] {
        const int before = window.asked.size() < 2 ? 0 : window.asked[window.asked.size() - 2];
        return window.asked.empty() ? 0 : before - window.asked.back();
    };
    int line = 0;
    terminal.press(DARR).then([&] {
        ASSERT_EQ(window.asked.size(), 1U);
        line = moved_by();
        EXPECT_GT(line, 0);
        EXPECT_LT(line, window.height / 4) << "an arrow scrolls a line";
        sm_rw_view_menu("view_scrolldown");
        EXPECT_GT(moved_by(), window.height / 2) << "run by code after an arrow, it scrolls a window's height";
    });
    terminal.press(DARR).then([&] { EXPECT_EQ(moved_by(), line) << "the next arrow a line again"; });
    terminal.press(PF4).then([&] {
        EXPECT_GT(moved_by(), window.height / 2) << "bound to another key";
        EXPECT_EQ(window.asked.size(), 4U);
    });
    terminal.press(EXIT);
    sm_putjctrl(PF4, "^sm_rw_view_menu(\"view_scrolldown\")", 1);
    const ScopeExit unbind([] { sm_putjctrl(PF4, "", 1); });
    rw_modal_loop();
    EXPECT_TRUE(terminal.script_finished());
}

// In a window measured in pixels as in one of cells: Home and End show the page's top and its foot, Left and Right
// move it a column across, as far as its right edge; none of them turns the page, nor moves it the other way.
TEST_F(GraphicViewerTest, HomeEndLeftAndRightScrollAPixelWindowOverThePage) {
    const std::string path = directory.path() + "/wide.rwm";
    ASSERT_TRUE(write_wide_pages(path));
    PixelWindow window{.height = 100};
    ASSERT_NO_FATAL_FAILURE(view_at_actual_size_in(window, path));
    using Place = std::array<int, 3>;  // page, pixels scrolled across and down
    const auto place = [&] { return Place{rw_viewer_current().current_page, -window.scroll_x, -window.scroll_y}; };
    int foot = 0;
    int column = 0;
    int right_edge = 0;
    const auto shows = [&](int page, const int& across, const int& down) {
        return [&, page] { EXPECT_EQ(place(), (Place{page, across, down})); };
    };
    const int none = 0;
    terminal.press(EOLN).then([&] {
        foot = -window.scroll_y;
        EXPECT_GT(foot, window.height) << "the page is taller than the window";
    });
    terminal.press(EOLN).then(shows(1, none, foot));
    terminal.press(RARR).then([&] {
        column = -window.scroll_x;
        EXPECT_GT(column, 0);
        EXPECT_LT(column, window.width / 8) << "an arrow moves a column";
        EXPECT_EQ(-window.scroll_y, foot);
    });
    terminal.press(RARR).then([&] { EXPECT_EQ(place(), (Place{1, 2 * column, foot})); });
    terminal.press(LARR).then(shows(1, column, foot));
    terminal.press(BOLN).then(shows(1, column, none));
    terminal.press(LARR).press(LARR).then(shows(1, none, none));
    terminal.press(SPGU).then(shows(2, none, none));
    terminal.press(BOLN).press(LARR).then(shows(2, none, none));
    for (int press = 0; press < 300; ++press) terminal.press(RARR);
    terminal.then([&] {
        right_edge = -window.scroll_x;
        EXPECT_GT(right_edge, window.width) << "the page is wider than the window";
    });
    terminal.press(RARR).then(shows(2, right_edge, none));
    terminal.press(EXIT);
    rw_modal_loop();
    EXPECT_TRUE(terminal.script_finished());
}

}  // namespace
}  // namespace kov::test
