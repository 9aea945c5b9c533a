// Commands over a real database: rows selected into arrays are changed, inserted and deleted, and SAVE writes
// exactly those rows, also after the pending changes went through an export, a closed screen and an import.
#include <kov/fields.h>
#include <kov/screens.h>

#include "fields/sync_groups.h"
#include "runtime/text.h"
#include "tm/before_images.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

class CommandsOnKdb : public TmTest, public testing::WithParamInterface<bool> {
protected:
    CommandsOnKdb() { start_on_kdb_customers({"Ann", "Bea", "Carl", "Dan"}); }
};

INSTANTIATE_TEST_SUITE_P(Save, CommandsOnKdb, testing::Values(false, true),
                         [](const auto& row) { return row.param ? "AfterExportAndImport" : "Directly"; });

TEST_P(CommandsOnKdb, SaveWritesExactlyTheChangedRows) {
    const std::string screen = customer_screen(6, {.updated = true});
    open_window(screen);
    ASSERT_NE(tm_current(), nullptr);
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    EXPECT_EQ(values_of("id"), "1,2,3,4");
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_UPDATE_MODE);
    // The server view's arrays scroll as one.
    const sync_group_rec* const group = fld_sync_group_of(*current_screen->field(tm_field_number("id")));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(fld_sync_group_of(*current_screen->field(tm_field_number("name"))), group);

    sm_i_putfield("name", 2, "Bob");  // an update
    sm_i_putfield("id", 5, "5");      // an insert
    sm_i_putfield("name", 5, "Eve");
    sm_i_doccur("id", 3, 1);  // a delete; the names scroll with the keys
    EXPECT_EQ(values_of("name"), "Ann,Bob,Dan,Eve");

    tm_table_view_rec& cust = *find_tv("cust");
    sm_tm_curinfo_store(TM_TV_NAME, "cust", 0);
    const auto status = [&](int occurrence) { return bi_status(cust, occurrence); };
    EXPECT_EQ(status(1), BI_UNCHANGED);
    EXPECT_EQ(status(2), BI_UPDATED);
    EXPECT_EQ(status(3), BI_UNCHANGED);
    EXPECT_EQ(status(4), BI_INSERTED);
    EXPECT_EQ(status(-1), BI_DELETED);
    EXPECT_STREQ(sm_i_get_bi_data("name", 2), "Bea");

    if (GetParam()) {
        ASSERT_EQ(sm_tm_export_screen_data_fp(), 0);
        sm_close_window();
        EXPECT_TRUE(tm_transactions().empty());
        open_window(screen);
        ASSERT_EQ(sm_tm_import_screen_data_fp(), 0) << last_message();
        EXPECT_EQ(values_of("name"), "Ann,Bob,Dan,Eve");
        EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_UPDATE_MODE);
    }
    EXPECT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(rows(), "1 Ann,2 Bob,4 Dan,5 Eve");
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 3);
    EXPECT_THAT(messages, testing::IsEmpty());

    // Nothing is pending any more: a second save writes nothing.
    EXPECT_EQ(sm_tm_command("save"), 0);
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
    sm_close_window();
    EXPECT_TRUE(tm_transactions().empty());
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

// A screen that starts and finishes no transaction of its own: the one named on it stays behind it once it has closed.
class TransactionsOnKdb : public TmTest {
protected:
    const std::string screen = "root = \"-none-\"\n" + customer_screen(4, {.updated = true});
    std::string cursor;

    // Opens the screen "first" with the transaction "named", whose save of one table view keeps its cursor for the
    // application's commit.
    void save_keeping_the_cursor() {
        start_on_kdb_customers({"Ann"});
        open_window(screen, "first");
        ASSERT_EQ(sm_tm_command("start named cust"), 0) << last_message();
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        sm_i_putfield("name", 1, "Bob");
        ASSERT_EQ(sm_tm_command("save cust"), 0) << last_message();
        cursor = sm_tm_pinquire(TM_SAVE_CURSOR);
        ASSERT_FALSE(cursor.empty());
        ASSERT_EQ(dm_is_cursor(cursor.c_str()), 1);
    }
};

TEST_F(TransactionsOnKdb, AStartThatMakesAClosedScreensTransactionAnewClosesItsSaveCursor) {
    ASSERT_NO_FATAL_FAILURE(save_keeping_the_cursor());
    sm_close_window();
    open_window(screen, "second");
    ASSERT_EQ(sm_tm_command("start named cust"), 0) << last_message();
    EXPECT_EQ(dm_is_cursor(cursor.c_str()), 0) << cursor;
    EXPECT_STREQ(sm_tm_pinquire(TM_SAVE_CURSOR), "");
}

TEST_F(TransactionsOnKdb, AClosedScreensTransactionLetsGoOfItsSaveCursorAndIsNotMadeCurrent) {
    ASSERT_NO_FATAL_FAILURE(save_keeping_the_cursor());
    open_window(screen, "second");
    ASSERT_EQ(sm_tm_command("start other cust"), 0) << last_message();
    // The first screen closes while the other transaction is current.
    ASSERT_GE(sm_n_wselect("first"), 0);
    ASSERT_EQ(sm_close_window(), 0);
    // Nothing can commit through the cursor any more: the next command's end closes it, whatever it names.
    EXPECT_EQ(sm_tm_command("select"), 0) << last_message();
    EXPECT_EQ(dm_is_cursor(cursor.c_str()), 0) << cursor;
    // Made current, it would leave every later command refused as another screen's.
    EXPECT_EQ(sm_tm_command("change named"), -1);
    EXPECT_THAT(last_message(), testing::HasSubstr(sm_msg_get(DM_TM_NO_TRANSACTION)));
    EXPECT_EQ(sm_tm_command("select"), 0) << last_message();
    EXPECT_EQ(sm_tm_command("finish"), 0) << last_message();
}

}  // namespace
}  // namespace kov::test
