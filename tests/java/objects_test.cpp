#include <gmock/gmock.h>

#include <string>

#include <kov/java.h>
#include <kov/object_interface.h>
#include <kov/properties.h>

#include "com/providers.h"
#include "java_fixture.h"
#include "objects/ids.h"
#include "support/screens.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

class JavaObjectTest : public JavaTest {
protected:
    void use_java() {
        ASSERT_EQ(sm_prop_set_int(sm_prop_id_app(), PR_CURRENT_COMPONENT_SYSTEM, java_provider), 0)
            << testing::PrintToString(messages);
        ASSERT_NE(java_hook_slot, nullptr);
    }
};

TEST_F(JavaObjectTest, ChoosingJavaStartsTheBridgeAndKplUsesACollection) {
    use_java();
    EXPECT_EQ(output_of(R"kpl(
vars id = sm_obj_create("java.util.ArrayList")
vars added = sm_obj_call(id, "add", "first")
vars again = sm_obj_call(id, "add", 'second')
vars size = sm_obj_call(id, "size")
vars second = sm_obj_call(id, "get(int)", "1")
call note(added ## ' ' ## size ## ' ' ## second)
call note(sm_obj_get_property(id, "empty"))
)kpl"),
              "true 2 second false");
}

TEST_F(JavaObjectTest, ArraysReachParametersAndComeBack) {
    use_java();
    open_form(R"(
[[field]]
name = "values"
line = 0
column = 0
length = 8
elements = 5
text = ["ab", "cd", "ef"]
)");
    EXPECT_EQ(output_of(R"kpl(
vars id = sm_obj_create("kovtest.Arrays")
vars count = sm_obj_call(id, "count", values)
vars joined = sm_obj_call(id, "joined", values[2])
call note(count ## ' ' ## joined)
vars ignored = sm_obj_call(id, "twice", values)
call note(values[1] ## values[3])
)kpl"),
              "3 cd ababefef");
}

// A method called again is chosen and called in one step: each round below runs the first call and the later ones.
TEST_F(JavaObjectTest, MethodsCalledAgainBehaveAsTheFirstTime) {
    use_java();
    open_form(R"(
[[field]]
name = "values"
line = 0
column = 0
length = 8
elements = 5
text = ["a", "b"]
)");
    EXPECT_EQ(output_of(R"kpl(
vars id = sm_obj_create("kovtest.Arrays")
vars list = sm_obj_create("java.util.ArrayList")
vars n
vars ignored
vars first
vars size
vars out = ""
for n = 1 while n <= 3
{
    ignored = sm_obj_call(id, "twice", values)
    ignored = sm_obj_call(list, "add", values[1])
    ignored = sm_obj_call(list, "add(int, Object)", "0", "n" ## n)
    first = sm_obj_call(list, "get(int)", "0")
    size = sm_obj_call(list, "size")
    out = out ## first ## size ## ' '
}
call note(out ## values[1] ## values[2])
)kpl"),
              "n12 n24 n36 aaaaaaaabbbbbbbb");

    const std::string object = std::to_string(sm_obj_create("\"kovtest.Arrays\""));
    struct Case {
        std::string arguments;
        const char* result;
    };
    // A lone quoted text is taken as it stands; anything more goes through the expression reader.
    const Case cases[] = {
        {R"("plain")", "plain"},     {R"('single')", "single"},       {R"("with \"quote\"")", "with \"quote\""},
        {R"("a" ## "b")", "ab"},     {R"(   "spaced"   )", "spaced"}, {R"("a,b")", "a,b"},
        {R"--("x" ## ")")--", "x)"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& each : cases) {
            const std::string text = object + ", \"echo\", " + each.arguments;
            const char* answer = sm_obj_call(text.c_str());
            EXPECT_STREQ(answer ? answer : "(null)", each.result) << text;
            const std::string bracketed = "(" + text + ")";
            answer = sm_obj_call(bracketed.c_str());
            EXPECT_STREQ(answer ? answer : "(null)", each.result) << bracketed;
        }
        // An exception of the method, the first time and when its choice is known.
        messages.clear();
        EXPECT_EQ(sm_obj_call((object + ", \"echo\", \"fail\"").c_str()), nullptr);
        EXPECT_THAT(messages, testing::Contains(HasSubstr("echo refused fail"))) << round;
        // The object's other methods go on as before.
        messages.clear();
        EXPECT_STREQ(sm_obj_call((object + ", \"yes\", \"y\"").c_str()), "true");
        EXPECT_STREQ(sm_obj_call((object + ", \"echo\", \"again\"").c_str()), "again");
        EXPECT_THAT(messages, IsEmpty());
    }
}

TEST_F(JavaObjectTest, ObjectResultsGetNewIdsAndPrimitivesStayTexts) {
    use_java();
    const int id = sm_obj_create("\"kovtest.Arrays\"");
    ASSERT_GT(id, 0);
    const std::string call = std::to_string(id);
    const std::string first = sm_obj_call((call + ", \"make\"").c_str());
    const std::string second = sm_obj_call((call + ", \"make\"").c_str());
    EXPECT_NE(first, second);
    EXPECT_NE(obj_from_id(std::stoi(first)), nullptr);
    EXPECT_STREQ(sm_obj_call((call + ", \"yes\", \"y\"").c_str()), "true");
    EXPECT_STREQ(sm_obj_call((call + ", \"big\"").c_str()), "9000000000");
    EXPECT_EQ(sm_obj_delete_id(id), 0);
    EXPECT_EQ(obj_from_id(id), nullptr);
}

TEST_F(JavaObjectTest, CallTextsOfAnyShapeGiveTheirMessages) {
    use_java();
    const int id = sm_obj_create("\"java.util.ArrayList\"");
    ASSERT_GT(id, 0);
    const std::string object = std::to_string(id);
    struct Case {
        std::string text;
        int message;
    };
    const Case cases[] = {
        {object + " \"size\"", 33142},
        {object + ", \"size\")", SM_EXCESS},
        {"(" + object + ", \"size\"", SM_MISSPARENS},
        {object + ", \"9size\"", SM_NONAME},
        {object + ", \"nothing\"", SM_JAVA_FAILED},
        {"99999, \"size\"", SM_PR_OBJECT_TYPE},
    };
    for (const Case& each : cases) {
        messages.clear();
        EXPECT_EQ(sm_obj_call(each.text.c_str()), nullptr) << each.text;
        const std::string expected = sm_msg_get(each.message);
        EXPECT_THAT(messages, testing::Contains(HasSubstr(expected.substr(0, 20)))) << each.text;
    }
    messages.clear();
    EXPECT_EQ(sm_obj_create("\"no.such.Class\""), -1);
    EXPECT_THAT(messages, ElementsAre(HasSubstr(sm_msg_get(SM_JAVA_NO_HELPER))));
}

TEST_F(JavaObjectTest, BeansComeThroughTheNamingContext) {
    os::set_environment("SMJVMOPT", "-Djava.naming.factory.initial=kovtest.TestContextFactory");
    sm_prop_set_str(sm_prop_id_app(), PR_PROVIDER_URL, "test://beans");
    ASSERT_EQ(sm_prop_set_int(sm_prop_id_app(), PR_CURRENT_COMPONENT_SYSTEM, ejb_provider), 0);
    const int bean = sm_obj_create("sm_ejb_obj_create(\"beans/Counter\")");
    ASSERT_GT(bean, 0) << testing::PrintToString(messages);
    EXPECT_EQ(sm_obj_set_property(bean, "Count", "5"), 0);
    EXPECT_STREQ(sm_obj_call((std::to_string(bean) + ", \"add\", \"2\"").c_str()), "7");
    EXPECT_STREQ(sm_obj_get_property(bean, "Count"), "7");
    EXPECT_EQ(sm_obj_delete_id(bean), 0);
    EXPECT_THAT(events(), HasSubstr("removed"));
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(JavaObjectTest, JcoWithoutItsLibraryReachesTheErrorHandlerWithCodeEight) {
    ASSERT_EQ(sm_prop_set_int(sm_prop_id_app(), PR_CURRENT_COMPONENT_SYSTEM, jco_provider), 0);
    run("proc on_error\nparms a b c\ncall note(a ## '|' ## b ## '|' ## c)\n");
    sm_obj_onerror("on_error");
    notes.clear();
    EXPECT_LT(sm_obj_create("\"BAPI_TEST\""), 0);
    EXPECT_THAT(notes, StartsWith("8|" + std::to_string(SM_JAVA_FAILED) + "|"));
    EXPECT_THAT(notes, HasSubstr("JCo"));
    EXPECT_THAT(messages, IsEmpty());
    sm_obj_onerror(nullptr);
}

TEST_F(JavaObjectTest, ObjectsOfAStoppedBridgeFailSafely) {
    use_java();
    const int id = sm_obj_create("\"java.util.ArrayList\"");
    ASSERT_GT(id, 0);
    java_bridge_stop();
    messages.clear();
    EXPECT_EQ(sm_obj_call((std::to_string(id) + ", \"size\"").c_str()), nullptr);
    EXPECT_THAT(messages, ElementsAre(StartsWith(sm_msg_get(SM_JAVA_NOT_RUNNING))));
    EXPECT_EQ(sm_obj_delete_id(id), 0);
}

TEST_F(JavaObjectTest, ScriptsRunThroughTheirEngine) {
    EXPECT_EQ(sm_java_script_eval("echo", "hello"), 0);
    EXPECT_THAT(events(), HasSubstr("evaluated hello"));
    EXPECT_EQ(sm_java_script_eval("nobody", "x"), -2);
    messages.clear();
    EXPECT_EQ(sm_java_script_eval("echo", "fail"), -2);
    EXPECT_THAT(messages, ElementsAre(HasSubstr("the script failed on purpose")));

    // In the web the output goes into the page.
    call_void("kovtest/Output", "capture");
    sm_prop_set_int(sm_prop_id_app(), PR_IN_WEB, 1);
    EXPECT_EQ(sm_java_script_eval("echo", "into the page"), 0);
    EXPECT_EQ(call("kovtest/Output", "captured", "()Ljava/lang/String;"), "into the page");
}

}  // namespace
}  // namespace kov::test
