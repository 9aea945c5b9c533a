// Column lists built from a table view's properties.
#include "tm/table_view.h"

#include "tm/tm_test.h"

namespace kov::test {
namespace {

class TableViewTest : public TmTest {
protected:
    // Builds the lists of one table view of the screen; the answer of the build.
    int build(std::string_view toml, std::string_view view) {
        open_screen(toml);
        start("t " + std::string(view));
        record = get_tv(view);
        sm_tm_curinfo_store(TM_TV_NAME, std::string(view).c_str(), 0);
        record->select_mode = SelectMode::update;
        return rd_nonselect_info(view, *record, record->link);
    }

    // Builds the lists of the orders of `orders_screen`, the current table view, as the child of its link
    // "orders_link"; the answer of the build.
    int build_orders_below_their_link() {
        record = find_tv("orders");
        sm_tm_set_cur_link(link_find("orders_link"));
        record->select_mode = SelectMode::update;
        return rd_nonselect_info("orders", *record, record->link);
    }

    static std::string columns(const ColumnList& list) {
        std::string text;
        for (const tv_column_rec& entry : list) {
            if (!text.empty()) text += ' ';
            text += entry.column + ":" + std::to_string(entry.flags.bits());
        }
        return text;
    }

    tm_table_view_rec* record = nullptr;
};

constexpr std::string_view item_screen = R"(
[[field]]
name = "no"
line = 0
column = 0
length = 6
column_name = "item_no"
use_in_select = true
use_in_insert = true
[[field]]
name = "qty"
line = 1
column = 0
length = 6
column_name = "qty"
use_in_select = true
use_in_insert = true
use_in_update = true
in_update_where = true
[[field]]
name = "version"
line = 2
column = 0
length = 6
column_name = "ver"
use_in_select = true
c_type = "PV_INT"
version_column = true
[[table_view]]
name = "items"
members = ["no", "qty", "version"]
table = "items"
primary_key = ["item_no"]
updatable = true
)";

TEST_F(TableViewTest, MembersGiveTheFiveLists) {
    ASSERT_EQ(build(item_screen, "items"), 0) << sm_tm_pinquire(TM_MSG_TEXT);
    EXPECT_EQ(columns(record->select_list), "item_no:1 qty:1 ver:1");
    EXPECT_EQ(columns(record->insert_list), "item_no:1 qty:65 ver:42");
    EXPECT_EQ(columns(record->update_list), "qty:65 ver:42");
    EXPECT_EQ(columns(record->delete_where_list), "ver:34");
    EXPECT_EQ(columns(record->key_list), "item_no:1");
    EXPECT_EQ(record->flags.bits(), 7);
    EXPECT_EQ(record->insert_list[2].value, "1");
    EXPECT_EQ(record->update_list[1].value, "ver + 1");
    EXPECT_EQ(record->table, "items");
    EXPECT_TRUE(record->updatable);
    EXPECT_EQ(record->select_mode, SelectMode::update);
}

TEST_F(TableViewTest, RefusalsAndTheirMessages) {
    struct Case {
        std::string from, to;
        int error;
        std::string message;
    };
    const Case cases[] = {
        {"table = \"items\"\n", "", DM_TM_ERR_TBLNAME, "Table name not specified for tableview items"},
        {"primary_key = [\"item_no\"]\n", "", DM_TM_ERR_PRIMARY_KEY, ""},
        {"primary_key = [\"item_no\"]", "primary_key = [\"item_no\", \"shelf\"]", DM_TM_ERR_COL_NOT_FOUND,
         "Tableview items is updatable but its primary key is incomplete. A field is required for the primary key "
         "column shelf."},
        {"column_name = \"item_no\"\n", "column_name = \"item_no\"\nin_update_where = true\n", DM_TM_ERR_GENERAL,
         "Primary key widget 'no' must not set the properties 'In Update Where'"},
        {"version_column = true\n", "version_column = true\nupdate_expression = \"x\"\n", DM_TM_ERR_GENERAL,
         "Version Column setting on widget 'version' is incompatible with the properties 'Use In Update->Expression'"},
        // A text column cannot count versions.
        {"c_type = \"PV_INT\"\n", "", DM_TM_ERR_VC_TYPE, ""},
    };
    for (const Case& c : cases) {
        std::string screen(item_screen);
        if (!c.from.empty()) screen.replace(screen.find(c.from), c.from.size(), c.to);
        while (!tm_transactions().empty()) {
            tm_set_current(tm_transactions().front().get());
            end_transaction();
        }
        EXPECT_EQ(build(screen, "items"), c.error) << c.from;
        // Shown at once, or proposed as the command's message.
        if (!c.message.empty()) {
            EXPECT_THAT(last_message() + "|" + sm_tm_pinquire(TM_MSG_TEXT), testing::HasSubstr(c.message)) << c.from;
        }
        EXPECT_EQ(sm_tm_inquire(TM_STATUS), -1) << c.from;
        EXPECT_TRUE(record->insert_list.empty());
        EXPECT_EQ(record->select_mode, SelectMode::update);
    }

    // For a key, presence alone counts: "N" is refused too.
    end_transaction();
    open_screen(item_screen);
    tm_item_set(field_named("no"), DM_INUPDWHERE, "N");
    start("t items");
    record = get_tv("items");
    sm_tm_curinfo_store(TM_TV_NAME, "items", 0);
    EXPECT_EQ(rd_nonselect_info("items", *record, nullptr), DM_TM_ERR_GENERAL);
}

TEST_F(TableViewTest, AViewThatIsNotUpdatableNeedsNoKey) {
    std::string screen(item_screen);
    screen.replace(screen.find("primary_key = [\"item_no\"]\n"), 26, "");
    // Only "Y" makes a table view updatable.
    open_screen(screen);
    tm_item_set(*tv_object_find("items"), DM_UPDATABLE, "y");
    start("t items");
    record = get_tv("items");
    sm_tm_curinfo_store(TM_TV_NAME, "items", 0);
    record->select_mode = SelectMode::update;
    EXPECT_EQ(rd_nonselect_info("items", *record, nullptr), 0);
    EXPECT_FALSE(record->updatable);
    EXPECT_TRUE(record->key_list.empty());
    EXPECT_TRUE(record->update_list.empty());
    EXPECT_EQ(record->select_mode, SelectMode::update);
}

// A signed number or one that begins with its point is a literal as much as one that begins with a digit: before,
// "-7" was taken for the name of a field, and the column was given that field's empty text.
TEST_F(TableViewTest, JoinedColumnsComeFromTheParentOrStandAsLiterals) {
    open_screen(orders_screen);
    tm_item_set(field_named("orders_link"), DM_RELATIONS, "'ACME' branch join", 1);
    tm_item_set(field_named("orders_link"), DM_RELATIONS, "7 region join", 2);
    tm_item_set(field_named("orders_link"), DM_RELATIONS, "-7 zone join", 3);
    tm_item_set(field_named("orders_link"), DM_RELATIONS, ".5 share join", 4);
    tm_item_set(*tv_object_find("orders"), DM_PKEY, "cust_no", 1);
    start("t");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
    // The sequential child heads a server view of its own.
    sm_tm_curinfo_store(TM_SV_NAME_CREATE, "", 0);
    sm_tm_curinfo_store(TM_SV_NAME_CREATE, "orders", 0);
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "orders", 0);
    ASSERT_EQ(build_orders_below_their_link(), 0) << sm_tm_pinquire(TM_MSG_TEXT);

    // The key column that no member holds comes joined from the parent, once at the head of the inserts.
    EXPECT_EQ(columns(record->key_list), "order_no:1 cust_no:5");
    EXPECT_EQ(record->key_list[1].related, find_tv("cust"));
    EXPECT_EQ(record->key_list[1].value_kind, ValueKind::other_source);
    EXPECT_EQ(columns(record->insert_list), "share:6 zone:6 region:6 branch:6 cust_no:5 order_no:1 product:1");
    for (const auto& [column, literal] :
         {std::pair{"branch", "'ACME'"}, {"region", "7"}, {"zone", "-7"}, {"share", ".5"}}) {
        const tv_column_rec* const entry = tv_column_find(ColumnMatch::column, column, record->insert_list);
        ASSERT_NE(entry, nullptr) << column;
        EXPECT_EQ(entry->value_text, literal) << column;
        EXPECT_EQ(entry->value_kind, ValueKind::literal) << column;
        EXPECT_EQ(entry->related, nullptr) << column;
    }
}

TEST_F(TableViewTest, AFieldOutsideTheTableViewsIsBoundNotWrittenAsText) {
    std::string screen(orders_screen);
    screen.replace(screen.find("[[field]]\nname = \"orders_link\""), 0,
                   "[[field]]\nname = \"branch_no\"\nline = 5\ncolumn = 0\nlength = 4\nmax_occurrences = 3\n\n");
    open_screen(screen);
    tm_item_set(field_named("orders_link"), DM_RELATIONS, "::branch_no[2] branch join", 1);
    tm_item_set(field_named("orders_link"), DM_RELATIONS, "::branch_no region join", 2);
    tm_item_set(*tv_object_find("orders"), DM_PKEY, "branch", 1);
    sm_i_putfield("branch_no", 1, "11");
    sm_i_putfield("branch_no", 2, "12");
    start("t");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "orders", 0);
    ASSERT_EQ(build_orders_below_their_link(), 0) << sm_tm_pinquire(TM_MSG_TEXT);

    // Both take the field's value, as of now, at the occurrence named, and bind it: the field's name is no value.
    EXPECT_EQ(columns(record->key_list), "order_no:1 branch:5");
    const tv_column_rec& branch = record->key_list[1];
    EXPECT_EQ(branch.value, "branch_no");
    EXPECT_EQ(branch.value_kind, ValueKind::other_source);
    EXPECT_EQ(branch.value_text, "12");
    EXPECT_EQ(columns(record->insert_list), "region:5 cust_no:5 branch:5 order_no:1 product:1");
    EXPECT_EQ(record->insert_list[0].value_text, "11");

    // Each value comes back to its own column from an export.
    ASSERT_EQ(sm_tm_export_tv_data_fp("orders"), 0);
    record->key_list[1].value_text = record->insert_list[0].value_text = "";
    ASSERT_EQ(sm_tm_import_tv_data_fp("orders"), 0);
    EXPECT_EQ(record->key_list[1].value_text, "12");
    EXPECT_EQ(record->insert_list[0].value_text, "11");
}

// A field of another table view, named at an occurrence that holds nothing, gives nothing: not the text its own
// row holds.
TEST_F(TableViewTest, AFieldOfATableViewNamedAtAnEmptyOccurrenceGivesNothing) {
    open_screen(orders_screen);
    tm_item_set(field_named("orders_link"), DM_RELATIONS, "::price[2] region join", 1);
    sm_i_putfield("price", 1, "9");
    start("t");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "products", 0);
    find_tv("products")->current_occurrence = 1;
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "orders", 0);
    sm_tm_curinfo_store(TM_TV_NAME, "orders", 0);
    ASSERT_EQ(build_orders_below_their_link(), 0) << sm_tm_pinquire(TM_MSG_TEXT);
    const tv_column_rec* const region = tv_column_find(ColumnMatch::column, "region", record->insert_list);
    ASSERT_NE(region, nullptr) << columns(record->insert_list);
    EXPECT_EQ(region->related, find_tv("products"));
    EXPECT_EQ(region->reference_occurrence, 2);
    EXPECT_EQ(region->value_text, "");
}

}  // namespace
}  // namespace kov::test
