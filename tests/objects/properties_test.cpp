#include "objects/properties.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

#include <kov/chart.h>
#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/kpl.h>
#include <kov/messages.h>
#include <kov/report.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "objects/names.h"
#include "objects/report_hook.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "runtime/display_hook.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

constexpr int base_properties[] = {
#define KOV_PROPERTY(name, id) name,
#define KOV_CONSTANT(name, value)
#include <kov/properties.def>
#undef KOV_CONSTANT
#undef KOV_PROPERTY
};

constexpr std::string_view every_widget = R"(
lines = 24
columns = 78
kpl = '''
proc exercise
    text->status_line_text = "set from KPL"
    @screen("@current")->title = text->name ## "/" ## array->max_occurrences
    array[7]->control_string = "&seven"
    @app()->message_box_width = 321
    return array[7]->control_string == "&seven" && @app()->message_box_width == 321 && @screen("@current")->title == "text/20"
proc read_stale(stale)
    text = @id(stale)->name
proc set_unknown
    text->nothing = 1
proc set_wrong_type
    text->length = "long"
proc set_read_only
    text->widget_type = 4
'''
field = [
    {name = "text", type = "single_line_text", line = 0, column = 10, length = 8, text = "hello"},
    {name = "array", line = 1, column = 0, length = 6, elements = 3, max_occurrences = 20, text = ["a", "b", "c", "d", "e"]},
    {name = "notes", type = "multiline_text", line = 1, column = 10, length = 12, elements = 2},
    {name = "ok", type = "push_button", line = 5, column = 0, text = "OK"},
    {name = "radio", type = "radio_button", line = 6, column = 0, elements = 2, text = ["x", "y"]},
    {name = "menu", type = "option_menu", line = 5, column = 10, length = 6},
    {name = "scale", type = "vertical_scale", line = 5, column = 20, length = 4},
    {name = "list", type = "list_box", line = 5, column = 30, length = 4, elements = 2, max_occurrences = 9},
    {name = "first", type = "single_line_text", length = 4, text = ["1", "2"]},
    {name = "second", type = "single_line_text", length = 4},
    {name = "front", type = "tab_card", text = "Front"},
    {name = "back", type = "tab_card", text = "Back"},
    {name = "on_back", line = 13, column = 43, length = 4, card = "back"},
]
label = [{name = "caption", line = 0, column = 0, text = "Name"}, {name = "inside", line = 19, column = 2, text = "in"}]
box = [
    {name = "grid", type = "grid", line = 10, column = 0, lines = 6, columns = 20, members = ["first", "second"]},
    {name = "deck", type = "tab_control", line = 10, column = 40, lines = 6, columns = 30, members = ["front", "back"]},
    {name = "frame", line = 18, column = 0, lines = 4, columns = 20},
]
group = [{name = "choice", members = ["radio"]}]
table_view = [{name = "view", members = ["text"]}]
)";

int id(const char* reference) { return sm_prop_id(reference); }

std::string text_of(int object, int property, int item = 0) {
    return prop_fetch_str({object, property, item}).value_or("<error>");
}

std::vector<std::string> members_of(const char* container) {
    std::vector<std::string> names;
    const int listing = sm_list_objects_start(id(container));
    for (int member; (member = sm_list_objects_next(listing)) > 0;) names.push_back(text_of(member, PR_NAME));
    return names;
}

class PropertiesTest : public SessionTest {
protected:
    screen_rec& screen = open_screen(every_widget);
};

TEST_F(PropertiesTest, KplReadsAndSetsWidgetsScreensAndTheApplication) {
    EXPECT_EQ(sm_kplcall("exercise"), 1) << last_message();
    EXPECT_EQ(text_of(id("text"), PR_STATUS_LINE_TEXT), "set from KPL");
    EXPECT_EQ(text_of(PR_CURRENT_SCREEN, PR_TITLE), "text/20");
    EXPECT_EQ(text_of(id("array"), PR_CONTROL_STRING, 6), "");
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_MESSAGE_BOX_WIDTH), 321);
}

TEST_F(PropertiesTest, TheApplicationStartsWithUsableSettings) {
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_MENU_TIMEOUT), -1);  // menus stay open
    EXPECT_GT(sm_prop_get_int(PR_APPLICATION, PR_MESSAGE_BOX_WIDTH), 0);
    EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, PR_MESSAGE_BOX_WIDTH, 0), PR_E_VALUE);

    constexpr int no_transaction = 7;
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_TP_TRAN_STATUS), no_transaction);
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_TP_TRAN_LEVEL), 0);
    ASSERT_EQ(sm_prop_set_str(PR_APPLICATION, PR_TP_EXC_MSG, "deadlock"), 0);
    ASSERT_EQ(sm_prop_set_int(PR_APPLICATION, PR_TP_COMMIT_RETURN, 1), 0);
    EXPECT_STREQ(sm_prop_get_str(PR_APPLICATION, PR_TP_EXC_MSG), "deadlock");
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_TP_COMMIT_RETURN), 1);
    EXPECT_EQ(sm_prop_get_str(PR_APPLICATION, PR_TP_MON_EXC_MSG), nullptr);  // unset
    EXPECT_EQ(sm_prop_error(), 0);
}

TEST_F(PropertiesTest, TheItemCountHookCountsWhatItKeepsItself) {
    const int array = id("array");
    ASSERT_EQ(sm_prop_set_m_str(array, PR_CALCULATION, 3, "array = 3"), 0);
    const PropAddress values{array, PR_CALCULATION};
    const int counted = prop_num_items(values);
    EXPECT_EQ(counted, 3);

    static int answer = -1;
    static ItemCountQuery asked{};
    prop_item_count_hook = [](ItemCountQuery query, prop_request_rec&) {
        asked = query;
        return query == ItemCountQuery::current ? answer : -1;
    };
    EXPECT_EQ(prop_num_items(values), counted);  // the hook knows nothing of it
    EXPECT_EQ(asked, ItemCountQuery::maximum);
    answer = 2;
    EXPECT_EQ(prop_num_items(values), 2);
    EXPECT_EQ(sm_prop_error(), 0);
    prop_item_count_hook = nullptr;
}

TEST_F(PropertiesTest, EachMistakeHasItsErrorCode) {
    const int text = id("text");
    const int stale = id("caption");
    ASSERT_EQ(sm_obj_delete_id(stale), 0);
    const struct {
        PropAddress address;
        std::string value;
        int error;
    } cases[] = {
        {{stale, PR_LABEL}, "x", PR_E_OBJECT_ID},
        {{text, 99999}, "x", PR_E_OBJECT},
        {{PR_CURRENT_SCREEN, PR_TITLE, 2}, "x", PR_E_NO_ITEMS},
        {{text, PR_FROZEN_COLUMNS}, "1", PR_E_NO_HANDLER},
        {{text, PR_DROP_DOWN_SIZE}, "1", PR_E_NO_HANDLER},
        {{text, PR_REQUIRED, 0, 2}, "1", PR_E_INDEX},
        {{text, PR_LENGTH}, "long", PR_E_VALUE},
        {{text, PR_LENGTH}, "256", PR_E_VALUE},
        {{text, PR_MAX_DATA_LENGTH}, "256", PR_E_VALUE},
        {{text, PR_NAME}, "array", PR_E_VALUE},
        {{text, PR_XML_TAG}, "1st", PR_E_VALUE},
        {{text, PR_MEMO1}, std::string(300, 'x'), PR_E_VALUE},
        {{PR_APPLICATION, PR_DISPLAY_CODEPAGE}, "2251", PR_E_VALUE},
        {{text, PR_CIRCULAR}, "1", PR_E_NOT_APPLICABLE},
        {{id("array"), PR_VALUE, 21}, "x", PR_E_ITEM_RANGE},
        {{sm_prop_id_element(0, "array"), PR_VALUE, 4}, "x", PR_E_ELEMENT_RANGE},
        {{text, PR_WIDGET_TYPE}, "4", PR_E_READ_ONLY},
    };
    for (const auto& [address, value, error] : cases) {
        EXPECT_EQ(prop_store(address, value), error) << prop_name_of(address.property);
        EXPECT_EQ(sm_prop_error(), error);
    }
    EXPECT_EQ(id("nothing"), PR_E_OBJECT);
    for (const int screen : {stale, 0x7FFF0000}) {
        EXPECT_EQ(sm_prop_id_widget(screen, "text"), PR_E_OBJECT);
        EXPECT_EQ(sm_prop_id_widget_num(screen, 1), PR_E_OBJECT);
        EXPECT_EQ(sm_prop_id_element(screen, "text"), PR_E_OBJECT);
    }
    EXPECT_EQ(sm_prop_name_to_id("nothing"), -1);
    EXPECT_EQ(sm_prop_get_str(stale, PR_NAME), nullptr);
    EXPECT_EQ(sm_obj_delete_id(PR_APPLICATION), PR_E_NOT_APPLICABLE);
    EXPECT_EQ(sm_prop_get_int(text, PR_LENGTH), 8);
    EXPECT_EQ(sm_prop_error(), 0);
}

TEST_F(PropertiesTest, AnIdIsAnsweredInTheAddressingItWasAskedIn) {
    const int occurrences = id("array");
    const int elements = sm_prop_id_element(0, "array");
    EXPECT_NE(occurrences, elements);
    EXPECT_EQ(sm_prop_get_int(occurrences, PR_ID), occurrences);
    EXPECT_EQ(sm_prop_get_int(elements, PR_ID), elements);
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_ID), PR_APPLICATION);
}

TEST_F(PropertiesTest, KplNamesEachMistakeInReachingAProperty) {
    const int stale = id("caption");
    ASSERT_EQ(sm_obj_delete_id(stale), 0);
    const std::pair<std::string, int> cases[] = {
        {format_text("read_stale(%d)", stale), SM_PR_OBJECT},
        {"set_unknown", SM_BADPROP},
        {"set_wrong_type", SM_PR_VALUE},
        {"set_read_only", SM_PR_READ_ONLY},
    };
    for (const auto& [call, error] : cases) {
        messages.clear();
        sm_kplcall(call.c_str());
        EXPECT_THAT(last_message(), testing::HasSubstr(msg_format(error))) << call;
    }
    EXPECT_EQ(sm_prop_get_int(id("text"), PR_LENGTH), 8);
}

TEST_F(PropertiesTest, ListsOfPropertiesTakeEachInItsOwnType) {
    ASSERT_EQ(sm_prop_set("screen!text", PR_MEMO9, "Y", PR_POINT_SIZE, 8.5, PR_REQUIRED, 7, 0), 0);
    char* memo = nullptr;
    double size = 0;
    int required = 0;
    ASSERT_EQ(sm_prop_get("@screen('@current')!@widget('@current')", PR_MEMO9, &memo, PR_POINT_SIZE, &size, PR_REQUIRED,
                          &required, 0),
              0);
    EXPECT_STREQ(memo, "Y");
    EXPECT_EQ(size, 8.5);
    EXPECT_EQ(required, 1);
}

TEST(PropValue, ConvertsBetweenTypesOrRefuses) {
    const struct {
        PropValue value;
        PropType wanted;
        std::optional<std::string> text;  // nothing: refused
    } cases[] = {
        {std::string(" 12.7 "), PropType::integer, "12"},
        {std::string(""), PropType::integer, "0"},
        {std::string("12x"), PropType::integer, std::nullopt},
        {std::string("9e99"), PropType::integer, std::nullopt},
        {std::string("Yes"), PropType::yes_no, "1"},
        {std::string("n"), PropType::yes_no, "0"},
        {std::string("7"), PropType::yes_no, "1"},
        {std::string("maybe"), PropType::yes_no, std::nullopt},
        {std::string("y"), PropType::real, std::nullopt},
        {2.5, PropType::text, "2.5"},
        {-3, PropType::real, "-3"},
    };
    for (const auto& [value, wanted, text] : cases) {
        PropValue converted = value;
        ASSERT_EQ(converted.convert_to(wanted), text.has_value()) << value.text << value.real;
        if (!text) continue;
        EXPECT_EQ(converted.type, wanted);
        ASSERT_TRUE(converted.convert_to(PropType::text));
        EXPECT_EQ(converted.text, *text);
    }
}

TEST_F(PropertiesTest, ALaterRowIsAskedFirstAndAnEqualValueIsNotSet) {
    // Rows cannot be taken back: this one serves only while the test runs.
    static bool serving = false;
    static int sets = 0;
    static constexpr PropRow rows[] = {{PR_MEMO1, PropType::text,
                                        [](prop_request_rec& request) -> int {
                                            request.value.text = "mine";
                                            const bool mine = serving && request.object->object_name() == "ok";
                                            return mine ? 0 : PR_E_NO_HANDLER;
                                        },
                                        [](prop_request_rec&) { return serving ? (++sets, 0) : PR_E_NO_HANDLER; }}};
    static const prop_spec_rec spec{ObjectKind::field, rows};
    [[maybe_unused]] static const int registered = prop_register_tables({}, {&spec, 1});
    const ScopedValue serves(serving, true);
    sets = 0;

    sm_prop_set_str(id("ok"), PR_MEMO1, "mine");
    sm_prop_set_str(id("text"), PR_MEMO1, "base");
    EXPECT_EQ(sets, 0);
    sm_prop_set_str(id("ok"), PR_MEMO1, "other");
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(text_of(id("text"), PR_MEMO1), "base");
}

// Filling the name slots is done in a child process so that later tests still find free slots.
TEST_F(PropertiesTest, ATableWithoutAFreeSlotServesItsRowsButNotItsNames) {
    const auto fill_slots = [] {
        static constexpr PropRow rows[] = {{40000, PropType::integer, [](prop_request_rec& request) {
                                                request.value.integer = 7;
                                                return 0;
                                            }}};
        static const prop_spec_rec spec{ObjectKind::field, rows};
        static constexpr PropName later[] = {{"later_name", 40000}};
        static constexpr PropName base[] = {{"base_name", 40001}};
        int registered = 0;
        while (prop_register_tables({}, {}, 1024) == 0) ++registered;
        const bool refused = prop_register_tables(later, {&spec, 1}, 1024) == -1;
        const bool base_kept = prop_register_tables(base, {}, 0) == 0 && prop_lookup_name("base_name") == 40001;
        const bool served = sm_prop_get_int(sm_prop_id_widget(PR_CURRENT_SCREEN, "text"), 40000) == 7;
        const bool unnamed = prop_lookup_name("later_name") == -1;
        std::exit(registered <= 19 && refused && base_kept && served && unnamed ? 0 : 1);
    };
    EXPECT_EXIT(fill_slots(), testing::ExitedWithCode(0), "");
}

TEST_F(PropertiesTest, ReshapingAnArrayKeepsItsDataItsPlaceAndTheCursor) {
    const int array = id("array");
    sm_prop_set_x_int(array, 5, PR_INPUT_PROTECTION, PV_YES);
    sm_prop_set_int(array, PR_FIRST_OCCURRENCE, 2);
    sm_i_gofield("array", 4);
    EXPECT_EQ(text_of(sm_prop_id_element(0, "array"), PR_VALUE, 1), "b");

    for (const auto& [property, value] : {std::pair{PR_MAX_DATA_LENGTH, 30},
                                          {PR_JUSTIFICATION, PV_RIGHT},
                                          {PR_LENGTH, 3},
                                          {PR_ARRAY_SIZE, 4},
                                          {PR_ARRAY_SIZE, 2},
                                          {PR_MAX_OCCURRENCES, 50}}) {
        ASSERT_EQ(sm_prop_set_int(array, property, value), 0) << prop_name_of(property);
        EXPECT_EQ(sm_prop_get_int(array, property), value);
        for (int occurrence = 1; occurrence <= 5; ++occurrence) {
            EXPECT_EQ(text_of(array, PR_VALUE, occurrence), std::string(1, "abcde"[occurrence - 1]))
                << prop_name_of(property);
            EXPECT_EQ(sm_prop_get_x_int(array, occurrence, PR_INPUT_PROTECTION), occurrence == 5);
        }
        EXPECT_EQ(sm_prop_get_int(array, PR_FIRST_OCCURRENCE), 2);
        EXPECT_EQ(screen.current_element->field, &field_named("array"));
    }
}

// Rows beyond the maximum hold occurrences while they show; once fewer show, the maximum is the one set, and the
// occurrences beyond it go. Before, the maximum stayed at the most rows shown, and a copy took that as its own.
TEST_F(SessionTest, AnArrayThatShowedMoreRowsThanItsMaximumKeepsThatMaximum) {
    open_screen(R"(
lines = 12
columns = 20
field = [{name = "short", line = 0, column = 0, length = 4, elements = 2, max_occurrences = 4, text = ["a", "b", "c"]}]
)");
    const int array = id("short");
    ASSERT_EQ(sm_prop_set_int(array, PR_ARRAY_SIZE, 6), 0);
    EXPECT_EQ(sm_prop_get_int(array, PR_MAX_OCCURRENCES), 4);
    EXPECT_EQ(sm_n_max_occur("short"), 4);
    EXPECT_EQ(sm_i_putfield("short", 6, "f"), 0);
    // A copy made meanwhile has the maximum that was set, too.
    const int copy = sm_obj_copy_id(PR_CURRENT_SCREEN, array);
    EXPECT_EQ(sm_prop_get_int(copy, PR_MAX_OCCURRENCES), 4);
    ASSERT_EQ(sm_prop_set_int(copy, PR_ARRAY_SIZE, 3), 0);
    EXPECT_EQ(sm_max_occur(sm_prop_get_int(copy, PR_FLDNUM)), 4);
    ASSERT_EQ(sm_prop_set_int(array, PR_ARRAY_SIZE, 3), 0);
    EXPECT_EQ(sm_prop_get_int(array, PR_MAX_OCCURRENCES), 4);
    EXPECT_EQ(sm_n_max_occur("short"), 4);
    EXPECT_LT(sm_i_putfield("short", 5, "e"), 0);
    EXPECT_EQ(sm_n_num_occurs("short"), 3);
    for (int occurrence = 1; occurrence <= 3; ++occurrence)
        EXPECT_EQ(text_of(array, PR_VALUE, occurrence), std::string(1, "abc"[occurrence - 1]));
}

TEST_F(PropertiesTest, MasksAndWordWrapReshapeTheTextThatIsThere) {
    sm_n_putfield("text", "1234");
    ASSERT_EQ(sm_prop_set_str(id("text"), PR_EDIT_MASK, "99-99"), 0);
    EXPECT_EQ(field_named("text").first().data, "12-34   ");
    ASSERT_EQ(sm_prop_set_str(id("text"), PR_EDIT_MASK, ""), 0);
    EXPECT_EQ(field_named("text").first().data, "1234    ");

    const int notes = id("notes");
    ASSERT_EQ(sm_prop_set_int(notes, PR_WORD_WRAP, PV_YES), 0);
    ASSERT_EQ(sm_prop_set_str(notes, PR_VALUE, "one two three four five six"), 0);
    ASSERT_EQ(sm_prop_set_int(notes, PR_LENGTH, 20), 0);
    EXPECT_EQ(text_of(notes, PR_VALUE), "one two three four five six");
    EXPECT_EQ(field_named("notes").elements[1].data, "five six            ");
}

TEST_F(PropertiesTest, MovingAndDeletingRenumberFieldsAndTheButtonsFollow) {
    const int ok = id("ok");
    sm_prop_set_int(ok, PR_DEFAULT_CANCEL, PV_DEFAULT_BUTTON);
    ASSERT_EQ(sm_prop_set("ok", PR_START_ROW, 1, PR_START_COLUMN, 31, PR_LABEL, "Accept", 0), 0);
    EXPECT_EQ(sm_prop_get_int(ok, PR_FLDNUM), 2);
    sm_flush();
    EXPECT_THAT(terminal.line(1), testing::HasSubstr("Accept"));

    ASSERT_EQ(sm_obj_delete("text"), 0);
    sm_flush();
    EXPECT_THAT(terminal.line(1), testing::Not(testing::HasSubstr("hello")));
    EXPECT_EQ(screen.default_button.field_number, 1);
    EXPECT_EQ(scr_item_scan(screen.items, ItemCode::default_button)->be16(0), 1);
    EXPECT_EQ(prop_num_items({id("view"), PR_MEMBER}), 0);

    ASSERT_EQ(sm_obj_delete_id(ok), 0);
    EXPECT_FALSE(screen.items.has(ItemCode::default_button));
    for (const char* name : {"first", "back", "radio", "deck", "grid", "frame"})
        EXPECT_EQ(sm_obj_delete(name), 0) << name;
    EXPECT_EQ(id("on_back"), PR_E_OBJECT);
    EXPECT_EQ(id("choice"), PR_E_OBJECT);
    sm_flush();
}

TEST_F(PropertiesTest, ACopyHasTheDataAndKeepsItsNameOnlyWhereThatIsFree) {
    const int array = id("array");
    sm_prop_set_x_str(array, 5, PR_CONTROL_STRING, "^five");
    EXPECT_EQ(text_of(sm_obj_copy_id(0, array), PR_NAME), "");

    open_window("lines = 6\ncolumns = 20");
    const int copy = sm_obj_copy("window", "screen!array");
    EXPECT_EQ(copy, id("array"));
    EXPECT_NE(copy, array);
    EXPECT_EQ(text_of(copy, PR_VALUE, 5), "e");
    EXPECT_EQ(text_of(copy, PR_CONTROL_STRING, 5), "^five");
    EXPECT_EQ(sm_prop_id_screen_num(-1), sm_prop_id_screen("screen", 0));

    sm_close_window();
    EXPECT_EQ(sm_prop_get_int(copy, PR_LENGTH), PR_E_OBJECT_ID);
}

TEST_F(PropertiesTest, ListingsGiveTheMembersOfEachKindOfContainer) {
    using testing::UnorderedElementsAre;
    EXPECT_THAT(members_of("grid"), UnorderedElementsAre("first", "second"));
    EXPECT_THAT(members_of("deck"), UnorderedElementsAre("front", "back", "on_back"));
    EXPECT_THAT(members_of("back"), UnorderedElementsAre("on_back"));
    EXPECT_THAT(members_of("frame"), UnorderedElementsAre("inside"));
    EXPECT_THAT(members_of("choice"), UnorderedElementsAre("radio"));
    EXPECT_THAT(members_of("view"), UnorderedElementsAre("text"));
    EXPECT_THAT(members_of("text"), testing::IsEmpty());
    EXPECT_THAT(members_of("@current"), testing::IsSupersetOf({"text", "caption", "grid", "choice", "view"}));

    const int listing = sm_list_objects_start(id("grid"));
    sm_list_objects_next(listing);
    EXPECT_EQ(sm_list_objects_count(listing), 1);
    sm_list_objects_end(listing);
    EXPECT_EQ(sm_list_objects_next(listing), PR_E_OBJECT_ID);
    EXPECT_EQ(sm_list_objects_next(id("text")), PR_E_OBJECT_ID);  // an id, but of no listing
    sm_list_objects_end(id("text"));
    EXPECT_EQ(sm_prop_get_int(id("text"), PR_LENGTH), 8);
}

// The report writer keeps nodes of its own on report screens; it hears of objects through its hook slot and answers
// for its nodes there.
struct ReportWriterStandIn {
    static inline std::vector<ReportEvent> heard;
    static inline object_rec* node = nullptr;

    static int hook(ReportEvent event, int, void* data) {
        heard.push_back(event);
        switch (event) {
            case ReportEvent::walk_nodes: {
                auto& walk = *static_cast<NodeWalk*>(data);
                walk.result = (*walk.visit)(*node);
                return 0;
            }
            case ReportEvent::find_node: {
                auto& search = *static_cast<NodeSearch*>(data);
                if (search.name == "detail") search.result = node;
                return 0;
            }
            default: return 0;
        }
    }
};

TEST_F(PropertiesTest, TheReportWriterHearsOfObjectsAndAnswersForItsNodes) {
    object_rec node(ObjectKind::report_node, &screen);
    scr_item_set_text(node.items, ItemCode::name, "detail");
    ReportWriterStandIn::node = &node;
    ReportWriterStandIn::heard.clear();
    rw_event_hook = &ReportWriterStandIn::hook;

    std::vector<const object_rec*> visited;
    obj_walk_screen(screen, [&](object_rec& object) {
        visited.push_back(&object);
        return 0;
    });
    EXPECT_EQ(visited.back(), &node);
    EXPECT_EQ(obj_find_by_name(screen, "detail"), &node);
    EXPECT_EQ(obj_find_by_name(screen, "nothing"), nullptr);
    const int caption = id("caption");
    ASSERT_EQ(sm_obj_delete_id(caption), 0);
    EXPECT_EQ(sm_obj_delete_id(obj_id_of(node)), 0);  // its owner deletes it
    obj_release_links(node);
    rw_event_hook = nullptr;

    using enum ReportEvent;
    EXPECT_THAT(ReportWriterStandIn::heard, testing::IsSupersetOf({walk_nodes, find_node, object_freed, delete_node}));
    EXPECT_EQ(sm_prop_get_int(caption, PR_LENGTH), PR_E_OBJECT_ID);
}

// Every property of every widget in turn, so that a new row is covered without a new test.
class EveryPropertyTest : public SessionTest, public testing::WithParamInterface<const char*> {
protected:
    // These describe the running screen rather than the stored one, or come from the window system.
    static bool is_transient(int property) {
        constexpr int transient[] = {
            PR_MDT,          PR_VALIDED,      PR_SELECTED, PR_FIRST_OCCURRENCE, PR_GRID_CURRENT_OCC,
            PR_TOPMOST_CARD, PR_WINDOW_STATE, PR_SIBLING};
        return std::ranges::count(transient, property) != 0 || (is_screen() && property == PR_HIDDEN);
    }

    static bool is_screen() { return std::string_view(GetParam()) == "@current"; }

    // The next number is no value of its own: it is an id, a colour that is moved into place, or beyond the display.
    static bool is_adjusted(int property) {
        constexpr int of_any[] = {PR_GROUP, PR_SYNC_GROUP, PR_TABLE_VIEW, PR_GRID, PR_DECK, PR_CARD, PR_BG_COLOR_NUM};
        constexpr int of_screens[] = {PR_START_ROW, PR_START_COLUMN, PR_ATTRIB};
        return std::ranges::count(of_any, property) != 0 ||
               (is_screen() && std::ranges::count(of_screens, property) != 0);
    }

    // Entering a screen runs its functions and looks for its menu.
    static bool needs_an_application(int property) {
        constexpr int needy[] = {PR_KPL_SOURCE,       PR_ENTRY_FUNCTION,   PR_EXIT_FUNCTION, PR_MENU_NAME,
                                 PR_MENU_SCRIPT_FILE, PR_LOCAL_DATA_BLOCK, PR_NAME};
        return std::ranges::count(needy, property) != 0;
    }
};

TEST_P(EveryPropertyTest, AChangeIsReadBackAndSurvivesSaving) {
    const ScratchDirectory directory;
    define_screen("widgets", every_widget);
    int changed = 0;
    for (const int property : base_properties) {
        SCOPED_TRACE(prop_name_of(property));
        if (!prop_registered_row(property, ObjectKind::field) && !prop_registered_row(property, ObjectKind::box) &&
            !prop_registered_row(property, ObjectKind::screen) && !prop_registered_row(property, ObjectKind::group)) {
            continue;
        }
        ASSERT_EQ(sm_r_form("widgets"), 0);
        PropValue value;
        if (needs_an_application(property) || is_adjusted(property) ||
            prop_fetch({id(GetParam()), property}, value) != 0)
            continue;
        value.integer = value.type == PropType::yes_no ? !value.integer
                        : value.integer == INT32_MAX   ? 9
                                                       : value.integer + 1;
        value.real += 9;
        value.text = property == PR_XML_TAG ? "x" : "9";
        if (prop_store({id(GetParam()), property}, value) != 0) continue;
        ++changed;
        sm_flush();

        const std::string expected = text_of(id(GetParam()), property);
        ASSERT_TRUE(value.convert_to(PropType::text));
        EXPECT_EQ(expected, value.text);
        if (is_transient(property)) continue;
        ASSERT_EQ(sm_save_screen(PR_CURRENT_SCREEN, "saved"), 0);
        ASSERT_EQ(sm_r_form("saved"), 0);
        EXPECT_EQ(text_of(id(GetParam()), property), expected) << "after saving";
    }
    EXPECT_GT(changed, 15);
}

TEST_P(EveryPropertyTest, ExtremeValuesLeaveTheScreenSound) {
    open_screen(every_widget);
    const int object = id(GetParam());
    for (const int property : base_properties) {
        if (needs_an_application(property) || property == PR_RESIZE_FUNCTION) continue;
        for (const int value : {INT32_MIN, -1, INT32_MAX, 255, 254, 0, 2, 1}) {
            sm_prop_set_int(object, property, value);
            sm_prop_set_x_int(object, 2, property, value);
        }
        sm_flush();
    }
    for (int number = 1; number <= current_screen->field_count(); ++number) {
        const element_rec& element = *current_screen->element(number);
        EXPECT_EQ(element.field_number, number);
        EXPECT_EQ(std::ssize(element.data), element.field->data_length());
    }
}

INSTANTIATE_TEST_SUITE_P(Objects, EveryPropertyTest,
                         testing::Values("@current", "text", "array", "notes", "ok", "radio", "menu", "scale", "list",
                                         "first", "back", "caption", "grid", "deck", "frame", "choice"));

TEST_F(NoticeSessionTest, ChangesOfPropertiesAreAnnounced) {
    open_screen(every_widget);
    const struct {
        const char* object;
        int property;
        const char* value;
        SentNotice notice;
    } cases[] = {
        {"@current", PR_TITLE, "Title", {PX_EV_FORM_TITLE.code, 0}},
        {"@current", PR_BG_COLOR_NAME, "red", {PX_EV_FORM_COLORS.code, 0}},
        {"@current", PR_WIDTH, "79", {PX_EV_FORM_SIZE.code, 1}},
        {"@current", PR_RESIZEABLE, "0", {PX_EV_FORM_STYLE.code, 0}},
        {"@current", PR_THREE_D, "0", {PX_EV_FORM_WINDOW_KIND.code, 0}},
        {"@current", PR_ICON, "icon", {PX_EV_SETTING.code, 3}},
        {"text", PR_BOLD, "1", {PX_EV_OBJECT_SETTING.code, 4}},
        {"text", PR_FG_COLOR_NUM, "4", {PX_EV_FIELD_DISPLAY_ATTR.code, 0}},
        {"text", PR_MAX_DATA_LENGTH, "20", {PX_EV_ARRAY_CREATE.code, 0}},
        {"text", PR_LENGTH, "9", {PX_EV_ARRAY_LENGTH.code, 8}},
        {"text", PR_START_ROW, "4", {PX_EV_ARRAY_GEOMETRY.code, 0}},
        {"text", PR_HIDDEN, "1", {PX_EV_ARRAY_HIDDEN.code, 0}},
        {"text", PR_JUSTIFICATION, "2", {PX_EV_ARRAY_DATA.code, 1}},
        {"text", PR_PASSWORD_CHAR, "*", {PX_EV_ARRAY_RECREATE.code, 0}},
        {"text", PR_HORIZ_SCROLL_BAR, "1", {PX_EV_ARRAY_PROPERTY.code, 1}},
        {"array", PR_VERT_SCROLL_BAR, "1", {PX_EV_ARRAY_PROPERTY_2.code, 1}},
        {"@current", PR_WINDOW_STATE, "2", {PX_EV_FORWARD_321.code, 2}},
        {"ok", PR_ACTIVE, "0", {PX_EV_FIELD_STATE.code, 0}},
        {"first", PR_COLUMN_TITLE, "Title", {PX_EV_ARRAY_REFRESH.code, 0}},
        {"caption", PR_LABEL, "Other", {PX_EV_LABEL_TEXT.code, 0}},
        {"frame", PR_LABEL, "Frame", {PX_EV_WIDGET_TITLE.code, 0}},
        {"@app()", PR_TITLE, "Frame", {PX_EV_HELP_TEXT.code, 1}},
        {"@app()", PR_TOOLBAR_HIDDEN, "1", {PX_EV_TOOLBAR_SET.code, PR_TOOLBAR_HIDDEN}},
        {"@app()", PR_TOOLTIP_STYLE, "1", {PX_EV_FORWARD_11.code, 1}},
        {"@app()", PR_TOOLTIP_INITIAL_DELAY, "500", {PX_EV_FORWARD_813.code, 1}},
    };
    for (const auto& [object, property, value, notice] : cases) {
        notices.clear();
        sm_prop_set_str(id(object), property, value);
        EXPECT_THAT(notices, testing::Contains(notice)) << object << "->" << prop_name_of(property);
    }
}

std::string table_row(int property) {
    constexpr std::pair<ObjectKind, const char*> kinds[] = {{ObjectKind::application, "application"},
                                                            {ObjectKind::screen, "screen"},
                                                            {ObjectKind::field, "field"},
                                                            {ObjectKind::label, "label"},
                                                            {ObjectKind::box, "box"},
                                                            {ObjectKind::group, "group"},
                                                            {ObjectKind::sync_group, "sync group"},
                                                            {ObjectKind::table_view, "table view"},
                                                            {ObjectKind::splitter, "splitter"},
                                                            {ObjectKind::pane, "pane"}};
    constexpr const char* type_names[] = {"integer", "text", "real", "yes/no"};
    const PropRow* main_row = nullptr;
    std::string objects;
    bool settable = false;
    // A chart and a report's fields number properties from ids that the base ones use too (a report field's
    // `value_source` is `pane_height`'s); they are described with charts and reports.
    const PropRow* chart_row = prop_registered_row(PR_X_VALUE_SOURCE, ObjectKind::box);
    const PropRow* report_row = prop_registered_row(PR_RW_VALUE_SOURCE, ObjectKind::field);
    const auto is_base_row = [&](const PropRow* row) {
        return row->get != chart_row->get && row->get != report_row->get;
    };
    for (const auto& [kind, name] : kinds) {
        const std::vector<const PropRow*> rows = prop_registered_rows(property, kind);
        const auto base_row = std::ranges::find_if(rows, is_base_row);
        if (base_row == rows.end()) continue;
        const PropRow* row = *base_row;
        if (!main_row || kind == ObjectKind::field) main_row = row;
        settable |= row->set != nullptr;
        objects += (objects.empty() ? "" : ", ") + std::string(name);
    }
    if (!main_row) return format_text("%s has no row\n", prop_name_of(property));
    return format_text("| `%s` | %d | %s%s%s%s | %s |\n", prop_name_of(property), property,
                       type_names[static_cast<int>(main_row->type)], settable ? "" : ", read-only",
                       main_row->flags.has(PropFlag::per_item) ? ", for each occurrence" : "",
                       main_row->flags.has(PropFlag::multi_valued) ? ", several values" : "", objects);
}

// Run with KOV_UPDATE_DOCS=1 to rewrite the table.
TEST_F(SessionTest, TheDocumentListsEveryProperty) {
    // Reading a screen registers every table that the running program has, whichever test ran before.
    compile_screen("lines = 2\ncolumns = 9\n");
    const std::string heading = "| property | id | type | objects |\n|---|---|---|---|\n";
    std::string table = heading;
    for (const int property : base_properties) {
        // The object providers register this one, and this program does not link them.
        if (property != PR_CURRENT_COMPONENT_SYSTEM) table += table_row(property);
    }
    EXPECT_THAT(table, testing::Not(testing::HasSubstr("has no row")));

    const std::string path = std::string(source_dir()) + "/docs/properties.md";
    const std::string document = read_file(path).value();
    const std::string expected = document.substr(0, document.find(heading)) + table;
    if (std::getenv("KOV_UPDATE_DOCS")) replace_file(path, expected);
    EXPECT_EQ(document, expected);
}

}  // namespace
}  // namespace kov::test
