// The layout of forms on screen: real windows, real fonts, real input.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <kov/grid.h>

#include "runtime/format.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

bool overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool encloses(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

int width(const RECT& rect) { return rect.right - rect.left; }
int height(const RECT& rect) { return rect.bottom - rect.top; }

// A form's KPL and keys by which F2 gives the label `name` the text `text`.
std::string relabelled_by_f2(const char* name, const char* text) {
    return format_text(
        "kpl = '''\nproc relabel\n    @widget(\"%s\")->label = \"%s\"\n    return 0\n'''\n"
        "keys = {PF2 = \"^relabel\"}\n",
        name, text);
}

std::string boxed_form() {
    return R"(
title = "Customer"
lines = 8
columns = 44
)" + relabelled_by_f2("first", "Full name of the customer") +
           R"(
box = [{name = "frame", line = 0, column = 0, lines = 4, columns = 24}]
label = [{name = "first", line = 1, column = 2, text = "Name"}, {name = "second", line = 2, column = 2, text = "City"}]
field = [{name = "name", type = "single_line_text", line = 1, column = 8, length = 12, text = "Smith"},
         {name = "city", type = "single_line_text", line = 2, column = 8, length = 12, text = "Leeds"},
         {name = "beside", type = "push_button", line = 1, column = 26, text = "Find"},
         {name = "below", type = "push_button", line = 5, column = 2, text = "Close"}]
)";
}

class LayoutOnScreen : public KovrunTest {
protected:
    void open(std::string_view toml, std::string_view title) {
        start(toml);
        form_ = screen(title);
        ASSERT_NE(form_, nullptr);
    }

    // In the form's client coordinates.
    RECT rect_of(HWND window) const {
        RECT rect;
        GetWindowRect(window, &rect);
        MapWindowPoints(HWND_DESKTOP, form_, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    RECT rect_of(std::string_view text) const {
        const HWND window = child_with_text(form_, text);
        EXPECT_NE(window, nullptr) << text;
        return window ? rect_of(window) : RECT{};
    }

    // The text fields, from the top.
    std::vector<RECT> text_fields() const {
        std::vector<RECT> rects;
        for (const HWND window : child_windows(form_, "ThalvenMultitext")) rects.push_back(rect_of(window));
        std::ranges::sort(rects, {}, &RECT::top);
        return rects;
    }
    RECT text_field(std::size_t index) const {
        const std::vector<RECT> all = text_fields();
        EXPECT_LT(index, all.size());
        return index < all.size() ? all[index] : RECT{};
    }

    RECT client() const {
        RECT rect;
        GetClientRect(form_, &rect);
        return rect;
    }

    // The form's window, its frame included, in its parent's client coordinates, as MoveWindow places it.
    RECT placement() const {
        RECT rect;
        GetWindowRect(form_, &rect);
        MapWindowPoints(HWND_DESKTOP, GetParent(form_), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    // A drag with the mouse between two points of the form's parent, as placement() gives them.
    void drag_in_parent(POINT from, POINT to) const { drag(GetParent(form_), from, to); }

    // No two of the windows with these texts, nor the text fields, overlap.
    void expect_apart(std::initializer_list<std::string_view> texts) const {
        std::vector<RECT> rects = text_fields();
        for (const std::string_view text : texts) rects.push_back(rect_of(text));
        for (std::size_t one = 0; one < rects.size(); ++one) {
            for (std::size_t other = one + 1; other < rects.size(); ++other)
                EXPECT_FALSE(overlap(rects[one], rects[other])) << one << " and " << other;
        }
    }

    // For a person to look at: KOV_TEST_PICTURES names the folder.
    void keep_picture(const std::string& name) const {
        const char* folder = std::getenv("KOV_TEST_PICTURES");
        if (!folder) return;
        // Once the windows have painted and that has reached the display.
        (void)painted(frame());
        Picture::of_screen(frame()).save(std::string(folder) + "/" + name + ".bmp");
    }

    HWND form_ = nullptr;
};

TEST_F(LayoutOnScreen, ALargerFontScalesTheFormWithoutOverlaps) {
    open("gui_font = 'Liberation Sans-16'\n" + boxed_form(), "Customer");
    expect_apart({"Name", "City", "Find", "Close"});
    EXPECT_LT(rect_of("Name").right, text_field(0).left);
    EXPECT_LE(text_field(0).bottom, text_field(1).top);
    EXPECT_TRUE(encloses(client(), rect_of("Close")));
    keep_picture("larger_font");
}

TEST_F(LayoutOnScreen, AGrownLabelPushesItsNeighbours) {
    open(boxed_form(), "Customer");
    const RECT field = text_field(0);
    press_key(VK_F2);
    ASSERT_TRUE(wait_until([&] { return child_with_text(form_, "Full name of the customer") != nullptr; }));
    ASSERT_TRUE(wait_until([&] { return text_field(0).left > field.left; }));
    const RECT label = rect_of("Full name of the customer");
    EXPECT_LE(label.right, text_field(0).left);
    EXPECT_EQ(text_field(0).left, text_field(1).left) << "the column stays aligned";
    EXPECT_LE(text_field(0).right, rect_of("Find").left);
    expect_apart({"Full name of the customer", "City", "Find", "Close"});
    keep_picture("grown_label");
}

TEST_F(LayoutOnScreen, ALabelEmptyWhenLaidOutPushesWhatItReachesOnceItHasItsText) {
    open(R"(
title = "Payment"
lines = 4
columns = 40
)" + relabelled_by_f2("unit", "euros a month") +
             R"(
label = [{name = "what", line = 1, column = 1, text = "Amount"}, {name = "unit", line = 1, column = 19, text = ""}]
field = [{name = "amount", type = "single_line_text", line = 1, column = 8, length = 10, text = "120"},
         {name = "beside", type = "push_button", line = 1, column = 24, text = "Find"}]
)",
         "Payment");
    const RECT find = rect_of("Find");
    keep_picture("label_empty");
    press_key(VK_F2);
    ASSERT_TRUE(wait_until([&] { return child_with_text(form_, "euros a month") != nullptr; }));
    keep_picture("label_named_later");
    EXPECT_TRUE(wait_until([&] { return rect_of("Find").left > find.left; }));
    EXPECT_LE(text_field(0).right, rect_of("euros a month").left);
    expect_apart({"Amount", "euros a month", "Find"});
}

// Ten lines hold the grid's frame, its titles, the line under them and six rows. Its window, a title row and six rows
// of the grid's own height, is shorter than those lines: what lies below moves up, and the form loses that height
// unless its shrinking is prevented.
TEST_F(LayoutOnScreen, AGridShorterThanItsLinesTakesTheFormsHeightWithIt) {
    constexpr std::string_view form = R"(
title = "Lines"
lines = 14
columns = 40
%s
field = [{name = "code", type = "single_line_text", length = 8, max_occurrences = 20, column_title = "Code"},
         {name = "ok", type = "push_button", line = 12, column = 2, text = "OK"}]
[[box]]
type = "grid"
line = 1
column = 2
lines = 10
members = ["code"]
column_titles = "PV_PER_COLUMN"
row_separators = true
vert_scroll_bar = true
horiz_scroll_bar = false
)";
    struct Seen {
        int client, grid, below_grid;
    };
    const auto lay_out = [&](std::string_view shrinking) {
        // The sample's font, whose rows are taller than its lines, but not so much taller as to fill them.
        start(format_text(form, std::string(shrinking).c_str()),
              "FrameTitle=test\n[Corvane Fonts]\nApplicationFont=Tahoma-9");
        form_ = screen("Lines");
        const std::vector<HWND> grids = child_windows(form_, KG_CLASS_NAME);
        EXPECT_EQ(grids.size(), 1u);
        const RECT grid = grids.empty() ? RECT{} : rect_of(grids.front());
        return Seen{height(client()), height(grid), rect_of("OK").top - grid.bottom};
    };
    const Seen kept = lay_out("vert_shrinking = 'P'");
    const Seen shrunk = lay_out("");
    const int line = kept.client / 14;
    EXPECT_EQ(kept.client, 14 * line);
    ASSERT_LT(shrunk.grid, 10 * line);
    EXPECT_EQ(shrunk.client, kept.client - (10 * line - shrunk.grid));
    EXPECT_LT(shrunk.below_grid, kept.below_grid) << "the gap closes";
    EXPECT_GT(shrunk.below_grid, 0);
    EXPECT_EQ(kept.grid, shrunk.grid);
}

TEST_F(LayoutOnScreen, DraggingTheEdgeResizesTheMarkedListWithinItsLimits) {
    open(R"(
title = "Lists"
lines = 9
columns = 30
field = [{name = "list", type = "list_box", line = 1, column = 1, length = 20, elements = 4, text = ["one", "two", "three", "four"], auto_horiz_resize = true, auto_vert_resize = true, horiz_max_size = "300p"},
         {name = "ok", type = "push_button", line = 7, column = 1, text = "OK"}]
)",
         "Lists");
    const std::vector<HWND> lists = child_windows(form_, "listbox");
    ASSERT_EQ(lists.size(), 1u);
    const RECT list = rect_of(lists.front());
    const int gap = rect_of("OK").top - list.bottom;

    const RECT outer = placement();
    drag_in_parent({outer.right - 2, outer.bottom - 2}, {outer.right + 38, outer.bottom + 28});
    ASSERT_TRUE(wait_until([&] { return width(rect_of(lists.front())) > width(list); }));
    const RECT grown = rect_of(lists.front());
    EXPECT_LE(width(grown), 300);
    EXPECT_GT(height(grown), height(list));
    EXPECT_EQ(rect_of("OK").top - grown.bottom, gap) << "the button follows the edge";
    keep_picture("dragged_edge");

    MoveWindow(form_, outer.left, outer.top, width(outer) + 400, height(outer), TRUE);
    ASSERT_TRUE(wait_until([&] { return width(rect_of(lists.front())) == 300; }));
}

TEST_F(LayoutOnScreen, TabbingToAFieldOutOfViewScrollsToIt) {
    open(R"(
title = "Long"
field = [{name = "near", type = "single_line_text", length = 6, text = "near"},
         {name = "far", type = "single_line_text", line = 40, length = 6, text = "far"}]
)",
         "Long");
    const RECT outer = placement();
    MoveWindow(form_, outer.left, outer.top, 260, 160, TRUE);
    ASSERT_TRUE(wait_until([&] { return !encloses(client(), text_field(1)); }));
    press_key(VK_TAB);
    EXPECT_TRUE(wait_until([&] { return encloses(client(), text_field(1)); }));
    keep_picture("scrolled");
}

// The screen's size set from KPL is the window's, whatever size the user had dragged it to.
TEST_F(LayoutOnScreen, ASizeSetFromKplResizesAWindowTheUserMadeSmaller) {
    open(R"(
title = "Sized"
lines = 8
columns = 40
kpl = '''
proc full_size
    @screen("@current")->height = 8
    @screen("@current")->width = 40
    return 0
proc taller
    @screen("@current")->height = 12
    return 0
'''
keys = {PF2 = "^full_size", PF3 = "^taller"}
field = [{name = "top", type = "single_line_text", line = 0, column = 1, length = 10, text = "top"},
         {name = "bottom", type = "single_line_text", line = 7, column = 28, length = 10, text = "bottom"}]
)",
         "Sized");
    const RECT start = client();
    const RECT outer = placement();
    drag_in_parent({outer.right - 2, outer.bottom - 2}, {outer.right - 90, outer.bottom - 50});
    ASSERT_TRUE(wait_until([&] { return width(client()) < width(start) && height(client()) < height(start); }));

    // Eight lines and forty columns, less the room of the bars that the laid-out contents may still call for.
    constexpr int leeway = 20;
    const auto near_start = [&] {
        return std::abs(width(client()) - width(start)) < leeway && std::abs(height(client()) - height(start)) < leeway;
    };
    press_key(VK_F2);
    EXPECT_TRUE(wait_until(near_start)) << width(client()) << "x" << height(client()) << " for " << width(start) << "x"
                                        << height(start);

    press_key(VK_F3);
    EXPECT_TRUE(wait_until([&] { return height(client()) > height(start); })) << height(client());
    keep_picture("sized_from_kpl");
}

// A screen made smaller in cells after the user dragged its window wider: the window takes the screen's new size, and
// the list that followed the window gives back the room that it took, as if the window had never been dragged.
// Before, the list kept part of that room, grew taller, and the window came out a line too tall.
TEST_F(LayoutOnScreen, AScreenMadeSmallerAfterItsWindowWasDraggedWiderGivesBackTheRoom) {
    open(R"(
title = "Smaller"
lines = 10
columns = 44
kpl = '''
proc smaller
    @screen("@current")->width = 30
    @screen("@current")->height = 7
    call sm_adjust_area()
    return 0
'''
keys = {PF2 = "^smaller"}
field = [{name = "list", type = "list_box", line = 1, column = 1, length = 20, elements = 3, text = ["one", "two", "three"], auto_horiz_resize = true, auto_vert_resize = true},
         {name = "ok", type = "push_button", line = 5, column = 1, text = "OK"}]
)",
         "Smaller");
    const std::vector<HWND> lists = child_windows(form_, "listbox");
    ASSERT_EQ(lists.size(), 1u);
    const RECT list = rect_of(lists.front());
    const RECT start = client();
    ASSERT_EQ(width(start) % 44, 0);
    ASSERT_EQ(height(start) % 10, 0);
    const SIZE cell{width(start) / 44, height(start) / 10};

    const RECT outer = placement();
    drag_in_parent({outer.right - 2, outer.top + height(outer) / 2}, {outer.right + 98, outer.top + height(outer) / 2});
    ASSERT_TRUE(wait_until([&] { return width(rect_of(lists.front())) > width(list); }));
    ASSERT_EQ(height(rect_of(lists.front())), height(list));

    press_key(VK_F2);
    EXPECT_TRUE(wait_until([&] { return width(client()) == 30 * cell.cx && height(client()) == 7 * cell.cy; }))
        << width(client()) << "x" << height(client()) << " for " << 30 * cell.cx << "x" << 7 * cell.cy;
    EXPECT_TRUE(wait_until([&] {
        const RECT now = rect_of(lists.front());
        return width(now) == width(list) && height(now) == height(list);
    })) << "the list is "
        << width(rect_of(lists.front())) << "x" << height(rect_of(lists.front())) << ", was " << width(list) << "x"
        << height(list);
}

// A form shown in a pane: its objects that follow the window follow the pane from the first layout, down to their
// least size where the pane is smaller than the form, without growing again as the form is laid out once more (F2),
// and on when the splitter's bar is dragged, across only (a drag after F2 gives the height no second share). An object
// that does not follow keeps the size of its source.
TEST_F(LayoutOnScreen, ObjectsThatFollowTheWindowFollowTheirPane) {
    const struct {
        const char* what;
        const char* list;
        int columns;
        bool fills;
        int least;  // the list's width where its least width stops it short of the pane's edge; else 0
    } cases[] = {
        {"follows", "auto_horiz_resize = true, auto_vert_resize = true", 12, true, 0},
        {"does not follow", "auto_horiz_resize = false", 12, false, 0},
        {"larger than its pane", "auto_horiz_resize = true, auto_vert_resize = true, horiz_min_size = '40p'", 60, true,
         0},
        {"least width wider than its pane", "auto_horiz_resize = true, horiz_min_size = '300p'", 60, false, 300},
    };
    for (const auto& [what, list_settings, columns, fills, least] : cases) {
        SCOPED_TRACE(what);
        const std::string inner = format_text(R"(
title = "Inner"
lines = 6
columns = %d
kpl = '''
vars runs = 0
proc again
    runs = runs + 1
    call sm_adjust_area()
    @app()->title = "again " ## runs
    return 0
'''
keys = {PF2 = "^again"}
field = [{name = "list", type = "list_box", line = 1, column = 1, length = %d, elements = 3, text = ["one", "two", "three"], %s}]
)",
                                              columns, columns - 2, list_settings);
        const HWND split = start_split(inner, R"(pane_width = ["30", "20"])");
        ASSERT_TRUE(split);
        form_ = child_windows(GetDlgItem(split, 0xE900), "kovform").front();
        const std::vector<HWND> lists = child_windows(form_, "listbox");
        ASSERT_EQ(lists.size(), 1u);
        const auto margin = [&] { return client().right - rect_of(lists.front()).right; };
        const auto filled = [&] {
            const RECT list = rect_of(lists.front());
            return list.right <= client().right && margin() <= 2 * list.left + 2;
        };
        const auto where = [&] {
            return "the list ends at " + std::to_string(rect_of(lists.front()).right) + " in a pane of " +
                   std::to_string(client().right);
        };
        // F2 lays the form out again. Once the frame's title counts it, the program has taken the key in its input
        // loop: the layouts that came before it are done.
        int runs = 0;
        const auto laid_out_again = [&] {
            press_key(VK_F2);
            return frame_title_becomes("again " + std::to_string(++runs));
        };
        if (fills) {
            EXPECT_TRUE(wait_until(filled)) << where();
        } else {
            ASSERT_TRUE(laid_out_again());
            EXPECT_FALSE(filled()) << where();
        }
        if (least != 0) {
            EXPECT_EQ(width(rect_of(lists.front())), least) << "down to its least width";
        }
        keep_picture(std::string("pane_") + (fills ? "filled_" : "kept_") + std::to_string(columns));
        const RECT first = rect_of(lists.front());
        // The second F2 is taken once the layout that the first asked for is done.
        ASSERT_TRUE(laid_out_again());
        ASSERT_TRUE(laid_out_again());
        const RECT again = rect_of(lists.front());
        EXPECT_EQ(width(again), width(first)) << "laid out again";
        EXPECT_EQ(height(again), height(first)) << "laid out again";
        if (!fills || columns > 12) continue;
        RECT area = client();
        drag(form_, {area.right + 3, 50}, {area.right + 63, 50});
        EXPECT_TRUE(wait_until([&] { return client().right > area.right + 40 && filled(); })) << where();
        const RECT dragged = rect_of(lists.front());
        EXPECT_EQ(height(dragged), height(again)) << "dragged across";
        EXPECT_EQ(dragged.top, again.top) << "dragged across";
        keep_picture("pane_dragged");
    }
}

}  // namespace
}  // namespace kov::test
