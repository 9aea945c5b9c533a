#include "screen/windows/viewport.h"

#include <gmock/gmock.h>

#include <functional>
#include <utility>

#include <kov/cursor.h>
#include <kov/dialogue.h>
#include <kov/properties.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "kpl/functions/registry.h"
#include "objects/ids.h"
#include "objects/options.h"
#include "runtime/display_hook.h"
#include "screen/display/display.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov {

static void PrintTo(const Viewport& v, std::ostream* out) {
    *out << v.lines << "x" << v.columns << " at " << v.line << "," << v.column << " from " << v.line_offset << ","
         << v.column_offset;
}

namespace test {
namespace {

constexpr const char* large_screen = R"(
    lines = 60
    columns = 120
    field = [{line = 0, column = 0, length = 4}, {line = 20, column = 2, length = 4}, {line = 50, column = 100, length = 15}]
)";

class ViewportTest : public SessionTest {
protected:
    ViewportTest() { options[MB_LINES_PROT] = 0; }
};

TEST_F(ViewportTest, IsFittedToTheScreenAndTheDisplay) {
    screen_rec& screen = open_form(large_screen);
    const struct {
        Viewport wanted;
        Viewport fitted;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, {0, 0, 24, 80, 0, 0}},
        {{5, 5, 2, 5, 7, 9}, {5, 5, 3, 6, 7, 9}},
        {{30, 90, 10, 20, 99, 200}, {14, 60, 10, 20, 50, 100}},
        {{-4, -4, 10, 20, INT32_MIN, -1}, {0, 0, 10, 20, 0, 0}},
    };
    for (const auto& [wanted, fitted] : cases) {
        win_set_viewport(screen, wanted);
        EXPECT_EQ(win_viewport_of(screen), fitted);
    }
    options[MB_LINES_PROT] = 1;
    win_set_viewport(screen, {});
    EXPECT_EQ(win_viewport_of(screen), (Viewport{1, 0, 23, 80, 0, 0})) << "below the menu bar";
}

TEST_F(ViewportTest, WindowsOpenWhereAskedAndDialogsInTheMiddle) {
    EXPECT_EQ(win_viewport_of(open_window("lines = 4\ncolumns = 10", "first", 3, 7)), (Viewport{3, 7, 4, 10, 0, 0}));
    EXPECT_EQ(win_viewport_of(open_window("lines = 4\ncolumns = 10\ndialog = true")), (Viewport{10, 35, 4, 10, 0, 0}));

    open_window("lines = 4\ncolumns = 20\nfield = [{line = 2, column = 5}]", "entry", 3, 7);
    define_screen("below", "lines = 4\ncolumns = 10");
    ASSERT_EQ(sm_r_at_cur("below"), 0);
    EXPECT_EQ(win_viewport_of(*current_screen), (Viewport{6, 12, 4, 10, 0, 0}));
}

TEST_F(ViewportTest, FollowsTheCursorAndTheCursorFollowsIt) {
    screen_rec& screen = open_form(large_screen);
    sm_viewport(0, 0, 20, 40, 0, 0);
    sm_gofield(2);
    win_follow_cursor(screen);
    EXPECT_EQ(screen.cursor_line - screen.first_visible_line, 7);

    sm_gofield(3);
    win_follow_cursor(screen);
    EXPECT_EQ(win_viewport_of(screen), (Viewport{0, 0, 20, 40, 40, 80}));
    EXPECT_EQ(screen.current_element, screen.element(3));

    sm_viewport(0, 0, 20, 40, 10, 0);
    EXPECT_EQ(screen.current_element, screen.element(2));
}

TEST_F(ViewportTest, ATinyDisplayKeepsOneLineAndItsWindows) {
    screen_rec& screen = open_form(large_screen);
    EXPECT_EQ(sm_resize(0, 80), -1);
    EXPECT_EQ(sm_resize(25, 255), -1);

    ASSERT_EQ(sm_resize(1, 1), 0);
    sm_flush();
    EXPECT_EQ(display_state.usable_lines, 1);
    EXPECT_EQ(win_viewport_of(screen), (Viewport{0, 0, 1, 1, 0, 0}));
    ASSERT_EQ(sm_resize(20, 60), 0);
    EXPECT_EQ(display_state.usable_lines, 19);
    EXPECT_EQ(display_state.status_line, 20);
}

// A bordered window scrolled down and across stays scrolled so on every road that places it again from where it is:
// the window's offsets, read without the border, are given back with it.
TEST_F(ViewportTest, ABorderedWindowPlacedAgainStaysWhereItWasScrolled) {
    define_screen("bordered", R"(
        lines = 60
        columns = 120
        border = true
        label = [{line = 1, column = 1, text = "top"}, {line = 58, column = 100, text = "corner"}]
    )");
    define_screen("other", "lines = 5\ncolumns = 20");
    const auto moved_to = [](int property, int place) {
        return [property, place] { EXPECT_EQ(sm_prop_set_int(obj_id_of(*current_screen), property, place), 0); };
    };
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"shrunk to fit", [] { sm_shrink_to_fit(); }},
        {"moved down", moved_to(PR_START_ROW, 5)},
        {"moved across", moved_to(PR_START_COLUMN, 9)},
        {"returned to from another form",
         [] {
             ASSERT_EQ(sm_jform("other"), 0);
             ASSERT_EQ(sm_jform("bordered"), 0);
         }},
    };
    for (const auto& [road, place_again] : roads) {
        ASSERT_EQ(sm_jform("bordered"), 0);
        sm_viewport(2, 3, 20, 40, 6, 8);
        ASSERT_EQ(win_viewport_of(*current_screen), (Viewport{2, 3, 20, 40, 5, 7}))
            << "the application's offsets count the border";
        place_again();
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, "bordered");
        const Viewport placed = win_viewport_of(*current_screen);
        EXPECT_EQ(std::pair(placed.line_offset, placed.column_offset), std::pair(5, 7)) << road;
    }
}

std::vector<std::string> resize_calls;

int note_resize(char* text) {
    resize_calls.push_back(text);
    if (resize_calls.back().ends_with(" 99")) sm_close_screen();
    return 0;
}

TEST_F(ViewportTest, AScreenNeverShrinksBelowItsContents) {
    resize_calls.clear();
    install_functions(HookKind::control, {hook_row("note_resize", note_resize)});
    screen_rec& screen = open_form(R"(
        lines = 10
        columns = 40
        resize_function = "note_resize"
        label = [{line = 5, column = 10, text = "label"}]
        box = [{type = "area", line = 1}]
    )");
    EXPECT_EQ(scr_set_size(3, 30), size_lines_raised);
    EXPECT_EQ(scr_set_size(12, 2), size_columns_raised);
    EXPECT_EQ(win_viewport_of(screen), (Viewport{0, 0, 12, 15, 0, 0}));
    EXPECT_EQ(screen.boxes[0]->right, 14);
    EXPECT_EQ(scr_set_size(300, 20), -1);
    EXPECT_EQ(scr_set_size(12, 99), -1) << "the function closed the screen";
    EXPECT_THAT(resize_calls, testing::ElementsAre("note_resize 10 40 3 30", "note_resize 6 30 12 2",
                                                   "note_resize 12 15 300 20", "note_resize 12 15 12 99"));
}

TEST_F(NoticeSessionTest, AnUnchangedViewportIsNotAnnouncedAgain) {
    EXPECT_EQ(win_viewport_of(open_form(large_screen)), (Viewport{0, 0, 60, 120, 0, 0}));
    notices.clear();
    sm_viewport(1, 1, 10, 10, 0, 0);
    sm_viewport(1, 1, 10, 10, 0, 0);
    EXPECT_EQ(std::ranges::count(notices, PX_EV_FORM_GEOMETRY.code, &SentNotice::code), 1);
    EXPECT_EQ(sm_resize(25, 80), -1);
}

}  // namespace
}  // namespace test
}  // namespace kov
