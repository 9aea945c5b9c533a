#include "menus/status_bar/status_bar.h"

#include <gmock/gmock.h>

#include <chrono>

#include <kov/keys.h>
#include <kov/status_line.h>

#include "screen/keys/key_reader.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

class StatusBar : public SessionTest {
protected:
    static std::pair<int, int> columns(int index) {
        const SectionColumns range = menu_sb_section_range(index).value();
        return {range.first, range.last};
    }

    std::string shown() {
        sm_flush();
        return terminal.status_line();
    }
};

TEST_F(StatusBar, SectionsArePackedFromTheRight) {
    EXPECT_EQ(columns(0), std::pair(0, 78));
    EXPECT_EQ(sm_sb_insert(0, SBS_TEXT, 10), 1);
    EXPECT_EQ(sm_sb_insert(1, SBS_TEXT, 4), 1);
    EXPECT_EQ(columns(0), std::pair(0, 64));
    EXPECT_EQ(columns(2), std::pair(69, 78));

    sm_d_msg_line("message", 7);
    sm_sb_settext(1, "too long");
    sm_sb_settext(2, "ok");
    EXPECT_EQ(shown(), "message" + std::string(58, ' ') + "too ok");
    EXPECT_STREQ(sm_sb_gettext(2), "ok");
    EXPECT_EQ(sm_sb_delete(99), 2);
    EXPECT_EQ(shown(), "message" + std::string(68, ' ') + "too");
}

TEST_F(StatusBar, RefusesWhatCannotBeLaidOut) {
    EXPECT_EQ(sm_sb_delete(-1), -1);
    EXPECT_EQ(sm_sb_insert(0, SBS_OVERLAY, -5), 1);
    for (const auto& [kind, width] :
         {std::pair<int, int>(SBS_MSGLINE, 1), {SBS_OVERLAY, 3}, {SBS_TEXT, -1}, {9, 1}, {-1, 1}}) {
        EXPECT_EQ(sm_sb_insert(0, kind, width), -1) << kind;
    }
    for (int index = 2; index < 255; ++index) {
        ASSERT_EQ(sm_sb_insert(0, SBS_TEXT, INT32_MAX), index);
        sm_sb_settext(index, "wider than the line");
    }
    EXPECT_EQ(sm_sb_insert(0, SBS_TEXT, 1), -1);
    EXPECT_EQ(sm_sb_gettext(255), nullptr);
}

TEST_F(StatusBar, PoppingBringsBackTextsAndTheInsertMode) {
    sm_sb_insert(0, SBS_TEXT, 4);
    sm_sb_insert(0, SBS_OVERLAY, 0);
    sm_sb_settext(1, "kept");
    sm_sb_push();
    inp_toggle_insert_mode();
    EXPECT_EQ(shown(), "");
    sm_sb_pop();
    sm_sb_pop();
    EXPECT_THAT(shown(), testing::EndsWith("keptOVR"));
}

TEST_F(StatusBar, ClocksRunWhileTheUserIsIdle) {
    sm_sb_insert(0, SBS_SYSTEM_TIME, 10);
    sm_sb_insert(0, SBS_ELAPSED_TIME, 10);
    sm_sb_insert(0, SBS_SYSTEM_TIME, 10);
    sm_sb_format(3, "n[%0h]");
    terminal.pause(11).press(XMIT);
    EXPECT_EQ(sm_getkey(), XMIT);
    EXPECT_THAT(sm_sb_gettext(1), testing::MatchesRegex("1?[0-9]:[0-5][0-9][AP]M"));
    EXPECT_THAT(sm_sb_gettext(2), testing::MatchesRegex("00:00:[0-5][0-9]"));
    EXPECT_THAT(sm_sb_gettext(3), testing::MatchesRegex("\\[[0-2][0-9]\\]"));
}

// The timer goes by the clock, not by the time since the last key: typing faster than a key a second, the user still
// sees the time go on.
TEST_F(StatusBar, ClocksGoOnWhileTheUserTypes) {
    sm_sb_insert(0, SBS_ELAPSED_TIME, 10);
    sm_sb_settext(1, "none");
    constexpr int keys = 8;
    for (int key = 0; key < keys; ++key) terminal.pause(5).press('a');
    for (int key = 0; key < keys; ++key) EXPECT_EQ(sm_getkey(), 'a');
    EXPECT_THAT(sm_sb_gettext(1), testing::MatchesRegex("00:00:[0-5][0-9]"));
}

// The times are written just past the turn of a second, so that the second shown is the new one: this second's turn
// while that is still ahead, else the next's. Before, a wait begun in the first moments of a second aimed at the turn
// after, and the second just begun was never shown.
TEST_F(StatusBar, TimesChangeJustPastTheTurnOfTheSecondAhead) {
    using std::chrono::milliseconds;
    constexpr milliseconds turn{1'767'225'600'000};
    struct Case {
        milliseconds into;
        milliseconds wait;
    };
    for (const auto& [into, wait] :
         {Case{milliseconds{0}, milliseconds{15}}, Case{milliseconds{5}, milliseconds{10}},
          Case{milliseconds{14}, milliseconds{1}}, Case{milliseconds{15}, milliseconds{1000}},
          Case{milliseconds{500}, milliseconds{515}}, Case{milliseconds{999}, milliseconds{16}}}) {
        EXPECT_EQ(menu_sb_until_times_change(turn + into).count(), wait.count()) << into.count() << " ms past the turn";
    }
}

}  // namespace
}  // namespace kov::test
