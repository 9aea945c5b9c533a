// Field windows of the running program, under real input.
#include <windows.h>

#include <windowsx.h>

#include <algorithm>

#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"

namespace kov::test {
namespace {

const std::string form = bordered_screen("Fields", 16, 50) + R"toml(kpl = '''
proc grow
    call sm_i_ioccur("list", 1, 2)
proc shrink
    call sm_i_doccur("list", 1, 3)
'''
field = [
    {name = "who", type = "single_line_text", line = 1, column = 12, length = 12},
    {name = "secret", type = "single_line_text", line = 2, column = 12, length = 8, password_field = true, password_char = "*"},
    {name = "codes", type = "single_line_text", line = 4, column = 12, length = 5, elements = 3, edit_mask = "99-99"},
    {name = "list", type = "list_box", line = 8, column = 12, length = 10, elements = 6, max_occurrences = "unlimited", text = ["a", "b", "c", "d", "e"]},
]
group = [{name = "marks", members = ["list"], choice = "any"}]
[keys]
PF3 = "^grow"
PF4 = "^shrink"
)toml";

class FieldWindows : public KovrunTest {
protected:
    void SetUp() override {
        start(form);
        window_ = screen("Fields");
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(wait_until([&] { return (texts_ = child_windows(window_, "ThalvenMultitext")).size() == 5; }));
        std::ranges::sort(texts_, {}, top_of);
        ASSERT_TRUE(wait_until([&] { return program().focus() == texts_[0]; }));
    }

    static int top_of(HWND child) {
        RECT rect;
        GetWindowRect(child, &rect);
        return rect.top;
    }
    // Blanks after the data are the field's own.
    static std::string shown(HWND window) {
        std::string text = window_text(window);
        return text.erase(text.find_last_not_of(' ') + 1);
    }
    static bool shows(HWND window, std::string_view text) {
        return wait_until([&] { return shown(window) == text; });
    }
    HWND list() const { return child_windows(window_, "ListBox").at(0); }
    // Without the empty rows that keep the list filled to its bottom.
    std::vector<std::string> items() const {
        std::vector<std::string> all;
        for (int index = 0; index < ListBox_GetCount(list()); ++index) {
            char text[64] = "";
            ListBox_GetText(list(), index, text);
            all.emplace_back(text);
        }
        while (!all.empty() && all.back().empty()) all.pop_back();
        return all;
    }
    std::vector<int> marks() const {
        std::vector<int> all;
        for (int index = 0; index < ListBox_GetCount(list()); ++index) {
            if (ListBox_GetSel(list(), index) > 0) all.push_back(index);
        }
        return all;
    }

    HWND window_ = nullptr;
    std::vector<HWND> texts_;  // from the top: who, secret, the three codes
};

TEST_F(FieldWindows, TypedTextShowsWithTheCaretAndAPasswordOnlyAsItsEcho) {
    type_text("ada");
    ASSERT_TRUE(shows(texts_[0], "ada")) << "[" << shown(texts_[0]) << "]";
    GUITHREADINFO thread{.cbSize = sizeof(GUITHREADINFO)};
    ASSERT_TRUE(wait_until([&] {
        return GetGUIThreadInfo(GetWindowThreadProcessId(texts_[0], nullptr), &thread) &&
               thread.hwndCaret == texts_[0] && thread.rcCaret.left > 0;
    }));

    press_key(VK_TAB);
    type_text("abc");
    EXPECT_TRUE(shows(texts_[1], "***")) << shown(texts_[1]);
}

TEST_F(FieldWindows, InsertedAndDeletedOccurrencesMoveTheListAndItsSelection) {
    ASSERT_TRUE(wait_until([&] { return items() == std::vector<std::string>{"a", "b", "c", "d", "e"}; }));
    click(list(), {10, ListBox_GetItemHeight(list(), 0) * 2 + 3});
    ASSERT_TRUE(wait_until([&] { return marks() == std::vector{2}; }));
    press_key(VK_F3);
    EXPECT_TRUE(wait_until([&] { return items() == std::vector<std::string>{"", "", "a", "b", "c", "d", "e"}; }));
    EXPECT_TRUE(wait_until([&] { return marks() == std::vector{4}; }));
    press_key(VK_F4);
    EXPECT_TRUE(wait_until([&] { return items() == std::vector<std::string>{"b", "c", "d", "e"}; }));
    EXPECT_TRUE(wait_until([&] { return marks() == std::vector{1}; }));
}

TEST_F(FieldWindows, APasteFillsSuccessiveOccurrencesThroughTheMask) {
    constexpr char text[] = "123456\r\n78\r\n9012";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::copy_n(text, sizeof text, static_cast<char*>(GlobalLock(block)));
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();

    press_key(VK_TAB);
    press_key(VK_TAB);
    ASSERT_TRUE(wait_until([&] { return program().focus() == texts_[2]; }));
    press_on_keyboard('V', {VK_CONTROL});
    EXPECT_TRUE(shows(texts_[2], "12-34")) << shown(texts_[2]);
    EXPECT_TRUE(shows(texts_[3], "78-")) << shown(texts_[3]);
    EXPECT_TRUE(shows(texts_[4], "90-12")) << shown(texts_[4]);
}

}  // namespace
}  // namespace kov::test
