#include "com/providers.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <kov/object_interface.h>
#include <kov/properties.h>

#include "com/result.h"
#include "com_fixture.h"
#include "objects/application.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

// A provider that keeps what it was handed.
struct Stand {
    static inline std::vector<std::string> seen;
    static inline int destroyed = 0;

    static char* call(const char* text) {
        seen.emplace_back(text);
        return const_cast<char*>("called");
    }
    static int create(const char* text) {
        seen.emplace_back(text);
        return 42;
    }
    static int destroy(object_rec& object) {
        ++destroyed;
        obj_release_links(object);
        delete &object;
        return 0;
    }
    static char* get(int, const char* name) {
        seen.emplace_back(name);
        return const_cast<char*>("value");
    }
    static int log(const char* text) {
        seen.emplace_back(text);
        return 5;
    }
};

constexpr obj_provider_ops stand_ops = {.call = Stand::call,
                                        .create = Stand::create,
                                        .destroy = Stand::destroy,
                                        .log = Stand::log,
                                        .get_property = Stand::get};

class ProviderTest : public ComTest {
protected:
    static int keep_line(char* text) {
        line = text;
        return 0;
    }
    static inline std::string line;

    ProviderTest() {
        Stand::seen.clear();
        Stand::destroyed = 0;
        obj_provider_register(java_provider, stand_ops);
    }
    ~ProviderTest() override { application().service_provider = 0; }

    // A Java object with an id, owned by the stand-in provider.
    static ObjectId java_object() {
        return obj_id_register(*new external_object_rec(external_object_rec::Variant::java));
    }
};

TEST_F(ProviderTest, CurrentProviderAcceptsOnlyRegisteredIndices) {
    const int app = sm_prop_id_app();
    // A provider once chosen cannot be unchosen, and earlier tests of the run choose one: a program that has chosen
    // none is started afresh for it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto with_none_chosen = [&] {
        std::string faults;
        if (sm_prop_get_int(app, PR_CURRENT_COMPONENT_SYSTEM) != 0) faults += "a provider is chosen; ";
        if (sm_obj_create("x") != -1) faults += "an object is made; ";
        if (messages != std::vector<std::string>{sm_msg_get(SM_OBJ_NO_PROVIDER)}) faults += "no word of the cause";
        std::fputs(faults.c_str(), stderr);
        std::exit(faults.empty() ? 0 : 1);
    };
    EXPECT_EXIT(with_none_chosen(), testing::ExitedWithCode(0), "");

    EXPECT_EQ(sm_prop_set_int(app, PR_CURRENT_COMPONENT_SYSTEM, java_provider), 0);
    EXPECT_EQ(sm_prop_set_int(app, PR_CURRENT_COMPONENT_SYSTEM, 5), PR_E_ITEM_RANGE);
    EXPECT_EQ(sm_prop_set_int(app, PR_CURRENT_COMPONENT_SYSTEM, 400), PR_E_ITEM_RANGE);
    EXPECT_EQ(sm_prop_get_int(app, PR_CURRENT_COMPONENT_SYSTEM), java_provider);
    EXPECT_EQ(output_of("call note(sm_prop_get_int(sm_prop_id_app(), PR_CURRENT_COMPONENT_SYSTEM))"), "8");
}

TEST_F(ProviderTest, CreationGoesToTheCurrentProviderWithoutItsOwnName) {
    obj_set_current_provider(java_provider);
    EXPECT_EQ(sm_obj_create("  sm_obj_create  java.util.ArrayList"), 42);
    EXPECT_EQ(output_of("vars id = sm_obj_create(\"java.util.Vector\")\ncall note(id)"), "42");
    EXPECT_THAT(Stand::seen, ElementsAre("java.util.ArrayList", "(\"java.util.Vector\")"));
}

TEST_F(ProviderTest, CallsFindTheObjectWithOrWithoutABracket) {
    const ObjectId id = java_object();
    const std::string plain = std::to_string(id) + ", \"size\"";
    EXPECT_STREQ(sm_obj_call(("sm_obj_call " + plain).c_str()), "called");
    EXPECT_STREQ(sm_obj_call(("(" + plain + ")").c_str()), "called");
    EXPECT_THAT(Stand::seen, ElementsAre(plain, "(" + plain + ")"));

    EXPECT_EQ(sm_obj_call("99999, \"size\""), nullptr);
    EXPECT_EQ(sm_obj_call("(, \"size\")"), nullptr);
    EXPECT_THAT(messages,
                ElementsAre(StartsWith(sm_msg_get(SM_PR_OBJECT_TYPE)), StartsWith(sm_msg_get(SM_COM_NO_OBJECT))));
}

TEST_F(ProviderTest, PropertiesAndDeletionGoToTheObjectsProvider) {
    const ObjectId id = java_object();
    EXPECT_STREQ(sm_obj_get_property(id, "size"), "value");
    EXPECT_EQ(sm_obj_set_property(id, "size", "3"), PR_E_NOT_APPLICABLE);  // the provider cannot set
    EXPECT_EQ(sm_obj_get_property(sm_prop_id_app(), "size"), nullptr);
    EXPECT_EQ(sm_obj_set_property(sm_prop_id_app(), "size", "3"), PR_E_NOT_APPLICABLE);

    EXPECT_EQ(sm_obj_delete_id(id), 0);
    EXPECT_EQ(Stand::destroyed, 1);
    EXPECT_EQ(obj_from_id(id), nullptr);
}

TEST_F(ProviderTest, ServiceCallsNeedAServiceProviderWithTheOperation) {
    EXPECT_EQ(sm_receive_args("a b"), -1);
    EXPECT_EQ(sm_return_args("a"), -1);
    EXPECT_EQ(sm_raise_exception(3, "x"), -1);
    EXPECT_EQ(sm_log("line"), -1);

    application().service_provider = java_provider;
    EXPECT_EQ(sm_receive_args("a b"), -1);
    EXPECT_EQ(sm_raise_exception(3, "x"), -1);
    EXPECT_EQ(sm_log("line"), 5);

    // Inside an incoming COM call the engine takes the lists.
    start_engine();
    answer = 1;
    EXPECT_EQ(sm_receive_args("a b"), 0);
    EXPECT_EQ(sm_return_args("c"), 0);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].code, ComRequest::receive_args);
    EXPECT_EQ(requests[1].arguments, "c");
}

TEST_F(ProviderTest, ErrorHandlerGetsTheCodesAndTheEscapedText) {
    run("proc on_error\nparms a b c\ncall note(a ## '|' ## b ## '|' ## c)\n");
    EXPECT_EQ(obj_error_handler_call(2, -5, "x"), 0);
    EXPECT_EQ(sm_obj_onerror("on_error"), nullptr);
    notes.clear();
    EXPECT_EQ(obj_error_handler_call(8, -5, "it's \"a:b\" `c` \\d"), 1);
    EXPECT_EQ(notes, "8|-5|it's \"a:b\" `c` \\d");
    EXPECT_STREQ(sm_obj_onerror(nullptr), "on_error");
    EXPECT_EQ(sm_obj_onerror("other"), nullptr);
}

TEST_F(ProviderTest, ErrorHandlerLineKeepsItsClosingQuoteAndAnyName) {
    install_functions(HookKind::control, {hook_row("keep_line", keep_line)});
    sm_obj_onerror("keep_line");
    EXPECT_EQ(obj_error_handler_call(2, -1, std::string(600, 'x')), 1);
    EXPECT_EQ(line, "keep_line 2 -1 `" + std::string(511 - 17, 'x') + "`");

    // Escapes are never cut in half.
    EXPECT_EQ(obj_error_handler_call(2, -1, std::string(493, 'x') + "::"), 1);
    EXPECT_EQ(line, "keep_line 2 -1 `" + std::string(493, 'x') + "`");

    const std::string long_name = "keep_line" + std::string(520, ' ');
    sm_obj_onerror(long_name.c_str());
    EXPECT_EQ(obj_error_handler_call(2, -1, "text"), 1);
    EXPECT_EQ(line, long_name + " 2 -1 ``");
}

TEST_F(ProviderTest, FailingHandlerIsCalledOnlyOnce) {
    sm_obj_onerror("no_such_handler");
    EXPECT_EQ(obj_error_handler_call(2, -1, "text"), -1);
    messages.clear();
    EXPECT_EQ(obj_error_handler_call(2, -1, "text"), 0);
    EXPECT_THAT(messages, IsEmpty());
}

}  // namespace
}  // namespace kov::test
