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

}  // namespace
}  // namespace kov::test
