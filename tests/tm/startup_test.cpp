// Start-up: what the transaction manager installs, and the transaction-monitor functions.
#include <kov/menus.h>
#include <kov/properties.h>

#include "dm/data/binding.h"
#include "dm/data/targets.h"
#include "dm/kdb/driver.h"
#include "dm/libraries/services.h"
#include "kpl/calls.h"
#include "menus/menu/manager.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

using StartupTest = TmTest;

TEST_F(StartupTest, KplReachesTheFunctionsAndConstants) {
    open_screen(orders_screen);
    start("orders");
    EXPECT_EQ(output_of(R"(call note(sm_tm_pinquire(TM_TRAN_NAME) ## " " ## sm_tm_inquire(TM_CURRENT_MODE) ## " " ## \
sm_tm_event("tm_save") ## " " ## BI_KEY_NULLED ## " " ## DM_TM_ERR_OUTER_JOIN_TYPE ## " " ## PR_COLUMN_NAME ## " " ## \
DM_COLUMN ## " " ## CHECK_PKEY ## " " ## PV_HANDLING_NOTHING ## " " ## SM_XA_STATUS_ERROR))"),
              "orders 5 7 5 -27 1054 30 16 3 11");
}

TEST_F(StartupTest, ModelLibrariesFindEveryServiceOfTheTransactionManager) {
    const model_services_vector& vector = dm_model_services();
    for (int slot = 0; slot < DM_MODEL_SERVICE_COUNT; ++slot) EXPECT_NE(vector.services[slot], nullptr) << slot;
    using Inquire = int (*)(int);
    EXPECT_EQ(reinterpret_cast<Inquire>(vector.services[43])(TM_STATUS), 0);
    EXPECT_NE(dm_driver_services().tp_monitor_text, nullptr);
    EXPECT_EQ(dm_driver_services().xa_in_tran(), sm_xa_in_tran());
    EXPECT_NE(dm_before_image_hook, nullptr);
    EXPECT_NE(dm_fetch_marks_hook, nullptr);
}

TEST_F(StartupTest, TheTransactionMenuIsActive) {
    // As the program does: the system menu script is there before the transaction manager starts.
    ASSERT_EQ(sm_mnscript_load(MNL_APPLIC, system_menu_script), 0);
    EXPECT_EQ(sm_n_mnitem_get_int(MNL_APPLIC, system_menu_script, system_main_menu, "sm_transaction", MNI_ACTIVE), 0);
    dm_dbi6_init();
    for (const char* item : {"sm_database", "sm_transaction"}) {
        EXPECT_EQ(sm_n_mnitem_get_int(MNL_APPLIC, system_menu_script, system_main_menu, item, MNI_ACTIVE), 1) << item;
    }
}

TEST_F(StartupTest, ConnectingAndClosingUpdateTheDatabaseMenu) {
    ASSERT_EQ(sm_mnscript_load(MNL_APPLIC, system_menu_script), 0);
    dm_init(kdb_engine_name, kdbdrv_support, DM_DEFAULT_CASE, "");
    tm_hooks_install(true);
    const auto active = [](const char* item) {
        return sm_n_mnitem_get_int(MNL_APPLIC, system_menu_script, "sm_dbi_menu", item, MNI_ACTIVE);
    };
    ASSERT_EQ(active("sm_db_disconnect"), 0);
    // Statements, not the connection dialog: the menu follows every connection.
    dbms({"declare one connection with database='@system'"});
    EXPECT_EQ(active("sm_db_disconnect"), 1);
    EXPECT_EQ(active("sm_db_set_connect"), 0);
    dbms({"declare two connection with database='@system'"});
    EXPECT_EQ(active("sm_db_set_connect"), 1);
    dbms({"close connection two"});
    EXPECT_EQ(active("sm_db_disconnect"), 1);
    EXPECT_EQ(active("sm_db_set_connect"), 0);
    dbms({"close connection one"});
    EXPECT_EQ(active("sm_db_disconnect"), 0);
}

TEST_F(StartupTest, NoMonitorIsAttached) {
    EXPECT_EQ(sm_tp_exec("anything"), -2);
    EXPECT_EQ(sm_xa_begin(), -1);
    EXPECT_EQ(sm_xa_commit(), -1);
    EXPECT_EQ(sm_xa_rollback(), -1);
    EXPECT_EQ(sm_xa_set_timeout(30), -1);
    EXPECT_EQ(sm_xa_in_tran(), sm_prop_get_int(PR_APPLICATION, PR_TP_TRAN_LEVEL));
    EXPECT_EQ(sm_xa_status(), sm_prop_get_int(PR_APPLICATION, PR_TP_TRAN_STATUS));
    EXPECT_EQ(sm_xa_commit_return(SM_XA_NO_REPORT_HEURISTICS), 0);
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_TP_COMMIT_RETURN), SM_XA_NO_REPORT_HEURISTICS);
    EXPECT_STREQ(sm_xa_err_msg(), "");
}

TEST_F(StartupTest, EnteringAnOccurrenceMakesItCurrentAcrossItsServerView) {
    open_screen(orders_screen);
    start("t");
    for (const char* name : {"cust", "orders", "products"}) sm_tm_curinfo_store(TM_TV_NAME_CREATE, name, 0);
    // The sequential child heads a server view of its own; the product joins it.
    find_tv("orders")->server_view = find_tv("orders");
    find_tv("products")->server_view = find_tv("orders");
    const HookFunction field_function = kpl_find_installed(HookKind::field, "dm_set_ptocc");
    ASSERT_FALSE(field_function.is_kpl());
    const auto enter = [&](const char* field, int occurrence) {
        using FieldFunction = int (*)(int, char*, int, int);
        return reinterpret_cast<FieldFunction>(field_function.function)(field_named(field).number(), nullptr,
                                                                        occurrence, K_ENTRY);
    };
    EXPECT_EQ(enter("product", 3), 0);
    EXPECT_EQ(find_tv("orders")->current_occurrence, 3);
    EXPECT_EQ(find_tv("products")->current_occurrence, 3);
    EXPECT_EQ(find_tv("cust")->current_occurrence, 1);
    enter("cust_no", 4);  // a single field counts as occurrence 1
    EXPECT_EQ(find_tv("cust")->current_occurrence, 1);
    EXPECT_STREQ(sm_tm_pinquire(TM_TV_NAME), "products");
}

}  // namespace
}  // namespace kov::test
