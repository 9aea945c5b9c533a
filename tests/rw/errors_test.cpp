#include "rw/errors/errors.h"

#include <gmock/gmock.h>

#include <string>
#include <string_view>
#include <vector>

#include <kov/report.h>

#include "runtime/messages.h"
#include "runtime/scope_guard.h"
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

// A file error names its file on a line of its own; one that names none (a printer that cannot be opened) has no
// empty file line.
TEST_F(ErrorsTest, AFileErrorHasAFileLineOnlyWhenItNamesAFile) {
    rw_error_arg_text(ErrorSlot::file, "out.txt");
    rw_error_raise(rw_error(ErrorContext::file, RwMessage::cannot_create_output));
    EXPECT_STREQ(sm_rw_error_message(),
                 "Report Execution%NFile IO error: 'out.txt' %NMessage: Cannot create file for output.%N");
    rw_error_reset();
    rw_error_arg_text(ErrorSlot::extra, "Printer: gone");
    rw_error_raise(rw_error(ErrorContext::file, RwMessage::cannot_open_printer));
    EXPECT_STREQ(sm_rw_error_message(), "Report Execution%NPrinter: gone%NMessage: Could not open printer.%N");
}

// Work done in a scope, and in a scope within it, shows its own errors and leaves the state around it as it was: the
// threshold, the report file that later errors name, and the lowest class (a stop inside does not stop the run).
// Held, a text counts at once (its class, its text as the last shown) but shows only when the outermost hold ends, in
// the order raised, each under its own prefix. Work freed from the holds within them shows its own at once, while
// theirs wait on.
TEST_F(ErrorsTest, HeldTextsShowWhenTheHoldsEndButNotThoseOfWorkFreedFromThem) {
    const auto raise = [](const char* extra, ErrorClass error_class = ErrorClass::error) {
        rw_error_arg_text(ErrorSlot::extra, extra);
        rw_error_raise(rw_error(error_class, ErrorContext::general, RwMessage::write_error));
    };
    static std::vector<std::string> prefixes;
    static void (*show)(Report, std::string_view) = nullptr;
    prefixes.clear();
    show = rt_reporter;
    const ScopedValue<void (*)(Report, std::string_view)> looking(rt_reporter, [](Report how, std::string_view text) {
        prefixes.push_back(msg_error_prefix());
        show(how, text);
    });
    rw_error_set_threshold(16);
    {
        const rw_error_display_held outer;
        raise("first%N");
        EXPECT_EQ(rw_error_lowest_class(), 1);
        EXPECT_THAT(sm_rw_error_message(), testing::HasSubstr("first"));
        {
            const rw_error_display_held inner;
            raise("warned%N", ErrorClass::warning);
            {
                const rw_error_display_free apart;
                raise("apart%N");
                EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr("apart")));
            }
            raise("second%N");
        }
        EXPECT_EQ(messages.size(), 1u) << "until the outermost hold ends";
    }
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_THAT(messages[1], testing::HasSubstr("first"));
    EXPECT_THAT(messages[2], testing::HasSubstr("warned"));
    EXPECT_THAT(messages[3], testing::HasSubstr("second"));
    EXPECT_THAT(prefixes, testing::ElementsAre("RW ERROR:", "RW ERROR:", "RW WARNING:", "RW ERROR:"));
}

TEST_F(ErrorsTest, AnErrorScopeWithinAnotherGivesEachStateBackWhole) {
    const rw_error_code write_error = rw_error(ErrorContext::general, RwMessage::write_error);
    rw_error_set_threshold(16);
    rw_error_arg_text(ErrorSlot::report_file, "orders.rpt");
    {
        const rw_error_scope save;
        EXPECT_EQ(rw_error_threshold(), 1);
        rw_error_arg_text(ErrorSlot::report_file, "copy.rpt");
        {
            const rw_error_scope inner;
            EXPECT_EQ(rw_error_raise(write_error), 1);
            EXPECT_EQ(rw_error_raise(rw_stop(ErrorClass::end_report_quiet)), 0);
            EXPECT_TRUE(rw_error_stopped());
        }
        EXPECT_FALSE(rw_error_stopped());
        ASSERT_EQ(messages.size(), 1u) << "the error inside was shown";
        EXPECT_EQ(messages[0].find("Report File:"), std::string::npos) << messages[0];
        EXPECT_NE(std::string(sm_rw_error_message()).find("Error writing file."), std::string::npos);
        EXPECT_EQ(rw_error_raise(write_error), 1);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[1].find("copy.rpt"), std::string::npos) << messages[1];
    }
    EXPECT_EQ(rw_error_threshold(), 16);
    EXPECT_EQ(rw_error_lowest_class(), 0);
    EXPECT_NE(std::string(sm_rw_error_message()).find("copy.rpt"), std::string::npos) << "the newest text stays";
    {
        // Work asked of the run shows what the run shows.
        const rw_error_scope asked(ScopeThreshold::kept);
        EXPECT_EQ(rw_error_threshold(), 16);
        EXPECT_EQ(rw_error_raise(rw_error(ErrorClass::warning, ErrorContext::general, RwMessage::output_canceled)), 1);
    }
    EXPECT_EQ(rw_error_raise(write_error), 1);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_NE(messages[3].find("orders.rpt"), std::string::npos) << messages[3];
}

// While a stop is held, a reset as work starts clears it, so that the work goes; its flush at the end, or the end of a
// scope, records it again, and an error recorded meanwhile stays. Released, a flush clears it as any other.
TEST_F(ErrorsTest, AHeldStopComesBackAfterTheFlushOrScopeOfNestedWork) {
    rw_error_hold_stop(0);
    ScopeExit released([] { rw_error_release_stop(0); });
    rw_error_reset();
    EXPECT_EQ(rw_error_lowest_class(), 0);
    rw_error_flush();
    EXPECT_EQ(rw_error_lowest_class(), static_cast<int>(ErrorClass::stop_all));
    {
        const rw_error_scope work;
        EXPECT_EQ(rw_error_lowest_class(), 0);
    }
    EXPECT_EQ(rw_error_lowest_class(), static_cast<int>(ErrorClass::stop_all));
    rw_error_raise(rw_error(ErrorContext::general, RwMessage::write_error));
    { const rw_error_scope work; }
    EXPECT_EQ(rw_error_lowest_class(), static_cast<int>(ErrorClass::error));
    released.dismiss();
    rw_error_release_stop(0);
    rw_error_flush();
    EXPECT_EQ(rw_error_lowest_class(), 0);
}

}  // namespace
}  // namespace kov
