// Commands: their checks, the events they raise over the tree of table views, and their results and messages.
#include <new>
#include <utility>

#include "tm/tm_test.h"

namespace kov::test {
namespace {

// Logs "event:table view" and answers TM_OK, so that no SQL runs. A command left in TM_USER_BUFFER is issued from
// inside the hook, once. A fetch brings one row, unless TM_USER_BUFFER is "no rows".
constexpr std::string_view logging_hook = R"(
proc hook(event)
vars nested
call note(sm_tm_event_name(event) ## ":" ## sm_tm_pinquire(TM_TV_NAME))
nested = sm_tm_pinquire(TM_USER_BUFFER)
if event == TM_FETCH
{
    if nested != "no rows"
    {
        call sm_tm_iset(TM_OCC_COUNT, 1)
    }
    return TM_OK
}
if nested != "" && event == TM_PRE_NEW
{
    call sm_tm_pset(TM_USER_BUFFER, "")
    call note("nested=" ## sm_tm_command(nested))
}
return TM_OK
)";

class CommandsTest : public TmTest {
protected:
    void SetUp() override { open_screen(with_hooks(std::string(orders_screen))); }

    // The form with the logging hook on every table view.
    static std::string with_hooks(std::string source) {
        for (const std::string_view table : {"table = \"customers\"", "table = \"orders\"", "table = \"products\""}) {
            source.replace(source.find(table), 0, "function = \"hook\"\n");
        }
        return "kpl = '''\n" + std::string(logging_hook) + "\n'''\n" + source;
    }

    std::string command(const std::string& text) {
        notes.clear();
        messages.clear();
        last = sm_tm_command(text.c_str());
        return notes;
    }
    int last = 0;
};

TEST_F(CommandsTest, EachCommandRaisesItsEventsOverTheTreeInOrder) {
    EXPECT_EQ(command("start t"), "TM_START:cust TM_START:orders TM_START:products");
    EXPECT_EQ(last, 0);
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_INITIAL_MODE);

    EXPECT_EQ(command("NEW"),
              "TM_PRE_NEW:cust TM_PRE_NEW:orders TM_PRE_NEW:products TM_NEW:cust TM_NEW:orders TM_NEW:products "
              "TM_POST_NEW:cust TM_POST_NEW:orders TM_POST_NEW:products");
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_NEW_MODE);

    // Nothing was typed: the save walks find no row to write.
    EXPECT_EQ(command("save"),
              "TM_PRE_SAVE:cust TM_PRE_SAVE:orders TM_PRE_SAVE:products TM_SAVE:cust TM_SAVE:orders "
              "TM_SAVE:products TM_SAVE_ENDING:cust TM_SAVE_ENDING:orders TM_SAVE_ENDING:products "
              "TM_POST_SAVE:cust TM_POST_SAVE:orders TM_POST_SAVE:products");
    EXPECT_EQ(last, 0);

    // Scopes: one table view, its server view, or what lies below it.
    EXPECT_EQ(command("clear orders tv_only"), "TM_PRE_CLEAR:orders TM_CLEAR:orders TM_POST_CLEAR:orders");
    EXPECT_EQ(command("clear orders sv_only"),
              "TM_PRE_CLEAR:orders TM_PRE_CLEAR:products TM_CLEAR:orders TM_CLEAR:products TM_POST_CLEAR:orders "
              "TM_POST_CLEAR:products");
    EXPECT_EQ(command("release cust below_tv"),
              "TM_PRE_RELEASE:orders TM_PRE_RELEASE:products TM_RELEASE:orders "
              "TM_RELEASE:products TM_POST_RELEASE:orders TM_POST_RELEASE:products");

    // Walks order the table views by their links, and the result is the status.
    EXPECT_EQ(command("walk_delete"), "TM_WALK_DELETE:cust TM_WALK_DELETE:orders TM_WALK_DELETE:products");

    // A close with nothing changed asks nothing and discards.
    EXPECT_EQ(command("close"),
              "TM_PRE_CLOSE:cust TM_PRE_CLOSE:orders TM_PRE_CLOSE:products TM_CLOSE:cust TM_CLOSE:orders "
              "TM_CLOSE:products TM_DISCARD:cust TM_DISCARD:orders TM_DISCARD:products TM_POST_CLOSE:cust "
              "TM_POST_CLOSE:orders TM_POST_CLOSE:products");
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_INITIAL_MODE);

    // FINISH reaches the common model after the hook's TM_OK, which gives up the cursors.
    EXPECT_EQ(command("finish"),
              "TM_FINISH:cust TM_GIVE_UP_SEL_CURSOR:cust TM_GIVE_UP_SAVE_CURSOR:cust TM_FINISH:orders "
              "TM_GIVE_UP_SEL_CURSOR:orders TM_GIVE_UP_SAVE_CURSOR:orders TM_FINISH:products "
              "TM_GIVE_UP_SEL_CURSOR:products TM_GIVE_UP_SAVE_CURSOR:products");
    EXPECT_EQ(tm_current(), nullptr);
}

TEST_F(CommandsTest, EachWalkCommandFollowsItsOwnOrder) {
    // The orders are inserted before their customer, and each product is updated before its order.
    std::string source(orders_screen);
    for (const auto& [link, order] : {std::pair{"parent = \"cust\"", "insert_order = false\n"},
                                      std::pair{"parent = \"orders\"", "update_order = false\n"}}) {
        source.replace(source.find(link), 0, order);
    }
    open_screen(with_hooks(source), "ordered");
    command("start t");
    const std::pair<std::string, std::string> walks[] = {
        {"walk_delete", "TM_WALK_DELETE:cust TM_WALK_DELETE:orders TM_WALK_DELETE:products"},
        {"walk_update", "TM_WALK_UPDATE:cust TM_WALK_UPDATE:products TM_WALK_UPDATE:orders"},
        {"walk_insert", "TM_WALK_INSERT:orders TM_WALK_INSERT:products TM_WALK_INSERT:cust"},
        {"walk_select", "TM_WALK_SELECT:cust TM_WALK_SELECT:orders TM_WALK_SELECT:products"},
        {"walk_insert cust below_tv", "TM_WALK_INSERT:orders TM_WALK_INSERT:products"},
    };
    for (const auto& [walk, events] : walks) {
        EXPECT_EQ(command(walk), events) << walk;
        EXPECT_EQ(last, 0) << walk;
    }
}

TEST_F(CommandsTest, RefusedCommandsComposeOneMessageAndChangeNothing) {
    command("start t");
    struct Case {
        std::string text;
        int result;
        std::string message_start;
    };
    const std::vector<Case> cases{
        {"save", -1, "INITIAL_MODE " + std::string(sm_msg_get(DM_TM_CMD_MODE))},
        {"jump", -1, " " + std::string(sm_msg_get(DM_TM_NO_SUCH_CMD)) + " jump"},
        {"new nowhere", -1, " " + std::string(sm_msg_get(DM_TM_NO_SUCH_TV))},
        {"new cust sideways", -1, " " + std::string(sm_msg_get(DM_TM_NO_SUCH_SCOPE))},
        {"copy_for_view cust", -1, " " + std::string(sm_msg_get(DM_TM_NO_SUCH_CMD))},
    };
    for (const Case& refused : cases) {
        EXPECT_EQ(command(refused.text), "") << refused.text;
        EXPECT_EQ(last, refused.result) << refused.text;
        ASSERT_EQ(messages.size(), 1u) << refused.text;
        EXPECT_THAT(messages.front(), testing::HasSubstr(refused.message_start)) << refused.text;
        EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_INITIAL_MODE) << refused.text;
    }
    // SAVE in view mode names the mode; FETCH needs a table view.
    command("view");
    command("fetch");
    EXPECT_EQ(last, -1);
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr(sm_msg_get(DM_BAD_ARGS))));
    command("save");
    EXPECT_EQ(last, -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages.front(), testing::StartsWith("VIEW_MODE"));

    // Without a transaction.
    command("finish");
    command("select");
    EXPECT_EQ(last, -1);
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr(sm_msg_get(DM_TM_NO_TRANSACTION))));
    EXPECT_EQ(command("start"), "");
    EXPECT_EQ(last, DM_TM_ERR_ARGS);
    EXPECT_EQ(sm_tm_command("start t nowhere"), DM_TM_ERR_NO_TRANSACTION);
}

TEST_F(CommandsTest, AFailedStartBesideACurrentTransactionAnswersThroughItsStatusAndLeavesItAsItWas) {
    command("start t");
    command("new");
    // A command's answer is the current transaction's status: without the failure proposed there, it would be 0.
    EXPECT_EQ(sm_tm_command("start u nowhere"), -1);
    EXPECT_EQ(sm_tm_inquire(TM_STATUS), -1);
    EXPECT_STREQ(sm_tm_pinquire(TM_TRAN_NAME), "t");
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_NEW_MODE);
    // The next command of that transaction starts from a clear status.
    command("new");
    EXPECT_EQ(last, 0);
    EXPECT_EQ(sm_tm_inquire(TM_STATUS), 0);
}

TEST_F(CommandsTest, ACommandFromAHookIsRefusedAndTheOuterOneKeepsRunning) {
    command("start t");
    sm_tm_pset(TM_USER_BUFFER, "select");
    const std::string log = command("new");
    EXPECT_THAT(log, testing::HasSubstr("nested=-1"));
    // The outer command went on to the end, and failed with the status its refused child proposed.
    EXPECT_THAT(log, testing::HasSubstr("TM_POST_NEW:products"));
    EXPECT_EQ(last, -1);
    // Its mode change was undone.
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_INITIAL_MODE);
    EXPECT_THAT(messages, testing::Contains(testing::HasSubstr(sm_msg_get(DM_TM_IN_PROGRESS))));
    // The next command runs.
    command("new");
    EXPECT_EQ(last, 0);
}

TEST_F(CommandsTest, ACommandRefusedInsideAnotherLeavesThatOnesStateAsItWas) {
    command("start t");
    // A hook of a command that validates, at a table view whose row count it has set.
    static bool validating_after = false;
    static int count_after = -1;
    get_tv("orders")->hook_function = [](int event) -> int {
        if (event != TM_NEW) return TM_OK;
        tm_command.validate = true;
        sm_tm_iset(TM_OCC_COUNT, 3);
        EXPECT_EQ(sm_tm_command("select"), -1);
        validating_after = std::exchange(tm_command.validate, false);
        count_after = sm_tm_inquire(TM_OCC_COUNT);
        return TM_OK;
    };
    command("new");
    EXPECT_TRUE(validating_after);
    EXPECT_EQ(count_after, 3);
}

TEST_F(CommandsTest, ACommandThatRunsOutOfMemoryLeavesNoneInProgress) {
    command("start t");
    get_tv("cust")->hook_function = [](int event) -> int {
        if (event == TM_NEW) throw std::bad_alloc();
        return TM_OK;
    };
    command("new");
    EXPECT_EQ(last, -1);
    command("finish");
    EXPECT_EQ(last, 0);
    EXPECT_THAT(messages, testing::Not(testing::Contains(testing::HasSubstr(sm_msg_get(DM_TM_IN_PROGRESS)))));
}

TEST_F(CommandsTest, AContinueThatFetchesRowsSelectsTheTableViewsBelowAgain) {
    command("start t");
    command("view");
    // The row that the fetch brings.
    sm_i_putfield("cust_no", 1, "7");
    EXPECT_EQ(command("continue"),
              "TM_FETCH:cust TM_PRE_VIEW:orders TM_PRE_VIEW:products TM_VIEW:orders TM_VIEW:products "
              "TM_POST_VIEW:orders TM_POST_VIEW:products");
    EXPECT_EQ(last, 0);
    // Named with BELOW_TV, nothing is fetched: only the table views below are selected anew.
    EXPECT_EQ(command("continue cust below_tv"),
              "TM_PRE_VIEW:orders TM_PRE_VIEW:products TM_VIEW:orders TM_VIEW:products TM_POST_VIEW:orders "
              "TM_POST_VIEW:products");
    EXPECT_EQ(command("continue cust sv_only"), "TM_FETCH:cust");
    sm_tm_pset(TM_USER_BUFFER, "no rows");
    EXPECT_EQ(command("continue"), "TM_FETCH:cust");
    EXPECT_EQ(last, 0);
}

TEST_F(CommandsTest, AStartNamingAnotherScreensTransactionTakesItOnlyOnceThatScreenIsGone) {
    open_window(with_hooks(std::string(orders_screen)), "first");
    command("start named");
    command("new");
    // Started again from another open screen, it would lose its mode there, and its changes the question at a close.
    open_window(with_hooks(std::string(orders_screen)), "second");
    EXPECT_EQ(command("start named"), "");
    EXPECT_EQ(last, -1);
    EXPECT_THAT(messages, testing::Contains(sm_msg_get(DM_TM_WRONG_FORM)));
    sm_close_window();
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_NEW_MODE);
    // Its screen closed, it can never run again: its name starts a transaction anew on the screen at hand.
    sm_close_window();
    open_window(with_hooks(std::string(orders_screen)), "third");
    EXPECT_EQ(command("start named"), "TM_START:cust TM_START:orders TM_START:products");
    EXPECT_EQ(last, 0);
    command("new");
    EXPECT_EQ(last, 0);
    command("finish");
    EXPECT_EQ(last, 0);
    EXPECT_EQ(tm_current(), nullptr);
}

TEST_F(CommandsTest, ACommandOfAnotherScreensTransactionIsRefused) {
    command("start t");
    open_screen(orders_screen, "other");
    command("new");
    EXPECT_EQ(last, -1);
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr(sm_msg_get(DM_TM_WRONG_FORM))));
}

}  // namespace
}  // namespace kov::test
