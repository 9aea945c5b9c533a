#include <algorithm>
#include <vector>

#include "runtime/files.h"
#include "runtime/os.h"
#include "support/windows/kovrun_test.h"

namespace kov::test {
namespace {

class KovrunProgram : public KovrunTest {
protected:
    // The control of the program's message box that shows the text, once there is one.
    HWND in_message_box(const char* text) const {
        HWND control = nullptr;
        const auto find = [&] {
            const HWND box = program().window("#32770");
            return box && (control = child_with_text(box, text));
        };
        return wait_until(find) ? control : nullptr;
    }
    void answer(const char* label) const {
        const HWND button = in_message_box(label);
        ASSERT_TRUE(button) << label;
        PostMessageA(GetParent(button), WM_COMMAND, GetDlgCtrlID(button), reinterpret_cast<LPARAM>(button));
    }
};

TEST_F(KovrunProgram, RunsTheInitialModulesAndExitWalksBackToTheQuestion) {
    ScratchDirectory::write("begin.kpl", "global greeting\ngreeting = 'from the module'\n");
    add_screen("second", "title = 'Second'\nfield = [{type = 'single_line_text', line = 1, column = 1, length = 30}]");
    start(R"(
        title = "First"
        kpl = "@app()->title = greeting"
        keys = {PF2 = "&second"}
        field = [{type = "single_line_text", line = 1, column = 1, length = 30}])",
          "FrameTitle=test\n[Environment]\nSMINITKPL=begin.kpl");
    ASSERT_TRUE(frame_title_becomes("from the module"));
    ASSERT_TRUE(screen("First"));

    press_key(VK_F2);
    const HWND second = screen("Second");
    ASSERT_TRUE(second);
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([second] { return !IsWindow(second); }));
    press_key(VK_ESCAPE);
    answer("&Yes");
    EXPECT_EQ(program().wait_for_exit(), 0u);
}

TEST_F(KovrunProgram, WithoutTheSystemLibraryItSaysSoAndFails) {
    for (const std::string name : {"messages.bin", "keys.bin", "video.bin"}) {
        ScratchDirectory::write("config/" + name, read_file(dist_dir() + "/config/" + name).value());
    }
    os::set_environment("ZAVOZI", *rt_getcwd_alloc());
    start("");
    EXPECT_TRUE(in_message_box("Error: The file cannot be found or opened. (kovrun5.lib)"));
    answer("OK");
    EXPECT_EQ(program().wait_for_exit(), 2u);
}

// The field that is clicked keeps the program busy while the keys arrive, so that they are all waiting at once.
TEST_F(KovrunProgram, KeysTypedRightAfterAClickGoWhereItWent) {
    start(R"toml(title = "Main"
        field = [{name = "a", type = "single_line_text", line = 1, column = 1, length = 9, text = "first"},
                 {name = "b", type = "single_line_text", line = 3, column = 1, length = 9, text = "second", entry_function = "rpt_Sleep(300)"},
                 {name = "c", type = "single_line_text", line = 5, column = 1, length = 9}]
        keys = {PF5 = "^tell"}
        kpl = "proc tell\n@app()->title = a ## '/' ## b ## '/' ## c")toml");
    const HWND form = screen("Main");
    ASSERT_TRUE(form);
    ASSERT_TRUE(wait_until([&] { return program().focus() && IsChild(form, program().focus()); }));
    const HWND first = program().focus();
    std::vector<HWND> fields = child_windows(form, window_class(first));
    ASSERT_EQ(fields.size(), 3u);
    std::ranges::sort(fields, {}, [](HWND field) {
        RECT rect{};
        GetWindowRect(field, &rect);
        return rect.top;
    });

    click(fields[1]);
    press_key('A', {VK_CONTROL});
    type_text("new\tx");
    press_key(VK_F5);
    ASSERT_TRUE(frame_title_becomes("first/new/x")) << window_text(frame());
    type_text("y");
    press_key(VK_F5);
    EXPECT_TRUE(frame_title_becomes("first/new/xy")) << window_text(frame());
}

}  // namespace
}  // namespace kov::test
