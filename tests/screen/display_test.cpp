#include "screen/display/display.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <kov/dialogs.h>
#include <kov/display_attributes.h>
#include <kov/properties.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "fields/put.h"
#include "fields/reference.h"
#include "input_test.h"
#include "objects/names.h"
#include "runtime/files.h"
#include "runtime/qz/stream.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/video.h"
#include "screen/display/marks.h"
#include "screen/windows/viewport.h"
#include "screen/windows/window_stack.h"
#include "support/paths.h"

namespace kov::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class DisplayTest : public InputTest {
protected:
    using InputTest::InputTest;

    // The first lines of the display, after a leading line break as in a raw string.
    std::string picture(int lines) {
        sm_flush();
        std::string shown = "\n";
        for (int line = 0; line < lines; ++line) shown += terminal.line(line) + "\n";
        return shown;
    }

    // A small window at the top left whose line 2 reads "parked" from column 2.
    static screen_rec& open_parked_window() {
        return open_window(R"(lines = 4
columns = 12
label = [{line = 2, column = 2, text = "parked"}])",
                           "parked", 0, 0);
    }

    // Takes `parked` off the stack while `field` of the form below is written with `text`, which then shows on
    // `line`, and brings it back.
    void write_while_parked(screen_rec& parked, const reference_rec& field, const std::string& text, int line) {
        win_unlink(parked);
        fld_write_occurrence(field, text);
        sm_flush();
        ASSERT_THAT(terminal.line(line), StartsWith("  " + text));
        win_bring_back(parked);
    }

    // The parked window shows again, and is the current screen.
    void expect_parked_on_top(const screen_rec& parked) {
        sm_flush();
        EXPECT_THAT(terminal.line(2), StartsWith("  parked"));
        EXPECT_EQ(current_screen, &parked);
    }
};

TEST_F(DisplayTest, WindowsOverlapAndUncover) {
    open_screen(R"(
        title = "Base"
        border = true
        lines = 5
        columns = 16
        label = [{line = 2, column = 2, text = "underneath"}])");
    open_window("title = 'A long title'\nborder = true\nsystem_menu = true\nlines = 3\ncolumns = 12", "top", 2, 8);

    EXPECT_EQ(picture(6), R"(
+-----Base-----+
|              |
| undern[=]A long t+
|       |          |
+-------+----------+

)");
    sm_close_window();
    EXPECT_EQ(picture(5), R"(
+-----Base-----+
|              |
| underneath   |
|              |
+--------------+
)");
}

TEST_F(DisplayTest, ASmallViewportShowsScrollMarks) {
    open_screen(R"(
        border = true
        lines = 16
        columns = 30
        field = [{line = 2, column = 2, text = "here"}, {line = 3, column = 6, text = "cut by the border"}])");
    sm_viewport(0, 0, 8, 12, 0, 0);

    EXPECT_EQ(picture(8), R"(
+----------+
|          ^
| here     |
|     cut bv
|          |
|          |
|          |
+<-->------+
)");
}

TEST_F(DisplayTest, MarksAreClippedToTheVisiblePartOfAWindow) {
    screen_rec& screen = open_screen("border = true\nlines = 16\ncolumns = 30");
    sm_viewport(2, 3, 6, 10, 4, 5);
    sm_flush();
    ASSERT_EQ(screen.first_visible_column, 4);
    const int inner = screen.first_visible_line + 1;
    const int bottom = screen.last_visible_line + screen.display_line_offset;
    // Display positions of a screen line and column.
    const auto at_line = [&](int line) { return line + screen.display_line_offset; };
    const auto at = [&](int column) { return column + screen.display_column_offset; };
    const struct {
        int line, column, length;
        int display_line;  // -1: nothing is marked
        int first, last;
    } cases[] = {
        {inner, 0, 8, at_line(inner), at(4), at(7)},                              // starts left of the window
        {inner, 10, 50, at_line(inner), at(10), at(screen.last_visible_column)},  // runs past its right edge
        {0, 6, 2, at_line(screen.first_visible_line), at(6), at(7)},              // the top border follows the window
        {screen.lines - 1, 6, 1, bottom, at(6), at(6)},                           // and so does the bottom one
        {screen.last_visible_line + 1, 6, 2, -1, 0, 0},                           // below what is shown
        {inner, 0, 4, -1, 0, 0},                                                  // wholly left of it
    };
    for (const auto& [line, column, length, display_line, first, last] : cases) {
        display_state.dirty.fill({});
        scr_mark_dirty(screen, line, column, length);
        for (int shown = 0; shown <= display_state.last_line(); ++shown) {
            const DirtyRange& dirty = display_state.dirty[static_cast<size_t>(shown)];
            if (shown != display_line) {
                EXPECT_TRUE(dirty.clean()) << line << "," << column << " marks line " << shown;
            } else {
                EXPECT_EQ(std::pair(dirty.first, dirty.last), std::pair(first, last)) << line << "," << column;
            }
        }
    }
    display_state.dirty.fill({});
    scr_mark_display_rect_dirty(display_state.last_line() + 1, 0, display_state.last_line() + 3, 10);
    scr_mark_display_rect_dirty(0, display_state.columns, 3, display_state.columns + 5);
    EXPECT_TRUE(std::ranges::all_of(display_state.dirty, &DirtyRange::clean));
}

TEST_F(DisplayTest, OneChangedFieldRewritesOnlyItsColumns) {
    open_screen(R"(field = [{line = 1, column = 0, length = 5}, {name = "b", line = 1, column = 10, length = 4}])");
    sm_flush();
    terminal.segments.clear();

    sm_n_putfield("b", "new");
    sm_flush();
    sm_flush();
    EXPECT_EQ(terminal.segments, (std::vector<ScriptedTerminal::Segment>{{1, 10, 4}}));
}

// A change under a window that covers it writes nothing; it shows when the window goes, and where the window
// covers only part of it, it is written.
TEST_F(DisplayTest, AChangeUnderAWindowShowsWhenTheWindowGoes) {
    open_screen(
        R"(field = [{name = "a", line = 1, column = 2, length = 4}, {name = "b", line = 2, column = 2, length = 8}])");
    const std::optional<reference_rec> covered = ref_resolve("a");
    const std::optional<reference_rec> partly = ref_resolve("b");
    ASSERT_TRUE(covered && partly);
    open_window("lines = 3\ncolumns = 6", "top", 0, 0);
    sm_flush();
    terminal.segments.clear();

    fld_write_occurrence(*covered, "new");
    fld_write_occurrence(*partly, "half");
    sm_flush();
    EXPECT_EQ(terminal.segments, (std::vector<ScriptedTerminal::Segment>{{2, 2, 8}}));
    sm_close_window();
    EXPECT_EQ(picture(3), "\n\n  new\n  half\n");
}

// A change that a window hid shows on every way the window stops covering it.
TEST_F(DisplayTest, AHiddenChangeShowsHoweverTheWindowUncoversIt) {
    const std::vector<std::pair<std::string_view, std::function<void()>>> uncoverings{
        {"closed", [] { sm_close_window(); }},
        {"moved away", [] { sm_viewport(8, 30, 0, 0, 0, 0); }},
        {"shown smaller", [] { sm_viewport(0, 0, 3, 6, 0, 0); }},
        {"made smaller", [] { scr_set_size(3, 6); }},
        {"the form selected", [] { sm_wselect(0); }},
    };
    for (const auto& [way, uncover] : uncoverings) {
        SCOPED_TRACE(way);
        open_screen(R"(field = [{name = "a", line = 3, column = 2, length = 4}])");
        const std::optional<reference_rec> covered = ref_resolve("a");
        ASSERT_TRUE(covered);
        open_window("lines = 4\ncolumns = 6", "top", 0, 0);
        sm_flush();

        fld_write_occurrence(*covered, "new");
        sm_flush();
        ASSERT_THAT(terminal.line(3), Not(HasSubstr("new")));
        uncover();
        sm_flush();
        EXPECT_THAT(terminal.line(3), StartsWith("  new"));
        for (int open = sm_wcount(); open >= 0 && current_screen; --open) sm_close_window();
    }
}

// A change made while a message box covered it shows once the box is answered.
TEST_F(DisplayTest, AChangeUnderAMessageBoxShowsWhenTheBoxGoes) {
    open_screen(R"(
        lines = 23
        columns = 80
        field = [{name = "a", line = 11, column = 38, length = 4}])");
    const std::optional<reference_rec> covered = ref_resolve("a");
    ASSERT_TRUE(covered);
    bool was_covered = false;
    terminal
        .then([&] {
            ASSERT_TRUE(stack_top && stack_top != current_screen->below);
            const CellRect box = win_display_area(*stack_top);
            was_covered = box.top <= 11 && 11 <= box.bottom && box.left <= 38 && 41 <= box.right;
            fld_write_occurrence(*covered, "new");
        })
        .press(XMIT);
    sm_message_box("A question that is long enough to cover the field under it", "Box", SM_MB_OK, nullptr);
    ASSERT_TRUE(was_covered) << "the box lies over the field";
    sm_flush();
    EXPECT_EQ(terminal.line(11).substr(38, 3), "new");
}

// A window brought back to the top shows what changed on it while another covered it.
TEST_F(DisplayTest, AWindowChangedUnderAnotherShowsWhenSelectedAgain) {
    open_screen(R"(field = [{name = "a", line = 2, column = 2, length = 4}])", "form");
    screen_rec& lower = open_window(R"(lines = 4
columns = 10
field = [{name = "b", line = 2, column = 2, length = 4}])",
                                    "lower", 0, 0);
    open_window("lines = 5\ncolumns = 12", "upper", 0, 0);
    const std::optional<reference_rec> lower_field = ref_resolve_on_screen(lower, "b");
    ASSERT_TRUE(lower_field);
    sm_flush();

    fld_write_occurrence(*lower_field, "low");
    sm_flush();
    ASSERT_THAT(terminal.line(2), Not(HasSubstr("low")));
    sm_n_wselect("lower");
    sm_flush();
    EXPECT_THAT(terminal.line(2), StartsWith("  low"));
    sm_wdeselect();
    fld_write_occurrence(*lower_field, "back");
    sm_n_wselect("lower");
    sm_flush();
    EXPECT_THAT(terminal.line(2), StartsWith("  back"));
}

// A window parked off the stack while the form below paints over its area shows its own content again once it is
// back on top.
TEST_F(DisplayTest, AParkedWindowBroughtBackCoversWhatTheFormPaintedMeanwhile) {
    open_screen(R"(field = [{name = "a", line = 2, column = 2, length = 8}])", "form");
    const std::optional<reference_rec> under = ref_resolve("a");
    ASSERT_TRUE(under);
    screen_rec& parked = open_parked_window();
    sm_flush();
    ASSERT_THAT(terminal.line(2), StartsWith("  parked"));

    ASSERT_NO_FATAL_FAILURE(write_while_parked(parked, *under, "form", 2));
    expect_parked_on_top(parked);
}

// Nothing was written over the parked window's cells, so bringing it back repaints nothing: the terminal still
// shows it.
TEST_F(DisplayTest, AParkedWindowNothingWroteOverComesBackWithoutARepaint) {
    open_screen(R"(field = [{name = "a", line = 2, column = 2, length = 8},
                            {name = "b", line = 20, column = 2, length = 8}])",
                "form");
    const std::optional<reference_rec> outside = ref_resolve("b");
    ASSERT_TRUE(outside);
    screen_rec& parked = open_parked_window();
    sm_flush();

    ASSERT_NO_FATAL_FAILURE(write_while_parked(parked, *outside, "below", 20));
    scr_process_marks();
    EXPECT_TRUE(std::ranges::all_of(display_state.dirty, &DirtyRange::clean));
    expect_parked_on_top(parked);
}

// A window parked while another's picture lay over it (a window above it on the stack, or one parked before it and
// still shown) was not on the terminal whole: brought back on its own, it shows its own content.
TEST_F(DisplayTest, AWindowParkedUnderAnotherPictureShowsItsOwnWhenBroughtBack) {
    open_screen("", "form");
    for (const bool upper_parked_first : {true, false}) {
        SCOPED_TRACE(upper_parked_first ? "under a parked window" : "under a window on the stack");
        screen_rec& lower = open_parked_window();
        screen_rec& upper = open_window(R"(lines = 4
columns = 12
label = [{line = 2, column = 2, text = "upper"}])",
                                        "upper", 0, 0);
        sm_flush();
        ASSERT_THAT(terminal.line(2), StartsWith("  upper"));
        if (upper_parked_first) win_unlink(upper);
        win_unlink(lower);
        if (!upper_parked_first) win_unlink(upper);
        win_bring_back(lower);
        expect_parked_on_top(lower);
        win_bring_back(upper);
        sm_flush();
        EXPECT_THAT(terminal.line(2), StartsWith("  upper")) << "the window on top shows over it";
        sm_close_window();
        sm_close_window();
    }
}

// A window brought back while it is still on the stack moves to the top, and the stack stays one chain.
TEST_F(DisplayTest, AWindowBroughtBackFromUnderAnotherMovesToTheTop) {
    open_screen("", "form");
    screen_rec& lower = open_window("lines = 4\ncolumns = 12", "lower", 0, 0);
    screen_rec& upper = open_window("lines = 4\ncolumns = 12", "upper", 2, 2);

    win_bring_back(lower);
    std::vector<std::string> names;
    for (const screen_rec* screen : win_open_screens()) names.push_back(screen->name);
    EXPECT_THAT(names, testing::ElementsAre("form", "upper", "lower"));
    std::vector<const screen_rec*> down;
    for (const screen_rec* screen = stack_top; screen && down.size() <= names.size(); screen = screen->below)
        down.push_back(screen);
    EXPECT_THAT(down, testing::ElementsAre(&lower, &upper, base_screen));
    EXPECT_EQ(current_screen, &lower);
    EXPECT_EQ(sm_wcount(), 2);
}

TEST_F(DisplayTest, ATabRewritesTheFieldsItLeavesAndEntersAndNothingElse) {
    open_screen(R"(
        field = [{line = 0, column = 0, length = 4}, {line = 2, column = 6, length = 3},
                 {line = 4, column = 2, length = 5}])");
    sm_flush();
    const std::string before = picture(5);
    terminal.segments.clear();

    press({TAB});
    sm_flush();
    EXPECT_EQ(terminal.segments, (std::vector<ScriptedTerminal::Segment>{{0, 0, 4}, {2, 6, 3}}));
    EXPECT_EQ(picture(5), before);
}

TEST_F(DisplayTest, AFieldDeletedWhileWaitingToBeShownIsForgotten) {
    open_screen(
        R"(field = [{name = "a", line = 0, column = 0, length = 4}, {name = "b", line = 1, column = 0, length = 4}])");
    sm_flush();
    sm_n_putfield("a", "gone");
    sm_n_putfield("b", "kept");
    ASSERT_EQ(sm_obj_delete("a"), 0);

    EXPECT_EQ(picture(2), "\n\nkept\n");
    EXPECT_TRUE(current_screen->redisplay_list.empty());
}

TEST_F(DisplayTest, EveryKindOfWidgetHasItsLook) {
    open_screen(R"(
        columns = 30
        box = [{line = 7, column = 0, lines = 3, columns = 11, title = "Box"}, {type = "line", line = 8, column = 13, columns = 4}]
        field = [
            {type = "check_box", line = 0, column = 0, text = "Check"},
            {type = "radio_button", name = "radio", line = 0, column = 12, text = "Radio"},
            {type = "combo_box", line = 1, column = 0, length = 6, text = "pick"},
            {line = 1, column = 12, length = 8, text = "secret", password_field = true, password_char = "*"},
            {type = "horizontal_scale", line = 4, column = 0, length = 10, text = "50"},
            {line = 3, column = 12, length = 3, elements = 3, max_occurrences = 9, scroll_marks = true, text = ["1", "2", "3", "4"]},
            {line = 3, column = 20, length = 3, elements = 4, max_occurrences = 9, vert_scroll_bar = true, text = ["1", "2", "3", "4", "5"]}])");
    sm_n_bitop("radio", BIT_SET, N_SELECTED);

    EXPECT_EQ(picture(10), R"(
[ ] Check   (x) Radio
pick  v     ******

   50       1       1  ^
<---#---->  2       2  #
            3       3  |
             v      4  v
+---Box---+
|         |  ----
+---------+
)");
}

TEST_F(DisplayTest, BoxesShowWhateverTheirOrder) {
    open_screen(R"(
        columns = 20
        box = [{line = 0, column = 2, lines = 3, columns = 6, title = "Up"}, {line = 4, column = 0, lines = 3, columns = 6, title = "Lo"}])");
    // As a screen file may hold them.
    std::swap(current_screen->boxes.front(), current_screen->boxes.back());
    EXPECT_EQ(picture(7), R"(
  +-Up-+
  |    |
  +----+

+-Lo-+
|    |
+----+
)");
}

TEST_F(DisplayTest, AnEmptyScaleIsLabelledWithItsPaddedMinimum) {
    open_screen(R"(
        columns = 30
        field = [
            {type = "horizontal_scale", line = 1, column = 4, length = 10, decimal_places = 2, minimum_value = "-0.05"},
            {type = "horizontal_scale", line = 1, column = 18, length = 10, decimal_places = 2, minimum_value = "0.05"},
            {type = "horizontal_scale", line = 4, column = 4, length = 10, decimal_places = 2, minimum_value = "-1.25"}])");
    using testing::AllOf, testing::HasSubstr, testing::Not;
    sm_flush();
    EXPECT_THAT(terminal.line(0), AllOf(HasSubstr("-.05"), Not(HasSubstr("-0.05")), HasSubstr(" 0.05")));
    EXPECT_THAT(terminal.line(3), HasSubstr("-1.25"));
}

TEST_F(DisplayTest, GroupMembersShowTheGroupsChoiceMarker) {
    open_screen(R"(
        columns = 12
        field = [{name = "a", line = 0, column = 2, length = 3, text = "one"},
                 {name = "b", line = 1, column = 2, length = 3, text = "two"},
                 {name = "c", line = 2, column = 2, length = 3}]
        group = [{name = "g", members = ["a", "b", "c"], choice = "any"}])");
    group_rec* group = obj_find_group(*current_screen, "g");
    ASSERT_TRUE(group);
    ASSERT_TRUE(scr_item_set(group->items, ItemCode::group_choice, std::string("\2\0\0", 3)));
    group->flags.set(GroupFlag::has_choice_item, true);
    sm_n_bitop("a", BIT_SET, N_SELECTED);

    EXPECT_EQ(picture(3), R"(
X one
  two

)");
    sm_n_bitop("a", BIT_CLR, N_SELECTED);
    sm_n_bitop("b", BIT_SET, N_SELECTED);
    EXPECT_EQ(picture(3), R"(
  one
X two

)");
}

TEST_F(DisplayTest, AGridFollowsTheCursor) {
    open_screen(R"(
        [[box]]
        type = "grid"
        line = 0
        column = 0
        lines = 7
        columns = 14
        members = ["a", "b", "c"]
        column_titles = "PV_AUTO_LETTER"
        column_separators = true
        row_separators = true
        [[field]]
        name = "a"
        type = "single_line_text"
        length = 5
        text = ["a1", "a2"]
        [[field]]
        name = "b"
        type = "single_line_text"
        length = 3
        text = ["b1", "b2"]
        [[field]]
        name = "c"
        type = "single_line_text"
        length = 5
        text = ["c1", "c2"])");

    sm_flush();
    EXPECT_EQ(terminal.line(1), "|  A  | B |  |");
    EXPECT_EQ(terminal.line(2), "+-----+---+--+");
    EXPECT_EQ(terminal.line(3), "|a1   |b1 |c1^");
    press({TAB, TAB});
    EXPECT_EQ(terminal.line(3), "|b1 |c1   |  ^");
    EXPECT_EQ(terminal.cursor_column(), 5);
}

TEST_F(DisplayTest, AttributesShowTheCursorAndTheInactiveState) {
    open_screen(R"(field = [{name = "a", type = "push_button", line = 0, column = 0, text = "a", attribute = "WHITE"},
                            {name = "b", type = "push_button", line = 1, column = 0, text = "b", attribute = "WHITE"}])");
    const auto shown = [](const char* name) { return scr_refresh_field(field_named(name).first()) & ~B_CONTAINER; };
    const uint32_t current = WHITE ^ option(GA_CURATT);

    EXPECT_EQ(shown("a"), current);
    press({TAB});
    EXPECT_EQ(shown("a"), WHITE);
    EXPECT_EQ(shown("b"), current);
    sm_n_bitop("a", BIT_SET, N_TPROTECT);
    EXPECT_EQ(shown("a"), WHITE | HILIGHT);
}

TEST_F(DisplayTest, EmphasisDimsOtherWindowsOrCastsAShadow) {
    const auto is_dim = [this](int line, int column) {
        sm_flush();
        return (terminal.attribute(line, column) & DIM) != 0;
    };
    for (const int emphasis : {0, 1, 2}) {
        options[EMPHASIS] = emphasis;
        open_form("lines = 9\ncolumns = 20");
        open_window("lines = 2\ncolumns = 4", "top", 1, 1);
        EXPECT_FALSE(is_dim(1, 1));
        EXPECT_EQ(is_dim(8, 19), emphasis == 1);
        EXPECT_EQ(is_dim(3, 6), emphasis != 0);
        sm_close_window();
        EXPECT_FALSE(is_dim(3, 6));
    }
}

TEST_F(DisplayTest, TheLastCellIsSparedOnATerminalThatWouldScroll) {
    video_setup().can_write_last_cell = false;
    open_screen(R"(label = [{line = 0, column = 0, text = "kept"}])");
    sm_rescreen();

    EXPECT_EQ(picture(1), "\nkept\n");
    EXPECT_EQ(terminal.segments.back(), (ScriptedTerminal::Segment{24, 0, 79}));
}

// The status line is repainted from its start, but the terminal gets only the cells that differ from what it shows,
// each stretch of changes in a segment of its own; once the terminal has been cleared it gets the whole line again.
TEST_F(DisplayTest, AStatusLineRepaintWritesOnlyWhatTheTerminalDoesNotShowAlready) {
    using Segments = std::vector<ScriptedTerminal::Segment>;
    open_screen("lines = 3");
    const auto show = [this](const char* text) {
        terminal.segments.clear();
        sm_d_msg_line(text, WHITE);
        sm_m_flush();
        EXPECT_EQ(terminal.status_line(), text);
        return terminal.segments;
    };
    show("Page 1 of 9");
    EXPECT_EQ(show("Page 1 of 10(Running...)"), (Segments{{24, 10, 14}}));
    EXPECT_EQ(show("Page 2 of 10(Running...)"), (Segments{{24, 5, 1}}));
    EXPECT_EQ(show("Page 3 of 11(Running...)"), (Segments{{24, 5, 1}, {24, 11, 1}}));
    EXPECT_EQ(show("Page 3 of 11(Running...)"), Segments{});
    terminal.segments.clear();
    sm_rescreen();
    sm_flush();
    EXPECT_EQ(terminal.segments.back(), (ScriptedTerminal::Segment{24, 0, 80}));
    EXPECT_EQ(terminal.status_line(), "Page 3 of 11(Running...)");
}

TEST_F(DisplayTest, TheShippedVideoFileDrawsItsBordersAndMarks) {
    const ScopedValue keep_video(video_setup(), video_setup());
    ASSERT_EQ(video_file_read(*qz_mem_open_image(read_file(dist_dir() + "/config/video.bin").value())), 0);
    open_screen(R"(
        border = true
        border_style = 3
        lines = 4
        columns = 20
        label = [{line = 1, column = 1, text = "plain"}])");
    sm_viewport(0, 0, 4, 6, 0, 0);

    // The line-drawing set shows its corners and edges as the terminal's letters for them.
    EXPECT_EQ(picture(4), R"(
lqqqqk
xplaix
x    x
m<>qqj
)");
}

class HookedDisplayTest : public DisplayTest {
protected:
    HookedDisplayTest() : DisplayTest(Display::notices) {}
};

TEST_F(HookedDisplayTest, NothingIsPaintedUnderAPresentationInterface) {
    open_screen(R"(label = [{line = 0, column = 0, text = "unseen"}])");
    scr_mark_line_repaint(0);
    sm_flush();

    EXPECT_TRUE(terminal.segments.empty());
    EXPECT_TRUE(display_state.dirty[0].clean());
}

}  // namespace
}  // namespace kov::test
