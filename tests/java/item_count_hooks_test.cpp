// The information hooks of the three areas that keep properties in a form of their own: the transaction manager, the
// ActiveX properties and the web properties. Installed in either order, and then once more, each answers its own
// properties and hands the rest on, and no two of them end up asking each other.
#include <initializer_list>
#include <limits>
#include <string>

#include <kov/properties.h>
#include <kov/web.h>

#include "com/activex/properties.h"
#include "java/web/web_properties.h"
#include "objects/properties.h"
#include "support/screens.h"
#include "support/session_test.h"
#include "tm/properties.h"
#include "tm/tree.h"

namespace kov::test {
namespace {

constexpr const char* orders_form = R"(
[[field]]
name = "no"
line = 0
column = 0
length = 6
column_name = "order_no"
[[table_view]]
name = "orders"
members = ["no"]
table = "orders"
primary_key = ["order_no"]
)";

using Installer = void (*)();

class ItemCountHooksTest : public SessionTest {
protected:
    void install_twice(std::initializer_list<Installer> installers) {
        web_props_register();
        for (int round = 0; round < 2; ++round) {
            for (const Installer installer : installers) installer();
        }
    }

    int ask(ItemCountQuery query, object_rec& object, int property) {
        prop_request_rec request;
        request.object = &object;
        request.property = property;
        const int answer = prop_item_count_hook(query, request);
        answered_text = request.value.text;
        return answer;
    }

    void expect_each_answers_its_own() {
        screen_rec& screen = open_screen(orders_form);
        table_view_rec* const orders = tv_object_find("orders", screen);
        ASSERT_NE(orders, nullptr);
        constexpr int many = std::numeric_limits<std::int32_t>::max();
        EXPECT_EQ(ask(ItemCountQuery::maximum, *orders, PR_PRIMARY_KEY), many);
        EXPECT_EQ(ask(ItemCountQuery::maximum, *orders, PR_TABLE), 1);
        const int caption = ax_property_id("ax_Caption");
        ASSERT_NE(caption, 0);
        EXPECT_EQ(ask(ItemCountQuery::current, screen, caption), 1);
        EXPECT_EQ(ask(ItemCountQuery::file_filter, screen, PR_HTML_TEMPLATE), 0);
        EXPECT_EQ(answered_text, "*.htm*");
        EXPECT_EQ(ask(ItemCountQuery::in_use, screen, PR_VBSCRIPT), 0);
        // A property that none of them keeps goes through all three and comes back unanswered.
        EXPECT_EQ(ask(ItemCountQuery::current, screen, PR_NAME), -1);
        EXPECT_EQ(ask(ItemCountQuery::maximum, *orders, PR_NAME), -1);
    }

    std::string answered_text;
};

TEST_F(ItemCountHooksTest, TransactionsFirstThenActiveXThenWeb) {
    install_twice({tm_properties_install, ax_properties_install, web_info_hook_install});
    expect_each_answers_its_own();
}

TEST_F(ItemCountHooksTest, WebFirstThenActiveXThenTransactions) {
    install_twice({web_info_hook_install, ax_properties_install, tm_properties_install});
    expect_each_answers_its_own();
}

}  // namespace
}  // namespace kov::test
