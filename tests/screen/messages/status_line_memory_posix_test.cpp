// Memory running out at each allocation in turn as the status line shows a text with the values of fields.
#include <gmock/gmock.h>

#include <optional>
#include <string>

#include <kov/cursor.h>
#include <kov/messages.h>
#include <kov/screens.h>

#include "runtime/boundary.h"
#include "screen/messages/status_line.h"
#include "support/allocation/failing_allocator.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

class StatusLineMemory : public SessionTest {};

// The text is never shown with the names of the values it asks for: memory running out is told, the line keeps what
// it showed, and the next redraw once memory is back shows the text with its values.
TEST_F(StatusLineMemory, ATextWhoseValuesCannotBeFilledInIsNotShown) {
    open_screen(R"(
        status_line_text = "Screen text"
        field = [{name = "who", line = 0, column = 0, length = 5, text = "Ann", status_line_text = "Hello :who"},
                 {line = 1, column = 3, length = 5}])");
    const auto shown = [this] {
        sm_flush();
        return terminal.status_line();
    };
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        ASSERT_EQ(sm_gofield(2), 0);
        scr_status_redraw();
        ASSERT_EQ(shown(), "Screen text");
        ASSERT_EQ(sm_gofield(1), 0);
        messages.clear();

        fail_allocation(allocation);
        rt_boundary([] { scr_status_redraw(); });
        const bool failed = stop_failing_allocations();
        EXPECT_NE(shown(), "Hello :who");
        if (!failed) {
            EXPECT_EQ(shown(), "Hello Ann");
            EXPECT_GT(allocation, 1) << "memory ran out";
            break;
        }
        EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(SM_MALLOC)));
        scr_status_redraw();
        EXPECT_EQ(shown(), "Hello Ann");
    }
}

// A message that memory does not let it copy leaves none: never the one it was to replace, which would tell the user
// something that no longer holds.
TEST_F(StatusLineMemory, AMessageThatCannotBeCopiedLeavesNone) {
    open_screen(R"(
        status_line_text = "Screen text"
        field = [{line = 0, column = 0, length = 5}])");
    const auto shown = [this] {
        sm_flush();
        return terminal.status_line();
    };
    int left_none = 0;
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        sm_d_msg_line("Saving the order, please wait", 0);
        ASSERT_EQ(shown(), "Saving the order, please wait");
        messages.clear();

        fail_allocation(allocation);
        sm_d_msg_line("The order has been saved", 0);
        const bool failed = stop_failing_allocations();
        if (!failed) {
            EXPECT_EQ(shown(), "The order has been saved");
            break;
        }
        EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(SM_MALLOC)));
        const std::optional<StatusMessage> message = scr_status_text_get();
        if (!message) {
            ++left_none;
            EXPECT_EQ(shown(), "Screen text") << "at once";
        }
        scr_status_redraw();
        EXPECT_EQ(shown(), message ? "The order has been saved" : "Screen text");
        EXPECT_NE(shown(), "Saving the order, please wait");
    }
    EXPECT_GT(left_none, 0);
}

}  // namespace
}  // namespace kov::test
