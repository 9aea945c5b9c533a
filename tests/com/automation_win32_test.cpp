#include <kov/com.h>

#include "com/result.h"
#include "engine_fixture_win32.h"
#include "support/allocation/failing_allocator.h"

namespace kov::test {
namespace {

using testing::IsEmpty;
using testing::StartsWith;

// Wine registers its Scripting.Dictionary in every prefix.
constexpr const char* dictionary_clsid = "EE09B103-97E0-11CF-978F-00A02463E06F";

using AutomationTest = EngineTest;

TEST_F(AutomationTest, KplDrivesTheDictionary) {
    ASSERT_EQ(startup_, 0);
    EXPECT_EQ(output_of(R"(vars d, r
d = sm_com_obj_create("Scripting.Dictionary")
r = sm_com_set_property(d, "CompareMode", "1")
call note(sm_com_get_property(d, "CompareMode") ## ' ' ## sm_com_result())
r = sm_com_call(d, "Add", "a", "one")
r = sm_com_call(d, "Add", "b", 2)
call note(sm_com_get_property(d, "Count"))
call note(sm_com_get_property(d, 'Item("a")'))
r = sm_com_set_property(d, 'Item("a")', "two")
call note(r ## sm_com_get_property(d, 'Item("a")') ## sm_com_get_property(d, 'Item("b")'))
call note(sm_com_call(d, "Exists", "b") ## sm_com_call(d, "Exists", "B") ## sm_com_call(d, "Exists", "c"))
r = sm_com_obj_destroy(d, 1)
call note(r ## ' ' ## sm_com_get_property(d, "Count"))
)"),
              "1 0 2 one 0two2 -1-10 0 ");
}

// Once a member has been called, calling it again allocates nothing but the BSTRs of its arguments and its result.
TEST_F(AutomationTest, AMemberCalledAgainAllocatesNothingOfItsOwn) {
    ASSERT_EQ(startup_, 0);
    const int dictionary = sm_com_obj_create("Scripting.Dictionary");
    const std::string add = std::to_string(dictionary) + ", \"Add\", \"k\", 1";
    const std::string again = std::to_string(dictionary) + ", \"Add\", \"j\", 2";
    const auto calls = [&](const std::string& call) {
        sm_com_call(call.c_str());
        sm_com_get_property(dictionary, "Count");
        sm_com_get_property(dictionary, "Item(\"k\")");
        sm_com_set_property(dictionary, "Item(\"k\")", "3");
    };
    calls(add);
    EXPECT_GT(allocations_since_last_asked(), 0);  // the first call makes what the member keeps
    calls(again);
    EXPECT_EQ(allocations_since_last_asked(), 0);
    EXPECT_STREQ(sm_com_get_property(dictionary, "Count"), "2");
    EXPECT_STREQ(sm_com_get_property(dictionary, "Item(\"k\")"), "3");
    sm_com_delete_id(dictionary);
}

TEST_F(AutomationTest, ClassIdsWithAndWithoutBracesAndOtherInterfaces) {
    ASSERT_EQ(startup_, 0);
    const int plain = sm_c_com_obj_create(dictionary_clsid);
    const int braced = sm_c_com_obj_create((std::string("{") + dictionary_clsid + "}").c_str());
    EXPECT_GT(plain, 0);
    EXPECT_GT(braced, 0);
    EXPECT_EQ(sm_c_com_obj_create((std::string(dictionary_clsid) + "0").c_str()), -4);
    EXPECT_EQ(sm_com_result(), com_e_nointerface);

    const int dispatch = sm_com_get_dispatch(plain, "{00020400-0000-0000-C000-000000000046}");
    EXPECT_GT(dispatch, 0);
    EXPECT_EQ(sm_com_get_dispatch(plain, "{00020400-0000-0000-C000-000000000046}"), dispatch);
    EXPECT_EQ(sm_com_get_dispatch(plain, "nonsense"), 0);
    EXPECT_EQ(sm_com_get_dispatch(999999, "{00020400-0000-0000-C000-000000000046}"), -1);
    EXPECT_EQ(sm_com_set_property(dispatch, "CompareMode", "1"), 0);
    EXPECT_STREQ(sm_com_get_property(plain, "CompareMode"), "1");

    // The dictionary's IDispatch is its default interface, which goes with the object.
    sm_com_delete_id(plain);
    EXPECT_EQ(sm_com_get_property(dispatch, "Count"), nullptr);
    EXPECT_EQ(sm_com_result(), com_e_invalidarg);
    sm_com_delete_id(braced);
}

TEST_F(AutomationTest, FailuresReachTheUserOnceWithTheirHresult) {
    ASSERT_EQ(startup_, 0);
    const int dictionary = sm_com_obj_create("Scripting.Dictionary");
    messages.clear();
    EXPECT_EQ(sm_com_get_property(dictionary, "NoSuchMember"), nullptr);
    EXPECT_EQ(sm_com_result(), com_disp_e_membernotfound);
    EXPECT_THAT(messages, testing::ElementsAre(StartsWith("%NThe object reported an error, status 0x80020003")));

    messages.clear();
    EXPECT_EQ(sm_com_obj_create("No.Such.Class"), -4);
    EXPECT_EQ(sm_com_result(), com_regdb_e_classnotreg);
    EXPECT_EQ(messages.size(), 1u);

    // A name of more than 256 characters is refused before the object hears of it.
    EXPECT_EQ(sm_com_get_property(dictionary, std::string(257, 'a').c_str()), nullptr);
    EXPECT_EQ(sm_com_result(), com_stg_e_invalidparameter);
    EXPECT_EQ(sm_com_attach("Scripting.Dictionary"), -4);
    EXPECT_EQ(messages.size(), 2u);
}

// An argument list that cannot be read is a KPL error where it stops, and the call's failure is the last result.
TEST_F(AutomationTest, AnArgumentListThatCannotBeReadFailsTheCallAsItsSyntax) {
    ASSERT_EQ(startup_, 0);
    const int dictionary = sm_com_obj_create("Scripting.Dictionary");
    for (const char* arguments : {"no_such_variable, 1", "\"k\" 1"}) {
        EXPECT_STREQ(sm_com_get_property(dictionary, "Count"), "0");
        ASSERT_EQ(sm_com_result(), com_s_ok);
        messages.clear();
        const std::string call = std::to_string(dictionary) + ", \"Add\", " + arguments;
        EXPECT_EQ(sm_com_call(call.c_str()), nullptr) << arguments;
        EXPECT_EQ(sm_com_result(), com_stg_e_invalidparameter) << arguments;
        EXPECT_THAT(messages, testing::ElementsAre(testing::_, StartsWith("%NThe object reported an error, status "
                                                                          "0x80030057")))
            << arguments;
    }
    sm_com_delete_id(dictionary);
}

// An omitted argument goes as the missing parameter's error, which reads back as its code; a list of values has no
// text and fails the call.
TEST_F(AutomationTest, AnOmittedArgumentReadsBackAsItsCodeAndAListFails) {
    ASSERT_EQ(startup_, 0);
    const int dictionary = sm_com_obj_create("Scripting.Dictionary");
    const std::string call = std::to_string(dictionary) + ", \"Add\", \"e\", ,";
    sm_com_call(call.c_str());
    EXPECT_EQ(sm_com_result(), com_s_ok);
    EXPECT_STREQ(sm_com_get_property(dictionary, "Item(\"e\")"), "0x80020004");
    messages.clear();
    EXPECT_EQ(sm_com_call((std::to_string(dictionary) + ", \"Keys\"").c_str()), nullptr);
    EXPECT_EQ(sm_com_result(), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(messages.size(), 1u);
    sm_com_delete_id(dictionary);
}

}  // namespace
}  // namespace kov::test
