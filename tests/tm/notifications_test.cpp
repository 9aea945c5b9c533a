// Screens with table views run their transactions by themselves, and changes of fetched rows become before images.
#include <kov/fields.h>

#include "screen/windows/extension_hooks.h"
#include "tm/before_images.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

class NotificationsTest : public TmTest {
protected:
    NotificationsTest() {
        tm_hooks_install(true);
        open_screen("");
    }
};

TEST_F(NotificationsTest, AScreenStartsItsTransactionAndClosingFinishesIt) {
    screen_rec& screen = open_window(orders_screen);
    tm_context_rec* const transaction = tm_current();
    ASSERT_NE(transaction, nullptr);
    EXPECT_EQ(transaction->name, tm_default_transaction_name(screen));
    EXPECT_EQ(transaction->root_name, "cust");
    // Entering an occurrence makes it current across its server view.
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "orders", 0);
    call_database_hook(DatabaseEvent::field_event, K_ENTRY, tm_field_number("product"), 3);
    EXPECT_EQ(find_tv("orders")->current_occurrence, 3);
    sm_close_window();
    EXPECT_TRUE(tm_transactions().empty());
}

TEST_F(NotificationsTest, AScreenWhoseRootIsNoneStartsNothing) {
    std::string source(orders_screen);
    source = "root = \"-none-\"\n" + source;
    open_window(source);
    EXPECT_TRUE(tm_transactions().empty());
}

// In update mode with rows 1-5 fetched into "orders": typing makes one image, and deleting rows keeps exactly the
// survivors of each range, renumbered.
TEST_F(NotificationsTest, ChangesAndDeletionsOfFetchedRowsFollowTheRows) {
    open_window(orders_screen);
    tm_context_rec& transaction = *tm_current();
    transaction.mode = TM_UPDATE_MODE;
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "orders", 0);
    tm_table_view_rec& orders = *find_tv("orders");
    ASSERT_EQ(sm_bi_initialize(), 0);
    ASSERT_TRUE(orders.updatable);
    const int product = tm_field_number("product");
    for (int occurrence = 1; occurrence <= 7; ++occurrence) {
        sm_o_putfield(product, occurrence, ("p" + std::to_string(occurrence)).c_str());
    }
    orders.occurrence = 1;
    orders.occurrence_count = 5;
    ASSERT_EQ(sm_bi_copy(), 0);
    ASSERT_TRUE(orders.images.empty());

    sm_o_putfield(product, 2, "changed");
    sm_o_putfield(product, 2, "again");
    ASSERT_NE(orders.images.live(2), nullptr);
    EXPECT_EQ(orders.images.size(), 1u);
    EXPECT_EQ(orders.images.live(2)->select_values.at(1), "p2");

    // A child table view hangs on the row that is deleted.
    tm_table_view_rec& products = *get_tv("products");
    products.parenting_occurrence = 5;
    sm_o_doccur(product, 4, 4);
    EXPECT_EQ(products.parenting_occurrence, -2);
    EXPECT_EQ(orders.images.ranges, (std::vector<bi_range_rec>{{1, 3}}));
    EXPECT_EQ(orders.images.deleted_count, 2);
    EXPECT_NE(orders.images.deleted(1), nullptr);
    EXPECT_EQ(orders.images.deleted(3), nullptr);
}

// A screen's own transaction and one it started besides are both finished when it closes, the other current or not;
// a window closed over it makes its own transaction current again.
TEST_F(NotificationsTest, LeavingAScreenFinishesEveryTransactionItStartedAndExposingItMakesItsOwnCurrent) {
    for (const bool other_current : {false, true}) {
        SCOPED_TRACE(other_current ? "the other current" : "its own current");
        screen_rec& screen = open_window(orders_screen, "orders");
        const std::string own = tm_default_transaction_name(screen);
        ASSERT_EQ(sm_tm_command("start second cust"), 0) << last_message();
        if (!other_current) {
            ASSERT_EQ(sm_tm_command(("change " + own).c_str()), 0);
        }

        open_window(orders_screen, "over");
        ASSERT_EQ(tm_transactions().size(), 3u);
        EXPECT_NE(tm_current()->name, own);
        sm_close_window();
        ASSERT_NE(tm_current(), nullptr);
        EXPECT_EQ(tm_current()->name, own);
        EXPECT_EQ(tm_transactions().size(), 2u);

        if (other_current) {
            ASSERT_EQ(sm_tm_command("change second"), 0);
        }
        sm_close_window();
        EXPECT_TRUE(tm_transactions().empty());
    }
}

// A screen's own transaction is named by its handle and its plain file name, without the folder it was opened from,
// every blank or tab an underscore, at most 31 characters. Before, the folder was kept and a tab stayed.
TEST_F(NotificationsTest, AScreensTransactionIsNamedByItsHandleAndPlainFileName) {
    const struct {
        const char* opened_as;
        const char* named;
    } cases[] = {
        {"orders", "orders"},
        {"forms/orders.frm", "orders.frm"},
        {"C:\\forms\\my orders", "my_orders"},
        {"tab\there", "tab_here"},
        {"a_screen_name_longer_than_any_transaction_name", "a_screen_name_longer_than_any_transaction_name"},
    };
    for (const auto& [opened_as, named] : cases) {
        screen_rec& screen = open_window(orders_screen, opened_as);
        ASSERT_NE(tm_current(), nullptr) << opened_as;
        EXPECT_EQ(tm_current()->name, (std::to_string(screen.handle) + "_" + named).substr(0, 31)) << opened_as;
        sm_close_window();
        EXPECT_TRUE(tm_transactions().empty()) << opened_as;
    }
}

}  // namespace
}  // namespace kov::test
