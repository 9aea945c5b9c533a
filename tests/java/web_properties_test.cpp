#include "java/web/web_properties.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <kov/kpl.h>
#include <kov/properties.h>
#include <kov/screens.h>
#include <kov/web.h>

#include "fields/constants.h"
#include "menus/splitters/splitter_hook.h"
#include "objects/application.h"
#include "objects/item_list.h"
#include "objects/presentation.h"
#include "runtime/app_hook.h"
#include "runtime/scope_guard.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

constexpr const char* web_form = R"toml(
javascript = ["var a;", "var b;"]
html_template = "order.html"
kpl = '''
proc from_kpl
    cust->on_blur = "left(this)"
    @screen("@current")->head_markup = "<meta>"
    @app()->web_js_alert = "Wait"
'''
field = [
    {name = "cust", type = "single_line_text", line = 0, column = 0, length = 8, elements = 3, max_occurrences = 9},
    {type = "multiline_text", line = 0, column = 20, length = 10, elements = 2},
    {name = "radio", type = "radio_button", line = 4, column = 0, elements = 2, text = ["x", "y"]},
    {name = "plain", line = 6, column = 0, length = 4},
    {name = "first", type = "single_line_text", length = 4},
    {name = "pick", type = "list_box", length = 4},
    {name = "go", type = "push_button", line = 7, column = 0, text = "Go", submit = false},
    {name = "shown", type = "dynamic_label", line = 8, column = 0, length = 6},
    {name = "extra", type = "check_box", line = 8, column = 20, text = "x"},
]
label = [{name = "caption", line = 9, column = 0, text = "Name", link = "help.html"}]
box = [{name = "grid", type = "grid", line = 10, column = 0, lines = 6, columns = 30, members = ["first", "pick"]}]
group = [{members = ["radio"]}, {name = "extras", members = ["extra"]}]
)toml";

int id(const char* reference) { return sm_prop_id(reference); }

std::string text_of(int object, int property, int item = 0, int index = 0) {
    return prop_fetch_str({object, property, item, index}).value_or("<error>");
}

class WebPropertiesTest : public SessionTest {
protected:
    WebPropertiesTest() {
        web_props_register();
        web_info_hook_install();
    }

    screen_rec& screen = open_screen(web_form);
};

TEST_F(WebPropertiesTest, NamesAndConstantsReachKpl) {
    EXPECT_EQ(prop_lookup_name("link"), PR_LINK);
    EXPECT_EQ(prop_lookup_name("default_link"), PR_LINK);
    EXPECT_EQ(prop_lookup_name("no_nbsp"), 9277);
    EXPECT_EQ(prop_name_of(PR_LINK), "link");
    EXPECT_EQ(ref_find_symbolic_constant("PR_WEB_JS_ALERT"), 9276);
    EXPECT_EQ(ref_find_symbolic_constant("PR_DEFAULT_LINK"), 9217);
}

TEST_F(WebPropertiesTest, TextsAreCheckedBeforeTheyReplace) {
    const int form = id("@current");
    EXPECT_EQ(text_of(form, PR_JAVASCRIPT, 0, 2), "var b;");
    EXPECT_EQ(prop_num_items({form, PR_JAVASCRIPT}), 2);
    EXPECT_EQ(sm_prop_set_str(form, PR_JAVASCRIPT, std::string(252, 'x').c_str()), -11);
    EXPECT_EQ(text_of(form, PR_JAVASCRIPT, 0, 1), "var a;");
    EXPECT_EQ(sm_prop_set_str(form, PR_JAVASCRIPT, std::string(251, 'x').c_str()), 0);
    EXPECT_EQ(text_of(form, PR_JAVASCRIPT, 0, 1), std::string(251, 'x'));

    // Blank values at the end are not in use; an empty value takes its line out.
    ASSERT_EQ(prop_store({form, PR_JAVASCRIPT, 0, 3}, std::string("   ")), 0);
    EXPECT_EQ(prop_num_items({form, PR_JAVASCRIPT}), 2);
    ASSERT_EQ(prop_store({form, PR_JAVASCRIPT, 0, 1}, std::string()), 0);
    EXPECT_EQ(text_of(form, PR_JAVASCRIPT, 0, 1), "var b;");

    EXPECT_EQ(sm_prop_set_str(form, PR_HTML_TEMPLATE, ""), 0);
    EXPECT_EQ(scr_item_get_sub(screen.items, ItemCode::web, 33), std::nullopt);
    // Screens have no link; labels have no head markup.
    EXPECT_EQ(sm_prop_set_str(form, PR_LINK, "x"), PR_E_NO_HANDLER);
    EXPECT_EQ(sm_prop_set_str(id("caption"), PR_HEAD_MARKUP, "x"), PR_E_NO_HANDLER);
}

TEST_F(WebPropertiesTest, FlagsAndInvertedFlags) {
    const int form = id("@current");
    EXPECT_EQ(sm_prop_get_int(form, PR_SECURE_POST), 0);
    ASSERT_EQ(sm_prop_set_int(form, PR_SECURE_POST, 1), 0);
    EXPECT_EQ(scr_item_get_sub(screen.items, ItemCode::web, 50)->text(), "1");
    ASSERT_EQ(sm_prop_set_int(form, PR_SECURE_POST, 0), 0);
    EXPECT_EQ(scr_item_get_sub(screen.items, ItemCode::web, 50), std::nullopt);

    const int grid = id("grid");
    EXPECT_EQ(sm_prop_get_int(grid, PR_SCROLL_BUTTONS), 1);
    ASSERT_EQ(sm_prop_set_int(grid, PR_SCROLL_BUTTONS, 0), 0);
    EXPECT_EQ(scr_item_get_sub(obj_from_id(grid)->items, ItemCode::web, 58)->text(), "1");
    EXPECT_EQ(sm_prop_get_int(grid, PR_SCROLL_BUTTONS), 0);
    // Set from the source, and only on push buttons.
    EXPECT_EQ(sm_prop_get_int(id("go"), PR_SUBMIT), 0);
    EXPECT_EQ(sm_prop_set_int(id("cust"), PR_SUBMIT, 0), PR_E_NO_HANDLER);
}

TEST_F(WebPropertiesTest, LabelsLeadSomewhereBeforeTheyTakeEvents) {
    const int caption = id("caption");
    EXPECT_EQ(text_of(caption, PR_LINK), "help.html");
    EXPECT_EQ(sm_prop_set_str(caption, PR_ON_CLICK, "go()"), 0);
    ASSERT_EQ(sm_prop_set_str(caption, PR_LINK, ""), 0);
    EXPECT_EQ(sm_prop_set_str(caption, PR_ON_CLICK, "go()"), PR_E_NO_HANDLER);
    // An image map needs a picture.
    EXPECT_EQ(sm_prop_set_str(caption, PR_IMAGE_MAP, "#map"), PR_E_NO_HANDLER);

    const int shown = id("shown");
    EXPECT_EQ(sm_prop_set_str(shown, PR_TARGET, "_top"), PR_E_NO_HANDLER);
    ASSERT_EQ(sm_prop_set_str(shown, PR_ITEM_LINK, " a.html"), 0);
    EXPECT_EQ(sm_prop_set_str(shown, PR_TARGET, "_top"), 0);
}

TEST_F(WebPropertiesTest, ValuesSurviveSavingAndReopening) {
    const ScratchDirectory directory;
    ASSERT_EQ(sm_prop_set_str(id("cust"), PR_ON_CHANGE, "check(this)"), 0);
    ASSERT_EQ(sm_prop_set_int(id("grid"), PR_INS_DEL_BUTTONS, 0), 0);
    ASSERT_EQ(sm_kplcall("from_kpl"), 0);
    ASSERT_EQ(sm_save_screen(PR_CURRENT_SCREEN, "saved"), 0);
    ASSERT_EQ(sm_r_form("saved"), 0);
    EXPECT_EQ(text_of(id("cust"), PR_ON_CHANGE), "check(this)");
    EXPECT_EQ(sm_prop_get_int(id("grid"), PR_INS_DEL_BUTTONS), 0);
    EXPECT_EQ(text_of(id("@current"), PR_JAVASCRIPT, 0, 2), "var b;");
    EXPECT_EQ(text_of(id("caption"), PR_LINK), "help.html");
    EXPECT_EQ(text_of(id("cust"), PR_ON_BLUR), "left(this)");
    EXPECT_EQ(text_of(id("@current"), PR_HEAD_MARKUP), "<meta>");
    EXPECT_EQ(text_of(application_id, PR_WEB_JS_ALERT), "Wait");
}

TEST_F(WebPropertiesTest, HtmlNames) {
    const int cust = id("cust");
    EXPECT_EQ(text_of(cust, PR_HTML_NAME, 3), "i_3_cust");
    EXPECT_EQ(text_of(cust, PR_HTML_NAME), "i_1_cust");
    EXPECT_EQ(prop_fetch_str({cust, PR_HTML_NAME, 4}), std::nullopt);
    EXPECT_EQ(prop_last_error(), PR_E_NO_ITEMS);

    EXPECT_EQ(text_of(obj_widget_id_by_number(id("@current"), 4), PR_HTML_NAME), "mf_2");
    EXPECT_EQ(text_of(id("radio"), PR_HTML_NAME), "sgn__default_radio__");
    EXPECT_EQ(text_of(id("extra"), PR_HTML_NAME), "sgn_extras");
    EXPECT_EQ(text_of(id("go"), PR_HTML_NAME), "spi_1_go");
    EXPECT_EQ(text_of(id("pick"), PR_HTML_NAME), "spi_1_pick");

    // A label has a name in the form only when it is exported; a plain field never.
    const int shown = id("shown");
    EXPECT_EQ(prop_fetch_str({shown, PR_HTML_NAME}), std::nullopt);
    EXPECT_EQ(prop_last_error(), PR_E_NOT_APPLICABLE);
    ASSERT_EQ(sm_prop_set_int(shown, PR_EXPORT_TO_HTML, 1), 0);
    EXPECT_EQ(text_of(shown, PR_HTML_NAME), "i_1_shown");
    EXPECT_EQ(sm_prop_set_str(shown, PR_HTML_NAME, "x"), PR_E_READ_ONLY);
    // A field without a widget has no name in a form at all.
    EXPECT_EQ(prop_fetch_str({id("plain"), PR_HTML_NAME}), std::nullopt);
    EXPECT_EQ(prop_last_error(), PR_E_NO_HANDLER);
}

TEST_F(WebPropertiesTest, RepresentationTypes) {
    const field_rec& notes = *current_screen->element(4)->field;
    EXPECT_EQ(web_rep_type(notes.elements[0]), 3);
    EXPECT_EQ(web_rep_type(notes.elements[1]), -1);
    EXPECT_EQ(web_rep_type(field_named("plain").first()), -1);
    // In a grid lists become buttons; protection makes an input plain text.
    EXPECT_EQ(web_rep_type(field_named("first").elements[1]), 2);
    EXPECT_EQ(web_rep_type(field_named("pick").first()), 4);
    ASSERT_EQ(sm_prop_set_x_int(id("cust"), 2, PR_INPUT_PROTECTION, 1), 0);
    EXPECT_EQ(web_rep_type(field_named("cust").elements[1]), 1);
    EXPECT_EQ(web_rep_type(field_named("cust").elements[0]), 2);
    ASSERT_EQ(sm_prop_set_int(id("go"), PR_ACTIVE, 0), 0);
    EXPECT_EQ(web_rep_type(field_named("go").first()), 1);
}

TEST_F(WebPropertiesTest, ApplicationValues) {
    const int app = application_id;
    EXPECT_EQ(sm_prop_get_int(app, PR_HTML_MAX_LOOP), 1000);
    EXPECT_EQ(sm_prop_get_int(app, PR_HTML_MAX_NEST), 20);
    EXPECT_EQ(sm_prop_get_int(app, PR_SECURE_POST), 9999);
    ASSERT_EQ(sm_prop_set_int(app, PR_WEB_GENERATE_IDS, 1), 0);
    EXPECT_EQ(sm_prop_get_int(app, PR_WEB_GENERATE_IDS), 1);

    // The serving side's texts are copies of what it handed over.
    std::string id_text = "session-7";
    sm_web_set_id(id_text.c_str());
    id_text = "changed";
    EXPECT_EQ(text_of(app, PR_WEBID), "session-7");
    EXPECT_EQ(sm_prop_set_str(app, PR_WEBID, "x"), PR_E_READ_ONLY);
    sm_web_set_previous_form("orders");
    EXPECT_EQ(text_of(app, PR_PREVIOUS_FORM), "orders");
    sm_web_set_previous_form(nullptr);
    EXPECT_EQ(text_of(app, PR_PREVIOUS_FORM), "");

    ASSERT_EQ(sm_prop_set_str(app, PR_WEB_JS_ALERT, "Stop"), 0);
    EXPECT_EQ(text_of(app, PR_WEB_JS_ALERT), "Stop");
    ASSERT_EQ(sm_prop_set_str(app, PR_WEB_JS_ALERT, ""), 0);
    EXPECT_EQ(text_of(app, PR_WEB_JS_ALERT), "");
    // Without an application hook the control keys are nobody's.
    EXPECT_EQ(sm_prop_set_str(app, PR_WEB_CONTROL_KEY, "PF1"), PR_E_NO_HANDLER);
}

// An application that keeps the control keys, and notes each question about them.
std::string stored_keys;
std::vector<std::string> key_questions;

int keeping_keys(AppRequest request, int direction, void* data) {
    auto& property = *static_cast<prop_request_rec*>(data);
    key_questions.push_back(std::to_string(static_cast<int>(request)) + " " + std::to_string(direction) + " " +
                            std::to_string(property.property));
    if (direction == 1) {
        stored_keys = property.value.text;
    } else {
        property.value.text = stored_keys;
    }
    return 0;
}

TEST_F(WebPropertiesTest, ControlKeysAreTheApplicationsOwn) {
    const ScopedValue hook(app_hook, keeping_keys);
    ASSERT_EQ(sm_prop_set_str(application_id, PR_WEB_CONTROL_KEYS, "PF1 PF2"), 0);
    EXPECT_EQ(text_of(application_id, PR_WEB_CONTROL_KEYS), "PF1 PF2");
    EXPECT_EQ(text_of(application_id, PR_WEB_CONTROL_KEY, 0, 2), "PF1 PF2");
    const std::string keys = std::to_string(PR_WEB_CONTROL_KEYS), key = std::to_string(PR_WEB_CONTROL_KEY);
    // A set reads the value first, and leaves an unchanged one alone.
    EXPECT_EQ(key_questions, (std::vector<std::string>{"2 0 " + keys, "2 1 " + keys, "2 0 " + keys, "2 0 " + key}));
}

prop_request_rec& asked(void* data) { return *static_cast<prop_request_rec*>(data); }

// What the application gives for a control key's index: the key (empty: it leaves the value alone) and its answer.
using KeyAnswer = std::pair<std::string, int>;
using KeyAt = KeyAnswer (*)(int index);
KeyAt key_at = nullptr;

int answer_key(AppRequest, int, void* data) {
    prop_request_rec& request = asked(data);
    const auto [key, answer] = key_at(request.index);
    if (!key.empty()) request.value.text = key;
    return answer;
}

std::string numbered_key(int index) { return "PF" + std::to_string(index); }

// However the application answers, counting its control keys ends soon, at the last key it gives.
TEST_F(WebPropertiesTest, TheControlKeysCountEndsWhereverTheApplicationsAnswersDo) {
    const struct {
        const char* hook_does;
        KeyAt key;
        int count;
    } cases[] = {
        {"answers nothing",
         [](int) {
             return KeyAnswer{"", 0};
         },
         0},
        {"answers every index alike",
         [](int) {
             return KeyAnswer{"PF1", 0};
         },
         1},
        {"refuses after three",
         [](int index) {
             return KeyAnswer{numbered_key(index), index <= 3 ? 0 : PR_E_INDEX};
         },
         3},
        {"leaves the fourth empty",
         [](int index) {
             return KeyAnswer{index <= 3 ? numbered_key(index) : "", 0};
         },
         3},
        {"goes round two keys",
         [](int index) {
             return KeyAnswer{index % 2 ? "PF1" : "PF2", 0};
         },
         2},
        {"makes a new key for every index",
         [](int index) {
             return KeyAnswer{numbered_key(index), 0};
         },
         prop_max_values},
    };
    const ScopedValue hook(app_hook, answer_key);
    for (const auto& test : cases) {
        const ScopedValue key(key_at, test.key);
        EXPECT_EQ(prop_num_items({application_id, PR_WEB_CONTROL_KEY}), test.count) << test.hook_does;
    }
}

TEST_F(SessionTest, FramesOfSplitters) {
    web_props_register();
    splitter_hook_install([](int, int, void*) { return 0; });
    define_screen("a", "lines = 5\ncolumns = 20");
    open_screen(R"(
lines = 20
columns = 70
[[splitter]]
name = "split"
rows = 1
columns = 2
[[splitter.pane]]
name = "left"
row = 0
column = 0
screen = "a"
[[splitter.pane]]
name = "right"
row = 0
column = 1
screen = "a"
)");
    const int split = id("split");
    const int left = id("left");
    EXPECT_EQ(sm_prop_get_int(left, PR_FRAME_SCROLLING), 2);
    EXPECT_EQ(sm_prop_set_int(left, PR_FRAME_SCROLLING, 3), PR_E_VALUE);
    EXPECT_EQ(sm_prop_get_int(left, PR_FRAME_SCROLLING), 2);
    ASSERT_EQ(sm_prop_set_int(left, PR_FRAME_SCROLLING, 0), 0);
    EXPECT_EQ(sm_prop_get_int(left, PR_FRAME_SCROLLING), 0);

    ASSERT_EQ(prop_store({split, PR_FRAME_COL_WIDTH, 0, 2}, std::string("30%")), 0);
    EXPECT_EQ(text_of(split, PR_FRAME_COL_WIDTH, 0, 2), "30%");
    EXPECT_EQ(prop_store({split, PR_FRAME_COL_WIDTH, 0, 3}, std::string("1")), PR_E_INDEX);
    EXPECT_EQ(prop_store({split, PR_FRAME_COL_WIDTH, 0, 0}, std::string("1")), PR_E_INDEX);
    // One row: no row heights.
    EXPECT_EQ(prop_store({split, PR_FRAME_ROW_HEIGHT, 0, 1}, std::string("1")), PR_E_INDEX);
}

int earlier_hook(ItemCountQuery query, prop_request_rec&) { return 100 + static_cast<int>(query); }

// The information hook goes in front of the one that was there before it.
struct EarlierHook {
    EarlierHook() { prop_item_count_hook = earlier_hook; }
};
class WebAfterAnotherHookTest : private EarlierHook, public WebPropertiesTest {};

TEST_F(WebAfterAnotherHookTest, InformationHookAnswersItsOwnAndPassesTheRest) {
    web_info_hook_install();
    prop_request_rec request;
    request.object = &screen;
    request.property = PR_VBSCRIPT;
    EXPECT_EQ(prop_item_count_hook(ItemCountQuery::maximum, request), std::numeric_limits<int>::max());
    EXPECT_EQ(prop_item_count_hook(ItemCountQuery::in_use, request), 0);
    request.property = PR_HTML_TEMPLATE;
    EXPECT_EQ(prop_item_count_hook(ItemCountQuery::file_filter, request), 0);
    EXPECT_EQ(request.value.text, "*.htm*");
    EXPECT_EQ(prop_item_count_hook(ItemCountQuery::maximum, request), 125);
    request.property = PR_NAME;
    EXPECT_EQ(prop_item_count_hook(ItemCountQuery::current, request), 126);
    EXPECT_EQ(prop_item_count_hook(ItemCountQuery::geometry, request), 130);
}

// A text area or a list placed in web pixels keeps them in step when its character geometry is set; any other
// widget loses them, and a refused value changes neither.
TEST_F(WebPropertiesTest, PixelGeometryFollowsCharacterGeometry) {
    ASSERT_TRUE(scr_px_flag_set(screen, PxSetting::cell_width, "8"));
    ASSERT_TRUE(scr_px_flag_set(screen, PxSetting::cell_height, "16"));
    const int notes = obj_widget_id_by_number(id("@current"), 4);
    const int cust = id("cust");
    for (const int widget : {notes, cust}) {
        object_rec& object = *obj_from_id(widget);
        for (const PxSetting setting : {PxSetting::pixel_left, PxSetting::pixel_top, PxSetting::pixel_width,
                                        PxSetting::pixel_height, PxSetting::text_extent}) {
            ASSERT_TRUE(scr_px_flag_set(object, setting, "1"));
        }
    }
    struct Case {
        int widget;
        int property;
        int value;
        PxSetting pixels;
        const char* expected;
    };
    const Case cases[] = {
        {notes, PR_START_COLUMN, 23, PxSetting::pixel_left, "176"},
        {notes, PR_START_ROW, 2, PxSetting::pixel_top, "16"},
        {notes, PR_LENGTH, 12, PxSetting::pixel_width, "96"},
        {notes, PR_ARRAY_SIZE, 3, PxSetting::pixel_height, "48"},
        {notes, PR_LENGTH, 300, PxSetting::pixel_width, "96"},
        {cust, PR_LENGTH, 300, PxSetting::pixel_width, "1"},
        {cust, PR_START_COLUMN, 2, PxSetting::pixel_left, ""},
        {cust, PR_LENGTH, 9, PxSetting::pixel_width, ""},
    };
    for (const Case& c : cases) {
        const int result = sm_prop_set_int(c.widget, c.property, c.value);
        EXPECT_EQ(result, c.value == 300 ? PR_E_VALUE : 0) << prop_name_of(c.property);
        EXPECT_EQ(scr_px_flag_get(*obj_from_id(c.widget), c.pixels), c.expected)
            << prop_name_of(c.property) << " " << c.value;
    }
    EXPECT_EQ(sm_prop_get_int(notes, PR_START_ROW), 2);
    // The text's own measure gave way to the new length.
    EXPECT_EQ(scr_px_flag_get(*obj_from_id(notes), PxSetting::text_extent), "");
    EXPECT_EQ(scr_px_flag_get(*obj_from_id(cust), PxSetting::text_extent), "1");
}

}  // namespace
}  // namespace kov::test
