// Styles by mode: key fields can be typed into while rows are new and not while they are viewed, a style file
// overrides a modality, and a damaged file keeps the tables.
#include "tm/styles.h"

#include <string>
#include <vector>

#include <kov/display_attributes.h>
#include <kov/fields.h>
#include <kov/menus.h>
#include <kov/properties.h>

#include "kpl/trace/trace_hook.h"
#include "menus/menu_scripts.h"
#include "runtime/display_hook.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"
#include "support/style_file.h"
#include "tm/table_view.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

class StylesTest : public TmTest {
protected:
    StylesTest() {
        std::string source(orders_screen);
        source.replace(source.find("column_name = \"name\""), 0, "bg_color_name = \"10 / 20 / 30\"\n");
        source.replace(source.find("[[field]]\nname = \"price\""), 0,
                       "[[field]]\nname = \"remark\"\nline = 4\ncolumn = 0\nlength = 8\nclass = \"-NONE-\"\n\n");
        open_screen(
            "kpl = '''\nproc on_style(s, m, f, o)\ncall note(s ## \" \" ## m ## \" \" ## f ## \" \" ## o)\n"
            "return 0\n'''\n" +
            source);
        sm_tm_command("start t");
    }
    // A file without styles or modalities: the built-in ones again.
    ~StylesTest() override { tm_load_styles(std::string_view("QZST\0\0\0\0\0", 9)); }

    static std::string protection(const char* name) {
        std::string bits;
        for (const auto& [bit, letter] :
             {std::pair{N_EPROTECT, 'e'}, {N_TPROTECT, 't'}, {N_CPROTECT, 'c'}, {N_VPROTECT, 'v'}}) {
            if (sm_n_bitop(name, BIT_TST, bit) == 1) bits += letter;
        }
        return bits;
    }
};

TEST_F(StylesTest, KeysAreTypedIntoInNewModeAndProtectedInViewMode) {
    EXPECT_EQ(sm_tm_command("new"), 0);
    EXPECT_EQ(protection("cust_no"), "");
    EXPECT_EQ(protection("cust_name"), "");
    EXPECT_EQ(sm_tm_command("close"), 0) << last_message();
    // As a VIEW that found rows leaves it.
    EXPECT_EQ(sm_tm_set_mode(TM_VIEW_MODE), 0);
    EXPECT_EQ(protection("cust_no"), "ec");    // visit
    EXPECT_EQ(protection("cust_name"), "ec");  // visit
    EXPECT_EQ(protection("price"), "ec");      // a table view that is not updatable
    EXPECT_EQ(protection("remark"), "");       // "-none-" in any case is never styled
    EXPECT_EQ(sm_tm_command("close"), 0);
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_INITIAL_MODE);
    EXPECT_EQ(protection("cust_no"), "");
}

TEST_F(StylesTest, AStyleFileOverridesAModalityAndADamagedOneKeepsTheTables) {
    ASSERT_EQ(tm_load_styles(locked_style_file), 0);
    notes.clear();
    EXPECT_EQ(sm_tm_set_mode(TM_VIEW_MODE), 0);
    EXPECT_EQ(protection("cust_no"), "etcv");  // locked
    EXPECT_EQ(protection("cust_name"), "ec");  // the built-in updatable modality
    EXPECT_THAT(notes, testing::HasSubstr("locked 2"));

    EXPECT_EQ(tm_load_styles("QZXX\0"), -1);
    EXPECT_EQ(tm_load_styles(locked_style_file.substr(0, 20)), -1);
    EXPECT_EQ(sm_tm_set_mode(TM_INITIAL_MODE), 0);
    EXPECT_EQ(sm_tm_set_mode(TM_VIEW_MODE), 0);
    EXPECT_EQ(protection("cust_no"), "etcv");
}

// What a style function is told, as the debugger sees each call.
std::vector<std::string> traced_calls;

int trace_call(int event_class, int sub_event, const void* data, int) {
    if (event_class == static_cast<int>(TraceClass::transaction) && sub_event == 1) {
        traced_calls.emplace_back(static_cast<const char*>(data));
    }
    return 0;
}

// A menu item's style function hears the menu and the item's own place in it, items without a class counted; a
// submenu's items are styled where the submenu stands. A widget's call names its field and occurrence as numbers.
// Before, an item heard its place among the items with a class, every submenu came after its menu's items, and the
// call text quoted the field number.
TEST_F(StylesTest, AStyleFunctionHearsTheMenuItemsPlaceAndTheWidgetsNumber) {
    define_menu_script("styled", R"(
[[menu]]
name = "bar"
item = [
    {name = "open", label = "&Open"},
    {name = "rows", label = "&Rows", submenu = "rows"},
    {name = "save", label = "&Save", tm_class = "primary_key"},
]
[[menu]]
name = "rows"
item = [
    {name = "first", label = "&First"},
    {name = "line", type = "separator"},
    {name = "key", label = "&Key", tm_class = "primary_key"},
    {name = "store", label = "S&tore", tm_class = "save_button"},
]
)");
    const auto store_active = [] { return sm_n_mnitem_get_int(MNL_APPLIC, "styled", "rows", "store", MNI_ACTIVE); };
    ASSERT_EQ(sm_mnscript_load(MNL_APPLIC, "styled"), MNERR_OK);
    ASSERT_EQ(sm_menu_install(MNS_APPLIC, MNL_APPLIC, "styled", "bar"), MNERR_OK);
    ASSERT_EQ(tm_load_styles(locked_style_file), 0);
    notes.clear();
    traced_calls.clear();
    {
        const ScopedValue tracing(trace_hook, trace_call);
        EXPECT_EQ(sm_tm_set_mode(TM_VIEW_MODE), 0);
    }
    EXPECT_EQ(store_active(), 0);  // nothing to save while rows are viewed
    // The keys of both updatable table views take the style.
    const std::string keys[] = {std::to_string(sm_n_fldno("cust_no")), std::to_string(sm_n_fldno("order_no"))};
    EXPECT_EQ(notes, "locked 2 rows 2 locked 2 bar 2 locked 2 " + keys[0] + " 0 locked 2 " + keys[1] + " 0");
    EXPECT_THAT(traced_calls,
                testing::ElementsAre("on_style 'locked' 2 'rows' 2", "on_style 'locked' 2 'bar' 2",
                                     "on_style 'locked' 2 " + keys[0] + " 0", "on_style 'locked' 2 " + keys[1] + " 0"));
    EXPECT_EQ(sm_tm_set_mode(TM_NEW_MODE), 0);
    EXPECT_EQ(store_active(), 1);
}

TEST_F(StylesTest, ANewClassRestylesTheWidgetAtOnceOnlyWhileClassChangesApply) {
    EXPECT_EQ(sm_tm_set_mode(TM_VIEW_MODE), 0);
    const int remark = sm_prop_id("remark");
    ASSERT_EQ(sm_prop_set_str(remark, PR_CLASS, "primary_key"), 0);
    EXPECT_EQ(protection("remark"), "") << "the class waits for the next mode";

    ASSERT_EQ(sm_prop_set_int(PR_APPLICATION, PR_TM_APPLY_CLASS_CHANGES, 1), 0);
    const ScopeExit applying([] { sm_prop_set_int(PR_APPLICATION, PR_TM_APPLY_CLASS_CHANGES, 0); });
    ASSERT_EQ(sm_prop_set_str(remark, PR_CLASS, "primary_key"), 0);
    EXPECT_EQ(protection("remark"), "ec");  // visit
    ASSERT_EQ(sm_prop_set_str(remark, PR_CLASS, "-none-"), 0);
    EXPECT_EQ(protection("remark"), "ec") << "no style changes nothing";
}

TEST_F(StylesTest, AWidgetWithoutALookHasItTakenByTheNextCommand) {
    sm_tm_command("finish");
    open_screen(orders_screen);
    // While styles are off, START takes no looks; what the application protects meanwhile is the widget's own.
    dm_disable_styles();
    ASSERT_EQ(sm_tm_command("start t"), 0);
    sm_n_1protect("cust_no", EPROTECT);
    dm_enable_styles();
    // "edit" changes nothing: the key keeps the protection it had when the command began.
    EXPECT_EQ(sm_tm_command("new"), 0) << last_message();
    EXPECT_EQ(protection("cust_no"), "e");
    EXPECT_EQ(sm_tm_command("close"), 0) << last_message();
    EXPECT_EQ(protection("cust_no"), "e");
}

// A style "alert" with a red background, which the modality "updatable" takes in view mode.
const std::string alert_file(
    "QZST\0"
    "\0\5alert"
    "\x07\0\x04\0\0\0\0\0\0\0\0\0"
    "\0\0\0\0\0\0\0\0"
    "\0\0"
    "\0\0"
    "\0\x09updatable\0\4edit\0\4edit\0\5alert\0\6change\0\4edit\0\4edit"
    "\0\0",
    5 + 7 + 12 + 8 + 2 + 2 + 11 + 6 + 6 + 7 + 8 + 6 + 6 + 2);

TEST_F(StylesTest, AColourStyleRepaintsTheWholeWidgetAndTheModeBeforeGivesItsColoursBack) {
    const int product = sm_n_fldno("product");
    const int name_id = sm_prop_id("cust_name");
    const int own_before = sm_o_finquire(product, 2, FD_SCATTR);
    const int saved = sm_n_finquire("product", FD_ATTR);
    ASSERT_EQ(sm_prop_get_int(name_id, PR_BG_COLOR_TYPE), PV_EXTENDED);
    ASSERT_EQ(tm_load_styles(alert_file), 0);
    // An occurrence of its own colour, set after the transaction began.
    sm_o_achg(product, 2, BLUE | B_WHITE);

    EXPECT_EQ(sm_tm_set_mode(TM_VIEW_MODE), 0);
    EXPECT_EQ(sm_n_finquire("product", FD_ATTR), (saved & ~B_BACKATT) | B_RED);
    EXPECT_EQ(sm_o_finquire(product, 2, FD_SCATTR), own_before);
    // A background that a colour name gave follows the attribute while the style colours it.
    EXPECT_EQ(sm_prop_get_int(name_id, PR_BG_COLOR_TYPE), PV_BASIC);
    EXPECT_EQ(sm_n_finquire("cust_name", FD_ATTR) & B_BACKATT, B_RED);
    EXPECT_EQ(protection("cust_name"), "");  // the style protects nothing

    EXPECT_EQ(sm_tm_set_mode(TM_INITIAL_MODE), 0);
    EXPECT_EQ(sm_n_finquire("product", FD_ATTR), saved);
    EXPECT_EQ(sm_prop_get_int(name_id, PR_BG_COLOR_TYPE), PV_EXTENDED);
    EXPECT_STREQ(sm_prop_get_str(name_id, PR_BG_COLOR_NAME), "10 / 20 / 30");
}

// The rows announced one by one, and the widgets refreshed whole, by number.
std::vector<int> announced_rows;
std::vector<int> refreshed_widgets;

int record_notice(unsigned code, int argument, void* data) {
    if (code == PX_EV_FIELD_TEXT.code && argument != 0) announced_rows.push_back(argument);
    if (code == PX_EV_FIELD_REFRESH.code) refreshed_widgets.push_back(static_cast<element_rec*>(data)->field->number());
    return 0;
}

TEST_F(TmTest, RestylingFetchedRowsRefreshesEachWidgetOnceAndOtherChangesAnnounceTheirRow) {
    constexpr int rows = 40;
    std::string source;
    for (const char* name : {"a", "b"}) {
        source += format_text(
            "[[field]]\nname = \"%s\"\nline = 0\ncolumn = %d\nlength = 8\nmax_occurrences = %d\n"
            "column_name = \"%s\"\nuse_in_select = true\nuse_in_update = true\n",
            name, *name == 'a' ? 0 : 10, rows, name);
    }
    open_screen(source +
                "[[table_view]]\nname = \"t\"\nmembers = [\"a\", \"b\"]\ntable = \"t\"\n"
                "primary_key = [\"a\"]\nupdatable = true\n");
    start("t");
    sm_tm_set_mode(TM_UPDATE_MODE);
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "t", 0);
    for (int occurrence = 1; occurrence <= rows; ++occurrence) {
        sm_i_putfield("a", occurrence, std::to_string(occurrence).c_str());
        sm_i_putfield("b", occurrence, "x");
    }
    tm_save_field_looks();
    table_view_rec* const view = tv_current_record()->object;
    const int key = sm_n_fldno("a");
    const auto clear = [] {
        announced_rows.clear();
        refreshed_widgets.clear();
    };
    {
        const ScopedValue hook(display_hook, record_notice);
        // New rows: the key can be typed into; then each fetched row protects it.
        ASSERT_EQ(tm_apply_tv_styles(TM_UPDATE_MODE, view, 0, 0), 0);
        clear();
        ASSERT_EQ(tm_apply_tv_styles(TM_UPDATE_OLD_OCC_MODE, view, 1, rows), 0);
        EXPECT_EQ(sm_o_bitop(key, rows, BIT_TST, N_EPROTECT), 1);
        EXPECT_EQ(sm_o_bitop(sm_n_fldno("b"), rows, BIT_TST, N_EPROTECT), 0);
        // Only the row that an element shows, which its element redraws.
        EXPECT_THAT(announced_rows, testing::Each(1));
        EXPECT_THAT(refreshed_widgets, testing::ElementsAre(key));  // the other member's rows keep their look

        // Back to new rows: the whole widget again, each row that was protected redrawn with it.
        clear();
        ASSERT_EQ(tm_apply_tv_styles(TM_UPDATE_MODE, view, 0, 0), 0);
        EXPECT_EQ(sm_o_bitop(key, rows, BIT_TST, N_EPROTECT), 0);
        EXPECT_THAT(announced_rows, testing::Each(1));
        EXPECT_THAT(refreshed_widgets, testing::ElementsAre(key));

        // Anything else still announces the row it changes, and refreshes nothing.
        clear();
        EXPECT_EQ(sm_o_bitop(key, rows, BIT_SET, N_EPROTECT), 0);
        EXPECT_THAT(announced_rows, testing::ElementsAre(rows));
        EXPECT_THAT(refreshed_widgets, testing::IsEmpty());
    }
}

// With element protection on, a fetched row's key takes the first row's protection on every row, and a later row
// styled alone changes nothing; without it, each row styled takes its own.
TEST_F(TmTest, ElementProtectionGivesEveryRowTheFirstRowsProtection) {
    constexpr int rows = 6;
    open_screen(
        format_text("[[field]]\nname = \"a\"\nline = 0\ncolumn = 0\nlength = 8\nmax_occurrences = %d\n"
                    "elements = 3\ncolumn_name = \"a\"\nuse_in_select = true\nuse_in_update = true\n"
                    "[[table_view]]\nname = \"t\"\nmembers = [\"a\"]\ntable = \"t\"\nprimary_key = [\"a\"]\n"
                    "updatable = true\n",
                    rows));
    start("t");
    sm_tm_set_mode(TM_UPDATE_MODE);
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "t", 0);
    for (int occurrence = 1; occurrence <= rows; ++occurrence) {
        sm_i_putfield("a", occurrence, std::to_string(occurrence).c_str());
    }
    tm_save_field_looks();
    table_view_rec* const view = tv_current_record()->object;
    const int key = sm_n_fldno("a");
    const auto protected_rows = [&] {
        std::string marks;
        for (int occurrence = 1; occurrence <= rows; ++occurrence) {
            marks += sm_o_bitop(key, occurrence, BIT_TST, N_EPROTECT) == 1 ? 'p' : '-';
        }
        return marks;
    };
    const ScopeExit element_protection_off([] { dm_set_tm_protect_elements(0); });
    for (const int elements : {0, 1}) {
        SCOPED_TRACE(elements ? "element protection" : "row protection");
        ASSERT_EQ(dm_set_tm_protect_elements(elements), elements);
        ASSERT_EQ(tm_apply_tv_styles(TM_UPDATE_MODE, view, 0, 0), 0);
        ASSERT_EQ(protected_rows(), "------");
        ASSERT_EQ(tm_apply_tv_styles(TM_UPDATE_OLD_OCC_MODE, view, 3, 2), 0);
        EXPECT_EQ(protected_rows(), elements ? "------" : "--pp--");
        ASSERT_EQ(tm_apply_tv_styles(TM_UPDATE_OLD_OCC_MODE, view, 1, 1), 0);
        EXPECT_EQ(protected_rows(), elements ? "pppppp" : "p-pp--");
    }
}

}  // namespace
}  // namespace kov::test
