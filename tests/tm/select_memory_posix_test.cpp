// Memory running out at each allocation in turn as a generated SELECT's statements are built.
#include <string>
#include <vector>

#include <kov/tm_generation.h>

#include "dm/fake_driver.h"
#include "kpl/functions/rows.h"
#include "support/allocation/failing_allocator.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

class SelectMemory : public TmTest {
protected:
    SelectMemory() {
        install_kpl_functions({kpl_function("log_statement(s)", log_statement)});
        dbms({"declare c connection"});
        open_screen("kpl = '''\nproc logged(text, engine, kind)\n    call log_statement(text)\n    return 0\n'''\n" +
                    std::string(orders_screen));
        start("t");
        dbms({"onentry kpl logged"});
        sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
    }

    static void log_statement(const char* text) { statements.emplace_back(text); }
    static inline std::vector<std::string> statements;

    FakeDriver one{"one"};
};

// The statements are built whole or not at all: a run after a build that ran out sends none of them, where it sent an
// empty declaration and then the rest.
TEST_F(SelectMemory, ASelectIsBuiltWholeOrNotAtAll) {
    ASSERT_EQ(dm_gen_sql_info(SELECT, "c1"), 0) << last_message();
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        fail_allocation(allocation);
        const int built = dm_exec_sql(BUILD_SELECT, "c1");
        const bool ran_out = stop_failing_allocations() > 0;
        statements.clear();
        EXPECT_EQ(dm_exec_sql(PERFORM_SELECT, "c1"), 0);
        if (built == 0) {
            EXPECT_THAT(statements,
                        testing::ElementsAre(testing::StartsWith("declare c1 cursor for select cust.cust_no"),
                                             "with cursor c1 alias cust_no, cust_name", "with cursor c1 execute"));
        } else {
            EXPECT_TRUE(ran_out) << built;
            EXPECT_THAT(built, testing::AnyOf(DM_TM_ERR_MALLOC, -1));
            EXPECT_THAT(statements, testing::IsEmpty());
        }
        if (!ran_out || testing::Test::HasFailure()) break;
    }
    dm_free_sql_info(SELECT);
}

}  // namespace
}  // namespace kov::test
