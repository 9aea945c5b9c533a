// Text fields and labels in the running program, under real input.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include "kovpack/compilers.h"
#include "runtime/text.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"
#include "widgets/text/text_control.h"

namespace kov::test {
namespace {

constexpr const char* form = R"toml(
title = "Form"
border = true
menu_script_file = "bar"
menu_name = "main"
lines = 12
columns = 50
kpl = '''
proc show(name)
    @app()->title = "<" ## @widget(name) ## ">"
proc relabel
    status = "Saved"
proc refill
    who = "abcd"
    total = "abcd"
    @app()->title = "refilled"
proc windows_lines
    call sm_n_ww_write("notes", "ab" ## int_to_ascii(13) ## int_to_ascii(10) ## "cd", 0)
'''
field = [
    {name = "who", line = 1, column = 10, length = 12},
    {name = "code", line = 2, column = 10, length = 5, max_data_length = 30},
    {name = "total", line = 3, column = 10, length = 10, justification = "PV_RIGHT"},
    {name = "notes", type = "multiline_text", line = 5, column = 10, length = 14, elements = 3, max_occurrences = 20, word_wrap = true},
    {name = "status", type = "dynamic_label", line = 10, column = 10, length = 10},
]
[keys]
PF2 = "^show('who')"
PF3 = "^show('code')"
PF5 = "^show('notes')"
PF4 = "^show('total')"
PF6 = "^relabel"
PF7 = "^refill"
PF8 = "^windows_lines"
)toml";

const std::string menus = menu_bar_dropping("&Edit", R"({type = "clear"})");

// A note that runs past the three rows of the notes.
constexpr const char* long_note =
    "aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll mmm nnn ooo ppp qqq rrr sss ttt uuu vvv";

bool put_on_clipboard(HWND owner, const std::string& pasted) {
    if (!wait_until([&] { return OpenClipboard(owner) != FALSE; })) return false;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, pasted.size() + 1);
    std::strcpy(static_cast<char*>(GlobalLock(memory)), pasted.c_str());
    GlobalUnlock(memory);
    const bool put = SetClipboardData(CF_TEXT, memory) != nullptr;
    CloseClipboard();
    return put;
}

// Two lines more than the 20 of the notes field, "line 1" to "line 22", go on the clipboard.
bool put_more_lines_than_the_notes_hold(HWND owner) {
    std::string pasted;
    for (int line = 1; line <= 22; ++line) pasted += "line " + std::to_string(line) + "\r\n";
    return put_on_clipboard(owner, pasted);
}

class TextFieldTest : public KovrunTest {
protected:
    enum Field { who, code, total, notes, count };

    void SetUp() override {
        add_file("bar", pack::compile_menus({"bar.toml", menus}));
        start(form);
        window = screen("Form");
        ASSERT_TRUE(wait_until([&] { return (fields = child_windows(window, text_window_class)).size() == count; }));
        std::ranges::sort(fields, {}, top_of);
        ASSERT_TRUE(has_focus(who));
    }

    static int top_of(HWND child) {
        RECT rect;
        GetWindowRect(child, &rect);
        return rect.top;
    }
    bool has_focus(Field field) const {
        return wait_until([&] { return program().focus() == fields[field]; });
    }
    bool shows(Field field, std::string_view text) const {
        return wait_until([&] { return window_text(fields[field]).find(text) != std::string::npos; });
    }
    bool answers(Field field, UINT message, LRESULT expected) const {
        return wait_until([&] { return SendMessageA(fields[field], message, 0, 0) == expected; });
    }

    void TearDown() override {
        if (clipboard_owner) DestroyWindow(clipboard_owner);
    }

    // Ctrl+V of "line 1" to "line 22", two lines more than the notes hold, into the notes, entered by a click first
    // unless the cursor is to stay where it is.
    enum Entry { by_click, in_place };
    testing::AssertionResult paste_more_lines_than_the_notes_hold(Entry entry = by_click) {
        if (!put_more_lines_than_the_notes_hold(owner_of_clipboard())) {
            return testing::AssertionFailure() << "the clipboard took no text";
        }
        if (entry == by_click) click(fields[notes], {3, 8});
        if (!has_focus(notes)) return testing::AssertionFailure() << "the notes have no focus";
        press_on_keyboard('V', {VK_CONTROL});
        return testing::AssertionSuccess();
    }

    // Clicks into the notes and, once they have the keyboard, types `text`.
    testing::AssertionResult typed_into_notes(const std::string& text) const {
        click(fields[notes], {3, 8});
        if (!has_focus(notes)) return testing::AssertionFailure() << "the notes have no focus";
        type_text(text);
        return testing::AssertionSuccess();
    }

    // A clipboard without an owner takes no data.
    HWND owner_of_clipboard() {
        if (!clipboard_owner) {
            clipboard_owner = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        }
        return clipboard_owner;
    }

    // Types the long note into the notes and, once they hold it, goes to its start.
    testing::AssertionResult long_note_typed_and_caret_at_start() const {
        if (auto typed = typed_into_notes(long_note); !typed) return typed;
        if (auto shown = notes_show(long_note); !shown) return shown;
        press_on_keyboard(VK_HOME, {VK_CONTROL});
        return testing::AssertionSuccess();
    }

    // Where a line that the notes show begins in their text.
    std::size_t notes_line_start(int line) const {
        return static_cast<std::size_t>(SendMessageA(fields[notes], EM_LINEINDEX, line, 0));
    }

    // Whether the notes come to hold `text`, or to end with it, as F5 shows them in the frame's title.
    enum Place { anywhere, at_end };
    testing::AssertionResult notes_show(std::string_view text, Place place = anywhere) const {
        press_key(VK_F5);
        const std::string shown = std::string(text) + (place == at_end ? ">" : "");
        const auto holds = [&] {
            const std::string title = window_text(frame());
            return place == at_end ? title.ends_with(shown) : title.find(shown) != std::string::npos;
        };
        if (wait_until(holds)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << window_text(frame());
    }

    HWND window = nullptr;
    std::vector<HWND> fields;
    HWND clipboard_owner = nullptr;
};

TEST_F(TextFieldTest, TypingReplacesTheWordThatADoubleClickSelected) {
    type_text("ada byron");
    ASSERT_TRUE(shows(who, "ada byron"));
    double_click(fields[who], {8, 8});
    ASSERT_TRUE(answers(who, EM_GETSEL, MAKELRESULT(0, 3)));
    type_text("l");
    press_key(VK_F2);
    EXPECT_TRUE(frame_title_becomes("<l byron>")) << window_text(frame());
}

TEST_F(TextFieldTest, OvertypeWidensTheCaretToTheCharacterUnderIt) {
    type_text("wil");
    ASSERT_TRUE(shows(who, "wil"));
    press_key(VK_HOME);
    const auto caret_width = [&] {
        const RECT caret = program().caret();
        return static_cast<int>(caret.right - caret.left);
    };
    ASSERT_TRUE(wait_until([&] { return caret_width() > 0; }));
    const int inserting = caret_width();
    press_key(VK_INSERT);
    EXPECT_TRUE(wait_until([&] { return caret_width() > inserting + 3; })) << caret_width();
    const int on_w = caret_width();
    press_key(VK_RIGHT);
    EXPECT_TRUE(wait_until([&] { return caret_width() > inserting && caret_width() < on_w; })) << caret_width();
    type_text("a");
    press_key(VK_F2);
    EXPECT_TRUE(frame_title_becomes("<wal>")) << window_text(frame());
}

// The form's first picture goes over its fields, where the caret blinks on the display: the empty field that has the
// focus shows nothing but its caret, which leaves no mark between its blinks.
TEST_F(TextFieldTest, TheCaretOfTheFirstFieldLeavesNoMarkBetweenItsBlinks) {
    constexpr int border = 3;
    const auto blank = [&] {
        const Picture shown = Picture::of_screen(fields[who]);
        const Picture inside = shown.part({border, border, shown.width() - border, shown.height() - border});
        return inside.count(inside.at({0, 0})) == inside.width() * inside.height();
    };
    EXPECT_TRUE(wait_until(blank));
    type_text("ab");
    ASSERT_TRUE(shows(who, "ab"));
    press_key(VK_BACK);
    press_key(VK_BACK);
    ASSERT_TRUE(wait_until([&] { return window_text(fields[who]).find_first_not_of(' ') == std::string::npos; }));
    EXPECT_TRUE(wait_until(blank));
}

TEST_F(TextFieldTest, AClickEntersAFieldThatHoldsMoreThanItShows) {
    click(fields[code], {3, 8});
    ASSERT_TRUE(has_focus(code));
    type_text("0123456789abcdef");
    press_key(VK_F3);
    EXPECT_TRUE(frame_title_becomes("<0123456789abcdef>")) << window_text(frame());
    EXPECT_GT(LOWORD(SendMessageA(fields[code], text_get_edges, 0, 0)), 0);

    press_key(VK_TAB);
    ASSERT_TRUE(has_focus(total));
    type_text("125");
    EXPECT_TRUE(shows(total, "       125")) << window_text(fields[total]);
}

TEST_F(TextFieldTest, AWrappedTextScrollsAsItGrows) {
    const std::string text = "the quick brown fox jumps over the lazy dog and runs far away into the woods";
    ASSERT_TRUE(typed_into_notes(text));
    press_key(VK_F5);
    EXPECT_TRUE(frame_title_becomes("<" + text + ">")) << window_text(frame());
    EXPECT_GT(SendMessageA(fields[notes], EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    press_on_keyboard(VK_HOME, {VK_CONTROL});
    EXPECT_TRUE(answers(notes, EM_GETFIRSTVISIBLELINE, 0));
}

// The notes break their lines at the width they show, not at the field's length: a word of wide letters as long as
// a line of the field goes on to the next line whole, and none of it is hidden past the right edge.
TEST_F(TextFieldTest, AWrappedTextBreaksAWordOfWideLettersAtTheControlsWidth) {
    const std::string text(14, 'W');
    ASSERT_TRUE(typed_into_notes(text));
    press_key(VK_F5);
    ASSERT_TRUE(frame_title_becomes("<" + text + ">")) << window_text(frame());
    const auto lines = static_cast<int>(SendMessageA(fields[notes], EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(lines, 1);
    int shown = 0;
    for (int line = 0; line < lines; ++line) {
        const auto start = static_cast<int>(SendMessageA(fields[notes], EM_LINEINDEX, line, 0));
        ASSERT_EQ(start, shown) << "line " << line;
        shown += static_cast<int>(SendMessageA(fields[notes], EM_LINELENGTH, start, 0));
    }
    EXPECT_EQ(shown, static_cast<int>(text.size()));
}

TEST_F(TextFieldTest, APastePastTheLastLineKeepsTheLinesThatFitAndDropsTheRest) {
    ASSERT_TRUE(paste_more_lines_than_the_notes_hold());
    // The field has 20 lines: the 21st and 22nd do not run into the 20th.
    EXPECT_TRUE(notes_show("line 20", at_end));
    EXPECT_EQ(window_text(frame()).find("21"), std::string::npos) << window_text(frame());
    // The paste is over: what is typed next goes in as usual.
    press_key(VK_BACK);
    type_text("X");
    EXPECT_TRUE(notes_show("line 2X", at_end));
}

TEST_F(TextFieldTest, KeysTypedAfterAPasteThatDidNotFitAreKept) {
    // Typed at once, before the paste is through: the cut paste drops only its own rest. A line break that finds
    // the lines full is refused alone.
    ASSERT_TRUE(paste_more_lines_than_the_notes_hold());
    type_text("Z");
    press_key(VK_RETURN);
    type_text("Q");
    EXPECT_TRUE(notes_show("line 20ZQ", at_end));
}

// A paste into the middle of the notes with room for one line more: "line 1" goes in with its line break, and
// "line 2", whose break finds no room, is taken back rather than run into the rest of the line at the cursor.
TEST_F(TextFieldTest, APasteCutInTheMiddleOfTheNotesDoesNotRunIntoTheTextAfterIt) {
    ASSERT_TRUE(paste_more_lines_than_the_notes_hold());
    for (int key = 0; key < 8; ++key) press_key(VK_BACK);
    ASSERT_TRUE(notes_show("line 18\nline 19", at_end));
    press_on_keyboard(VK_HOME, {VK_CONTROL});
    for (int line = 1; line < 10; ++line) press_key(VK_DOWN);
    for (int column = 0; column < 3; ++column) press_key(VK_RIGHT);
    ASSERT_TRUE(paste_more_lines_than_the_notes_hold(in_place));
    EXPECT_TRUE(notes_show("line 9\nlinline 1\ne 10\nline 11"));
    EXPECT_TRUE(notes_show("line 18\nline 19", at_end));
}

// The notes full, a paste over their last characters whose line break finds no room leaves them as they were, with
// the caret before what was selected.
TEST_F(TextFieldTest, APasteOfWhichNothingGoesInAtTheEndOfFullNotesKeepsTheSelection) {
    ASSERT_TRUE(paste_more_lines_than_the_notes_hold());
    ASSERT_TRUE(notes_show("line 19\nline 20", at_end));
    ASSERT_TRUE(put_on_clipboard(owner_of_clipboard(), "\r\nmore"));
    press_on_keyboard(VK_LEFT, {VK_SHIFT});
    press_on_keyboard(VK_LEFT, {VK_SHIFT});
    press_on_keyboard('V', {VK_CONTROL});
    type_text("X");
    EXPECT_TRUE(notes_show("line 19\nline X20", at_end));
}

TEST_F(TextFieldTest, EditCommandsChangeExactlyTheSelectedCharacters) {
    // A clipboard without an owner takes no data. Another program, such as the desktop passing the last change on
    // to the display, may hold the clipboard open for a moment.
    HWND owner = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const auto copy = [&](const char* text) {
        ASSERT_TRUE(wait_until([&] { return OpenClipboard(owner) != FALSE; }));
        EmptyClipboard();
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
        std::strcpy(static_cast<char*>(GlobalLock(memory)), text);
        GlobalUnlock(memory);
        EXPECT_NE(SetClipboardData(CF_TEXT, memory), nullptr);
        CloseClipboard();
    };
    // The clipboard's text, when it can be opened.
    const auto copied = [&]() -> std::optional<std::string> {
        if (!OpenClipboard(owner)) return std::nullopt;
        std::optional<std::string> text;
        if (HANDLE memory = GetClipboardData(CF_TEXT)) {
            text = static_cast<const char*>(GlobalLock(memory));
            GlobalUnlock(memory);
        }
        CloseClipboard();
        return text;
    };
    struct Key {
        std::function<void()> press;
        const char* name;
        const char* replacement;  // of the selected characters
    };
    const Key keys[] = {{[] { press_key(VK_DELETE); }, "Delete", ""},
                        {[] { press_key(VK_BACK); }, "Backspace", ""},
                        {[] { press_on_keyboard('X', {VK_CONTROL}); }, "Cut", ""},
                        {[] { press_on_keyboard('V', {VK_CONTROL}); }, "Paste", "XY"},
                        {[] { press_key('Z'); }, "typing", "z"},
                        {[] {
                             press_on_keyboard('E', {VK_MENU});
                             press_key(VK_RETURN);
                         },
                         "Clear", "  "}};
    for (const Field field : {who, total}) {
        const char* name = field == who ? "who" : "total";
        const auto selection = [&] { return static_cast<DWORD>(SendMessageA(fields[field], EM_GETSEL, 0, 0)); };
        std::set<int> starts;
        for (int from_end = 0; from_end < 3; ++from_end) {
            for (const Key& key : keys) {
                copy("XY");
                // Delete, Backspace and Cut leave the same value: the answer to each key comes after the refill's,
                // so the one before is not taken for it while the key still waits, and a cut still to come cannot
                // replace the next copy.
                press_key(VK_F7);
                ASSERT_TRUE(frame_title_becomes("refilled")) << window_text(frame());
                click(fields[field], {3, 8});
                ASSERT_TRUE(has_focus(field));
                ASSERT_TRUE(shows(field, "abcd"));
                const int data = static_cast<int>(window_text(fields[field]).find("abcd"));
                const auto step = [&](int virtual_key, std::initializer_list<int> modifiers) {
                    const DWORD before = selection();
                    press_on_keyboard(virtual_key, modifiers);
                    ASSERT_TRUE(wait_until([&] { return selection() != before; })) << name;
                };
                press_key(VK_END);
                ASSERT_TRUE(wait_until([&] { return LOWORD(selection()) >= data + 4; })) << name;
                for (int left = 0; left < from_end; ++left) step(VK_LEFT, {});
                for (int left = 0; left < 2; ++left) step(VK_LEFT, {VK_SHIFT});
                const int start = LOWORD(selection()) - data;
                const int end = HIWORD(selection()) - data;
                ASSERT_TRUE(start >= 0 && end == start + 2 && end <= 4) << name << ": " << start << "-" << end;
                starts.insert(start);
                // A paste finds the clipboard free and holding what was copied.
                ASSERT_TRUE(wait_until([&] { return copied() == "XY"; })) << copied().value_or("(none)");
                key.press();
                press_key(field == who ? VK_F2 : VK_F4);
                std::string expected = "abcd";
                expected.replace(static_cast<size_t>(start), 2, key.replacement);
                // The value leaves out the blanks on the side where the field is filled.
                expected =
                    std::string(field == who ? trim_trailing(expected) : rt_skip_blanks(std::string_view(expected)));
                EXPECT_TRUE(frame_title_becomes("<" + expected + ">"))
                    << key.name << " of " << start << "-" << end << " in " << name << ": " << window_text(frame());
            }
        }
        EXPECT_EQ(starts, (std::set<int>{0, 1, 2})) << name;
    }
    DestroyWindow(owner);
}

// The notes show this in two lines of three rows; the field's own lines, 14 columns wide, are three.
TEST_F(TextFieldTest, AClickBelowTheNotesTextGoesToItsEndAndOneBesideALineToThatLine) {
    const std::string text = "abc def ghi jkl mno pqr stu vwx yz";
    ASSERT_TRUE(typed_into_notes(text));
    ASSERT_TRUE(notes_show(text));
    ASSERT_EQ(SendMessageA(fields[notes], EM_GETLINECOUNT, 0, 0), 2);
    RECT area;
    GetClientRect(fields[notes], &area);
    const POINT below{area.right / 2, area.bottom * 5 / 6};

    click(fields[notes], below);
    type_text("X");
    EXPECT_TRUE(notes_show(text + "X", at_end));

    // At the right edge of the first line, whose last blank runs on past it: after the last word, the nearer place.
    const auto second_line = static_cast<int>(SendMessageA(fields[notes], EM_LINEINDEX, 1, 0));
    click(fields[notes], {area.right - 2, 4});
    type_text("Y");
    EXPECT_TRUE(notes_show(std::string(text).insert(second_line - 1, "Y") + "X", at_end));

    // A drag from below the text up to the start of its first line selects it all.
    drag(fields[notes], below, {1, 4});
    type_text("Z");
    EXPECT_TRUE(notes_show("<Z", at_end));
}

// The last line of a long note stands in the bottom row: a drag from its start down out of the notes, past the gap
// under the rows, ends under the pointer on that line rather than at the end of the note.
TEST_F(TextFieldTest, ADragFromTheLastLineDownOutOfTheNotesEndsOnThatLine) {
    const std::string text = long_note;
    ASSERT_TRUE(typed_into_notes(text));
    ASSERT_TRUE(notes_show(text));
    const auto last = static_cast<int>(SendMessageA(fields[notes], EM_GETLINECOUNT, 0, 0)) - 1;
    ASSERT_GT(SendMessageA(fields[notes], EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    const auto start = static_cast<int>(SendMessageA(fields[notes], EM_LINEINDEX, last, 0));
    RECT rows;
    SendMessageA(fields[notes], EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rows));
    RECT area;
    GetClientRect(fields[notes], &area);
    ASSERT_LT(rows.bottom, area.bottom);

    for (const LONG below : {area.bottom - 1, area.bottom + 6}) {
        drag(fields[notes], {1, rows.bottom - 4}, {1, below});
        type_text("Z");
        EXPECT_TRUE(notes_show(std::string(text).insert(start, "Z")));
        press_key(VK_BACK);
    }
}

// The notes break their lines wider than their field's 14 columns: Down goes to the start of the second line shown.
// Page Down turns them forward by their page of two rows, as it pages through an array, and Page Up back, the caret
// keeping its place on the line.
TEST_F(TextFieldTest, KeysThatMoveByLinesFollowTheLinesThatTheNotesShow) {
    const std::string text = long_note;
    ASSERT_TRUE(long_note_typed_and_caret_at_start());
    const std::size_t second_line = notes_line_start(1);
    const std::size_t third_line = notes_line_start(2);

    press_key(VK_DOWN);
    type_text("D");
    EXPECT_TRUE(notes_show(std::string(text).insert(second_line, "D")));
    press_key(VK_BACK);
    press_on_keyboard(VK_HOME, {VK_CONTROL});

    press_key(VK_NEXT);
    type_text("X");
    EXPECT_TRUE(notes_show(std::string(text).insert(third_line, "X")));
    press_key(VK_PRIOR);
    type_text("Y");
    EXPECT_TRUE(notes_show("<aYaa bbb"));
}

// Two pages down take the caret past the rows shown, and the notes follow it; two pages up bring back their top. From
// the end, Page Up turns the notes back a page, the caret keeping its row. Shift with Page Down selects the page it
// passes.
TEST_F(TextFieldTest, PagingPastTheRowsShownScrollsTheNotesWithTheCaret) {
    const std::string text = long_note;
    ASSERT_TRUE(long_note_typed_and_caret_at_start());
    const auto top = [&] { return static_cast<int>(SendMessageA(fields[notes], EM_GETFIRSTVISIBLELINE, 0, 0)); };
    constexpr int rows = 3;
    const auto shown = [&](int line) { return top() <= line && line < top() + rows; };
    ASSERT_TRUE(wait_until([&] { return top() == 0; }));
    const std::size_t third_line = notes_line_start(2);
    const std::size_t fifth_line = notes_line_start(4);

    press_key(VK_NEXT);
    press_key(VK_NEXT);
    type_text("X");
    EXPECT_TRUE(notes_show(std::string(text).insert(fifth_line, "X")));
    EXPECT_TRUE(wait_until([&] { return top() > 0 && shown(4); })) << top();
    press_key(VK_BACK);

    press_key(VK_PRIOR);
    press_key(VK_PRIOR);
    type_text("Y");
    EXPECT_TRUE(notes_show("<Yaaa bbb"));
    EXPECT_TRUE(wait_until([&] { return top() == 0; })) << top();
    press_key(VK_BACK);

    constexpr int page = rows - 1;
    const auto caret_line = [&] {
        const auto caret = HIWORD(SendMessageA(fields[notes], EM_GETSEL, 0, 0));
        return static_cast<int>(SendMessageA(fields[notes], EM_LINEFROMCHAR, caret, 0));
    };
    press_on_keyboard(VK_END, {VK_CONTROL});
    const int last = static_cast<int>(SendMessageA(fields[notes], EM_GETLINECOUNT, 0, 0)) - 1;
    ASSERT_GE(last, rows + page - 1);
    ASSERT_TRUE(wait_until([&] { return top() == last - rows + 1 && caret_line() == last; })) << top();
    press_key(VK_PRIOR);
    EXPECT_TRUE(wait_until([&] { return top() == last - rows + 1 - page && caret_line() == last - page; }))
        << top() << ", the caret on line " << caret_line();
    press_on_keyboard(VK_HOME, {VK_CONTROL});

    press_on_keyboard(VK_NEXT, {VK_SHIFT});
    type_text("S");
    EXPECT_TRUE(notes_show("<S" + text.substr(third_line)));
}

// A click right of a wrapped line goes where the next line begins: after the blank that ends the first line, short
// before a word as long as the field, and after the first part of that word, which is cut where the notes end.
TEST_F(TextFieldTest, AClickRightOfAWrappedLineGoesWhereTheNextBegins) {
    const std::string text = "ab " + std::string(20, 'W');
    ASSERT_TRUE(typed_into_notes(text));
    ASSERT_TRUE(notes_show(text));
    ASSERT_EQ(SendMessageA(fields[notes], EM_LINEINDEX, 1, 0), 3);
    const auto third_line = static_cast<int>(SendMessageA(fields[notes], EM_LINEINDEX, 2, 0));
    ASSERT_GT(third_line, 3);
    RECT area;
    GetClientRect(fields[notes], &area);
    RECT rows;
    SendMessageA(fields[notes], EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rows));
    const LONG second_row = rows.top + (rows.bottom - rows.top) / 3 + 4;

    click(fields[notes], {area.right - 1, rows.top + 4});
    type_text("x");
    EXPECT_TRUE(notes_show(std::string(text).insert(3, "x")));
    press_key(VK_BACK);
    ASSERT_TRUE(notes_show(text, at_end));

    click(fields[notes], {area.right - 1, second_row});
    type_text("x");
    EXPECT_TRUE(notes_show(std::string(text).insert(third_line, "x")));
}

// Typing at the end of a long note leaves its last lines in view: a click on the top line that the notes show goes to
// the start of that line, which is one that the field's own, narrower lines do not show until they follow.
TEST_F(TextFieldTest, AClickOnTheTopLineOfScrolledNotesGoesToThatLine) {
    const std::string text = long_note;
    ASSERT_TRUE(typed_into_notes(text));
    ASSERT_TRUE(notes_show(text));
    const auto top = static_cast<int>(SendMessageA(fields[notes], EM_GETFIRSTVISIBLELINE, 0, 0));
    ASSERT_GT(top, 0);
    const auto start = static_cast<int>(SendMessageA(fields[notes], EM_LINEINDEX, top, 0));

    click(fields[notes], {1, 4});
    type_text("X");
    EXPECT_TRUE(notes_show(std::string(text).insert(start, "X")));
}

// Lines that end with a carriage return and a line feed, as Windows programs write them, copy as they stand: Shift+End
// selects a line up to where it ends, before both, and a copy of the whole note holds each line end once. Before, the
// line's selection took the carriage return, and a copy wrote another before each line feed.
TEST_F(TextFieldTest, LinesEndedByACarriageReturnAndALineFeedCopyAsTheyStand) {
    const auto copied = [&] {
        std::string text = "(none)";
        if (!OpenClipboard(owner_of_clipboard())) return text;
        if (HANDLE memory = GetClipboardData(CF_TEXT)) {
            text = static_cast<const char*>(GlobalLock(memory));
            GlobalUnlock(memory);
        }
        CloseClipboard();
        return text;
    };
    press_key(VK_F8);
    ASSERT_TRUE(notes_show("cd", at_end));
    click(fields[notes], {3, 8});
    ASSERT_TRUE(has_focus(notes));
    const struct {
        std::function<void()> select;
        std::string copy;
    } cases[] = {{[] {
                      press_on_keyboard(VK_HOME, {VK_CONTROL});
                      press_on_keyboard(VK_END, {VK_SHIFT});
                  },
                  "ab"},
                 {[] { press_on_keyboard('A', {VK_CONTROL}); }, "ab\r\ncd"}};
    for (const auto& [select, copy] : cases) {
        select();
        press_on_keyboard('C', {VK_CONTROL});
        EXPECT_TRUE(wait_until([&] { return copied() == copy; })) << '"' << copied() << '"';
    }
}

// A screen of one text field whose value F5 shows in the frame's title.
class OneTextFieldTest : public KovrunTest {
protected:
    // Starts a screen of that title and height, 30 columns wide, whose F5 calls its procedure show; `rest` gives the
    // body of its entry procedure, the rest of its KPL and its field.
    void start_shown_by_f5(std::string_view title, int lines, std::string_view rest) {
        start("title = \"" + std::string(title) + "\"\nlines = " + std::to_string(lines) +
              "\ncolumns = 30\nentry_function = \"enter\"\nkpl = '''\nproc enter(screen, flags)\n" + std::string(rest) +
              "[keys]\nPF5 = \"^show\"\n");
    }

    // The selection's ends in the screen's text window, as the window numbers its characters.
    std::pair<DWORD, DWORD> selection_in(const char* title) const {
        const std::vector<HWND> fields = child_windows(screen(title), text_window_class);
        if (fields.size() != 1) return {};
        const auto ends = static_cast<DWORD>(SendMessageA(fields.front(), EM_GETSEL, 0, 0));
        return {LOWORD(ends), HIWORD(ends)};
    }

    testing::AssertionResult title_shows(std::string_view text) const {
        press_key(VK_F5);
        if (wait_until([&] { return window_text(frame()).ends_with(text); })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << window_text(frame());
    }
};

// Three lines of numbers that do not wrap, which F5 shows in the frame's title.
class TextLinesTest : public OneTextFieldTest {
protected:
    void SetUp() override {
        start_shown_by_f5("Lines", 8, R"toml(
    numbers[1] = "1234"
    numbers[2] = "5678"
    numbers[3] = "9012"
    return 0
proc show
    @app()->title = "<" ## numbers[1] ## "|" ## numbers[2] ## "|" ## numbers[3] ## ">"
'''
field = [
    {name = "numbers", type = "multiline_text", line = 1, column = 2, length = 10, elements = 3, keystroke_filter = "PV_DIGITS_ONLY"},
]
)toml");
    }
};

// A letter typed over a selection from the middle of the first line into the second leaves all three as they were,
// with the selection, which a digit then replaces.
TEST_F(TextLinesTest, ALetterTypedOverASelectionOfTwoLinesLeavesThemAsTheyWere) {
    ASSERT_TRUE(title_shows("<1234|5678|9012>"));
    press_on_keyboard(VK_HOME, {VK_CONTROL});
    press_on_keyboard(VK_RIGHT);
    press_on_keyboard(VK_RIGHT);
    press_on_keyboard(VK_DOWN, {VK_SHIFT});
    ASSERT_TRUE(wait_until([&] { return selection_in("Lines").second > selection_in("Lines").first; }));
    const std::pair<DWORD, DWORD> selected = selection_in("Lines");
    type_on_keyboard("a");
    EXPECT_TRUE(title_shows("<1234|5678|9012>"));
    EXPECT_EQ(selection_in("Lines"), selected);
    type_on_keyboard("7");
    EXPECT_TRUE(title_shows("<127|78|9012>"));
}

// A phone number of six digits in a field whose mask puts it in brackets and a dash, which F5 shows in the frame's
// title.
class MaskedFieldTest : public OneTextFieldTest {
protected:
    void SetUp() override {
        start_shown_by_f5("Phone", 4, R"toml(
    phone = "555123"
    return 0
proc show
    @app()->title = "<" ## phone ## ">"
'''
field = [
    {name = "phone", line = 1, column = 2, length = 14, autotab = false, keystroke_filter = "PV_EDIT_MASK", edit_mask = "(999) 999-9999"},
]
)toml");
    }
};

// A digit typed over a selection of the mask's bracket alone is refused, and the selection goes: the next digits are
// typed at the cursor, where before the selection stayed and refused every key.
TEST_F(MaskedFieldTest, ASelectionOfALiteralAloneRefusesOneKeyAndGoes) {
    ASSERT_TRUE(title_shows("<555123>"));
    press_on_keyboard(VK_HOME);
    press_on_keyboard(VK_LEFT, {VK_SHIFT});
    ASSERT_TRUE(wait_until([&] { return selection_in("Phone") == std::pair<DWORD, DWORD>{0, 1}; }));
    type_on_keyboard("8");
    ASSERT_TRUE(wait_until([&] { return selection_in("Phone").first == selection_in("Phone").second; }))
        << selection_in("Phone").first;
    EXPECT_TRUE(title_shows("<555123>"));
    type_on_keyboard("87");
    EXPECT_TRUE(title_shows("<87555123>"));
}

TEST_F(TextFieldTest, ADynamicLabelShowsWhatIsPutIntoIt) {
    press_key(VK_F6);
    EXPECT_TRUE(wait_until([&] { return child_with_text(window, "Saved") != nullptr; }));
}

}  // namespace
}  // namespace kov::test
