#include <array>
#include <limits>

#include <kov/presentation.h>

#include "objects/application.h"
#include "objects/report_hook.h"
#include "px/fields/array.h"
#include "px/forms/form.h"
#include "px/forms/form_window.h"
#include "px/layout/solver.h"
#include "px/presentation_test.h"
#include "px/settings/stored.h"
#include "runtime/format.h"
#include "screen/objects/boxes.h"
#include "screen/objects/labels.h"

namespace kov::test {
namespace {

bool overlap(const PixelRect& a, const PixelRect& b) {
    return std::ranges::all_of(both_axes,
                               [&](Axis axis) { return a.origin[axis] < b.end(axis) && b.origin[axis] < a.end(axis); });
}

bool encloses(const PixelRect& outer, const PixelRect& inner) {
    return std::ranges::all_of(both_axes, [&](Axis axis) {
        return outer.origin[axis] <= inner.origin[axis] && inner.end(axis) <= outer.end(axis);
    });
}

class Layout : public PresentationTest {
protected:
    static PixelRect rect(std::string_view name) { return window(name).rect; }

    static void expect_tidy(std::initializer_list<std::string_view> names) {
        expect_tidy(std::vector<std::string>(names.begin(), names.end()));
    }
    static void expect_tidy(const std::vector<std::string>& names) {
        for (const std::string_view one : names) {
            EXPECT_TRUE(encloses({{}, form_window().contents}, rect(one))) << one;
            for (const std::string_view other : names)
                EXPECT_TRUE(one == other || !overlap(rect(one), rect(other))) << one << other;
        }
    }

    static void drag_window_to(PixelSize size) {
        form_window().rect.size = size;
        px_form_resized(*px_form_of_object(current_screen));
        px_sync();
    }

    ~Layout() override { application().flags.clear(AppFlag::auto_resize_by_frame_rows); }

    // Opens and lays out the form, whose window's size then is where `drag_height_by` measures from.
    void lay_out(std::string_view toml) {
        open_form(toml);
        px_sync();
        opened_size_ = form_window().rect.size;
    }

    // The same with its lists' heights going by whole rows of `row` pixels (0: rows of a height the window system
    // cannot tell), until the test ends.
    void lay_out_by_whole_rows(std::string_view toml, int row = 16) {
        application().flags.set(AppFlag::auto_resize_by_frame_rows);
        item_height = row;
        lay_out(toml);
    }

    // Drags the window's bottom edge to `growth` pixels below where it was laid out.
    void drag_height_by(int growth) const { drag_window_to({opened_size_.width, opened_size_.height + growth}); }

private:
    PixelSize opened_size_;
};

constexpr std::string_view boxed_form = R"(
lines = 8
columns = 40
box = [{name = "frame", line = 0, column = 0, lines = 4, columns = 22}]
label = [{name = "first", line = 1, column = 2, text = "Name"}, {name = "second", line = 2, column = 2, text = "City"}]
field = [{name = "name", type = "single_line_text", line = 1, column = 8, length = 10},
         {name = "city", type = "single_line_text", line = 2, column = 8, length = 10},
         {name = "beside", type = "push_button", line = 1, column = 24, text = "Find"},
         {name = "below", type = "push_button", line = 4, column = 2, text = "Close"}]
)";

TEST_F(Layout, TallerControlsPushTheRowsApartAndStayAligned) {
    open_form(boxed_form);
    px_sync();
    expect_tidy({"first", "second", "name", "city"});
    expect_tidy({"frame", "beside", "below"});
    EXPECT_TRUE(encloses(rect("frame"), rect("city")));
    EXPECT_EQ(rect("name").origin.x, rect("city").origin.x);
    EXPECT_EQ(rect("second").origin.y - rect("city").origin.y, field_frame.height / 2) << "centred on each other";
    EXPECT_EQ(form_window().rect.size, form_window().contents);
}

TEST_F(Layout, LayingOutAgainMovesNothing) {
    open_form(boxed_form);
    px_sync();
    const PixelSize size = form_window().contents;
    sent.clear();
    px_form_relayout(*px_form_of_object(current_screen));
    px_sync();
    EXPECT_EQ(times_sent(PX_OP_FIELD_MOVE) + times_sent(PX_OP_LABEL_MOVE) + times_sent(PX_OP_WIDGET_SET_RECT), 0);
    EXPECT_EQ(form_window().contents, size);
}

TEST_F(Layout, ALargerFontScalesTheForm) {
    open_form(boxed_form);
    px_sync();
    const int left = rect("beside").origin.x;
    scr_px_flag_set(*current_screen, PxSetting::font, "Large-14");
    px_apply_setting(PxSetting::font, *current_screen);
    px_sync();
    expect_tidy({"first", "second", "name", "city", "beside", "below"});
    EXPECT_NEAR(rect("beside").origin.x, left * 3 / 2, large_cell.width);
    EXPECT_EQ(form_window().rect.size, form_window().contents);
}

TEST_F(Layout, TheFirstLayoutKeepsTheRoomAroundTheObjects) {
    open_form(boxed_form);
    px_sync();
    const px_form_rec& form = *px_form_of_object(current_screen);
    ASSERT_TRUE(form.layout_bounds);
    const auto first = *form.layout_bounds;
    EXPECT_EQ(first.horizontal.first, rect("frame").origin.x);
    EXPECT_EQ(first.vertical.second, form_window().contents.height - rect("below").end(Axis::vertical));
    scr_px_flag_set(*current_screen, PxSetting::font, "Large-14");
    px_apply_setting(PxSetting::font, *current_screen);
    px_sync();
    EXPECT_EQ(form.layout_bounds->horizontal, first.horizontal) << "only the first layout sets them";
}

// The frame of a bordered screen gives way to the window's. When a field grows far into the room beyond the others,
// so that the window is too narrow for the margins that they had, the room before them still keeps its region margin
// (half a cell), as the room after them does.
TEST_F(Layout, AFieldGrownFarIntoTheRoomAtTheEndLeavesTheRegionMarginBeforeTheObjects) {
    field_frame.width = 150;
    open_form(R"(
lines = 4
columns = 40
border = true
label = [{name = "caption", line = 1, column = 2, text = "Paper"}]
field = [{name = "size", type = "single_line_text", line = 1, column = 10, length = 2}]
)");
    px_sync();
    EXPECT_EQ(rect("caption").origin.x, cell.width / 2);
    EXPECT_EQ(rect("size").origin.x - rect("caption").origin.x, 8 * cell.width);
    EXPECT_GE(form_window().contents.width - rect("size").end(Axis::horizontal), cell.width / 2);
}

// Rows that all touch make one long run of items, whose pairs in conflict are found without comparing all of them.
TEST_F(Layout, ALongColumnOfGrownRowsStaysTidy) {
    std::string source = "lines = 30\ncolumns = 40\n";
    std::vector<std::string> names;
    for (int row = 0; row < 24; ++row) {
        source += format_text("[[label]]\nname = 'l%d'\nline = %d\ncolumn = 1\ntext = 'Name'\n", row, row);
        source += format_text(
            "[[field]]\nname = 'f%d'\ntype = 'single_line_text'\nline = %d\ncolumn = 6\nlength = 10\n", row, row);
        names.insert(names.end(), {format_text("l%d", row), format_text("f%d", row)});
    }
    open_form(source);
    px_sync();
    expect_tidy(names);
}

// A rule drawn across a screen line of its own, as a line or as a box of one line, keeps that line between the rows.
TEST_F(Layout, ALineOfItsOwnKeepsItsRowBetweenTheFields) {
    for (const char* type : {"line", "box"}) {
        open_form(format_text(R"(
lines = 6
columns = 40
field = [{name = "above", type = "single_line_text", line = 0, column = 2, length = 10},
         {name = "below", type = "single_line_text", line = 2, column = 2, length = 10}]
box = [{name = "rule", type = "%s", line = 1, column = 0, lines = 1, columns = 30}]
)",
                              type));
        px_sync();
        expect_tidy({"above", "rule", "below"});
        EXPECT_EQ(rect("below").origin.y - rect("above").end(Axis::vertical), cell.height - field_frame.height) << type;
        EXPECT_LT(rect("rule").size.height, cell.height) << type;
    }
}

TEST_F(Layout, AGrownLabelPushesItsNeighboursAndWidensItsBox) {
    screen_rec& screen = open_form(boxed_form);
    px_sync();
    const PixelRect frame = rect("frame");
    scr_label_set_length(*scr_label_by_name("first", screen), 14);
    px_sync();
    expect_tidy({"first", "second", "name", "city"});
    expect_tidy({"frame", "beside"});
    EXPECT_GT(rect("frame").size.width, frame.size.width + 8 * cell.width);
    EXPECT_EQ(rect("name").origin.x, rect("city").origin.x);
}

TEST_F(Layout, ALabelEmptyWhenLaidOutGrowsFromNothingWhenItGetsItsText) {
    screen_rec& screen = open_form(R"(
lines = 4
columns = 40
label = [{name = "unit", line = 1, column = 19, text = ""}]
field = [{name = "amount", type = "single_line_text", line = 1, column = 8, length = 10},
         {name = "beside", type = "push_button", line = 1, column = 24, text = "Find"}]
)");
    px_sync();
    ASSERT_EQ(rect("unit").size.width, 0);
    scr_label_set_length(*scr_label_by_name("unit", screen), 12);
    px_sync();
    EXPECT_EQ(rect("unit").size.width, 12 * cell.width);
    expect_tidy({"amount", "unit", "beside"});
}

TEST_F(Layout, ALabelsNewSizeRefreshesItButANewPlaceLaysTheFormOut) {
    screen_rec& screen = open_form(boxed_form);
    px_sync();
    px_form_rec& form = *px_form_of_object(&screen);
    label_rec& label = *scr_label_by_name("first", screen);
    const int refreshes = times_sent(PX_OP_LABEL_REFRESH);
    scr_px_flag_set(label, PxSetting::width, "12");
    px_apply_setting(PxSetting::width, label);
    EXPECT_TRUE(form.has(FormFlag::laid_out));
    px_sync();
    EXPECT_EQ(times_sent(PX_OP_LABEL_REFRESH), refreshes + 1);

    scr_px_flag_set(label, PxSetting::start_column, "3");
    px_apply_setting(PxSetting::start_column, label);
    EXPECT_FALSE(form.has(FormFlag::laid_out));
}

constexpr std::string_view list_with_limits = R"(
lines = 8
columns = 30
field = [{name = "list", type = "list_box", line = 1, column = 1, length = 20, elements = 4, auto_horiz_resize = true, auto_vert_resize = true, horiz_max_size = "300p", vert_min_size = "50p"},
         {name = "ok", type = "push_button", line = 6, column = 1, text = "OK"}]
)";

TEST_F(Layout, MarkedWidgetsFollowTheWindowWithinTheirLimits) {
    open_form(list_with_limits);
    px_sync();
    const PixelSize before = form_window().rect.size;
    const PixelRect list = rect("list");
    const int gap = rect("ok").origin.y - list.end(Axis::vertical);

    drag_window_to({before.width + 50, before.height + 40});
    EXPECT_EQ(rect("list").size, (PixelSize{list.size.width + 50, list.size.height + 40}));
    EXPECT_EQ(rect("ok").origin.y - rect("list").end(Axis::vertical), gap);
    EXPECT_EQ(form_window().contents, form_window().rect.size);

    drag_window_to(before);
    EXPECT_EQ(rect("list"), list);
    EXPECT_EQ(rect("ok").origin.y - rect("list").end(Axis::vertical), gap) << "it comes back with the edge";
    EXPECT_EQ(form_window().contents, before);

    drag_window_to({900, 20});
    EXPECT_EQ(rect("list").size, (PixelSize{300, 50}));
    expect_tidy({"list", "ok"});
}

// A window smaller than its contents gives its objects nothing until it shows more than them, unless it is scrolled:
// then every change of its edge reaches them while it stays smaller. Before, a scrolled window grown past its contents
// gave them the whole change, and the lists of a screen scrolled in a small frame grew past the maximised frame. Nor
// does the room of a window grown past an object's limit count.
TEST_F(Layout, AWindowSmallerThanItsContentsResizesItsObjectsOnlyWhenScrolled) {
    open_form(list_with_limits);
    px_sync();
    const PixelSize before = form_window().rect.size;
    const PixelRect list = rect("list");
    drag_window_to({900, 20});
    ASSERT_EQ(rect("list").size, (PixelSize{300, 50}));
    const int contents = form_window().contents.height;
    ASSERT_GT(contents, 40);

    drag_window_to({900, 30});
    EXPECT_EQ(rect("list").size.height, 50) << "still below the contents";
    drag_window_to({900, contents + 15});
    EXPECT_EQ(rect("list").size.height, 65) << "grown by what it shows beyond them";
    drag_window_to({900, 30});
    ASSERT_EQ(rect("list").size.height, 50);

    form_window().scroll = {0, 10};
    drag_window_to({900, 40});
    EXPECT_EQ(rect("list").size.height, 60) << "a scrolled window passes its edge on";
    drag_window_to({900, 20});
    EXPECT_EQ(rect("list").size.height, 50) << "but never below the smallest size";
    drag_window_to({900, contents + 15});
    EXPECT_EQ(rect("list").size.height, 65) << "a scrolled window grown past its contents gives only what lies beyond";
    drag_window_to({900, 20});

    form_window().scroll = {};
    drag_window_to(before);
    EXPECT_EQ(rect("list"), list) << "the width beyond the largest list is not taken back from it";
}

TEST_F(Layout, TheFirstWidgetToReachItsLimitSetsTheShareOfTheRest) {
    open_form(R"(
lines = 8
columns = 60
field = [{name = "a", type = "list_box", line = 1, column = 1, length = 20, elements = 4, auto_horiz_resize = true, horiz_max_size = "200p"},
         {name = "b", type = "list_box", line = 1, column = 30, length = 20, elements = 4, auto_horiz_resize = true, horiz_max_size = "180p"}]
)");
    px_sync();
    ASSERT_EQ(rect("a").size.width, rect("b").size.width);
    ASSERT_LT(rect("a").size.width, 180);
    drag_window_to({form_window().rect.size.width + 100, form_window().rect.size.height});
    EXPECT_EQ(rect("a").size.width, 200);
    EXPECT_EQ(rect("b").size.width, 180) << "held at its own limit";
}

TEST_F(Layout, WhatLiesBesideAndBeyondAResizingWidgetComesBackToItsPlace) {
    open_form(R"(
lines = 10
columns = 50
label = [{name = "title", line = 0, column = 1, text = "Customers"}]
field = [{name = "list", type = "list_box", line = 2, column = 12, length = 20, elements = 4, auto_horiz_resize = true, auto_vert_resize = true},
         {name = "add", type = "push_button", line = 2, column = 36, text = "Add"},
         {name = "ok", type = "push_button", line = 8, column = 1, text = "OK"},
         {name = "help", type = "push_button", line = 8, column = 36, text = "Help"}]
)");
    px_sync();
    const PixelSize before = form_window().rect.size;
    const auto places = [] { return std::vector{rect("title"), rect("list"), rect("add"), rect("ok"), rect("help")}; };
    const std::vector<PixelRect> old_places = places();
    drag_window_to({before.width + 120, before.height + 80});
    expect_tidy({"title", "list", "add", "ok", "help"});
    drag_window_to(before);
    expect_tidy({"title", "list", "add", "ok", "help"});
    EXPECT_EQ(places(), old_places);
    EXPECT_EQ(form_window().contents, before);
}

TEST_F(Layout, ListsAboveEachOtherShareTheWindowsHeight) {
    lay_out(R"(
lines = 14
columns = 30
label = [{name = "title", line = 0, column = 1, text = "Customers"}]
field = [{name = "upper", type = "list_box", line = 1, column = 1, length = 20, elements = 4, auto_vert_resize = true},
         {name = "lower", type = "list_box", line = 7, column = 1, length = 20, elements = 4, auto_vert_resize = true},
         {name = "ok", type = "push_button", line = 12, column = 1, text = "OK"}]
)");
    const int top = rect("ok").origin.y;
    for (const int growth : {100, 40, -40, 0}) {
        drag_height_by(growth);
        expect_tidy({"title", "upper", "lower", "ok"});
        EXPECT_EQ(rect("ok").origin.y, top + growth) << growth;
        EXPECT_EQ(form_window().contents, form_window().rect.size) << growth;
    }
}

// Grown by whole rows, a list keeps back some of its share; what lies below it still moves by what it took.
TEST_F(Layout, ListsGrownByWholeRowsPushWhatLiesBelowThem) {
    lay_out_by_whole_rows(R"(
lines = 16
columns = 30
field = [{name = "upper", type = "list_box", line = 1, column = 1, length = 20, elements = 4, auto_vert_resize = true, vertical_anchor = "0"},
         {name = "heading", type = "dynamic_label", line = 7, column = 1, length = 20},
         {name = "lower", type = "list_box", line = 8, column = 1, length = 20, elements = 4, auto_vert_resize = true, vertical_anchor = "0"},
         {name = "ok", type = "push_button", line = 14, column = 1, text = "OK"}]
)");
    const int gap = rect("heading").origin.y - rect("upper").end(Axis::vertical);
    for (const int growth : {100, 37, 250, 0}) {
        drag_height_by(growth);
        expect_tidy({"upper", "heading", "lower", "ok"});
        EXPECT_EQ(rect("heading").origin.y - rect("upper").end(Axis::vertical), gap) << growth;
        for (const char* list : {"upper", "lower"})
            EXPECT_EQ((rect(list).size.height - field_frame.height) % item_height, 0) << list << growth;
    }
}

// A window often changes twice before the form is laid out again: maximised, then its frame's bars come and go.
TEST_F(Layout, ResizesThatComeBeforeTheLayoutAddUp) {
    open_form(list_with_limits);
    px_sync();
    const PixelSize before = form_window().rect.size;
    const PixelRect list = rect("list");
    const auto resize_unsynced = [](PixelSize size) {
        form_window().rect.size = size;
        px_form_resized(*px_form_of_object(current_screen));
    };
    for (const auto& [first, second] : {std::pair{PixelSize{60, 90}, PixelSize{60, 70}}, {{40, 60}, {0, 0}}}) {
        resize_unsynced({before.width + first.width, before.height + first.height});
        resize_unsynced({before.width + second.width, before.height + second.height});
        px_sync();
        EXPECT_EQ(rect("list").size, (PixelSize{list.size.width + second.width, list.size.height + second.height}));
        EXPECT_EQ(form_window().contents, form_window().rect.size);
    }
}

// A list whose window system gives no row height still follows the window when the heights go by whole rows.
TEST_F(Layout, HeightsByRowsOfNoKnownHeightAreNotRounded) {
    lay_out_by_whole_rows(R"(
lines = 8
columns = 30
field = [{name = "list", type = "list_box", line = 1, column = 1, length = 20, elements = 4, auto_vert_resize = true}]
)",
                          0);
    const PixelRect list = rect("list");
    drag_height_by(37);
    EXPECT_EQ(rect("list").size.height, list.size.height + 37);
}

// Bands of resizing widgets must line up; one that starts inside another's band stops them all.
TEST_F(Layout, OneMisalignedResizingWidgetCancelsTheAutomaticResize) {
    open_form(R"(
lines = 10
columns = 50
field = [{name = "left", type = "list_box", line = 1, column = 1, length = 20, elements = 4, auto_horiz_resize = true},
         {name = "right", type = "list_box", line = 2, column = 25, length = 20, elements = 4, auto_horiz_resize = true}]
)");
    px_sync();
    const PixelRect left = rect("left");
    const PixelRect right = rect("right");
    drag_window_to({form_window().rect.size.width + 60, form_window().rect.size.height});
    EXPECT_EQ(rect("left"), left);
    EXPECT_EQ(rect("right"), right);
}

TEST_F(Layout, AGridWithRoomForFewerRowsKeepsItsColumns) {
    most_rows = 2;
    open_form(R"(
field = [{name = "code", type = "single_line_text", length = 4, elements = 4, max_occurrences = 20}, {name = "city", type = "single_line_text", column = 6, length = 8, elements = 4, max_occurrences = 20}]
box = [{type = "grid", line = 1, column = 0, lines = 8, columns = 20, members = ["code", "city"]}]
)");
    px_sync();
    for (const char* name : {"code", "city"}) {
        EXPECT_EQ(field_named(name).element_count(), 2) << name;
        EXPECT_NE(px_array_of(field_named(name)), nullptr) << name;
    }
}

// A hidden array keeps the room of all its occurrences, so that it can be shown again, unless it is always hidden.
TEST_F(Layout, OnlyAnAlwaysHiddenArrayGivesUpItsRoom) {
    for (const auto& [hidden, form_grows] : {std::pair("true", true), std::pair("'PV_ALWAYS'", false)}) {
        open_form(std::string(R"(
lines = 8
columns = 30
field = [{name = "code", type = "single_line_text", length = 4},
         {name = "key", line = 7, column = 2, length = 3, elements = 4, max_occurrences = 20, hidden = )") +
                  hidden + "}]\n");
        px_sync();
        EXPECT_EQ(form_window().contents.height > 8 * cell.height, form_grows) << hidden;
        EXPECT_EQ(form_window().rect.size, form_window().contents) << hidden;
    }
}

// Scroll bars and fixed windows take the contents' extent: a field that never shows is left out of it, even with its
// windows made, as the order form has them when it is shown again after the report viewer.
TEST_F(Layout, AFieldThatNeverShowsReachesNoFurtherThanTheContents) {
    open_form(R"(
lines = 8
columns = 30
field = [{name = "code", type = "single_line_text", length = 4},
         {name = "key", line = 7, column = 2, length = 3, max_occurrences = 99, hidden = 'PV_ALWAYS'}]
)");
    px_sync();
    ASSERT_GT(rect("key").size.height, 0) << "its window is made";
    const std::optional<PixelSize> extent = px_form_content_extent(*px_form_of_object(current_screen));
    ASSERT_TRUE(extent);
    EXPECT_EQ(extent->height, rect("code").end(Axis::vertical));
}

TEST_F(Layout, TabbingToAFieldOutOfViewScrollsToIt) {
    open_form(R"(field = [{name = "near", length = 4}, {name = "far", line = 18, length = 4}])");
    px_sync();
    drag_window_to({100, 80});
    px_inq_put(TAB);
    work();
    EXPECT_TRUE(encloses({form_window().scroll, form_window().rect.size}, rect("far")));
}

// Where no field holds the cursor, the window follows the bare cursor that the arrows move, but a menu command that
// moves nothing leaves the window where the user scrolled it; not so when the arrows were read before the command
// with no pause between them.
TEST_F(Layout, WithoutACurrentFieldTheWindowFollowsOnlyACursorThatMoved) {
    for (const char* fields : {"", R"(field = [{name = "shown", line = 18, length = 4, focus_protection = true}])"}) {
        open_form(std::string("lines = 20\ncolumns = 40\nlabel = [{name = 'top', text = 'Orders'}]\n") + fields);
        px_sync();
        drag_window_to({100, 80});
        ASSERT_EQ(current_screen->current_element, nullptr) << fields;

        const PixelPoint scrolled{0, 5 * cell.height};
        form_window().scroll = scrolled;
        px_pkt_ctrl_string("^print_page");
        EXPECT_EQ(sm_input(IN_AUTO), JCTL);
        px_sync();
        EXPECT_EQ(form_window().scroll, scrolled) << fields;

        for (int line = 0; line < 16; ++line) px_inq_put(DARR);
        work();
        const PixelRect cursor{{current_screen->cursor_column * cell.width, current_screen->cursor_line * cell.height},
                               cell};
        EXPECT_EQ(current_screen->cursor_line, 16) << fields;
        EXPECT_TRUE(encloses({form_window().scroll, form_window().rect.size}, cursor)) << fields;

        for (int line = 0; line < 16; ++line) px_inq_put(UARR);
        px_pkt_ctrl_string("^print_page");
        EXPECT_EQ(sm_input(IN_AUTO), JCTL);
        px_sync();
        EXPECT_EQ(current_screen->cursor_line, 0) << fields;
        EXPECT_TRUE(encloses({form_window().scroll, form_window().rect.size}, {{}, cell})) << fields;
    }
}

TEST_F(Layout, ShrinkingAndASizeRequestBothRun) {
    open_form(boxed_form);
    px_sync();
    sm_win_shrink();
    send_notice(PX_EV_FORM_SIZE, 1, {.screen = current_screen, .width = "500p"});
    px_sync();
    EXPECT_EQ(form_window().rect.size, (PixelSize{500, rect("below").end(Axis::vertical)}));
}

TEST_F(Layout, AFormOfLabelsAloneAndAnEmptyFormAreSizedByTheirCells) {
    std::string labels = "lines = 12\ncolumns = 30\n";
    for (int line = 0; line < 12; ++line) {
        labels += "[[label]]\nname = 'l" + std::to_string(line) + "'\nline = " + std::to_string(line) +
                  "\ncolumn = 2\ntext = 'Label'\n";
    }
    open_form(labels);
    px_sync();
    EXPECT_EQ(form_window().contents, (PixelSize{30 * cell.width, 12 * cell.height}));
    expect_tidy({"l0", "l1", "l5", "l11"});

    open_form("lines = 5\ncolumns = 20\n");
    px_sync();
    EXPECT_EQ(form_window().contents, (PixelSize{20 * cell.width, 5 * cell.height}));
}

TEST_F(Layout, AnObjectMovedInPixelsStaysOnTheScreenAndReportsItsBounds) {
    screen_rec& screen = open_form(boxed_form);
    px_sync();
    box_rec& frame = *scr_box_by_name("frame", screen);
    const struct {
        int x;
        int column;
    } moves[] = {{-5, 0}, {3 * cell.width + 2, 3}, {10000, 40 - frame.width()}};
    for (const auto& [x, column] : moves) {
        EXPECT_EQ(send_notice(PX_EV_OBJECT_MOVE, 0, {.object = &frame, .x = x, .y = 0}), px_ok) << x;
        EXPECT_EQ(frame.left, column) << x;
        EXPECT_EQ(frame.top, 0) << x;
    }

    px_sync();
    ObjectBounds bounds{.object = scr_label_by_name("second", screen)};
    EXPECT_EQ(send_notice(PX_EV_OBJECT_BOUNDS, 0, bounds), px_ok);
    EXPECT_TRUE(bounds.valid);
    const PixelRect label = rect("second");
    EXPECT_EQ(bounds.left, label.origin.x);
    EXPECT_EQ(bounds.right, label.end(Axis::horizontal) - 1);
    EXPECT_EQ(bounds.bottom, label.end(Axis::vertical) - 1);
}

// A screen saved after its layout gives its size in pixels of the cell it had then, and a file may name any cell: the
// window that it then gets is still no larger than a window can be. A report screen, which is not laid out again,
// takes that size as it stands.
TEST_F(Layout, AStoredSizeOfAFarLargerCellGivesAWindowWithinThePixelsOfAScreen) {
    screen_rec& screen = open_form("lines = 5\ncolumns = 20\nlabel = [{line = 1, column = 1, text = 'Name'}]");
    px_sync();
    px_form_close(false, screen);
    // As the screen's file holds them once saved.
    screen.add_in_byte = layout_done;
    for (const Axis axis : both_axes) {
        scr_px_flag_set(screen, pixel_cell_settings[axis], "30000");
        scr_px_flag_set(screen, size_settings[axis], "100p");
    }
    const ReportHook before = rw_event_hook;
    rw_event_hook = [](ReportEvent event, int, void*) { return event == ReportEvent::is_report_screen ? 1 : 0; };
    px_form_open(screen);
    px_sync();
    rw_event_hook = before;
    EXPECT_EQ(form_window().contents, (PixelSize{max_pixels, max_pixels}));
}

// A font whose cell is larger than a window can be gives a cell that the layout scales by, which is cut to that.
TEST_F(Layout, ACellIsNoLargerThanAWindowCanBe) {
    large_cell = {40000, 50000};
    open_form("lines = 5\ncolumns = 20\nlabel = [{line = 1, column = 1, text = 'Name'}]");
    px_sync();
    scr_px_flag_set(*current_screen, PxSetting::font, "Large-14");
    px_apply_setting(PxSetting::font, *current_screen);
    px_sync();
    EXPECT_EQ(px_form_of_object(current_screen)->cell, (PixelSize{max_pixels, max_pixels}));
    EXPECT_EQ(scr_px_flag_get(*current_screen, PxSetting::cell_height), "32767");
}

TEST(Measures, AreReadWithTheirUnits) {
    const struct {
        std::string_view text;
        float value;
        Unit unit;
    } cases[] = {{"12 mm", 12, Unit::millimetres}, {"1.5", 1.5F, Unit::grid}, {"40p", 40, Unit::pixels},
                 {"3 MM", 3, Unit::grid},          {"+2", 0, Unit::unset},    {"", 0, Unit::unset},
                 {"0:x", 0, Unit::unset}};
    for (const auto& [text, value, unit] : cases) {
        EXPECT_EQ(px_parse_size(text).value, value) << text;
        EXPECT_EQ(px_parse_size(text).unit, unit) << text;
    }
}

px_layout_item_rec item_at(int x, int y, int width, int new_width) {
    return {.axes = {{x, width, 0, new_width}, {y, 10, 0, 10}}};
}

TEST(Solver, GapsCloseOnlyWhereShrinkingIsAllowed) {
    for (const bool may_shrink : {true, false}) {
        std::vector items{item_at(0, 0, 50, 30), item_at(60, 0, 20, 20)};
        const LayoutRules rules{
            .old_cell = 10, .new_cell = 10, .min_space = 5, .extent = 100, .may_shrink = may_shrink};
        const auto outcome = px_layout_solve(items, {rules, rules});
        EXPECT_EQ(items[1].axes.horizontal.position, may_shrink ? 40 : 60);
        EXPECT_EQ(outcome.horizontal.excess, may_shrink ? -20 : 0);
    }
}

TEST(Solver, TheHeuristicAnchorsRunsAtTheEdgeTheyShare) {
    std::vector items{item_at(0, 0, 100, 100), item_at(40, 20, 60, 60), item_at(200, 0, 30, 30),
                      item_at(200, 20, 30, 30)};
    px_layout_anchor_heuristic(items, {10, 10}, {PV_HEURISTIC, PV_DO_NOT_OVERRIDE});
    std::vector<int> anchors;
    for (const auto& item : items) anchors.push_back(item.axes.horizontal.anchor);
    EXPECT_THAT(anchors, testing::ElementsAre(anchor_trailing, anchor_trailing, anchor_centre, anchor_centre));
}

// On one row, ten pixels a cell, old and new cells alike.
std::vector<px_layout_item_rec> row_of(std::initializer_list<std::pair<int, int>> starts_and_sizes, int span = 30) {
    std::vector<px_layout_item_rec> items;
    for (const auto& [start, size] : starts_and_sizes) items.push_back(item_at(start, 0, span, size));
    return items;
}

std::vector<std::int64_t> positions(const std::vector<px_layout_item_rec>& items, Axis axis = Axis::horizontal) {
    std::vector<std::int64_t> all;
    for (const auto& item : items) all.push_back(item[axis].position);
    return all;
}

TEST(Solver, WhatGrewPushesWhatLiesBehindIt) {
    const LayoutRules rules{.old_cell = 10, .new_cell = 10, .min_space = 5, .extent = 200};
    const struct {
        const char* what;
        std::vector<px_layout_item_rec> items;
        std::vector<std::int64_t> expected;
    } cases[] = {
        {"nothing grew", row_of({{0, 30}, {40, 30}, {80, 30}}), {0, 40, 80}},
        {"side by side, the first grew by ten", row_of({{0, 40}, {30, 30}, {60, 30}}), {0, 40, 70}},
        {"the gap shrinks to the minimum space", row_of({{0, 40}, {40, 30}, {80, 30}}), {0, 45, 85}},
        {"a gap below the minimum space stays", row_of({{0, 40}, {33, 30}, {66, 30}}), {0, 43, 76}},
    };
    for (auto [what, items, expected] : cases) {
        px_layout_solve(items, {rules, rules});
        EXPECT_EQ(positions(items), expected) << what;
    }
}

// A closing gap pulls a line no nearer to a field than the minimum space, also with a line between them, which
// itself keeps none from the line beyond it.
TEST(Solver, AGapClosesNoFurtherThanThePairsAcrossItAllow) {
    const auto line_at = [](int x) {
        return px_layout_item_rec{.kind = LayoutKind::vertical_line, .axes = {{x, 1, 0, 1}, {0, 100, 0, 100}}};
    };
    // The field that shrank, apart below them, leaves room from the first line to the second.
    std::vector items{item_at(0, 0, 50, 50), line_at(55), line_at(95), item_at(35, 300, 60, 20)};
    const LayoutRules rules{.old_cell = 1, .new_cell = 1, .min_space = 10, .extent = 400};
    px_layout_solve(items, {rules, rules});
    EXPECT_EQ(positions(items), (std::vector<std::int64_t>{0, 55, 60, 35}));
}

// With gaps kept, the field beyond one that shrank closes up to it, but no nearer to the field before it than the
// smaller of their old gap and the minimum space.
TEST(Solver, AKeptGapClosesNoNearerToAnItemFurtherBackThanItsMinimumSpace) {
    for (const auto& [min_space, expected] : {std::pair(5, 60), std::pair(60, 80)}) {
        std::vector items = row_of({{0, 30}, {40, 10}, {80, 30}});
        const LayoutRules rules{
            .old_cell = 10, .new_cell = 10, .min_space = min_space, .extent = 200, .keeps_gaps = true};
        px_layout_solve(items, {rules, rules});
        EXPECT_EQ(positions(items), (std::vector<std::int64_t>{0, 40, expected})) << min_space;
    }
}

// With gaps kept, a field and a line of no width at one place each stand in the gap between the other and a field
// before them that shrank, so that field pulls neither nearer.
TEST(Solver, ItemsOfNoWidthAtOnePlaceEachStandInTheKeptGapOfTheOther) {
    std::vector<px_layout_item_rec> items{
        {.axes = {{50, 0, 0, 0, anchor_trailing}, {60, 20, 0, 20}}},
        {.kind = LayoutKind::vertical_line, .axes = {{50, 0, 0, 0, anchor_centre}, {60, 20, 0, 20}}},
        {.axes = {{30, 10, 0, 5}, {70, 0, 0, 0}}},
    };
    const LayoutRules rules{.old_cell = 10, .new_cell = 10, .min_space = 3, .extent = 200, .keeps_gaps = true};
    px_layout_solve(items,
                    {rules, {.old_cell = 10, .new_cell = 10, .min_space = 6, .extent = 200, .keeps_gaps = true}});
    EXPECT_EQ(positions(items), (std::vector<std::int64_t>{50, 50, 30}));
}

// An item of no size at its neighbour's edge shares the neighbour's anchor point there. When it grows into the
// neighbour, the two still part, each on the side where it stood, with or without kept gaps.
TEST(Solver, AnItemOfNoSizeThatGrowsIntoTheNeighbourAtWhoseEdgeItStoodPushesIt) {
    const auto at = [](int x, int width, int new_width, int anchor, int y = 0, int height = 14, int new_height = 14) {
        return px_layout_item_rec{.axes = {{x, width, 0, new_width, anchor}, {y, height, 0, new_height}}};
    };
    const struct {
        const char* what;
        std::vector<px_layout_item_rec> items;
    } cases[] = {
        {"at a field's end, both anchored there", {at(100, 20, 20, anchor_trailing), at(120, 0, 30, anchor_trailing)}},
        {"at a field's start", {at(100, 20, 20, anchor_leading), at(100, 0, 30, anchor_leading)}},
        {"at the top of a field beside it, growing down and towards it",
         {at(50, 5, 21, anchor_leading, 36, 0, 9), at(60, 10, 10, anchor_leading, 36, 12, 12)}},
    };
    const auto apart = [](const px_layout_item_rec& a, const px_layout_item_rec& b, Axis axis) {
        return a[axis].position + a[axis].size <= b[axis].position ||
               b[axis].position + b[axis].size <= a[axis].position;
    };
    for (const bool keeps_gaps : {false, true}) {
        const LayoutRules rules{.old_cell = 7, .new_cell = 7, .extent = 400, .keeps_gaps = keeps_gaps};
        for (auto [what, items] : cases) {
            const bool first_before = items[0].axes.horizontal.start < items[1].axes.horizontal.start;
            px_layout_solve(items, {rules, rules});
            const auto& [first, second] = std::tie(items[0], items[1]);
            EXPECT_TRUE(apart(first, second, Axis::horizontal) || apart(first, second, Axis::vertical))
                << what << (keeps_gaps ? ", gaps kept" : "");
            EXPECT_EQ(first.axes.horizontal.position < second.axes.horizontal.position, first_before) << what;
        }
    }
}

// Long enough that the pushes stop moving each item one by one.
TEST(Solver, EachOfALongRowThatGrewPushesAllBehindIt) {
    const LayoutRules rules{.old_cell = 10, .new_cell = 10, .min_space = 5, .extent = 4000};
    std::vector<px_layout_item_rec> items;
    std::vector<std::int64_t> expected;
    for (int index = 0; index < 100; ++index) {
        items.push_back(item_at(40 * index, 0, 30, 40));
        expected.push_back(45 * index);
    }
    const auto outcome = px_layout_solve(items, {rules, rules});
    EXPECT_EQ(positions(items), expected);
    EXPECT_EQ(outcome.horizontal.excess, 99 * 5);
}

// Late in a long row, what stands within the last item that grew moves in proportion, and what stands beyond it by
// the whole push.
TEST(Solver, LateInALongRowWhatStandsWithinAnItemThatGrewMovesInProportion) {
    const LayoutRules rules{.old_cell = 10, .new_cell = 10, .min_space = 5, .extent = 4000};
    std::vector<px_layout_item_rec> items;
    constexpr int grown = 40;
    for (int index = 0; index < grown; ++index) items.push_back(item_at(40 * index, 0, 30, 40));
    items.push_back(item_at(40 * grown, 0, 30, 30));
    items.push_back(item_at(40 * (grown - 1) + 10, 100, 10, 10));  // below the last that grew, within its width
    px_layout_solve(items, {rules, rules});
    EXPECT_EQ(items[grown].axes.horizontal.position, 45 * grown);
    const std::int64_t within = items[grown + 1].axes.horizontal.position;
    EXPECT_GT(within, 45 * (grown - 1) + 10);
    EXPECT_LT(within, 45 * (grown - 1) + 40);
}

// A pull moves what stands within the stretch it closes in proportion; with a minimum space, such a place rounds to
// the nearest unit, not towards where it was.
TEST(Solver, APlaceThatAPullMovesInProportionRoundsToTheNearest) {
    // The first shrank by 20; the second, 2 beyond it and 5 apart at least, lets it close by 17. The third, below,
    // starts within.
    std::vector items{item_at(0, 0, 50, 30), item_at(52, 0, 20, 20), item_at(34, 100, 10, 10)};
    const LayoutRules rules{.old_cell = 10, .new_cell = 10, .min_space = 5, .extent = 200};
    px_layout_solve(items, {rules, rules});
    // The third comes to 34 - 4 x 17 / 20 = 30.6 pixels, at half a pixel a unit: 61.2 units, to the nearest 61.
    EXPECT_EQ(positions(items), (std::vector<std::int64_t>{0, 35, 30}));
}

// The pushes that part two items move what stands within their stretch by a truncated part of the shift, so that it
// stays on the side of its old place: here the third, above the two, as the second pushes back.
TEST(Solver, APlaceThatAPairsPushMovesInProportionKeepsToTheSideOfItsOldPlace) {
    std::vector items{item_at(90, 40, 60, 90), item_at(80, 40, 40, 60), item_at(100, 0, 30, 50)};
    items[0].axes.horizontal.anchor = anchor_trailing;
    items[2].axes.horizontal.anchor = anchor_trailing;
    const LayoutRules rules{.old_cell = 10, .new_cell = 10, .min_space = 0, .extent = 200, .may_shrink = false};
    px_layout_solve(items, {rules, rules});
    EXPECT_EQ(positions(items), (std::vector<std::int64_t>{74, 59, 86}));
}

TEST(Solver, ALargerCellScalesEveryPlace) {
    std::vector items = row_of({{0, 45}, {40, 45}, {80, 45}});
    const LayoutRules rules{.old_cell = 10, .new_cell = 15, .min_space = 0, .extent = 200};
    const auto outcome = px_layout_solve(items, {rules, rules});
    EXPECT_EQ(positions(items), (std::vector<std::int64_t>{0, 60, 120}));
    EXPECT_EQ(outcome.horizontal.excess, 0);
}

TEST(Solver, ADiagonalNeighbourIsPushedWhereTheShiftIsRelativelySmaller) {
    // The first grows to the right and down into the second, which stands below and to its right.
    std::vector items{item_at(0, 0, 50, 80), item_at(60, 12, 40, 40)};
    items[0].axes.vertical.size = 14;
    const LayoutRules rules{.old_cell = 10, .new_cell = 10, .min_space = 0, .extent = 200};
    px_layout_solve(items, {rules, rules});
    EXPECT_EQ(items[1].axes.horizontal.position, 60) << "the overlap below is the smaller part";
    EXPECT_GE(items[1].axes.vertical.position, 14);
}

TEST(Solver, AnchorOverridesApplyToEveryItem) {
    for (const int anchor : {PV_LEFT, PV_CENTER, PV_RIGHT}) {
        std::vector items = row_of({{0, 30}, {100, 30}, {170, 30}});
        px_layout_anchor_heuristic(items, {10, 10}, {anchor, PV_DO_NOT_OVERRIDE});
        for (const auto& item : items) {
            EXPECT_EQ(item.axes.horizontal.anchor, anchor) << anchor;
            EXPECT_EQ(item.axes.vertical.anchor, anchor_leading) << anchor;
        }
    }
    std::vector items = row_of({{0, 30}, {30, 30}});
    items[1].axes.horizontal.anchor = anchor_trailing;
    px_layout_anchor_heuristic(items, {10, 10}, {PV_DO_NOT_OVERRIDE, PV_DO_NOT_OVERRIDE});
    EXPECT_EQ(items[0].axes.horizontal.anchor, anchor_leading);
    EXPECT_EQ(items[1].axes.horizontal.anchor, anchor_trailing);
}

TEST(Solver, RightAlignedItemsKeepTheirRightEdgesAndAThirdEndsTheRun) {
    // Stacked: two share their right edges within a tenth of the smaller width; the third starts where the second does.
    std::vector items{item_at(0, 0, 100, 100), item_at(42, 20, 60, 60), item_at(42, 40, 30, 30)};
    px_layout_anchor_heuristic(items, {10, 10}, {PV_HEURISTIC, PV_DO_NOT_OVERRIDE});
    EXPECT_EQ(items[0].axes.horizontal.anchor, anchor_trailing);
    EXPECT_EQ(items[1].axes.horizontal.anchor, anchor_trailing);
    EXPECT_EQ(items[2].axes.horizontal.anchor, anchor_leading);
}

TEST(Solver, ItemsThatKeepTheirPlaceComeLastInTheHeuristic) {
    // Stacked: the second keeps its place; the first and the third line up on their right edges around it.
    std::vector items{item_at(0, 0, 100, 100), item_at(10, 20, 30, 30), item_at(20, 40, 80, 80)};
    items[1].excluded = true;
    px_layout_anchor_heuristic(items, {10, 10}, {PV_HEURISTIC, PV_DO_NOT_OVERRIDE});
    EXPECT_EQ(items[0].axes.horizontal.anchor, anchor_trailing);
    EXPECT_EQ(items[2].axes.horizontal.anchor, anchor_trailing);
    EXPECT_EQ(items[1].axes.horizontal.anchor, anchor_leading) << "it meets neither edge of the last";

    // The first of them still lines up with the last of the others.
    std::vector pair{item_at(0, 0, 50, 50), item_at(10, 20, 40, 40)};
    pair[1].excluded = true;
    px_layout_anchor_heuristic(pair, {10, 10}, {PV_HEURISTIC, PV_DO_NOT_OVERRIDE});
    EXPECT_EQ(pair[0].axes.horizontal.anchor, anchor_trailing);
    EXPECT_EQ(pair[1].axes.horizontal.anchor, anchor_trailing);
}

// Lines that pushes stretch count as grown and push in turn: on this form the places grow without end. They stop
// far beyond the form, and far within what the arithmetic holds.
TEST(Solver, LinesThatStretchEachOtherWithoutEndStopGrowing) {
    const auto item = [](LayoutKind kind, std::array<int, 8> axes) {
        return px_layout_item_rec{
            .kind = kind, .axes = {{axes[0], axes[1], 0, axes[2], axes[3]}, {axes[4], axes[5], 0, axes[6], axes[7]}}};
    };
    constexpr auto field = LayoutKind::field;
    constexpr auto across = LayoutKind::horizontal_line;
    constexpr auto down = LayoutKind::vertical_line;
    std::vector items{
        item(field, {150, 85, 195, 1, 217, 22, 111, 2}),  item(across, {56, 88, 123, 1, 73, 21, 48, 2}),
        item(across, {72, 12, 210, 0, 52, 72, 64, 2}),    item(across, {20, 83, 229, 0, 198, 97, 216, 0}),
        item(across, {181, 86, 271, 1, 9, 67, 151, 1}),   item(across, {127, 81, 116, 0, 209, 26, 31, 2}),
        item(across, {59, 4, 116, 1, 106, 2, -7, 0}),     item(across, {287, 1, 168, 1, 66, 68, 231, 0}),
        item(across, {85, 42, 105, 1, 60, 51, 154, 2}),   item(across, {255, 26, 200, 1, 95, 67, 235, 0}),
        item(across, {43, 87, 112, 1, 87, 50, 141, 2}),   item(down, {272, 83, 223, 2, 226, 14, 19, 2}),
        item(across, {165, 15, 198, 2, 164, 69, 204, 2}), item(field, {15, 87, 125, 0, 162, 91, 142, 1}),
    };
    const PerAxis<LayoutRules> rules{
        LayoutRules{
            .old_cell = 11, .new_cell = 2, .min_space = 12, .extent = 400, .may_shrink = false, .keeps_gaps = true},
        LayoutRules{.old_cell = 9, .new_cell = 11, .min_space = 19, .extent = 400, .may_shrink = false}};
    const auto outcome = px_layout_solve(items, rules);
    EXPECT_GT(outcome.horizontal.excess, 1'000'000);
    EXPECT_LT(outcome.horizontal.excess, std::int64_t{1} << 48);
    for (const auto& placed : items) EXPECT_GE(placed.axes.horizontal.position, 0);
}

TEST(Solver, HugeStartsAndSpansDoNotOverflow) {
    // Far beyond sixteen bits, and cells whose common multiple is large.
    std::vector items{item_at(0, 0, 40000, 60000), item_at(45000, 0, 40000, 40000)};
    const LayoutRules rules{.old_cell = 997, .new_cell = 991, .min_space = 0, .extent = 100000};
    px_layout_solve(items, {rules, rules});
    EXPECT_GE(items[1].axes.horizontal.position, items[0].axes.horizontal.position + items[0].axes.horizontal.size);
}

// A form file may name any cell and place. A cell is taken within sixteen bits and a place within the pixels of a
// screen, so that the arithmetic holds: these two are laid out as at one cell to the pixel.
TEST(Solver, CellsAndPlacesFarBeyondAnyScreenStayWithinWhatTheArithmeticHolds) {
    constexpr int far = std::numeric_limits<int>::max();
    std::vector items{item_at(far - 200, 0, 50, 70), item_at(far - 140, 0, 50, 50)};
    const LayoutRules rules{.old_cell = far, .new_cell = far - 1, .min_space = 0, .extent = far};
    px_layout_solve(items, {rules, rules});
    EXPECT_EQ(positions(items), (std::vector<std::int64_t>{far - 200, far - 130}));
}

// With gaps kept, an item that grew keeps its old gap to a diagonal neighbour also when their rows are farther apart
// than the minimum space, and so are laid out apart: the one below and to the right is pushed along the axis where
// the gap shrank relatively less (the first, on a tie).
TEST(Solver, WithGapsKeptAGrownItemPushesADiagonalNeighbourFartherAwayThanTheMinimumSpace) {
    std::vector items{item_at(0, 0, 10, 14), item_at(20, 20, 10, 10)};
    items[0].axes.vertical.size = 14;
    const LayoutRules rules{.old_cell = 1, .new_cell = 1, .min_space = 2, .extent = 100, .keeps_gaps = true};
    px_layout_solve(items, {rules, rules});
    EXPECT_EQ(positions(items), (std::vector<std::int64_t>{0, 24}));
    EXPECT_EQ(positions(items, Axis::vertical), (std::vector<std::int64_t>{0, 20}));
}

// A negative minimum space lets items come that much nearer, but two that overlapped across before are still compared:
// the first grew into the second, which stood half across its row, and pushes it away (as far as it was, with gaps
// kept).
TEST(Solver, ANegativeMinimumSpaceAcrossStillPartsItemsThatOverlappedThere) {
    for (const bool keeps_gaps : {false, true}) {
        std::vector items{item_at(0, 0, 10, 30), item_at(20, 5, 10, 10)};
        const LayoutRules along{.old_cell = 1, .new_cell = 1, .extent = 100, .keeps_gaps = keeps_gaps};
        LayoutRules across = along;
        across.min_space = -10;
        px_layout_solve(items, {along, across});
        EXPECT_EQ(positions(items), (std::vector<std::int64_t>{0, keeps_gaps ? 40 : 30})) << keeps_gaps;
    }
}

// Far out, a place that a push moves in proportion comes where exact arithmetic puts it. The first grows by 2^24 into
// the second; the third, below it, stands at a place where x + x * 2^24 / width falls just short of a whole pixel.
TEST(Solver, FarOutAPlaceThatAPushMovesInProportionIsMovedExactly) {
    constexpr std::int64_t width = (std::int64_t{1} << 31) - 1 - (1 << 24);
    constexpr std::int64_t within = 2'130'706'304;
    std::vector items{item_at(0, 0, width, width + (1 << 24)), item_at(width, 0, 10, 10), item_at(within, 100, 10, 10)};
    const LayoutRules rules{.old_cell = 1, .new_cell = 1, .min_space = 0, .extent = width, .may_shrink = false};
    px_layout_solve(items, {rules, rules});
    EXPECT_EQ(positions(items), (std::vector<std::int64_t>{0, width + (1 << 24), 2'147'483'518}));
}

// Lists that go by whole rows keep back what their share leaves of a row, so that the window's size alone decides
// their heights: a window made smaller and large again, as a window covered by a maximised one and uncovered is, gives
// them the heights they had, and so does a slow drag of its edge, a few pixels at a time.
TEST_F(Layout, ListsGoingByWholeRowsKeepTheirSharesWhateverTheWindowWentThrough) {
    lay_out_by_whole_rows(R"(
lines = 30
columns = 30
field = [{name = "upper", type = "list_box", line = 1, column = 1, length = 20, elements = 15, auto_vert_resize = true, vertical_anchor = "0"},
         {name = "heading", type = "dynamic_label", line = 18, column = 1, length = 20},
         {name = "lower", type = "list_box", line = 20, column = 1, length = 20, elements = 8, auto_vert_resize = true, vertical_anchor = "0"}]
)");
    const auto resize_by = [&](int growth) {
        drag_height_by(growth);
        return std::pair{rect("upper").size.height, rect("lower").size.height};
    };
    const auto large = resize_by(100);
    const auto small = resize_by(-140);
    EXPECT_EQ(resize_by(100), large) << "large again";
    EXPECT_EQ(resize_by(-140), small) << "small again";

    for (int growth = -140; growth < 100; growth += 7) resize_by(growth);
    EXPECT_EQ(resize_by(100), large) << "dragged larger";
    for (int growth = 100; growth > -140; growth -= 9) resize_by(growth);
    EXPECT_EQ(resize_by(-140), small) << "dragged smaller";
    EXPECT_EQ(resize_by(100), large) << "large once more";
}

// A list made again, as for a setting that its window cannot take as it is, keeps what its rows held back: the window's
// size alone still decides the heights. Before, it lost that, and a window made smaller and large again, as a screen
// under a maximised one is, gave the other list a row of it.
TEST_F(Layout, AListMadeAgainKeepsWhatItsRowsHeldBack) {
    lay_out_by_whole_rows(R"(
lines = 30
columns = 30
field = [{name = "upper", type = "list_box", line = 1, column = 1, length = 20, elements = 15, auto_vert_resize = true, vertical_anchor = "0"},
         {name = "lower", type = "list_box", line = 20, column = 1, length = 20, elements = 8, auto_vert_resize = true, vertical_anchor = "0"}]
)");
    const auto heights_at = [&](int growth) {
        drag_height_by(growth);
        return std::pair{rect("upper").size.height, rect("lower").size.height};
    };
    for (const int growth : {100, 37, 250}) {
        const auto large = heights_at(growth);
        px_array_remove(true, field_named("lower"));
        px_sync();
        heights_at(-140);
        EXPECT_EQ(heights_at(growth), large) << growth;
    }
}

// Three lists by whole rows, the middle one with a maximum: between the limits the window's size alone decides the
// heights, in steps of a few pixels or large ones; past the maximum the others take the rest.
TEST_F(Layout, ThreeListsByWholeRowsFollowOnlyTheWindowsSizeWithinTheirLimits) {
    lay_out_by_whole_rows(R"(
lines = 40
columns = 30
field = [{name = "top", type = "list_box", line = 1, column = 1, length = 20, elements = 9, auto_vert_resize = true, vertical_anchor = "0"},
         {name = "middle", type = "list_box", line = 12, column = 1, length = 20, elements = 5, auto_vert_resize = true, vertical_anchor = "0", vert_max_size = "130p"},
         {name = "bottom", type = "list_box", line = 20, column = 1, length = 20, elements = 12, auto_vert_resize = true, vertical_anchor = "0"}]
)");
    const auto resize_to = [&](int growth) {
        drag_height_by(growth);
        return std::array{rect("top").size.height, rect("middle").size.height, rect("bottom").size.height};
    };
    const std::array growths{150, -250, 60, -31, 0, 170, -300};
    std::vector<std::array<int, 3>> first;
    for (const int growth : growths) first.push_back(resize_to(growth));
    EXPECT_EQ(first[4], resize_to(0)) << "as it was";

    unsigned seed = 7;
    for (int step = 0; step < 300; ++step) {
        seed = seed * 1103515245 + 12345;
        resize_to(static_cast<int>(seed >> 16) % 470 - 300);
    }
    for (std::size_t index = 0; index < std::size(growths); ++index)
        EXPECT_EQ(resize_to(growths[index]), first[index]) << growths[index];

    const auto tall = resize_to(300);
    EXPECT_EQ(tall[1], 130) << "the maximum";
    EXPECT_GE(tall[0] + tall[2] - first[5][0] - first[5][2], 130 - item_height) << "the others take what it cannot";
}

}  // namespace
}  // namespace kov::test
