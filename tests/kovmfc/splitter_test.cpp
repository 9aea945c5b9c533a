#include <deque>

#include <kov/keys.h>

#include "kovmfc/library_test.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

constexpr int edge = 2;
constexpr int bar = 7;

// The frame stands for the screen's window.
class Splitters : public LibraryTest {
protected:
    struct Widget : SplitterWidget {
        object_rec record;
        PaneElement elements[4];
    };

    Splitters() {
        table.get_size_item = [](const object_rec* object, int item, int index, int zero) {
            EXPECT_EQ(zero, 0);
            return object->sizes.contains({item, index}) ? object->sizes.at({item, index}).c_str() : nullptr;
        };
        table.set_size_item = [](object_rec** object, int item, int index, const char* text, int zero) {
            EXPECT_EQ(zero, 0);
            (*object)->sizes[{item, index}] = text;
        };
        table.parse_size = [](px_size_rec* size, const char* text) { *size = {std::strtof(text, nullptr), 0}; };
        table.size_to_pixels = [](px_form_rec*, int, int, const px_size_rec* size, int vertical, int* pixels) {
            *pixels = static_cast<int>(size->value * static_cast<float>(vertical ? cell.cy : cell.cx));
            return 0;
        };
        table.cell_size = [](const px_form_rec*, unsigned short* width, unsigned short* height) {
            *width = static_cast<unsigned short>(cell.cx);
            *height = static_cast<unsigned short>(cell.cy);
        };
        table.has_presentation_flag = [](const object_rec* object, int) { return int{object->fixed}; };
        table.screen_is_hidden = [](const screen_rec* record) { return int{record->hidden}; };
        table.find_attribute = [](void* owner, int attribute) -> void* {
            if (attribute == KOVMFC_ATTRIBUTE_RECTANGLE) return &static_cast<object_rec*>(owner)->rect;
            return attribute == KOVMFC_ATTRIBUTE_PANE ? static_cast<screen_rec*>(owner)->pane : owner;
        };
        table.form_of_object = [](int, const screen_rec*) { return &form; };
        table.window_object = [](int, HWND) -> screen_rec* { return nullptr; };
        table.current_screen = []() -> screen_rec* { return nullptr; };
        table.in_mdi_client = [](HWND) { return 0; };
        table.register_form = [](px_form_rec*, int) { return 0; };
    }
    ~Splitters() override {
        for (Widget& widget : widgets) sm_PxMwSplitterDestroyExt(&widget);
    }

    // Two by two; the first pane is 80 pixels wide and high.
    Widget& split(PaneElement* outer = nullptr, const EditorCallbacks* editor = nullptr) {
        Widget& widget = widgets.emplace_front();
        static_cast<SplitterWidget&>(widget) = {nullptr, &widget.record,  &screen, &form, frame, 2,
                                                2,       widget.elements, outer};
        for (PaneElement& element : widget.elements) element.owner = &widget;
        widget.record.sizes = {{{KOVMFC_ITEM_ROW_HEIGHT, 0}, "5"}, {{KOVMFC_ITEM_COLUMN_WIDTH, 0}, "10"}};
        EXPECT_EQ(
            editor ? sm_PxMwZxSplitterCreateExt(&widget, &table, editor) : sm_PxMwSplitterCreateExt(&widget, &table),
            0);
        EXPECT_EQ(sm_PxMwSplitterCreate(&widget), 0);
        pump_messages();
        return widget;
    }
    HWND pane(int row, int column) const { return GetDlgItem(GetDlgItem(frame, 0xE900), 0xE900 + 16 * row + column); }
    void drag_row_bar(int by) const { drag(frame, {40, edge + 83}, {40, edge + 83 + by}); }

    static inline px_form_rec form;
    screen_rec screen;
    std::deque<Widget> widgets;
};

TEST_F(Splitters, DraggedBarIsWrittenBackInCells) {
    Widget& widget = split();
    widget.record.fixed = true;
    drag_row_bar(40);
    widget.record.fixed = false;
    drag_row_bar(20);
    EXPECT_EQ(size_of(window_rect(pane(0, 0))), std::pair(80, 100));
    EXPECT_EQ(sm_PxMwSplitterGetSizes(&widget), 0);
    EXPECT_EQ((widget.record.sizes[{KOVMFC_ITEM_ROW_HEIGHT, 0}]), "6.25");
    EXPECT_EQ((widget.record.sizes[{KOVMFC_ITEM_COLUMN_WIDTH, 0}]), "10");

    widget.record.sizes.erase({KOVMFC_ITEM_ROW_HEIGHT, 0});
    EXPECT_EQ(sm_PxMwSplitterSetSizes(&widget), 0);
    EXPECT_EQ(size_of(window_rect(pane(0, 0))).second, 0);
}

TEST_F(Splitters, BlankPaneShowsTheScreenAndPassesClicksToIt) {
    split();
    EXPECT_EQ(Picture::of_client(frame).at({200, 200}), GetSysColor(COLOR_APPWORKSPACE));
    click(frame, {200, 150});
    EXPECT_EQ(clicks, std::vector{MAKELPARAM(200, 150)});
}

TEST_F(Splitters, ScreenOrSplitterTakesAPaneAndLeavesABlankOne) {
    Widget& widget = split();
    screen_rec inner;
    HWND outer = nullptr;
    EXPECT_FALSE(sm_PxMwSplitterCreateFIP(&inner, &outer, &table));
    inner.pane = &widget.elements[1];
    HWND window = sm_PxMwSplitterCreateFIP(&inner, &outer, &table);
    EXPECT_EQ(window, pane(0, 1));
    EXPECT_EQ(sm_PxMwSplitterDestroyFIP(frame), 0);
    EXPECT_EQ(sm_PxMwSplitterDestroyFIP(window), 1);
    EXPECT_EQ(window_class(pane(0, 1)), "SmSplitterBlankPane");

    Widget& nested = split(&widget.elements[3]);
    EXPECT_EQ(child_windows(pane(1, 1)).size(), 4U);
    sm_PxMwSplitterDestroy(false, &nested);
    EXPECT_EQ(window_class(pane(1, 1)), "SmSplitterBlankPane");

    DestroyWindow(frame);
    EXPECT_EQ(widget.splitter, nullptr);
    EXPECT_EQ(sm_PxMwSplitterCreate(&nested), -1);
    // Its outer splitter has gone, so its window cannot be made.
    EXPECT_EQ(sm_PxMwSplitterCreateExt(&nested, &table), 0);
    EXPECT_EQ(sm_PxMwSplitterCreate(&nested), -1);
}

TEST_F(Splitters, SystemMenuClosesOnlyTheCurrentScreenOrOneStackedWithIt) {
    static screen_rec own, current;
    static bool stacked;
    static std::vector<int> keys;
    static std::vector<const screen_rec*> visits;
    stacked = false;
    keys.clear();
    visits.clear();
    table.window_object = [](int, HWND) -> screen_rec* { return &own; };
    table.current_screen = []() -> screen_rec* { return &current; };
    table.screens_in_one_group = [](const screen_rec*, const screen_rec*) { return int{stacked}; };
    table.reset_focus = [](px_form_rec*) {};
    table.queue_goto_screen = [](const screen_rec* screen) { visits.push_back(screen); };
    table.queue_key = [](int key) {
        keys.push_back(key);
        return 0;
    };
    split();

    EXPECT_EQ(SendMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(visits.empty());
    stacked = true;
    SendMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(keys, std::vector<int>{CLWIN});
    EXPECT_EQ(visits, std::vector<const screen_rec*>{&own});

    SendMessageA(frame, WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(frame));
    EXPECT_EQ(visits.size(), 2U);
    own.hidden = true;
    SendMessageA(frame, WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(frame));
    EXPECT_EQ(visits.size(), 2U);
    own.hidden = false;
}

TEST_F(Splitters, LocatesAnObjectInThePanes) {
    object_rec object{.rect = {edge + 16, edge + 8, edge + 80 + bar + 8, edge + 80 + bar + 32}};
    PaneRequest request{.splitter = &split(), .object = &object, .screen = &screen};
    ASSERT_EQ(sm_PxMwSplitterGetPane(&request, &table), 1);
    const auto parts = [](const PaneCorner& c) { return std::tuple(c.row, c.y, c.column, c.x); };
    EXPECT_EQ(parts(request.top_left), std::tuple(0, 0.5F, 0, 2.0F));
    EXPECT_EQ(parts(request.bottom_right), std::tuple(1, 2.0F, 1, 1.0F));
}

TEST_F(Splitters, EditorSelectsBarsAndPanesAndHearsOfDrags) {
    static const void* selected;
    static std::vector<unsigned> notices;
    static bool busy = false;
    static int (*const hook)(unsigned, int, void*) = [](unsigned notice, int, void*) {
        return notices.push_back(notice), 0;
    };
    const EditorCallbacks editor{[](void*, const void* target) { return int{target == selected}; },
                                 [](int, int, int) { return int{busy}; },
                                 [](int, const void* target, int, int) { selected = target; }};
    table.display_hook = &hook;
    screen.hidden = true;
    Widget& widget = split(nullptr, &editor);
    const auto looks_different_for = [&](const EditorReference& reference) {
        const Picture before = Picture::of_client(frame);
        sm_PxMwZxSplitterSelect(&reference, &table);
        pump_messages();
        return Picture::of_client(frame) != before;
    };

    click(frame, {200, 200});
    EXPECT_EQ(selected, &widget.elements[3]);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(looks_different_for({0, selected}));

    drag_row_bar(0);
    EXPECT_EQ(selected, &widget.record);
    EXPECT_EQ(notices, (std::vector{3094U, 3095U}));
    EXPECT_TRUE(looks_different_for({KOVMFC_REFERENCE_SPLITTER, &widget}));

    // A busy editor selects nothing, yet the bar follows; a screen that shows hears of no drag.
    selected = nullptr;
    busy = true;
    screen.hidden = false;
    notices.clear();
    const int height = size_of(window_rect(pane(0, 0))).second;
    drag_row_bar(10);
    EXPECT_EQ(selected, nullptr);
    EXPECT_EQ(size_of(window_rect(pane(0, 0))).second, height + 10);
    EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace kov::test
