// The run-time as the test tool's agent sees it: a stand-in agent library records the registrations and answers.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <kov/grid.h>
#include <kov/properties.h>

#include "runtime/files.h"
#include "support/windows/kovrun_test.h"

namespace kov::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::testing::Not;

const std::string stock_screen = bordered_screen("Stock", 12, 50) + R"toml(kpl = '''
vars i
for i = 1 while i <= 5
{
    item[i] = "item " ## i
    count[i] = i * 10
}
'''

[[field]]
name = "note"
type = "single_line_text"
line = 10
column = 2
length = 10
text = "memo"

[[field]]
name = "item"
type = "single_line_text"
length = 8
max_occurrences = 20
column_title = "Item"

[[field]]
name = "count"
type = "single_line_text"
length = 6
max_occurrences = 20
column_title = "Count"

[[box]]
type = "grid"
line = 1
column = 2
lines = 6
max_occurrences = 20
members = ["item", "count"]
column_titles = "PV_PER_COLUMN"
row_titles = "PV_AUTO_NUMBER"
)toml";

class Agent : public KovrunTest {
protected:
    void start_with(const char* library, const std::string& options) {
        add_file("assist.dll", read_file(library).value());
        start(stock_screen, "FrameTitle=test\n" + options);
        form = screen("Stock");
        ASSERT_NE(form, nullptr);
    }

    static std::vector<std::string> log() {
        std::vector<std::string> lines;
        std::ifstream file("assist.log");
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    // The lines that the calls added to the log.
    std::vector<std::string> calls(const std::vector<std::string>& lines) {
        const std::size_t before = log().size();
        std::ofstream("assist.calls.new") << [&] {
            std::string text;
            for (const std::string& line : lines) text += line + "\n";
            return text;
        }();
        std::filesystem::rename("assist.calls.new", "assist.calls");
        const bool ran = wait_until([&] { return log().size() > before && log().back() == "batch end"; });
        EXPECT_TRUE(ran);
        std::vector<std::string> added = log();
        if (!ran) return added;
        added.erase(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(before));
        // The agent makes its calls on the thread that started it, which is the program's GUI thread.
        for (const std::string& line : added)
            if (line.starts_with("call ")) {
                EXPECT_TRUE(line.ends_with(" on gui")) << line;
            }
        std::erase_if(added, [](const std::string& line) { return line.starts_with("call "); });
        added.pop_back();
        return added;
    }

    static std::string window(HWND handle) {
        char text[32];
        std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(handle)));
        return text;
    }

    HWND grid() const { return child_windows(form, KG_CLASS_NAME).front(); }

    HWND form = nullptr;
};

std::size_t count_starting(const std::vector<std::string>& lines, const std::string& start) {
    return static_cast<std::size_t>(
        std::ranges::count_if(lines, [&](const std::string& l) { return l.starts_with(start); }));
}

TEST_F(Agent, EveryClassIsRegisteredWithItsTypesAndAllButGridsAreRouted) {
    start_with(KOV_ASSIST_FULL, "QAP=yes");
    ASSERT_TRUE(wait_until([] { return count_starting(log(), "register CustomWin ") == 24; }));
    const std::vector<std::string> lines = log();
    EXPECT_EQ(lines[1], "initialize 2");
    for (const char* window_class : {"Control", "ChildWin", "MainWin"})
        EXPECT_EQ(count_starting(lines, std::string("register ") + window_class + " "), 27u) << window_class;
    EXPECT_THAT(lines, IsSupersetOf({"register Control get_sm_base 19 0", "register ChildWin prop_set_dbl 17 2 273 274",
                                     "register MainWin pr_set_x_m_str 17 5 273 273 273 273 275",
                                     "register Control prop_get_m_dbl 18 2 273 273",
                                     "register CustomWin get_row_text 147 1 273",
                                     "register CustomWin set_cell_text 17 3 273 273 275",
                                     "register CustomWin prop_col_set_dbl 17 3 273 273 274", "route Control",
                                     "route ChildWin", "route MainWin"}));
    EXPECT_THAT(lines, Not(Contains("route CustomWin")));
}

TEST_F(Agent, GridCellsRowsAndHeadingsAreReadAndSet) {
    start_with(KOV_ASSIST_FULL, "QAP=yes");
    ASSERT_TRUE(wait_until([&] { return !child_windows(form, KG_CLASS_NAME).empty(); }));
    const std::string g = "CustomWin ";
    const std::string at = " " + window(grid()) + " ";
    EXPECT_THAT(
        calls({g + "get_column_count" + at, g + "get_row_text" + at + "2", g + "get_cell_text" + at + "0 1",
               g + "get_cell_text" + at + "3 0", g + "get_cell_text" + at + "99 1", g + "get_column_name" + at + "2",
               g + "get_total_row_count" + at, g + "get_onscreen_row_count" + at, g + "is_cell_empty" + at + "1 1"}),
        // Texts as the grid shows them, each title as wide as its column.
        ElementsAre("integer 16 2", "list open 16", "string 16 [item 2  ]", "string 16 [20    ]", "list close 16",
                    "string 16 [  Item  ]", "string 16 [ 3]", "string 16 []", "string 16 [Count ]", "integer 16 5",
                    "integer 16 3", "integer 16 0"));
    EXPECT_THAT(
        calls({g + "set_cell_text" + at + "1 2 \"77\"", g + "get_cell_text" + at + "1 2",
               g + "set_cell_text" + at + "50 9 \"x\"", g + "prop_col_get_str" + at + "1 " + std::to_string(PR_NAME),
               g + "prop_get_int" + at + std::to_string(PR_LENGTH)}),
        ElementsAre("integer 16 0", "string 16 [77    ]", "integer 16 1", "string 16 [count]",
                    ::testing::StartsWith("integer 16 ")));
}

TEST_F(Agent, TheCurrentCellFollowsTheToolsCountingAndWindowsNotOursAnswerNothing) {
    start_with(KOV_ASSIST_FULL, "QAP=yes");
    ASSERT_TRUE(wait_until([&] { return !child_windows(form, KG_CLASS_NAME).empty(); }));
    const std::string g = "CustomWin ";
    const std::string at = " " + window(grid()) + " ";
    const std::string stranger = " " + window(GetDesktopWindow()) + " ";
    // Row 3 and column 0 move to the second column's second row.
    EXPECT_THAT(
        calls({g + "get_current_column" + at, g + "set_current_cell" + at + "3 0", g + "get_current_column" + at,
               g + "get_current_row" + at, g + "set_current_row" + at + "4", g + "get_current_row" + at}),
        ElementsAre("integer 16 0", "integer 16 0", "integer 16 1", "integer 16 2", "integer 16 0", "integer 16 2"));
    EXPECT_THAT(calls({g + "get_column_count" + stranger, g + "get_cell_text" + stranger + "1 1",
                       g + "set_cell_text" + stranger + "1 1 \"x\"", g + "get_row_text" + stranger + "1"}),
                ElementsAre("integer 16 0", "string 16 []", "integer 16 1", "list open 16", "list close 16"));
}

TEST_F(Agent, ControlsAndScreensAnswerTheirProperties) {
    start_with(KOV_ASSIST_FULL, "QAP=yes");
    HWND note = nullptr;
    ASSERT_TRUE(wait_until([&] {
        for (HWND child : child_windows(form))
            if (window_text(child).starts_with("memo")) note = child;
        return note != nullptr;
    }));
    const std::string on_note = " " + window(note) + " ";
    const std::string on_form = " " + window(form) + " ";
    const std::string on_frame = " " + window(frame()) + " ";
    EXPECT_THAT(
        calls({"Control prop_get_str" + on_note + std::to_string(PR_NAME),
               "Control prop_get_int" + on_note + std::to_string(PR_LENGTH),
               "Control prop_set_str" + on_note + std::to_string(PR_STATUS_LINE_TEXT) + " \"Type here\"",
               "Control prop_get_str" + on_note + std::to_string(PR_STATUS_LINE_TEXT),
               "ChildWin prop_get_str" + on_form + std::to_string(PR_TITLE),
               "MainWin prop_get_str" + on_frame + std::to_string(PR_TITLE), "Control prop_error" + on_note,
               "Control get_sm_base" + on_note}),
        ElementsAre("string 16 [note]", "integer 16 10", "integer 16 0", "string 16 [Type here]", "string 16 [Stock]",
                    "string 16 [Stock]", "integer 16 0", ::testing::StartsWith("string 16 [")));
}

TEST_F(Agent, WithoutTheOptionTheLibraryIsNeverLoaded) {
    start_with(KOV_ASSIST_FULL, "QAP=no");
    EXPECT_FALSE(std::filesystem::exists("assist.log"));
}

TEST_F(Agent, ALibraryLackingAnEntryRegistersNothing) {
    start_with(KOV_ASSIST_PARTIAL, "QAP=Yes");
    ASSERT_TRUE(wait_until([] { return !log().empty(); }));
    EXPECT_THAT(log(), ElementsAre("loaded"));
}

}  // namespace
}  // namespace kov::test
