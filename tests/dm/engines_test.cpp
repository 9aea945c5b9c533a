#include "dm/dm_test.h"
#include "dm/driver_calls.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using EngineTest = DmTest;

std::vector<std::string> seen_arguments;
int start_result = 0;

int plain_driver(int operation) {
    Engine& engine = *dm_current_engine;
    if (operation == DM_OP_INIT_PRIVATE_AREA) return engine.private_area ? start_result : DM_ABORTED;
    if (operation != DM_OP_INIT) return 0;
    seen_arguments.assign(engine.arguments, engine.arguments + engine.argument_count);
    engine.private_area_size = 8;
    engine.error_occurrences = 20;
    return 0;
}

TEST_F(EngineTest, RegistrationIsChecked) {
    // The status arrays keep for the run the most occurrences that an engine asked for (10 until one asks for more).
    const int occurrences = sm_n_max_occur("@dmengerrcode");
    EXPECT_EQ(dm_init("a b", plain_driver, 0, ""), DM_BAD_ARGS);
    EXPECT_EQ(dm_init("p", plain_driver, 4, ""), DM_BAD_ARGS);
    EXPECT_EQ(dm_init("p", nullptr, 0, ""), DM_BAD_ARGS);
    EXPECT_EQ(dm_init("one", plain_driver, 0, ""), DM_ALREADY_INIT);
    EXPECT_EQ(dm_init("p", one.engine().routine, 0, ""), DM_ALREADY_INIT);
    start_result = DM_DRIVER_FAILED;
    EXPECT_EQ(dm_init("p", plain_driver, 0, ""), DM_ABORTED);
    EXPECT_FALSE(dm_is_engine("p"));
    EXPECT_EQ(sm_n_max_occur("@dmengerrcode"), occurrences) << "a refused engine changes nothing";

    start_result = 0;
    ASSERT_EQ(dm_init("p", plain_driver, 0x12, " 'abc',d e"), 0);
    EXPECT_THAT(seen_arguments, ElementsAre("abc", "", "d", "e"));
    EXPECT_EQ(dm_engine_find("p")->case_handling, DM_FORCE_TO_LOWER_CASE);
    EXPECT_EQ(dm_engine_find("p")->registration_flags, 0x12);
    EXPECT_EQ(sm_n_max_occur("@dmengerrcode"), 20);
    EXPECT_STREQ(dm_cursor_engine(""), "one") << "the first engine stays current";
}

TEST_F(EngineTest, ResetClosesEverythingAndPassesOnTheCurrentEngine) {
    const FakeDriver two("two");
    dbms({"declare c connection", "declare k cursor for select 1"});
    EXPECT_EQ(dm_reset("three"), -1);
    EXPECT_EQ(dm_reset("one"), 0);
    EXPECT_EQ(one.last(DM_OP_CLOSE_CURSOR), "c/k");
    EXPECT_EQ(one.last(DM_OP_DISCONNECT), "c/");
    EXPECT_EQ(one.calls.back().operation, DM_OP_CLOSE_ENGINE);
    EXPECT_STREQ(dm_cursor_engine(""), "two");

    EXPECT_EQ(dm_reset(nullptr), 0);
    EXPECT_FALSE(dm_is_engine(""));
    EXPECT_EQ(code_of("commit"), DM_NODATABASE);
}

TEST_F(EngineTest, OptionsAndHandlesGoToTheNamedEngine) {
    FakeDriver two("two");
    dbms({"with engine two declare c connection", "with connection c declare k cursor for select 1"});
    int kept = 0;
    two.replaced[DM_OP_SET_CONNECTION_OPTION] = [&] { return kept = dm_parameters().value, 0; };
    two.replaced[DM_OP_GET_DRIVER_OPTION] = [&] { return dm_parameters().value = kept, 0; };
    two.fail(DM_OP_GET_CONNECTION_OPTION);
    EXPECT_EQ(
        output_of("call note(dm_set_connection_option('c', 'x', 7))\ncall note(dm_get_driver_option('two', 'x'))"),
        "0 7");
    EXPECT_EQ(dm_get_connection_option("c", "x"), DM_ABORTED);
    EXPECT_EQ(dm_get_connection_option("d", "x"), -1);
    EXPECT_EQ(dm_set_driver_option("three", "x", 1), DM_NODATABASE);

    two.replaced[DM_OP_CURSOR_HANDLE] = [&] {
        dm_parameters().object = &kept;
        dm_parameters().index = sizeof kept;
        return 0;
    };
    int handle = 0;
    EXPECT_EQ(dm_get_db_cursor_handle("k", &handle, 2), DM_HANDLE_WRONG_SIZE);
    EXPECT_EQ(dm_get_db_cursor_handle("k", &handle, sizeof handle), DM_HANDLE_COPIED);
    EXPECT_EQ(handle, 7);
    EXPECT_EQ(two.last(DM_OP_CURSOR_HANDLE), "c/k");
    EXPECT_EQ(dm_get_db_conn_handle("d", &handle, sizeof handle), DM_HANDLE_UNKNOWN_NAME);
    EXPECT_STREQ(dm_cursor_engine(""), "one");

    // A driver may give the size in `length` alone; one that gives a size without a handle has none.
    two.replaced[DM_OP_CONNECTION_HANDLE] = [&] {
        dm_parameters().object = kept == 7 ? &kept : nullptr;
        dm_parameters().length = sizeof kept;
        return 0;
    };
    handle = 0;
    EXPECT_EQ(dm_get_db_conn_handle("c", &handle, sizeof handle), DM_HANDLE_COPIED);
    EXPECT_EQ(handle, 7);
    kept = 8;
    EXPECT_EQ(dm_get_db_conn_handle("c", &handle, sizeof handle), DM_HANDLE_NONE);
    EXPECT_EQ(dm_get_db_conn_handle("c", nullptr, sizeof handle), DM_HANDLE_NO_BUFFER);
}

}  // namespace
}  // namespace kov::test
