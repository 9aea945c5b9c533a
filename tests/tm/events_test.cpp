// The dispatch of events to a table view's hook function, its model and the common model.
#include "tm/events.h"

#include "dm/status/variables.h"
#include "runtime/scope_guard.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

class EventsTest : public TmTest {
protected:
    // A screen whose table view "cust" has the hook function `hook`, written in KPL or installed natively.
    void open_with_hook(std::string_view hook, std::string_view kpl = "") {
        std::string source(orders_screen);
        source.replace(source.find("table = \"customers\""), 0, "function = \"" + std::string(hook) + "\"\n");
        source = "kpl = '''\n" + std::string(kpl) + "\n'''\n" + source;
        open_screen(source);
        start("t");
        sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
    }

    static int native_hook(int event) {
        events.push_back(event);
        return answer;
    }
    static inline std::vector<int> events;
    static inline int answer = TM_OK;
};

constexpr std::string_view logging_hook = R"(
proc hook(event)
call note(sm_tm_event_name(event))
if event == TM_SELECT
    return TM_PROCEED
if event == TM_SAVE
    return 7
return TM_OK
)";

TEST_F(EventsTest, AKplHookSeesEachEventAndItsAnswerDecidesWhoElseDoes) {
    open_with_hook("hook", logging_hook);
    // A model of our own stands after the hook: it sees what the hook passes on, and START and FINISH always.
    install_kpl_functions({kpl_function("model1(i)", native_hook)});
    tv_current_record()->model_name = "model1";
    tv_current_record()->model_function = tm_resolve_handler("model1");
    events.clear();
    answer = TM_OK;

    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0);
    EXPECT_EQ(sm_tm_trans_model(TM_VIEW), 0);
    EXPECT_EQ(sm_tm_trans_model(TM_START), 0);
    EXPECT_EQ(notes, "TM_SELECT TM_VIEW TM_START");
    EXPECT_EQ(events, (std::vector<int>{TM_SELECT, TM_START}));

    // 7 is no answer: -10 is recorded and TM_NOTE_FAILURE follows, which the hook sees too.
    notes.clear();
    EXPECT_EQ(sm_tm_trans_model(TM_SAVE), -1);
    EXPECT_EQ(notes, "TM_SAVE TM_NOTE_FAILURE");
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_REQUEST), TM_SAVE);
}

TEST_F(EventsTest, ANativeHookIsCalledDirectlyAndItsChecksFollow) {
    install_kpl_functions({kpl_function("native_hook(i)", native_hook)});
    open_with_hook("native_hook");
    ASSERT_NE(tv_current_record()->hook_function, nullptr);
    events.clear();
    answer = TM_CHECK_ONE_ROW;
    sm_tm_trans_model(TM_UPDATE);
    // The check event runs next. The hook answers it with the same check once more: the same event twice in a row
    // is a loop, recorded and not dispatched.
    EXPECT_EQ(events.front(), TM_UPDATE);
    EXPECT_EQ(events.at(1), TM_TEST_ONE_ROW);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(sm_tm_inquire(TM_STATUS), -1);
    EXPECT_EQ(sm_tm_pop_model_event(), 0);
}

TEST_F(EventsTest, AMissingHookFailsStartWithItsOwnMessageAndOtherEventsGenerally) {
    open_with_hook("no_such_hook");
    messages.clear();
    EXPECT_EQ(sm_tm_trans_model(TM_START), -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], testing::StartsWith(std::string(sm_msg_get(DM_TM_NO_HOOK)) + ": no_such_hook event"));

    // Without the common model, which would go on to run the SELECT.
    const ScopedValue<TmEventFunction> no_common_model(dm_common_model_function, nullptr);
    tm_current()->status = 0;
    messages.clear();
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], testing::Not(testing::HasSubstr(sm_msg_get(DM_TM_NO_HOOK))));
}

TEST_F(EventsTest, TheStackHoldsThirtyOneEventsAndWarnsWhenItOverwrites) {
    for (int event = 1; event <= 31; ++event) EXPECT_EQ(sm_tm_push_model_event(event), 0);
    EXPECT_EQ(sm_tm_push_model_event(32), 1);
    EXPECT_EQ(sm_tm_push_model_event(0), -1);
    EXPECT_EQ(sm_tm_pop_model_event(), 32);
    EXPECT_EQ(sm_tm_pop_model_event(), 31);
    sm_tm_clear_model_events();
    EXPECT_EQ(sm_tm_pop_model_event(), 0);
}

TEST_F(EventsTest, EventNames) {
    EXPECT_EQ(sm_tm_event("tm_post_save"), TM_POST_SAVE);
    EXPECT_EQ(sm_tm_event("TM_SEL_COUNT_CHECK"), TM_SEL_COUNT_CHECK);
    EXPECT_EQ(sm_tm_event("TM_STATUS"), 0);
    EXPECT_STREQ(sm_tm_event_name(TM_CLEAR_SEL_COUNT_FLAG), "TM_CLEAR_SEL_COUNT_FLAG");
    EXPECT_STREQ(sm_tm_event_name(9902), "9902");
}

TEST_F(EventsTest, AHandlerFindsItsEventsContextInTheVariables) {
    install_kpl_functions({kpl_function("native_hook(i)", native_hook)});
    open_with_hook("native_hook");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "orders", 0);
    sm_tm_set_cur_link(link_find("orders_link"));
    sm_tm_iset(TM_OCC, 4);
    sm_tm_curinfo_store(TM_PARENT_OCC, nullptr, 12);
    sm_tm_curinfo_store(TM_OCC_TYPE, nullptr, 23);
    sm_tm_curinfo_store(TM_TV_NAME, "cust", 0);
    answer = TM_OK;
    sm_tm_curinfo_store(TM_TV_NAME, "orders", 0);
    tv_current_record()->hook_name = "native_hook";
    tv_current_record()->hook_function = native_hook;
    sm_tm_trans_model(TM_SELECT);
    EXPECT_EQ(dm_var_get_int(DmVariable::tm_occurrence), 4);
    EXPECT_EQ(dm_var_get_str(DmVariable::tm_parent_occurrence), "12");
    EXPECT_EQ(dm_var_get_str(DmVariable::tm_occurrence_type), "23");
}

TEST_F(EventsTest, FailureMessagesNameThePartThatFailed) {
    open_with_hook("hook", logging_hook);
    tm_current()->in_use = TM_UHOOK_PREV_IN_USE;
    tm_current()->previous_event = TM_SAVE;
    EXPECT_EQ(sm_tm_failure_message(TM_NOTE_FAILURE, nullptr, "it broke"), 0);
    EXPECT_EQ(sm_tm_inquire(TM_STATUS), -1);
    EXPECT_STREQ(sm_tm_pinquire(TM_MSG_TEXT), "hook function hook event TM_SAVE: it broke");
}

TEST_F(EventsTest, TheDatabaseResultIsChecked) {
    open_with_hook("hook", logging_hook);
    dm_var_set_int(DmVariable::return_code, 1, 0);
    dm_var_set_int(DmVariable::row_count, 1, 2);
    EXPECT_EQ(sm_tm_dbi_checker(TM_TEST_SOME_ROWS), 0);
    EXPECT_EQ(sm_tm_dbi_checker(TM_TEST_ONE_ROW), -1);
    tm_current()->status = 0;
    dm_var_set_int(DmVariable::return_code, 1, DM_NO_MORE_ROWS);
    dm_var_set_int(DmVariable::row_count, 1, 0);
    EXPECT_EQ(sm_tm_dbi_checker(TM_TEST_ERROR), 0);
    EXPECT_EQ(sm_tm_dbi_checker(TM_TEST_SOME_ROWS), -1);
    tm_current()->status = 0;
    dm_var_set_int(DmVariable::return_code, 1, DM_BAD_ARGS);
    dm_var_set_str(DmVariable::return_message, 1, "bad");
    sm_tm_errorlog(TM_ERR_FILE, 0, (directory.path() + "/log").c_str());
    EXPECT_EQ(sm_tm_dbi_checker(TM_TEST_ERROR), -1);
    EXPECT_THAT(sm_tm_error_text(1), testing::HasSubstr("@dmretcode=53254, @dmretmsg=\"bad\""));
    EXPECT_EQ(sm_tm_inquire(TM_STATUS), -1);

    // A statement that had to change one row and changed none fails both checks, the first one's text proposed.
    tm_current()->status = 0;
    tm_current()->message_text.clear();
    dm_var_set_int(DmVariable::return_code, 1, 0);
    dm_var_set_int(DmVariable::row_count, 1, 0);
    const int first = sm_tm_error_next();
    EXPECT_EQ(sm_tm_dbi_checker(TM_TEST_ONE_ROW), -1);
    EXPECT_EQ(sm_tm_error_next(), first + 2);
    EXPECT_STREQ(sm_tm_error_text(first), sm_msg_get(DM_TM_SOME_ROWS));
    EXPECT_STREQ(sm_tm_error_text(first + 1), sm_msg_get(DM_TM_ONE_ROW));
    EXPECT_STREQ(sm_tm_pinquire(TM_MSG_TEXT), sm_msg_get(DM_TM_SOME_ROWS));
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

class HandlingTest : public TmTest {
protected:
    HandlingTest() {
        open_screen(orders_screen);
        install_kpl_functions({kpl_function("select_rows(s)", select_rows)});
        start("t");
        sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
        view = tv_object_find("cust");
    }

    static int select_rows(const char* text) {
        calls.push_back(text ? text : "");
        return answer;
    }
    static inline std::vector<std::string> calls;
    static inline int answer = 0;
    table_view_rec* view = nullptr;
};

TEST_F(HandlingTest, ATableViewsHandlingDecidesBetweenSqlAFunctionAndNothing) {
    EXPECT_EQ(sm_tm_handling(DM_SEL_FUNC_NAME), TM_PROCEED);
    tm_item_set(*view, DM_SELECT_HANDLING, "Nothing");
    EXPECT_EQ(sm_tm_handling(DM_SEL_FUNC_NAME), 0);
    EXPECT_EQ(sm_tm_handling(DM_SAVE_FUNC_NAME), 0);

    tm_item_set(*view, DM_SELECT_HANDLING, "Invoke");
    tm_item_set(*view, DM_SEL_FUNC_NAME, "select_rows cust");
    calls.clear();
    answer = 0;
    EXPECT_EQ(sm_tm_handling(DM_SEL_FUNC_NAME), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"cust"}));
    // A continue without a function of its own is done; a select is not.
    EXPECT_EQ(sm_tm_handling(DM_CONTINUE_FUNC_NAME), 0);
    answer = 5;
    messages.clear();
    EXPECT_EQ(sm_tm_handling(DM_SEL_FUNC_NAME), -1);
    EXPECT_EQ(sm_tm_inquire(TM_STATUS), 5);
    ASSERT_EQ(messages.size(), 1u);
    // The message file's text, with the function, the failure and its code, the request and the table view.
    EXPECT_THAT(messages[0], testing::HasSubstr("select_rows cust"));
    EXPECT_THAT(messages[0], testing::HasSubstr(sm_msg_get(DM_TM_INVOKE_ERROR)));
    EXPECT_THAT(messages[0], testing::HasSubstr("(5)"));
    EXPECT_THAT(messages[0], testing::HasSubstr("table view cust"));

    tm_current()->status = 0;
    tm_item_set(*view, DM_SEL_FUNC_NAME, "");
    EXPECT_EQ(sm_tm_handling(DM_SEL_FUNC_NAME), -1);
    EXPECT_EQ(sm_tm_inquire(TM_STATUS), -1);
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

class RudeHookTest : public TmTest {
protected:
    RudeHookTest() { seen.clear(); }
    static int ending_hook(int event) {
        seen.push_back(event);
        end_transaction();
        sm_tm_push_model_event(TM_POST_SAVE);  // left behind with nothing to run on
        return TM_PROCEED;
    }
    static inline std::vector<int> seen;
};

// The handlers after such a hook find what is left by name; nothing is reached through a freed record.
TEST_F(RudeHookTest, AHookMayReleaseTheRecordsOrEndTheTransactionInMidDispatch) {
    std::string source(orders_screen);
    source.replace(source.find("table = \"customers\""), 0, "function = \"release\"\n");
    open_screen("kpl = '''\nproc release(event)\ncall sm_tm_rm_tvlist()\nreturn TM_PROCEED\n'''\n" + source);
    install_kpl_functions({kpl_function("rude_model1(i)", ending_hook)});
    start("t");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
    tv_current_record()->model_name = "rude_model1";
    tv_current_record()->model_function = tm_resolve_handler("rude_model1");
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0);
    EXPECT_TRUE(tm_current()->table_views.empty());
    EXPECT_TRUE(seen.empty());  // the model was the record's, and went with it

    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "orders", 0);
    tv_current_record()->model_function = ending_hook;
    tv_current_record()->model_name = "rude_model1";
    sm_tm_trans_model(TM_SAVE);
    EXPECT_EQ(seen, (std::vector<int>{TM_SAVE}));
    EXPECT_EQ(tm_current(), nullptr);
    EXPECT_EQ(sm_tm_pop_model_event(), 0);
}

}  // namespace
}  // namespace kov::test
