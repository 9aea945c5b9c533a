#include "screen/messages/status_line.h"

#include <gmock/gmock.h>

#include <kov/cursor.h>
#include <kov/keys.h>

#include "kpl/functions/registry.h"
#include "runtime/display_hook.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::Contains;
using testing::EndsWith;

constexpr const char* two_fields = R"(
    status_line_text = "Screen text"
    field = [{name = "who", line = 0, column = 0, length = 5, text = "Ann", status_line_text = "Hello :who, %KXMIT saves"},
             {line = 1, column = 3, length = 5}])";

class StatusLineTest : public SessionTest {
protected:
    std::string shown() {
        scr_status_redraw();
        sm_flush();
        return terminal.status_line();
    }
};

TEST_F(StatusLineTest, TheMostImportantTextShows) {
    sm_setbkstat("Background", WHITE);
    EXPECT_EQ(shown(), "Background");
    open_screen(two_fields);
    EXPECT_EQ(shown(), "Hello Ann, Ctrl T saves");
    sm_gofield(2);
    EXPECT_EQ(shown(), "Screen text");
    sm_setstatus(1);
    EXPECT_EQ(shown(), "Please wait...");
    sm_d_msg_line("%BMessage", RED);
    EXPECT_EQ(shown(), "Message");
    EXPECT_EQ(terminal.bells, 1);
    sm_d_msg_line("", 0);
    sm_setstatus(0);
    EXPECT_EQ(shown(), "Screen text");
}

TEST_F(StatusLineTest, BusyTextGivesWayWhileAKeyIsAwaited) {
    sm_setstatus(1);
    terminal.then([&] { EXPECT_EQ(terminal.status_line(), "Ready"); }).press(XMIT);
    sm_getkey();
    EXPECT_EQ(terminal.status_line(), "Please wait...");
}

TEST_F(StatusLineTest, DelayCursorRestoresTheStateOfItsFirstCall) {
    sm_delay_cursor(delay_cursor_on);
    sm_delay_cursor(delay_cursor_on);
    EXPECT_TRUE(scr_status_is_busy());
    EXPECT_EQ(sm_delay_cursor(delay_cursor_off), delay_cursor_on);
    EXPECT_FALSE(scr_status_is_busy());
}

TEST_F(StatusLineTest, WriterBreaksLinesAtBlanksAndBreaks) {
    StatusLine line = scr_status_write("one two three%Nfour", 0, 9, 0, StatusLayout::plain);
    EXPECT_EQ(line.length, 7);
    EXPECT_FALSE(line.ended_at_break);
    line = scr_status_write(line.rest, 0, 9, 0, StatusLayout::plain);
    EXPECT_TRUE(line.ended_at_break);
    EXPECT_EQ(line.rest, "four");
    EXPECT_EQ(scr_status_write(std::string(999, 'x'), 250, 900, 0, StatusLayout::plain).length, 6);
}

TEST_F(StatusLineTest, PositionDisplayFollowsTheCursorAndGivesTheHookBack) {
    const auto own = +[] { return 0; };
    install_single_hook(HookKind::key_timeout, hook_row("own", own, 9));
    open_screen(two_fields);
    sm_c_vis(1);
    sm_c_vis(1);
    sm_gofield(2);
    sm_keyhit(10);
    EXPECT_THAT(terminal.status_line(), EndsWith("  2,  4"));
    sm_c_vis(0);
    EXPECT_EQ(shown(), "Screen text");
    EXPECT_STREQ(single_hook(HookKind::key_timeout)->name, "own");
}

using StatusLineNotices = NoticeSessionTest;

TEST_F(StatusLineNotices, AMessageIsSentAgainAsNewsOnAnotherScreen) {
    open_screen(two_fields, "first");
    sm_d_msg_line("Saved", WHITE);
    EXPECT_EQ(notices.back(), (SentNotice{PX_EV_STATUS_TEXT.code, 0}));
    notices.clear();
    open_screen(two_fields, "second");
    EXPECT_THAT(notices, Contains(SentNotice{PX_EV_STATUS_TEXT.code, 1}));
}

TEST_F(StatusLineNotices, OnlyKeysThatStartWorkBringTheBusyCursorBack) {
    sm_delay_cursor(delay_cursor_on);
    notices.clear();
    terminal.press({'a', LARR, XMIT});
    for (int count = 0; count < 3; ++count) sm_getkey();
    EXPECT_EQ(std::ranges::count(notices, SentNotice{PX_EV_BUSY_CURSOR.code, delay_cursor_show}), 1);
}

}  // namespace
}  // namespace kov::test
