// Transactions and their state items.
#include <algorithm>
#include <array>
#include <cstring>

#include "runtime/scope_guard.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

using StateTest = TmTest;

TEST_F(StateTest, StartFindsTheRootAndReusesATransactionByName) {
    open_screen(orders_screen);
    tm_context_rec& made = start("orders");
    EXPECT_EQ(made.root_name, "cust");
    EXPECT_EQ(made.mode, tm_no_mode_yet);
    EXPECT_EQ(sm_tm_inquire(TM_FULL), 1);
    EXPECT_STREQ(sm_tm_pinquire(TM_TRAN_NAME), "orders");

    tm_context_rec& again = start("orders   orders");
    EXPECT_EQ(&again, &made);
    EXPECT_EQ(made.root_name, "orders");
    EXPECT_EQ(tm_transactions().size(), 1u);

    EXPECT_EQ(sm_tm_get_transaction(std::string("x ") + std::string(32, 'r')), nullptr);
    EXPECT_THAT(messages, testing::Contains(sm_msg_get(DM_TM_FLD_NAM_LEN)));
}

TEST_F(StateTest, ARootIsFoundOnlyWhenTheLinksGiveOne) {
    // Two trees: no single root.
    open_screen(R"(
[[field]]
name = "a"
line = 0
column = 0
length = 2
[[field]]
name = "b"
line = 1
column = 0
length = 2
[[field]]
name = "l"
type = "link"
line = 3
column = 0
length = 1
parent = "a_tv"
child = "b_tv"
[[field]]
name = "m"
type = "link"
line = 3
column = 2
length = 1
parent = "c_tv"
child = "d_tv"
[[table_view]]
name = "a_tv"
members = ["a"]
[[table_view]]
name = "b_tv"
members = ["b"]
[[table_view]]
name = "c_tv"
[[table_view]]
name = "d_tv"
)");
    EXPECT_EQ(find_root_tv(), std::nullopt);
    EXPECT_EQ(sm_tm_get_transaction("t"), nullptr);
    EXPECT_THAT(messages, testing::Contains(sm_msg_get(DM_TM_NO_ROOT)));

    // Linked parent after child in field order still gives the parent.
    open_screen(orders_screen);
    EXPECT_EQ(find_root_tv(), "cust");
    tm_item_set(*current_screen, DM_ROOT, "-none-");
    EXPECT_EQ(find_root_tv(), std::nullopt);
}

TEST_F(StateTest, ItemsFollowTheirReadAndWriteRules) {
    open_screen(orders_screen);
    start("t");
    // Without a current table view, its items read 0 and do not take a value.
    EXPECT_EQ(sm_tm_iset(TM_OCC, 3), -2);
    EXPECT_EQ(sm_tm_iset(TM_OCC, 0), 0);

    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "orders", 0);
    EXPECT_STREQ(sm_tm_pinquire(TM_TV_NAME), "orders");
    EXPECT_EQ(sm_tm_iset(TM_OCC, 3), 0);
    EXPECT_EQ(sm_tm_inquire(TM_OCC), 3);
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_OCC), 1);

    // Proposals take effect only while the item is unset.
    EXPECT_EQ(sm_tm_iset(TM_STATUS, -2), 0);
    EXPECT_EQ(sm_tm_iset(TM_PROPOSE_STATUS, -1), 0);
    EXPECT_EQ(sm_tm_inquire(TM_STATUS), -2);
    EXPECT_EQ(sm_tm_pset(TM_PROPOSE_MSG_TEXT, "first"), 0);
    EXPECT_EQ(sm_tm_pset(TM_PROPOSE_MSG_TEXT, "second"), 0);
    EXPECT_STREQ(sm_tm_pinquire(TM_MSG_TEXT), "first");

    // Refused everywhere, or only through the public getters.
    for (const int id : {int{TM_TV_FIELD_NO}, 24, 32, 55, int{TM_SV_PARENT_OCC}})
        EXPECT_EQ(sm_tm_inquire(id), -1) << id;
    EXPECT_EQ(sm_tm_iset(TM_LINK, 1), -1);
    EXPECT_EQ(sm_tm_pset(TM_ROOT_NAME, "x"), -1);
    EXPECT_EQ(sm_tm_curinfo_store(TM_ROOT_NAME, "x", 0), -1);
    // A missing text is a serious fault of the caller's: it is shown at once.
    messages.clear();
    EXPECT_EQ(sm_tm_pset(TM_BUFFER, nullptr), -1);
    EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(DM_BAD_ARGS)));
    EXPECT_EQ(sm_tm_inquire(TM_EMSG_USED), 1);

    // Texts of 256 characters or more read empty; a copy needs room.
    const std::string long_text(300, 'x');
    sm_tm_pset(TM_BUFFER, long_text.c_str());
    EXPECT_STREQ(sm_tm_pinquire(TM_BUFFER), "");
    // So they do for a model, whose buffer has no stated size: nothing is written past the 256 bytes.
    for (const std::size_t length : {std::size_t{255}, long_text.size()}) {
        sm_tm_pset(TM_BUFFER, long_text.substr(0, length).c_str());
        std::array<char, 512> model_buffer{};
        model_buffer.fill('#');
        int read = -1;
        sm_tm_curinfo_get(TM_BUFFER, model_buffer.data(), &read);
        const bool fits = length < 256;
        EXPECT_EQ(read, fits ? static_cast<int>(length) : 0) << length;
        EXPECT_EQ(std::string(model_buffer.data()), fits ? long_text.substr(0, length) : "") << length;
        EXPECT_TRUE(std::all_of(model_buffer.begin() + 256, model_buffer.end(), [](char c) { return c == '#'; }))
            << length;
    }
    sm_tm_pset(TM_BUFFER, std::string(31, 'b').c_str());
    char buffer[64];
    EXPECT_EQ(sm_tm_pcopy(TM_BUFFER, buffer, 31), 0);
    EXPECT_EQ(std::strlen(buffer), 31u);
    EXPECT_EQ(sm_tm_pcopy(TM_BUFFER, buffer, 30), -1);
    EXPECT_EQ(sm_tm_pcopy(TM_BUFFER, nullptr, 30), DM_TM_ERR_ARGS);

    // The server view and the parent follow the records.
    sm_tm_curinfo_store(TM_SV_NAME_CREATE, "cust", 0);
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "products", 0);
    EXPECT_STREQ(sm_tm_pinquire(TM_SV_NAME), "cust");  // the server view when it was made
    sm_tm_curinfo_store(TM_SV_NAME, "orders", 0);
    EXPECT_STREQ(sm_tm_pinquire(TM_SV_NAME), "orders");
}

TEST_F(StateTest, WithoutATransactionGettersAnswerNothingAndSettersRefuse) {
    open_screen(orders_screen);
    EXPECT_EQ(sm_tm_inquire(TM_STATUS), 0);
    EXPECT_STREQ(sm_tm_pinquire(TM_TRAN_NAME), "");
    EXPECT_EQ(sm_tm_iset(TM_VALUE, 1), -2);
    EXPECT_EQ(sm_tm_pset(TM_BUFFER, "x"), -2);
    char buffer[8];
    EXPECT_EQ(sm_tm_pcopy(TM_BUFFER, buffer, 8), DM_TM_ERR_NO_TRANSACTION);
    EXPECT_EQ(sm_tm_inquire(TM_CANCEL_ON_DISCARD), 1);
}

TEST_F(StateTest, NamedValuesKeepTheirOwnCopyOfTheName) {
    std::string name = "counter";
    EXPECT_EQ(tm_named_value_set(7, name.c_str()), 0);
    name = "changed";
    EXPECT_EQ(tm_named_value_get("counter"), 7);
    EXPECT_EQ(tm_named_value_get("changed"), 0);
    tm_named_value_set(8, "counter");
    EXPECT_EQ(tm_named_value_get("counter"), 8);
}

TEST_F(StateTest, AClosedScreenTakesItsTransactionsRecordsWithIt) {
    screen_rec& base = open_screen(orders_screen);
    (void)base;
    open_window(orders_screen, "second");
    start("t");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
    table_view_rec* const view = current_screen->table_views.front().get();
    EXPECT_NE(tv_record_of_object(*view), nullptr);
    sm_close_window();
    // The records pointed into the closed screen: they are gone, and nothing follows them.
    EXPECT_STREQ(sm_tm_pinquire(TM_TV_NAME), "");
    EXPECT_TRUE(tm_current()->table_views.empty());
    EXPECT_EQ(sm_tm_rm_tvlist(), 0);
}

TEST_F(StateTest, ModesAndSelectModes) {
    open_screen(orders_screen);
    start("t");
    EXPECT_EQ(sm_tm_set_mode(7), DM_TM_ERR_MODE);
    EXPECT_EQ(sm_tm_set_mode(TM_UPDATE_MODE), 0);
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_UPDATE_MODE);

    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
    tm_table_view_rec& record = *tv_current_record();
    EXPECT_EQ(tv_mode_save(-2), -1);
    EXPECT_EQ(tv_mode_save(0), 0);
    EXPECT_EQ(tv_mode_save(-1), 0);
    EXPECT_EQ(record.select_mode, SelectMode::view);
    EXPECT_EQ(tv_mode_save(-1), -1);
    EXPECT_EQ(tv_mode_save(2), 0);
    EXPECT_EQ(tv_mode_save(-2), 0);
    EXPECT_EQ(record.select_mode, SelectMode::view_only);
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

TEST_F(StateTest, ModelNamesAndContinuation) {
    open_screen(orders_screen);
    tm_context_rec& transaction = start("t");
    tm_item_set(*current_screen, DM_TRAN_MODEL, "my_model1");
    EXPECT_EQ(sm_tm_get_model(), 0);
    EXPECT_EQ(transaction.model_name, "my_model1");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
    EXPECT_STREQ(sm_tm_pinquire(TM_TRANS_MODEL_NAME), "my_model1");
    tm_item_set(*current_screen, DM_TRAN_MODEL, std::string(32, 'm'));
    EXPECT_EQ(sm_tm_get_model(), -1);

    // The table view's setting, else the screen's.
    sm_tm_iset(TM_STATUS, 0);
    sm_tm_pset(TM_MSG_TEXT, "");
    sm_tm_curinfo_store(TM_COMMAND_PARM, "CONTINUE", 0);
    EXPECT_EQ(sm_tm_continuation_validity(1), -1);
    EXPECT_EQ(sm_tm_inquire(TM_STATUS), -1);
    EXPECT_STREQ(sm_tm_pinquire(TM_MSG_TEXT), (std::string(sm_msg_get(DM_TM_BAD_CONTINUE)) + " CONTINUE").c_str());
    tm_item_set(*current_screen, DM_FETCH_DIRECTIONS, "Up/Down-all modes");
    EXPECT_EQ(sm_tm_continuation_validity(0), 0);
    EXPECT_EQ(sm_tm_inquire(TM_CONTINUATION), PV_CONT_ALWAYS);
    tm_item_set(*tv_object_find("cust"), DM_FETCH_DIRECTIONS, "Up/Down-view mode");
    EXPECT_EQ(sm_tm_continuation_validity(0), -1);
    sm_tm_iset(TM_SV_SEL_REQUEST, TM_VIEW);
    EXPECT_EQ(sm_tm_continuation_validity(0), 0);
    // While a lookup fetches, a link of another type than sequential reads one row, which does not continue; the
    // setting decides the others.
    const struct {
        const char* link;  // the record's; none where null
        const char* type;  // the link's; none where null
        int answer;
    } lookups[] = {
        {"product_link", "srv", -1},
        {"product_link", "seq", 0},
        {"product_link", nullptr, 0},
        {nullptr, nullptr, 0},
    };
    tm_validation_select_running = true;
    const ScopeExit not_running([] { tm_validation_select_running = false; });
    for (const auto& row : lookups) {
        field_rec* const link = row.link ? link_find(row.link) : nullptr;
        if (link) tm_item_set(*link, DM_LTYPE, row.type ? row.type : "");
        sm_tm_set_cur_link(link);
        EXPECT_EQ(sm_tm_continuation_validity(0), row.answer)
            << (row.link ? row.link : "none") << " " << (row.type ? row.type : "none");
    }
}

}  // namespace
}  // namespace kov::test
