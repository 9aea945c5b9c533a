// Paging through a result, several results of one execution, and what a procedure returns.
#include <filesystem>

#include "dm/dm_test.h"
#include "dm/driver_calls.h"
#include "runtime/text.h"

namespace kov::test {
namespace {

class ResultTest : public ConnectedDmTest {
protected:
    ResultTest() {
        run("global n[3], other[3]");
        one.results = {FakeDriver::numbers("n", 8)};
    }

    // Each statement with the rows that it is to leave in "n"; "end" when it is to say that there are no more.
    static void expect_pages(std::initializer_list<std::pair<std::string, std::string>> steps) {
        for (const auto& [statement, page] : steps) {
            const bool no_more = code_of(statement) == DM_NO_MORE_ROWS;
            EXPECT_EQ(values_of("n") + (no_more ? " end" : ""), page) << statement;
        }
    }
};

TEST_F(ResultTest, WithoutAScrollFileThereIsNoWayBack) {
    expect_pages({{"sql select n", "1,2,3"}, {"continue", "4,5,6"}, {"continue_down", "7,8 end"}});
    const int fetches = one.count(DM_OP_FETCH);
    expect_codes({{"continue", DM_NO_MORE_ROWS},
                  {"continue_up", DM_BAD_CMD},
                  {"continue_top", DM_BAD_CMD},
                  {"continue_bottom", DM_BAD_CMD},
                  {"flush", 0},
                  {"continue", DM_BAD_CMD}});
    EXPECT_EQ(one.count(DM_OP_FETCH), fetches);
}

TEST_F(ResultTest, AScrollFilePagesBothWays) {
    dbms({"declare k cursor for select n", "with cursor k store file rows.tmp"});
    expect_pages({{"execute k", "1,2,3"},
                  {"continue_up k", "1,2,3 end"},
                  {"continue k", "4,5,6"},
                  {"continue_up k", "1,2,3"},
                  {"continue_bottom k", "6,7,8 end"}});
    const int fetches = one.count(DM_OP_FETCH);
    expect_pages({{"continue_up k", "3,4,5"},
                  {"continue_up k", "1,2,3"},
                  {"continue k", "4,5,6"},
                  {"continue k", "7,8 end"},
                  {"continue_up k", "4,5,6"},
                  {"with cursor k continue_top", "1,2,3"}});
    EXPECT_EQ(one.count(DM_OP_FETCH), fetches);

    // A new execution starts a new file; rows that START passes over are not in it.
    one.results = {FakeDriver::numbers("n", 4)};
    dbms({"with cursor k start 3"});
    expect_pages({{"execute k", "3,4 end"}, {"continue_top k", "3,4 end"}, {"continue_bot k", "3,4 end"}});

    EXPECT_TRUE(file_exists("rows.tmp"));
    dbms({"with cursor k store"});
    EXPECT_FALSE(file_exists("rows.tmp"));
}

TEST_F(ResultTest, ADamagedScrollFileFailsTheStatement) {
    dbms({"store file rows.tmp", "sql select n", "continue", "continue"});
    std::filesystem::resize_file("rows.tmp", 5);
    expect_codes({{"continue_up", SM_FILEIO}, {"continue_top", SM_FILEIO}});
}

TEST_F(ResultTest, ADriverThatCanPositionNeedsNoFile) {
    one.engine().flags |= DM_ENGINE_POSITIONS_UP | DM_ENGINE_POSITIONS_TOP | DM_ENGINE_POSITIONS_BOTTOM;
    dbms({"set_buffer 100"});
    expect_pages(
        {{"sql select n", "1,2,3"}, {"continue_up", "1,2,3 end"}, {"continue", "4,5,6"}, {"continue_up", "1,2,3"}});
    one.engine().flags |= DM_ENGINE_NUMBERED_FETCH;
    expect_pages(
        {{"sql select n", "1,2,3"}, {"continue_bottom", "6,7,8"}, {"continue_up", "3,4,5"}, {"continue_top", "1,2,3"}});
}

TEST_F(ResultTest, TheExecuteModeSaysHowFarToGo) {
    one.results = {FakeDriver::numbers("n", 2), FakeDriver::numbers("other", 5), FakeDriver::numbers("n", 1)};
    dbms({"declare k cursor for select procedure"});
    expect_pages({{"execute k", "1,2"}, {"continue k", "1,2 end"}, {"next k", "1 end"}});
    EXPECT_EQ(values_of("other"), "4,5");

    dbms({"with cursor k set single_step"});
    expect_pages({{"execute k", "1,2 end"}});
    EXPECT_EQ(values_of("other"), "4,5");

    dbms({"with cursor k set execute_all"});
    expect_pages({{"execute k", "1 end"}});
    EXPECT_EQ(values_of("other"), "1,2,3");
    one.fail(DM_OP_FETCH);
    EXPECT_EQ(code_of("execute k"), DM_FETCH);
    EXPECT_EQ(one.count(DM_OP_PREPARE), 1);
}

TEST_F(ResultTest, ReturnedValuesGoToTheirNames) {
    run("global result\nother[1] = 'old'");
    one.results.clear();
    int returned = 12;
    one.replaced[DM_OP_RETURN_COUNT] = [] { return dm_parameters().index = 2, 0; };
    one.replaced[DM_OP_RETURN_VALUE] = [&] {
        dm_param_block& answer = dm_parameters();
        const bool first = answer.index == 1;
        answer.value = static_cast<int>(copy_text({answer.text, 32}, first ? "n" : "other"));
        answer.type = DM_TYPE_INT;
        answer.index = first ? sizeof returned : 0;
        answer.object = &returned;
        return 0;
    };
    one.replaced[DM_OP_PROCEDURE_RESULT] = [&] { return one.engine().return_value = -3, dm_parameters().value = 1, 0; };
    dbms({"return result", "query call p"});
    EXPECT_EQ(values_of("n") + "|" + values_of("other") + "|" + values_of("result"), "12||-3");
}

}  // namespace
}  // namespace kov::test
