#include "order_desk.h"

namespace kov::test {
namespace {

constexpr const char* bad_date = "Error: The date or time is not valid.";

class CustomerChange : public OrderDesk, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) use_odbc();
    }
};

// The customer's name keeps its apostrophe, the date is refused until it is one, and the change outlives the program.
TEST_P(CustomerChange, IsRefusedABadDateSavedAndFoundAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(status_line().ends_with(GetParam() ? "sqlite (ODBC)" : "orders.db")) << status_line();
    ASSERT_TRUE(search("o'brien", "1 found"));
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(customer_grid()));
    const HWND form = window_titled("Customer 15");
    ASSERT_TRUE(form);
    ASSERT_TRUE(focus_shows("O'Brien & Daughters"));
    type_text("O'Brien & Sons");
    ASSERT_TRUE(focus_shows("O'Brien & Sons"));

    press_key(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(focus_shows("04/16/2023"));
    type_text("13/45/2020");
    press_key(VK_TAB);
    ASSERT_TRUE(message_box_says(bad_date, "OK"));
    ASSERT_TRUE(focus_shows("13/45/2020"));
    press_key('A', {VK_CONTROL});
    type_text("03/17/2015");
    click(child_with_text(form, "Save"));
    ASSERT_TRUE(closes(form));
    ASSERT_TRUE(shows(customers(), "Orders of O'Brien && Sons"));
    ASSERT_NO_FATAL_FAILURE(quit());

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(search("sons", "1 found"));
    press_key(VK_F3);
    const HWND again = window_titled("Customer 15");
    ASSERT_TRUE(again);
    EXPECT_TRUE(focus_shows("O'Brien & Sons"));
    press_key(VK_TAB, {VK_CONTROL});
    EXPECT_TRUE(focus_shows("03/17/2015"));
    press_key(VK_ESCAPE);
    EXPECT_TRUE(closes(again));
    ASSERT_NO_FATAL_FAILURE(quit());
}

INSTANTIATE_TEST_SUITE_P(OnBothStores, CustomerChange, ::testing::Values(false, true),
                         [](const auto& store) { return store.param ? "Odbc" : "Kdb"; });

}  // namespace
}  // namespace kov::test
