// Recording failures: the log, the transaction's status and message, and what is shown.
#include "tm/errors.h"

#include <fstream>
#include <sstream>

#include "tm/tm_test.h"

namespace kov::test {
namespace {

class ErrorsTest : public TmTest {
protected:
    ErrorsTest() { sm_tm_errorlog(TM_ERR_FILE, 0, log.c_str()); }
    std::string log = directory.path() + "/tm.log";
};

TEST_F(ErrorsTest, EntriesAreWrittenAndReadBackOneByOne) {
    EXPECT_EQ(sm_tm_error_next(), 1);
    sm_tm_error("first: caller", "a message", "user's", TM_WARNING);
    sm_tm_error("second: caller", "two\nlines", nullptr, TM_ERROR);
    sm_tm_msg_error("third: caller", DM_TM_ALREADY);  // never recorded
    EXPECT_EQ(sm_tm_error_next(), 3);

    std::ifstream file(log);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(),
              "1 200 13 9 6\nfirst: caller\na message\nuser's\n\n2 300 14 9 0\nsecond: caller\ntwo\nlines\n\n\n");

    EXPECT_EQ(sm_tm_error_severity(2), TM_ERROR);
    EXPECT_STREQ(sm_tm_error_text(2), "two\nlines");
    EXPECT_STREQ(sm_tm_error_caller(1), "first: caller");
    EXPECT_STREQ(sm_tm_error_user_use(1), "user's");
    // Writing after reading, then reading again.
    sm_tm_error("x", "y", "z", TM_ERROR);
    EXPECT_STREQ(sm_tm_error_text(3), "y");
    EXPECT_STREQ(sm_tm_error_text(1), "a message");

    messages.clear();
    EXPECT_EQ(sm_tm_error_severity(0), -1);
    EXPECT_EQ(sm_tm_error_text(4), nullptr);
    EXPECT_THAT(messages, testing::ElementsAre("sm_tm_error_position 2", "sm_tm_error_position 2"));
}

TEST_F(ErrorsTest, ADamagedLogIsRefusedWithThePositionOfTheFault) {
    sm_tm_error("caller", "text", "", TM_ERROR);
    sm_tm_error("caller", "text", "", TM_ERROR);
    std::ofstream(log) << "1 300 6 4 0\ncaller\ntext\n\n\n7 300 6 4 0\ncaller\ntext\n\n\n";
    messages.clear();
    EXPECT_STREQ(sm_tm_error_text(1), "text");
    EXPECT_EQ(sm_tm_error_text(2), nullptr);
    EXPECT_THAT(messages, testing::ElementsAre("sm_tm_error_position 6"));
    std::ofstream(log) << "1 300 9999 4 0\ncaller\n";
    messages.clear();
    EXPECT_EQ(sm_tm_error_text(2), nullptr);
    EXPECT_THAT(messages, testing::ElementsAre("sm_tm_error_position 8"));
}

TEST_F(ErrorsTest, SuppressionKeepingAndNewCommands) {
    sm_tm_errorlog(TM_ERR_SUPPRESS, TM_WARNING, nullptr);
    sm_tm_error("c", "a warning", nullptr, TM_WARNING);
    sm_tm_error("c", "an error", nullptr, TM_ERROR);
    EXPECT_EQ(sm_tm_error_next(), 2);
    EXPECT_STREQ(sm_tm_error_text(1), "an error");

    // Each command starts a new log, unless the log is kept.
    EXPECT_EQ(sm_tm_errorlog(TM_ERR_NEW_COMMAND, 0, nullptr), 0);
    EXPECT_FALSE(std::ifstream(log).good());
    EXPECT_EQ(sm_tm_error_next(), 1);
    sm_tm_errorlog(TM_ERR_KEEP, 1, nullptr);
    sm_tm_error("c", "kept", nullptr, TM_ERROR);
    EXPECT_EQ(sm_tm_errorlog(TM_ERR_NEW_COMMAND, 0, nullptr), 0);
    EXPECT_STREQ(sm_tm_error_text(1), "kept");
    EXPECT_EQ(sm_tm_errorlog(9, 0, nullptr), -1);
}

TEST_F(ErrorsTest, ALogThatCannotBeWrittenIsShownAndTheStatusStays) {
    open_screen(orders_screen);
    start("t");
    sm_tm_errorlog(TM_ERR_FILE, 0, (directory.path() + "/missing/tm.log").c_str());
    messages.clear();
    EXPECT_EQ(sm_tm_command_errset("c", DM_TM_ERR_MODE), -1);
    EXPECT_THAT(messages, testing::ElementsAre("sm_tm_error 7"));
    EXPECT_EQ(sm_tm_inquire(TM_STATUS), -1);
}

TEST_F(ErrorsTest, CommandFailuresSetTheStatusAndShowSeriousOnesOnce) {
    open_screen(orders_screen);
    start("t");
    // An error proposes its text; a shown one marks itself as shown.
    EXPECT_EQ(sm_tm_command_errset("c", DM_TM_ERR_MODE), -1);
    EXPECT_STREQ(sm_tm_pinquire(TM_MSG_TEXT), sm_msg_get(DM_TM_BAD_MODE));
    EXPECT_EQ(sm_tm_inquire(TM_EMSG_USED), 0);
    messages.clear();
    sm_tm_command_emsgset("c", DM_TM_ERR_GENERAL);
    EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(DM_TM_GENERAL)));
    EXPECT_EQ(sm_tm_inquire(TM_EMSG_USED), 1);

    // A code of the manager's own always fails the command, even one that no message file names.
    tm_current()->status = 0;
    EXPECT_EQ(sm_tm_command_errset("c", DM_TM_ERR_OUTER_JOIN_TYPE), -1);
    tm_current()->status = 0;
    EXPECT_EQ(sm_tm_command_errset("c", DM_TM_BAD_CLOSE_ACTION), -1);

    // An application's number outside the table is reported as a bad argument, and the status stays.
    tm_current()->status = 0;
    messages.clear();
    EXPECT_EQ(sm_tm_command_errset("app: caller", 1234), 0);
    EXPECT_THAT(messages, testing::ElementsAre(std::string(sm_msg_get(DM_BAD_ARGS)) + " 1234 app: caller"));
}

TEST_F(ErrorsTest, ResultFilters) {
    const std::pair<int, int> sqlgen[] = {{0, 0},
                                          {SM_MALLOC, DM_TM_ERR_MALLOC},
                                          {DM_MAX_DEPTH, DM_TM_ERR_MAX_DEPTH},
                                          {DM_TM_INTERNAL, DM_TM_ERR_GENERAL},
                                          {DM_TM_OJ_ILLEGAL, DM_TM_ERR_OUTER_JOIN_TYPE},
                                          {DM_TM_ERR_GENERAL, DM_TM_ERR_DBI},
                                          {DM_TM_ERR_WRONG_FORM, DM_TM_ERR_WRONG_FORM},
                                          {12345, -1}};
    for (const auto& [result, code] : sqlgen) EXPECT_EQ(sm_tm_sqlgen_check(result), code) << result;
    EXPECT_EQ(sm_tm_modalities_check(DM_MODALITY_NOT_FOUND), DM_TM_ERR_MODALITY);
    EXPECT_EQ(sm_tm_modalities_check(DM_TM_BAD_MODE), DM_TM_ERR_MODE);
    EXPECT_EQ(sm_tm_modalities_check(0), 0);
}

}  // namespace
}  // namespace kov::test
