#include "rw/errors/errors.h"

#include <kov/report.h>

#include "rw/structure/node.h"
#include "support/session_test.h"

namespace kov {
namespace {

class ErrorsTest : public test::SessionTest {
protected:
    ErrorsTest() { rw_error_reset(); }
    ~ErrorsTest() override { rw_error_reset(); }
};

TEST_F(ErrorsTest, StopCodesAreRecordedButNotShown) {
    EXPECT_EQ(rw_error_raise(rw_stop(ErrorClass::end_report_quiet)), 0);
    EXPECT_EQ(rw_error_lowest_class(), 5);
    EXPECT_TRUE(rw_error_stopped());
    EXPECT_EQ(rw_error_raise(rw_stop(ErrorClass::abort_run)), 0);
    EXPECT_EQ(rw_error_lowest_class(), 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ErrorsTest, WarningsShowOnlyUnderTheThreshold) {
    const rw_error_code warning = rw_error(ErrorClass::warning, ErrorContext::structure, RwMessage::no_rows);
    EXPECT_EQ(rw_error_raise(warning), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(rw_error_lowest_class(), 0);
    EXPECT_EQ(rw_error_set_threshold(16), 1);
    EXPECT_EQ(rw_error_raise(warning), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("No rows match DETAIL query"), std::string::npos);
    EXPECT_EQ(rw_error_lowest_class(), 0);
}

TEST_F(ErrorsTest, TheTextIsComposedFromTheSlots) {
    std::unique_ptr<rw_node_rec> detail = rw_node_new(NodeType::detail);
    rw_node_set_int(detail.get(), rw_attr_of::detail_kind, 4);
    rw_node_set_int(detail.get(), rw_attr_of::source, 15);
    rw_node_set_text(detail.get(), rw_attr_of::query, "select x from t");
    rw_error_arg_text(ErrorSlot::report_file, "orders.rpt");
    rw_error_arg_text(ErrorSlot::statement, "select x from t");
    rw_error_arg_text(ErrorSlot::extra, "once");
    rw_error_arg(ErrorSlot::call_node, detail.get());
    EXPECT_EQ(rw_error_raise(rw_error(ErrorContext::detail, RwMessage::bad_query)), 1);
    EXPECT_STREQ(sm_rw_error_message(),
                 "Report Execution%NReport File: 'orders.rpt' %NDetail statement: select x from t%Nonce%N"
                 "Message: Bad query.%N");
    rw_error_raise(rw_error(ErrorContext::structure, static_cast<RwMessage>(500)));
    EXPECT_STREQ(sm_rw_error_message(),
                 "Report Execution%NReport File: 'orders.rpt' %NDetail: SQL select x from t%N"
                 "Message: Internal error!%N");
    rw_error_reset();
    EXPECT_NE(sm_rw_error_message(), nullptr);
    EXPECT_EQ(rw_error_lowest_class(), 0);
    EXPECT_FALSE(rw_error_shown());
    rw_error_require_shown();
    EXPECT_NE(std::string(sm_rw_error_message()).find("Abnormal termination."), std::string::npos);
}

}  // namespace
}  // namespace kov
