// The guide to writing an application, followed as it is written: its files are the page's own blocks, packed by the
// page's own commands, and the application it makes is run as the page says, from an empty folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/files.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/windows/desktop.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/program.h"

namespace kov::test {
namespace {

// Where the page has the installation, which the tests have in the build.
constexpr std::string_view installed = "C:\\kovrun\\";

struct Page {
    std::vector<std::string> blocks;  // the fenced blocks, in order
    std::vector<std::string> packs;   // the arguments of the indented commands that run the installation's kovpack
};

Page read_page() {
    Page page;
    std::istringstream lines(read_file(source_dir() + "/docs/writing-an-application.md").value_or(""));
    std::string line, block;
    bool in_block = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("```")) {
            if (in_block) page.blocks.push_back(std::exchange(block, {}));
            in_block = !in_block;
        } else if (in_block) {
            block += line + '\n';
        } else if (line.starts_with("    " + std::string(installed) + "kovpack.exe ")) {
            page.packs.push_back(line.substr(4 + installed.size() + std::string_view("kovpack.exe").size()));
        }
    }
    return page;
}

class Guide : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = read_page();
        // The two screens, the module, the settings, the report, its button and the button's procedure.
        ASSERT_EQ(page_.blocks.size(), 7u);
        ASSERT_EQ(page_.packs.size(), 2u);
    }

    // Runs the page's kovpack command `number`, which must succeed.
    void pack(size_t number) const {
        const Program packing('"' + dist_dir() + "/kovpack.exe\"" + page_.packs[number]);
        const std::optional<DWORD> code = packing.wait_for_exit();
        ASSERT_TRUE(code) << page_.packs[number] << " did not end";
        EXPECT_EQ(*code, 0u) << page_.packs[number];
    }

    // Starts the application as the page does, until its screen "Parts" has the keyboard.
    void run() {
        parts_.emplace('"' + dist_dir() + "/kovrun.exe\" parts");
        frame_ = parts_->wait_for_window("kovframe");
        ASSERT_TRUE(frame_) << "kovrun is " << parts_->state();
        ASSERT_TRUE(wait_until([&] { return (screen_ = child_with_text(frame_, "Parts")) != nullptr; }));
        ASSERT_TRUE(wait_until([&] { return parts_->focus() && IsChild(screen_, parts_->focus()); })) << box_text();
        ASSERT_TRUE(parts_->comes_to_rest());
    }

    // What the box the application shows says, if one is up.
    std::string box_text() const {
        std::string text;
        if (const HWND box = parts_->window("#32770"))
            for (const HWND line : child_windows(box, "Static")) text += window_text(line) + '\n';
        return text;
    }

    // Closes the frame and answers Yes to its question.
    void quit() {
        PostMessageA(frame_, WM_CLOSE, 0, 0);
        HWND yes = nullptr;
        ASSERT_TRUE(wait_until([&] {
            const HWND box = parts_->window("#32770");
            return box && (yes = child_with_text(box, "&Yes")) != nullptr;
        })) << "no question as the frame closes";
        click(yes);
        ASSERT_TRUE(parts_->wait_for_exit());
        parts_.reset();
    }

    // The names of the parts that parts.db keeps, in their order, each followed by '|'.
    static std::string kept_parts() {
        ScratchDirectory::write("ask.kpl", R"(global out_file
out_file = sm_fio_open("answer.txt", "w")
dbms with engine kdb declare asking connection for database 'parts.db'
dbms connection asking
call check()
call sm_fio_close(out_file)
call sm_cancel(0)

proc check()
    vars numbers[20], names[20](30), shown = "", i
    dbms alias numbers, names
    sql select part_no, part_name from parts order by part_no
    dbms alias
    for i = 1 while i <= 20 && names[i] != "" step 1
        shown = shown ## names[i] ## "|"
    call sm_fio_puts(shown, out_file)
)");
        // An earlier answer must not pass for this one, should the program die before it writes any.
        std::filesystem::remove("answer.txt");
        SetEnvironmentVariableA("SMINITKPL", "ask.kpl");
        {
            const Program asking('"' + dist_dir() + "/kovrun.exe\"");
            EXPECT_EQ(asking.wait_for_exit(), 0u) << "the question " << asking.state();
        }
        SetEnvironmentVariableA("SMINITKPL", nullptr);
        return read_file("answer.txt").value_or("(nothing)");
    }

    // Types the text where the keyboard is, and presses the key after it, once the application is at rest.
    void typed(std::string_view text, int key) const {
        type_on_keyboard(text);
        press_on_keyboard(key);
        ASSERT_TRUE(parts_->comes_to_rest());
    }

    const std::string& block(size_t number) const { return page_.blocks[number]; }

    // The page's first screen, module and settings written into the empty folder, packed, and the screen started.
    void first_screen_started() {
        ScratchDirectory::write("parts.toml", block(0));
        ScratchDirectory::write("parts.kpl", block(1));
        ScratchDirectory::write("kovl5w32.ini", block(2));
        ASSERT_NO_FATAL_FAILURE(pack(0));
        ASSERT_NO_FATAL_FAILURE(run());
    }

    LONG screen_width() const {
        RECT screen{};
        GetWindowRect(screen_, &screen);
        return screen.right - screen.left;
    }

    // Where the screen's button of that caption stands within the screen's window.
    RECT button_place(std::string_view caption) const {
        RECT screen{}, button{};
        GetWindowRect(screen_, &screen);
        GetWindowRect(child_with_text(screen_, caption), &button);
        OffsetRect(&button, -screen.left, -screen.top);
        return button;
    }

    ScratchDirectory folder_;
    Page page_;
    std::optional<Program> parts_;
    HWND frame_ = nullptr;
    HWND screen_ = nullptr;
};

TEST_F(Guide, TakesANewcomerFromAnEmptyFolderToATableViewAndAReport) {
    // A screen, a module and the settings; Enter adds what the field holds.
    ASSERT_NO_FATAL_FAILURE(first_screen_started());
    ASSERT_NO_FATAL_FAILURE(typed("Hex bolt M8", VK_RETURN));
    ASSERT_NO_FATAL_FAILURE(typed("Washer", VK_RETURN));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(kept_parts(), "Hex bolt M8|Washer|\r\n");

    // The table view selects the parts; Save writes a name typed over and a part typed into the first empty row.
    ScratchDirectory::write("parts.toml", block(3));
    ASSERT_NO_FATAL_FAILURE(pack(0));
    ASSERT_NO_FATAL_FAILURE(run());
    ASSERT_NO_FATAL_FAILURE(typed("", VK_TAB));
    press_on_keyboard('A', {VK_CONTROL});
    ASSERT_NO_FATAL_FAILURE(typed("Hex bolt M10", VK_DOWN));
    ASSERT_NO_FATAL_FAILURE(typed("", VK_DOWN));
    press_on_keyboard(VK_TAB, {VK_SHIFT});
    ASSERT_NO_FATAL_FAILURE(typed("3", VK_TAB));
    ASSERT_NO_FATAL_FAILURE(typed("Nut M8", VK_TAB));
    click(child_with_text(screen_, "Save"));
    ASSERT_TRUE(parts_->comes_to_rest());
    const RECT save = button_place("Save");
    const LONG width = screen_width();
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(kept_parts(), "Hex bolt M10|Washer|Nut M8|\r\n");

    // The report, packed with the rest, shows its page in the viewer.
    ScratchDirectory::write("parts_list.toml", block(4));
    std::string screen = block(3);
    const size_t procedure = screen.find("proc save_parts()");
    ASSERT_NE(procedure, std::string::npos);
    const size_t after = screen.find("    return 0\n", procedure);
    ASSERT_NE(after, std::string::npos);
    screen.insert(after + std::string_view("    return 0\n").size(), '\n' + block(6));
    ScratchDirectory::write("parts.toml", screen + '\n' + block(5));
    ASSERT_NO_FATAL_FAILURE(pack(1));
    ASSERT_NO_FATAL_FAILURE(run());
    // The button beside Save leaves it where it stood, and the screen as wide.
    const RECT save_beside_report = button_place("Save");
    EXPECT_TRUE(EqualRect(&save, &save_beside_report)) << "Save moves from " << save.left << "," << save.top << " to "
                                                       << save_beside_report.left << "," << save_beside_report.top;
    EXPECT_EQ(screen_width(), width);
    click(child_with_text(screen_, "Report"));
    EXPECT_TRUE(wait_until([&] { return child_with_text(frame_, "Report Viewer") != nullptr; }));
    const auto status = [&] {
        const std::vector<HWND> bars = child_windows(frame_, "msctls_statusbar32");
        return bars.empty() ? std::string() : window_text(bars.front());
    };
    EXPECT_TRUE(wait_until([&] { return status().starts_with("Page 1 of 1"); })) << status();
    ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_F(Guide, AFirstRunKilledBeforeItsFirstCommitMakesTheTableAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(first_screen_started());
    // Killed with the table made and nothing committed: the next opening undoes the table, and the file stays.
    ASSERT_TRUE(TerminateProcess(parts_->process(), 1));
    ASSERT_TRUE(parts_->wait_for_exit());
    parts_.reset();
    ASSERT_TRUE(std::filesystem::exists("parts.db"));

    ASSERT_NO_FATAL_FAILURE(run());
    ASSERT_NO_FATAL_FAILURE(typed("Hex bolt M8", VK_RETURN));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(kept_parts(), "Hex bolt M8|\r\n");
}

}  // namespace
}  // namespace kov::test
