#pragma once

#include <gtest/gtest.h>

#include "support/session.h"

namespace kov::test {

// A running screen manager on the character display:
//
//     TEST_F(SessionTest, Example) {
//         terminal.type("abc").press(TAB).then([&] { EXPECT_EQ(terminal.line(0), "abc"); }).press(XMIT);
//         EXPECT_EQ(sm_input(IN_AUTO), XMIT);
//         EXPECT_TRUE(messages.empty());
//     }
class SessionTest : public testing::Test, public Session {
protected:
    using Session::Session;
};

// The same with a display hook that records its notices.
class NoticeSessionTest : public SessionTest {
protected:
    NoticeSessionTest() : SessionTest(Display::notices) {}
};

}  // namespace kov::test
