// Transaction properties: stored as items of their own, read and set through the property system and the
// transaction manager's own functions, and the rules that guard them.
#include "objects/properties.h"

#include <kov/dm_data.h>
#include <kov/properties.h>

#include "objects/ids.h"
#include "objects/item_list.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

class PropertiesTest : public TmTest {
protected:
    PropertiesTest() { open_screen(orders_screen); }
    static int id_of(std::string_view name) {
        if (table_view_rec* const view = tv_object_find(name)) return obj_id_of(*view);
        return obj_id_of(field_named(name));
    }
};

TEST_F(PropertiesTest, ScreenSourcesStoreThemAsItemsOfTheirOwn) {
    const field_rec& name = field_named("cust_name");
    // {length, 60, number, text, NUL}
    const std::string expected = std::string("\x08<") + static_cast<char>(DM_COLUMN) + "name" + '\0';
    EXPECT_NE(scr_item_list(name.items).find(expected), std::string_view::npos);

    EXPECT_STREQ(sm_n_tm_prop_get("cust_name", DM_COLUMN), "name");
    EXPECT_STREQ(sm_tm_prop_get(field_named("cust_name").number(), DM_INSELECT), "Y");
    EXPECT_STREQ(sm_n_tm_prop_get("cust", DM_TBLNAME), "customers");
    EXPECT_STREQ(sm_n_tm_prop_get("orders_link", DM_LTYPE), "seq");
    EXPECT_STREQ(sm_n_tm_prop_get("orders_link", tm_prop_widget_kind), "link");
    EXPECT_STREQ(sm_n_tm_prop_get("cust_no", tm_prop_widget_kind), "field");
    EXPECT_STREQ(sm_n_tm_prop_get_m("orders_link", DM_RELATIONS, 0), "cust_no cust_no join");
    EXPECT_STREQ(sm_n_tm_prop_get_m("orders_link", DM_RELATIONS, 1), "");

    EXPECT_STREQ(sm_prop_get_str(id_of("cust"), PR_TABLE), "customers");
    EXPECT_EQ(sm_prop_get_int(id_of("cust_name"), PR_USE_IN_SELECT), 1);
    EXPECT_EQ(sm_prop_get_int(id_of("orders_link"), PR_TYPE), PV_LNK_SEQUENTIAL);
    EXPECT_EQ(sm_prop_get_m_int(id_of("product_link"), PR_REL_OP, 1), PV_REL_OP_JOIN);
    EXPECT_EQ(sm_prop_get_int(id_of("product_link"), PR_REL_OP), PR_E_INDEX);
    EXPECT_STREQ(sm_prop_get_m_str(id_of("product_link"), PR_REL_CHILD, 1), "product");
    EXPECT_EQ(sm_prop_get_int(id_of("product_link"), PR_NUM_RELATIONS), 1);

    // KPL reaches them by name.
    EXPECT_EQ(output_of(R"(call note(cust->table ## " " ## orders_link->type ## " " ## cust_name->column_name))"),
              "customers 1 name");
}

TEST_F(PropertiesTest, ValuesConvertThroughTheirTablesAndOccurrencesAreChecked) {
    const int product = id_of("product");
    EXPECT_EQ(sm_prop_get_int(product, PR_WHERE_OPERATOR), -1);
    EXPECT_EQ(sm_prop_set_int(product, PR_WHERE_OPERATOR, PV_WHERE_LIKE_LR), 0);
    EXPECT_STREQ(sm_tm_prop_get(field_named("product").number(), DM_WHERE), "%like%");
    // Names match exactly.
    sm_tm_prop_set(field_named("product").number(), DM_WHERE, "LIKE");
    EXPECT_EQ(sm_prop_get_int(product, PR_WHERE_OPERATOR), -1);
    EXPECT_EQ(sm_prop_set_int(product, PR_WHERE_OPERATOR, 14), PR_E_VALUE);
    // A text too long for an item.
    EXPECT_EQ(sm_prop_set_str(product, PR_SELECT_EXPRESSION, std::string(252, 'x').c_str()), PR_E_ERROR);
    EXPECT_EQ(sm_prop_set_str(product, PR_SELECT_EXPRESSION, std::string(251, 'x').c_str()), 0);
    EXPECT_EQ(sm_prop_get_int(product, PR_SYNCHRONIZATION), 9999);

    const int cust = id_of("cust");
    EXPECT_STREQ(sm_prop_get_m_str(cust, PR_PRIMARY_KEY, 1), "cust_no");
    sm_prop_get_m_str(cust, PR_PRIMARY_KEY, 3);
    EXPECT_EQ(sm_prop_error(), PR_E_INDEX);
    sm_prop_get_m_str(cust, PR_PRIMARY_KEY, 0);
    EXPECT_EQ(sm_prop_error(), PR_E_INDEX);
    EXPECT_EQ(sm_prop_set_m_str(cust, PR_PRIMARY_KEY, 2, "branch"), 0);
    EXPECT_EQ(sm_prop_set_m_str(cust, PR_PRIMARY_KEY, 4, "beyond"), PR_E_ERROR);
    EXPECT_STREQ(sm_n_tm_prop_get_m("cust", DM_PKEY, 1), "branch");

    // Counts read 0 while what they depend on is off; a zero removes the entry.
    EXPECT_EQ(sm_prop_set_int(cust, PR_COUNT_THRESHOLD, 100), PR_E_READ_ONLY);
    sm_prop_set_int(cust, PR_COUNT_SELECT, 1);
    sm_prop_set_int(cust, PR_COUNT_WARNING, 1);
    EXPECT_EQ(sm_prop_set_int(cust, PR_COUNT_THRESHOLD, 100), 0);
    EXPECT_EQ(sm_prop_get_int(cust, PR_COUNT_THRESHOLD), 100);
    sm_prop_set_int(cust, PR_COUNT_WARNING, 0);
    EXPECT_EQ(sm_prop_get_int(cust, PR_COUNT_THRESHOLD), 0);
    sm_prop_set_int(cust, PR_COUNT_WARNING, 1);
    EXPECT_EQ(sm_prop_set_int(cust, PR_COUNT_THRESHOLD, 0), 0);
    EXPECT_EQ(tm_item_count(*tv_object_find("cust"), DM_COUNT_THRESHOLD), 0);

    // Member properties are not a link's, and a screen's default transaction is computed.
    sm_prop_get_int(id_of("orders_link"), PR_USE_IN_SELECT);
    EXPECT_NE(sm_prop_error(), 0);
    EXPECT_EQ(std::string(sm_prop_get_str(PR_CURRENT_SCREEN, PR_DEFAULT_TRAN)),
              tm_default_transaction_name(*current_screen));
    EXPECT_STREQ(sm_n_tm_prop_get("", DM_ROOT), "");
    tm_item_set(*current_screen, DM_ROOT, "cust");
    EXPECT_STREQ(sm_n_tm_prop_get("", DM_ROOT), "cust");
}

TEST_F(PropertiesTest, StructuralPropertiesWaitUntilNoTransactionHoldsTheirObject) {
    const int name = id_of("cust_name");
    start("t");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
    EXPECT_EQ(sm_prop_set_int(name, PR_USE_IN_SELECT, 0), PR_E_READ_ONLY);
    EXPECT_EQ(sm_prop_set_str(id_of("cust"), PR_TABLE, "other"), PR_E_READ_ONLY);
    EXPECT_EQ(sm_prop_set_str(id_of("orders_link"), PR_PARENT, "x"), PR_E_READ_ONLY);
    // Others may change at any time.
    EXPECT_EQ(sm_prop_set_str(name, PR_HAVING, "count(*) > 1"), 0);
    // The direct setters never change a structural property, nor a link's ends.
    EXPECT_EQ(sm_n_tm_prop_set("cust_name", DM_COLUMN, "x"), -1);
    EXPECT_EQ(sm_n_tm_prop_set("orders_link", DM_PTABLE, "x"), -1);
    EXPECT_EQ(sm_n_tm_prop_set("cust_name", DM_HAVING, "sum(x) > 0"), 0);

    end_transaction();
    EXPECT_EQ(sm_prop_set_int(name, PR_USE_IN_SELECT, 0), 0);
    EXPECT_EQ(sm_prop_get_int(name, PR_USE_IN_SELECT), 0);
}

TEST_F(PropertiesTest, TheApplicationsSettingsReachTheirHolders) {
    EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, PR_MAX_FETCHES, 0), PR_E_VALUE);
    EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, PR_MAX_FETCHES, 50), 0);
    EXPECT_EQ(dm_set_max_fetches(-1), 50);
    EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, 1), 0);
    EXPECT_EQ(sm_tm_update_pkey(), 1);
    EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, 2), PR_E_ERROR);
    sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, 0);
    // Until it is set, fast clearing is neither on nor off.
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_TM_CLEAR_FAST), 9999);
    EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, PR_TM_CLEAR_FAST, 0), 0);
    EXPECT_EQ(dm_set_tm_clear_fast(5), 0);
    EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, PR_TM_CLEAR_FAST, 9999), 0);
    EXPECT_EQ(dm_set_tm_clear_fast(5), 9999);
    EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, PR_TM_ANSI_JOINS, 1), 0);
    EXPECT_EQ(tm_ansi_joins(-1), 1);
    tm_ansi_joins(0);
    // The navigation of the application is the current transaction's root.
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_SV), PR_E_ERROR);
    EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, PR_SV, 1), PR_E_READ_ONLY);
}

}  // namespace
}  // namespace kov::test
