#include <kov/com.h>
#include <kov/object_interface.h>
#include <kov/properties.h>

#include "com/call_text.h"
#include "com/result.h"
#include "com_fixture.h"
#include "fields/globals.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

constexpr HResult failure = static_cast<HResult>(0x80020009);

TEST_F(ComTest, WhileComIsOffEachFunctionFailsItsOwnWay) {
    struct Case {
        const char* call;
        const char* answer;
    } cases[] = {
        {"sm_com_obj_create(\"Scripting.Dictionary\")", "-10"},
        {"sm_c_com_obj_create(\"{EE09B103-97E0-11CF-978F-00A02463E06F}\")", "-10"},
        {"sm_com_attach(\"Scripting.Dictionary\")", "0"},
        {"sm_com_set_handler(1, \"Click\", \"on_click\")", "-1"},
        {"sm_com_receive_args(\"a b\")", "0"},
        {"sm_com_get_dispatch(1, \"{00020400-0000-0000-C000-000000000046}\")", "0"},
    };
    for (const Case& each : cases) {
        com_record_result(0);
        EXPECT_EQ(output_of(std::string("vars r = ") + each.call + "\ncall note(r ## ' ' ## sm_com_result())"),
                  std::string(each.answer) + " -1")
            << each.call;
    }
    // Ids that name nothing are refused before COM is asked.
    EXPECT_EQ(sm_com_get_property(12345, "Count"), nullptr);
    EXPECT_EQ(sm_com_result(), com_e_invalidarg);
    EXPECT_EQ(sm_com_set_property(12345, "Count", "1"), -1);
    EXPECT_EQ(sm_com_result(), com_e_invalidarg);
    EXPECT_EQ(sm_com_call("sm_com_call(1, \"Count\")"), nullptr);
    EXPECT_EQ(sm_com_result(), -1);
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(ComTest, CallTextsReachTheEngineTheSameWithOrWithoutTheirName) {
    start_engine();
    EXPECT_STREQ(sm_com_call("sm_com_call(7, \"Add\", \"a\", 1)"), "done");
    EXPECT_STREQ(sm_com_call(" 7 , 'Add', \"a\", 1"), "done");
    EXPECT_EQ(output_of("vars m = 'Item'\nvars r = sm_com_call_method(7, m)\ncall note(r)"), "done");
    ASSERT_EQ(requests.size(), 3u);
    for (const Recorded& each : requests) {
        EXPECT_EQ(each.code, ComRequest::call_method);
        EXPECT_EQ(each.object, 7);
    }
    EXPECT_EQ(requests[0].name, "Add");
    EXPECT_EQ(requests[0].arguments, "\"a\", 1)");
    EXPECT_EQ(requests[1].arguments, "\"a\", 1");
    EXPECT_EQ(requests[2].name, "Item");
    EXPECT_EQ(requests[2].arguments, "");

    answer = -1;
    EXPECT_EQ(sm_com_call("7, 'Add'"), nullptr);
}

TEST_F(ComTest, FaultsOfCallTextsAreKplErrorsAtTheirPlace) {
    start_engine();
    struct Case {
        const char* text;
        int message;
        const char* position;
    } cases[] = {
        {"sm_com_call()", SM_COM_NO_OBJECT, ")"},
        {"(, 'Add')", SM_COM_NO_OBJECT, ", 'Add')"},
        {"0, 'Add'", SM_COM_BAD_OBJECT, "0, 'Add'"},
        {"(1 'Add')", SM_COM_NO_COMMA, "'Add')"},
        {"(1, )", SM_COM_NO_METHOD, ")"},
        {"1,", SM_COM_NO_METHOD, ""},
        {"1, ''", SM_COM_BAD_METHOD, "''"},
        {"(1, 'Add' 'x')", SM_COM_NO_COMMA, "'x')"},
    };
    for (const Case& each : cases) {
        ComTextError error;
        EXPECT_FALSE(com_parse_method_call(each.text, error)) << each.text;
        EXPECT_EQ(error.message, each.message) << each.text;
        EXPECT_EQ(error.position, each.position) << each.text;
    }
    messages.clear();
    EXPECT_EQ(sm_com_call("(1 'Add')"), nullptr);
    EXPECT_EQ(sm_com_result(), com_e_invalidarg);
    EXPECT_THAT(messages, ElementsAre(StartsWith(sm_msg_get(SM_COM_NO_COMMA))));
    EXPECT_THAT(requests, IsEmpty());
}

TEST_F(ComTest, CreationTextsGiveTheClassName) {
    start_engine();
    run("global cls = 'Scripting.Dictionary'");
    struct Case {
        const char* text;
        const char* name;  // null: refused with `message`
        int message;
    } cases[] = {
        {"sm_com_obj_create(\"Scripting.Dictionary\")", "Scripting.Dictionary", 0},
        {"(cls)", "Scripting.Dictionary", 0},
        {"  Word.Application  ", "Word.Application", 0},
        {"(Unknown.Name)", nullptr, SM_COM_MISSING_VALUE},
        {"(\"a\"", nullptr, SM_COM_NO_COMMA},
        {"(\"a\") x", nullptr, SM_EXCESS},
    };
    for (const Case& each : cases) {
        ComTextError error;
        const std::optional<std::string> name = com_parse_create_text(each.text, error);
        if (each.name) {
            EXPECT_EQ(name, each.name) << each.text;
        } else {
            EXPECT_EQ(name, std::nullopt) << each.text;
            EXPECT_EQ(error.message, each.message) << each.text;
        }
    }
    const std::string long_name(256, 'a');
    ComTextError error;
    EXPECT_FALSE(com_parse_create_text(long_name, error));

    EXPECT_EQ(sm_com_obj_create("(cls)"), 77);
    EXPECT_EQ(sm_com_obj_create("(Unknown.Name)"), -10);
    EXPECT_EQ(sm_com_obj_create("(\"a\""), -1);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].code, ComRequest::create_from_name);
}

TEST_F(ComTest, FailureCallsTheErrorFunctionWithTheEscapedText) {
    run("proc com_failed\nparms code hex text\ncall note(code ## '|' ## hex ## '|' ## text)\n"
        "proc obj_failed\nparms provider code text\ncall note('obj ' ## provider ## '|' ## code ## '|' ## text)\n");
    sm_com_onerror("com_failed");
    sm_obj_onerror("obj_failed");
    notes.clear();
    com_set_result(failure, "bad `value`: a\\b");
    EXPECT_EQ(notes, "-2147352567|0x80020009|bad `value`: a\\b");
    EXPECT_EQ(sm_com_result(), failure);
    EXPECT_STREQ(sm_com_result_msg(), "bad `value`: a\\b");

    // Without the function the object error handler hears of it, and without that the user.
    sm_com_onerror(nullptr);
    notes.clear();
    com_set_result(failure, "second");
    EXPECT_EQ(notes, "obj 2|-2147352567|second");
    sm_obj_onerror(nullptr);
    com_set_result(failure, "third");
    EXPECT_THAT(messages, ElementsAre(StartsWith("%NThe object reported an error, status 0x80020009:%Nthird")));

    // Successes and the editor's test mode tell nobody; a success keeps the text of an earlier one.
    messages.clear();
    com_set_result(0, "fine");
    com_set_result(0, "other");
    EXPECT_STREQ(sm_com_result_msg(), "fine");
    editor_test_mode = 1;
    com_set_result(failure, "quiet");
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(ComTest, FailureWithoutTextTakesTheEnginesText) {
    start_engine();
    com_set_result(failure);
    EXPECT_STREQ(sm_com_result_msg(), "engine text");
    com_request_hook = nullptr;
    com_set_result(failure);
    EXPECT_STREQ(sm_com_result_msg(), "Unknown error 0x80020009");
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(ComTest, AttachmentNeverShowsItsFailure) {
    start_engine();
    answer = -1;
    ComRequestHook failing = [](ComRequest code, com_request_rec& request) {
        if (code == ComRequest::attach_running) com_set_result(com_regdb_e_classnotreg, "not running");
        return engine(code, request);
    };
    com_request_hook = failing;
    EXPECT_EQ(sm_com_attach("Not.Running"), 77);
    EXPECT_EQ(sm_com_result(), com_regdb_e_classnotreg);
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(ComTest, ObjectInterfaceRoutesToComOnceItIsRegistered) {
    start_engine();
    com_register_provider();
    const int app = sm_prop_id_app();
    EXPECT_EQ(sm_prop_set_int(app, PR_CURRENT_COMPONENT_SYSTEM, com_provider), 0);
    EXPECT_EQ(sm_obj_create("sm_obj_create (\"Test.Server\")"), 77);
    EXPECT_EQ(sm_obj_create_server("Test.Server"), 77);
    EXPECT_EQ(sm_obj_create_licensed("(\"Test.Server\")", "key"), 77);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].code, ComRequest::create_server);
    EXPECT_EQ(requests[2].license, "key");
    EXPECT_EQ(sm_prop_set_int(app, PR_CURRENT_COMPONENT_SYSTEM, 0), PR_E_ITEM_RANGE);
}

}  // namespace
}  // namespace kov::test
