#include <gmock/gmock.h>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/group_occurrences.h>
#include <kov/screens.h>

#include "fields/bit_operations.h"
#include "menus/grids/grid.h"
#include "objects/ids.h"
#include "runtime/display_hook.h"
#include "screen/objects/boxes.h"
#include "screen/objects/buttons.h"
#include "screen/objects/field_text.h"
#include "screen/objects/groups.h"
#include "screen/objects/labels.h"
#include "screen/objects/object_state.h"
#include "screen/objects/protection.h"
#include "screen/objects/scale.h"
#include "screen/objects/table_views.h"
#include "screen/properties/rebuild.h"
#include "support/screens.h"
#include "support/session_test.h"
#include "support/table_of_cases.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

using ScreenObjectsTest = NoticeSessionTest;

std::vector<std::string> label_texts(const screen_rec& screen) {
    std::vector<std::string> texts;
    for (const auto& label : screen.labels) texts.push_back(label->text);
    return texts;
}

TEST_F(ScreenObjectsTest, LabelsStayInOrderAndAnnounceTheirChanges) {
    screen_rec& screen =
        open_form("lines = 9\ncolumns = 40\nlabel = [{name = 'top', line = 1, column = 5, text = 'first'}]");
    notices.clear();
    label_rec& cut = scr_label_create(screen, 1, 8, 3, WHITE, "cut short");
    label_rec& copy = scr_label_copy(screen, *scr_label_by_name("top", screen));
    EXPECT_EQ(copy.object_name(), "");
    EXPECT_EQ(scr_label_find(screen, 1, 9), &cut);
    EXPECT_EQ(scr_label_find(screen, 1, 11), nullptr);

    scr_label_move(cut, 0, 30);
    scr_label_set_length(cut, 4);
    scr_label_free(copy);
    EXPECT_THAT(label_texts(screen), ElementsAre("cut ", "first"));
    EXPECT_THAT(notices, ElementsAre(SentNotice{PX_EV_LABEL_CREATE.code, 0}, SentNotice{PX_EV_LABEL_CREATE.code, 0},
                                     SentNotice{PX_EV_LABEL_MOVE.code, 0}, SentNotice{PX_EV_LABEL_SIZE.code, 0},
                                     SentNotice{PX_EV_LABEL_DESTROY.code, 0}));
}

TEST_F(ScreenObjectsTest, PaintedTextRunsThroughLabelsAndFields) {
    screen_rec& screen =
        open_form("columns = 20\nlabel = [{column = 2, text = '..'}]\nfield = [{column = 5, length = 3}]");
    scr_paint_text(0, 0, 10, WHITE, "abcdefghij");
    EXPECT_THAT(label_texts(screen), ElementsAre("ab", "cd", "e", "ij"));
    EXPECT_STREQ(sm_fptr(1), "fgh");

    scr_paint_text(0, 4, 3, WHITE, std::nullopt);
    EXPECT_THAT(label_texts(screen), ElementsAre("ab", "cd", "e", "fg", "ij"));
    EXPECT_TRUE(screen.element(1)->bits.has(ElementBit::covered_by_label));
}

TEST_F(ScreenObjectsTest, BoxesTakeTheirKindFromTheirShape) {
    screen_rec& screen = open_form("lines = 20\ncolumns = 40\nbox = [{type = 'area', name = 'page', line = 15}]");
    box_rec& inner = scr_box_create(screen, 1, 1, 3, 3, WHITE);
    box_rec& outer = scr_box_create(screen, 1, 1, 9, 9, WHITE);
    EXPECT_EQ(scr_box_at(screen, 2, 2), &inner);
    EXPECT_EQ(scr_box_at(screen, 8, 8), &outer);
    scr_box_move(inner, 0, 20);
    EXPECT_EQ(screen.boxes.front().get(), &inner);
    EXPECT_EQ(inner.right, 22);

    box_rec& line = scr_box_create(screen, 12, 0, 12, 5, WHITE);
    scr_box_resize(line, 2, 6);
    EXPECT_FALSE(line.has(BoxFlag::vertical_line));
    scr_box_resize(line, 2, 1);
    EXPECT_TRUE(line.has(BoxFlag::vertical_line));
    for (const auto& [name, code] : {std::pair{"sTYLE 4", 4}, {"Etched In", 1}, {"unheard of", 1}}) {
        EXPECT_EQ(scr_box_set_style(line, name), 0);
        EXPECT_EQ(line.line_style, code);
    }
    EXPECT_EQ(scr_box_set_style(line, std::string(253, 'x')), -1);

    const box_rec& area = scr_box_copy(screen, *scr_box_by_name("page", screen));
    EXPECT_EQ(area.items.text(ItemCode::caption), "^ Unnamed Layout Area ^");
    EXPECT_EQ(area.right, 39);
}

TEST_F(ScreenObjectsTest, AGridOrdersItsMembersAndReleasesThem) {
    screen_rec& screen = open_form(R"(
        lines = 20
        columns = 40
        field = [{name = "b", type = "single_line_text"}, {name = "a", type = "single_line_text"}]
        box = [{type = "grid", lines = 4, members = ["a", "b"]}]
    )");
    box_rec& grid = *screen.boxes[0];
    EXPECT_EQ(field_named("a").elements[1].field_number, 3);
    EXPECT_EQ(field_named("b").number(), 2);

    EXPECT_EQ(scr_box_resize(grid, 6, 10), 0);
    scr_box_move(grid, 5, 5);
    EXPECT_EQ(field_named("b").elements.back().line, 9);
    scr_box_free(grid);
    EXPECT_EQ(field_named("a").grid, nullptr);
}

TEST_F(ScreenObjectsTest, ButtonsHaveMarksAndStates) {
    screen_rec& screen = open_form("field = [{type = 'push_button', elements = 2, text = ['a', 'b']}, {line = 3}]");
    EXPECT_EQ(scr_set_default_button(screen, 4, 1), 1);
    EXPECT_EQ(scr_set_default_button(screen, 2, 2), 0);
    EXPECT_EQ(scr_item_scan(screen.items, ItemCode::default_button)->data, std::string_view("\0\1\0\2\0", 5));
    EXPECT_FALSE(scr_is_default_button(screen, *screen.element(1)));
    EXPECT_TRUE(scr_is_default_button(screen, *screen.element(2)));
    scr_clear_default_button(screen);
    EXPECT_FALSE(screen.items.has(ItemCode::default_button));

    EXPECT_EQ(scr_set_occurrence_inactive(screen, 1, 2, true), 0);
    EXPECT_EQ(scr_is_occurrence_inactive(screen, 1, 1), 0);
    EXPECT_EQ(scr_is_occurrence_inactive(screen, 1, 2), 1);
    EXPECT_EQ(scr_is_occurrence_inactive(screen, 3, 1), -1);

    EXPECT_EQ(scr_field_state_bits(3, 2), 0);
    EXPECT_EQ(scr_field_state_bits(3, 3), 2);
    EXPECT_EQ(inp_field_protection(3, 0, ALLPROTECT), TPROTECT);
}

TEST_F(ScreenObjectsTest, GroupsNumberTheirOccurrencesAcrossMembers) {
    screen_rec& screen = open_form(R"(
        field = [
            {name = "first", column = 0, elements = 3},
            {name = "second", column = 5, elements = 2, max_occurrences = 5},
            {name = "later", line = 5},
            {name = "loose", type = "radio_button", line = 6, elements = 2},
        ]
        group = [{name = "optional", members = ["later"], choice = "zero_or_one"}, {name = "g", members = ["second", "first"]}]
    )");
    EXPECT_EQ(scr_group_number("g"), 1);
    EXPECT_EQ(screen.group(1)->occurrence_total, 8);
    EXPECT_EQ(sm_isselected("g", 1), 1);
    EXPECT_EQ(sm_isselected("optional", 1), 0);

    int occurrence = -1;
    EXPECT_EQ(screen.field(sm_i_gtof("g", 7, &occurrence)), &field_named("second"));
    EXPECT_EQ(occurrence, 4);
    EXPECT_EQ(sm_i_gtof("g", 9, &occurrence), 0);
    EXPECT_STREQ(sm_i_ftog("second", 4, &occurrence), "g");
    EXPECT_EQ(occurrence, 7);
    EXPECT_EQ(sm_n_ftog("loose", &occurrence), nullptr);
    EXPECT_EQ(occurrence, 0);

    for (const char* name : {"second", "loose"}) {
        for (const int selected : {1, 2}) scr_set_occurrence_selected(field_named(name), selected, true);
    }
    field_named("later").group = nullptr;
    scr_link_groups(screen);
    EXPECT_EQ(screen.groups.size(), 1u);
    EXPECT_FALSE(scr_is_occurrence_selected(field_named("second"), 1));
    EXPECT_TRUE(scr_is_occurrence_selected(field_named("loose"), 1));
    EXPECT_FALSE(scr_is_occurrence_selected(field_named("loose"), 2));
}

TEST_F(ScreenObjectsTest, ClearingSparesWhatIsProtected) {
    open_form(R"(field = [
        {name = "plain", line = 0, text = "x"},
        {name = "kept", line = 1, text = "y", clearing_protect = true},
        {name = "choice", line = 2, type = "option_menu", text = "z"},
        {name = "rows", line = 3, max_occurrences = 9, text = ["1", "2", "3", "4"]},
        {name = "note", line = 4, length = 4, word_wrap = true, text = "two lines"},
    ])");
    fld_set_occurrence_protection(*ref_resolve("rows", 0, 3), CPROTECT, true);
    EXPECT_EQ(inp_field_protection(4, 3, ALLPROTECT), CPROTECT);
    EXPECT_EQ(inp_object_id_protection(obj_id_of(field_named("rows")), 3, CPROTECT), CPROTECT);
    // Counted by elements, the id names the one onscreen row, which shows occurrence 1.
    const ObjectId by_element = obj_id_of(field_named("rows"), ItemAddressing::elements);
    EXPECT_EQ(inp_object_id_protection(by_element, 1, ALLPROTECT), 0);
    EXPECT_EQ(inp_object_id_protection(by_element, 3, ALLPROTECT), 0);
    EXPECT_EQ(inp_field_protection(4, 10, ALLPROTECT), 0);
    EXPECT_EQ(inp_field_protection(6, 0, ALLPROTECT), 0);

    const auto texts = [] {
        std::string all;
        for (const char* name : {"plain", "kept", "choice", "rows[1]", "rows[3]", "rows[4]", "note"})
            all += sm_n_fptr(name);
        return all;
    };
    sm_cl_unprot();
    EXPECT_EQ(texts(), "yz3");
    scr_cl_unprot_quiet();
    EXPECT_EQ(texts(), "z");
}

TEST(ScaleTextTest, ValuesAreScaledByThePrecision) {
    const struct {
        const char* text;
        int precision;
        int32_t value;
        const char* canonical;
    } cases[] = {
        {" 12.5", 2, 1250, "12.50"},
        {"-0.07", 2, -7, "-0.07"},
        {"+0003.999x", 1, 39, "3.9"},
        {"-12345678", 2, -max_scale_value, "-9999999.99"},
        {"99999999999999999999999", 0, max_scale_value, "999999999"},
        {"", 9, 0, "0.000000000"},
    };
    for_each_case(
        cases, [](const auto& row) { return row.text; },
        [](const auto& row) {
            const auto& [text, precision, value, canonical] = row;
            EXPECT_EQ(scr_scale_text_to_value(text, precision), value);
            EXPECT_EQ(scr_scale_value_to_text(value, precision), canonical);
        });
}

TEST_F(ScreenObjectsTest, ScalesHoldEveryValueOfTheirRange) {
    open_form(R"(field = [
        {name = "plain", type = "horizontal_scale", length = 10},
        {name = "fraction", type = "vertical_scale", line = 2, decimal_places = 2, minimum_value = "-0.55", maximum_value = "0.55"},
        {name = "fine", type = "horizontal_scale", line = 4, decimal_places = 9},
        {name = "wide", type = "horizontal_scale", line = 6, length = 10, minimum_value = "-999999999", maximum_value = "999999999"},
    ])");
    element_rec& plain = field_named("plain").first();
    EXPECT_EQ(scr_scale_step(*plain.field), 16);
    for (const auto& [value, cell] : {std::pair{-5, 1}, {1, 2}, {50, 4}, {99, 7}, {500, 8}}) {
        scr_scale_set_value(plain, value);
        EXPECT_EQ(scr_scale_thumb_position(plain), cell) << value;
    }
    EXPECT_STREQ(sm_n_fptr("plain"), "100");

    scr_scale_set_value(field_named("fraction").first(), -55);
    EXPECT_STREQ(sm_n_fptr("fraction"), "-0.55");
    EXPECT_EQ(scr_scale_maximum(field_named("fine")), max_scale_value);
    EXPECT_EQ(scr_scale_step(field_named("wide")), 333'333'332);
    scr_scale_set_value(field_named("wide").first(), 0);
    EXPECT_EQ(scr_scale_thumb_position(field_named("wide").first()), 4);

    scr_item_set(field_named("plain").items, ItemCode::scale, std::string(10, '\0') + "12");
    EXPECT_EQ(scr_widget_scale_precision(field_named("plain")), 9);
    EXPECT_EQ(scr_item_scan(field_named("plain").items, ItemCode::scale)->data.size(), 10u);
    EXPECT_EQ(field_named("plain").length, 11);
}

TEST_F(ScreenObjectsTest, DeletingAndOpeningLeaveSeparatorsInPlace) {
    const struct {
        const char* properties;
        int cursor;
        const char* deleted;
        const char* opened;
    } cases[] = {
        {"text = '12-34', keystroke_filter = 'PV_DIGITS_ONLY'", 0, "23-4 ", " 2-34"},
        {"text = 'ab-cd'", 1, "a-cd ", "a -cd"},
        {"text = 'abcde', justification = 'PV_RIGHT'", 3, " abce", "abc e"},
        {"text = '1234', keystroke_filter = 'PV_EDIT_MASK', edit_mask = '99/99'", 1, "13/4 ", "1 /34"},
    };
    for (const auto& [properties, cursor, deleted, opened] : cases) {
        element_rec& element = *open_form("field = [{length = 5, " + std::string(properties) + "}]").element(1);
        sm_off_gofield(1, cursor);
        EXPECT_EQ(inp_open_at_cursor(ref_from_element(element), true), -1) << "no room: " << properties;
        EXPECT_EQ(inp_delete_at_cursor(element), 0);
        EXPECT_EQ(element.data, deleted);
        EXPECT_EQ(inp_open_at_cursor(ref_from_element(element), true), 1);
        EXPECT_EQ(element.data, opened);
    }

    const screen_rec& masked =
        open_form("field = [{length = 5, keystroke_filter = 'PV_EDIT_MASK', edit_mask = '(99)-'}]");
    EXPECT_EQ(inp_field_first_char(*masked.element(1)), 1);
    EXPECT_EQ(inp_field_last_char(*masked.element(1)), 2);
}

TEST_F(ScreenObjectsTest, TableViewsFollowTheFieldOrder) {
    screen_rec& screen = open_form(R"(
        field = [{name = "a", line = 0}, {name = "b", line = 1}]
        table_view = [{name = "view", members = ["b", "a"]}]
    )");
    table_view_rec& view = *tv_find_by_name("view", screen);
    EXPECT_EQ(tv_find_for_object(screen, view), &view);
    EXPECT_EQ(tv_find_for_object(screen, field_named("a")), nullptr);

    field_named("a").first().line = 2;
    obj_screen_rebuild(screen);
    EXPECT_THAT(view.members, ElementsAre(&field_named("b"), &field_named("a")));
    tv_free(view);
    EXPECT_EQ(field_named("a").table_view, nullptr);
}

}  // namespace
}  // namespace kov::test
