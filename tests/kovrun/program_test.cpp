#include <algorithm>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "runtime/os.h"
#include "support/windows/host_keyboard.h"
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
    // The text fields of a form from the top down, once the form has the keyboard.
    std::vector<HWND> text_fields(HWND form) const {
        if (!form || !wait_until([&] { return program().focus() && IsChild(form, program().focus()); })) return {};
        std::vector<HWND> fields = child_windows(form, window_class(program().focus()));
        std::ranges::sort(fields, {}, [](HWND field) {
            RECT rect{};
            GetWindowRect(field, &rect);
            return rect.top;
        });
        return fields;
    }
    static void put_on_clipboard(std::string_view text) {
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        char* bytes = static_cast<char*>(GlobalLock(block));
        text.copy(bytes, text.size());
        bytes[text.size()] = '\0';
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
    }
    static std::string clipboard_text() {
        if (!OpenClipboard(nullptr)) return "";
        const HANDLE block = GetClipboardData(CF_TEXT);
        const char* bytes = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
        const std::string text = bytes ? bytes : "";
        if (bytes) GlobalUnlock(block);
        CloseClipboard();
        return text;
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

TEST_F(KovrunProgram, WithoutTheReportLibraryItSaysSoAndFails) {
    for (const std::string name : {"messages.bin", "keys.bin", "video.bin", "kovrun5.lib"}) {
        ScratchDirectory::write("config/" + name, read_file(dist_dir() + "/config/" + name).value());
    }
    os::set_environment("ZAVOZI", *rt_getcwd_alloc());
    start("");
    EXPECT_TRUE(in_message_box("Error: The file cannot be found or opened. (kovrw5.lib)"));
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
    const std::vector<HWND> fields = text_fields(screen("Main"));
    ASSERT_EQ(fields.size(), 3u);

    click(fields[1]);
    press_on_keyboard('A', {VK_CONTROL});
    type_text("new\tx");
    press_key(VK_F5);
    ASSERT_TRUE(frame_title_becomes("first/new/x")) << window_text(frame());
    type_text("y");
    press_key(VK_F5);
    EXPECT_TRUE(frame_title_becomes("first/new/xy")) << window_text(frame());
}

// Copying acts at once in the window system, but only after the click and the keys before it have been handled.
TEST_F(KovrunProgram, ACopyRightAfterAClickTakesWhatTheKeysSelected) {
    start(R"toml(title = "Main"
        field = [{name = "a", type = "single_line_text", line = 1, column = 1, length = 9, text = "first"},
                 {name = "b", type = "single_line_text", line = 3, column = 1, length = 9, text = "second", entry_function = "rpt_Sleep(300)"}])toml");
    const std::vector<HWND> fields = text_fields(screen("Main"));
    ASSERT_EQ(fields.size(), 2u);
    put_on_clipboard("old");

    click(fields[1]);
    press_on_keyboard('A', {VK_CONTROL});
    press_on_keyboard('C', {VK_CONTROL});
    EXPECT_TRUE(wait_until([] { return clipboard_text() == "second"; })) << clipboard_text();
}

}  // namespace
}  // namespace kov::test
