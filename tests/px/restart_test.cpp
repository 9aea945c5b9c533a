#include <kov/dialogue.h>
#include <kov/menus.h>

#include "px/input/queue.h"
#include "px/presentation_test.h"
#include "runtime/display_hook.h"
#include "screen/dialogs/dialog_requests.h"

namespace kov::test {
namespace {

using Restart = PresentationTest;

constexpr std::string_view one_field = R"(
title = "Orders"
field = [{name = "a", type = "single_line_text", line = 1, column = 1, length = 8}]
)";

// A host may stop the screen manager and start it again in one process.
TEST_F(Restart, ANewStartSeesNoWindowKeyOrMessageOfTheLast) {
    open_form(one_field);
    px_sync();
    px_inq_put('x');
    const MessageRequest message{.text = "left over"};
    send_notice(PX_EV_MSG_SHOW, 0, &message);

    sm_jresetcrt();
    EXPECT_EQ(form_windows, 0) << "the window of the closed screen is destroyed at the stop";
    EXPECT_TRUE(px_inq_empty());

    sm_mncrinit6();
    sm_jinitcrt("");
    sent.clear();
    px_sync();
    EXPECT_EQ(times_sent(PX_OP_FORM_DESTROY), 0);
    EXPECT_TRUE(message_boxes.empty());

    open_form(one_field);
    px_sync();
    EXPECT_EQ(form_windows, 1);
    EXPECT_TRUE(form_window().visible);
}

}  // namespace
}  // namespace kov::test
