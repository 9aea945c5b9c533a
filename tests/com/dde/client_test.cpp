// Two programs on one desktop: "beta" links the fields of its screen "watch" to items of "orders" in "alpha".
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "com/dde/dde_fixture.h"
#include "com/dde/held_server.h"
#include "support/called_from.h"

namespace kov::test {
namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;

// How long the program waits for a partner's answer.
constexpr auto transaction_timeout = 5s;

class DdeClient : public DdeTest {
protected:
    DdeClient() {
        add_screen("orders", orders_screen);
        add_screen("report", report_screen);
        add_screen("watch", watch_screen);
    }

    // Both programs, with "alpha" in front. False when either does not start.
    bool start_both(const std::string& beta_sections = "", const std::string& alpha_sections = "") {
        beta = start("beta", "watch", beta_sections);
        alpha = start("alpha", "orders", alpha_sections);
        watch = beta ? client.connect("beta", "watch") : nullptr;
        orders = alpha ? client.connect("alpha", "orders") : nullptr;
        return watch && orders;
    }

    // Runs a procedure of "watch" and waits for the title that it reports.
    ::testing::AssertionResult run_in_beta(std::string_view procedure, std::string_view reported) {
        if (client.execute(watch, "^" + std::string(procedure)) && text_becomes(beta, reported))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "beta's title: " << window_text(beta);
    }

    // Each part of a link's work is a step of its own, so that the programs are idle between them.
    bool link_all() {
        return run_in_beta("link_hot", "hot 1") && run_in_beta("link_warm", "warm 1") &&
               run_in_beta("link_cold", "cold 1");
    }

    static std::optional<std::string> in_beta(std::string_view field) {
        return dde_message_request("beta", "watch", field, CF_TEXT);
    }
    static std::optional<std::string> in_alpha(std::string_view field) {
        return dde_message_request("alpha", "orders", field, CF_TEXT);
    }

    HWND alpha = nullptr;
    HWND beta = nullptr;
    HCONV watch = nullptr;
    HCONV orders = nullptr;
};

TEST_F(DdeClient, HotWarmAndColdLinksEachTakeTheirOwnShareOfChanges) {
    ASSERT_TRUE(start_both());
    ASSERT_TRUE(link_all());
    EXPECT_EQ(in_beta("hot_copy"), "Byron\r\n\0"s);
    EXPECT_EQ(in_beta("warm_list"), "one\r\ntwo\r\nthree\r\n\0"s);
    EXPECT_EQ(in_beta("cold_copy"), "Byron\r\n\0"s);

    // Typing in alpha's field reaches the hot link at once.
    type_text("ada ");
    ASSERT_TRUE(wait_until([&] { return in_alpha("customer") != "Byron\r\n\0"s; }));
    EXPECT_TRUE(wait_until([&] { return in_beta("hot_copy") == in_alpha("customer"); })) << *in_beta("hot_copy");
    EXPECT_EQ(in_beta("cold_copy"), "Byron\r\n\0"s);

    // The warm link only tells, and selects the occurrence of its group.
    ASSERT_TRUE(client.poke(orders, "lines", "uno\r\ndos\r\ntres"));
    EXPECT_TRUE(wait_until([&] { return status_line(beta) == "New data available for watch on warm_list"; }))
        << status_line(beta);
    EXPECT_EQ(in_beta("warm_list"), "one\r\ntwo\r\nthree\r\n\0"s);
    EXPECT_TRUE(run_in_beta("selected", "selected 1"));

    // A request reads once more.
    EXPECT_TRUE(run_in_beta("request", "requested 1"));
    EXPECT_EQ(in_beta("cold_copy"), in_alpha("customer"));
}

// A request for a field that has no link asks nothing and says so.
TEST_F(DdeClient, ARequestForAFieldWithoutALinkSaysSo) {
    ASSERT_TRUE(start_both());
    ASSERT_TRUE(client.execute(watch, "^request"));
    HWND box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = window_of(0, "#32770")) != nullptr; }));
    std::string text;
    for (const HWND line : child_windows(box, "Static")) text += window_text(line);
    EXPECT_NE(text.find("Unknown transaction type!"), std::string::npos) << text;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(text_becomes(beta, "requested 0")) << window_text(beta);
    EXPECT_EQ(in_beta("cold_copy"), "\r\n\0"s);
}

// Of a screen open twice, the lower one's field is linked.
TEST_F(DdeClient, AScreenOpenTwiceLinksTheLowerOnesField) {
    ASSERT_TRUE(start_both());
    ASSERT_TRUE(run_in_beta("open_again", "again 0"));
    ASSERT_TRUE(run_in_beta("link_hot", "hot 1"));
    EXPECT_EQ(in_beta("hot_copy"), "\r\n\0"s);
    ASSERT_TRUE(run_in_beta("close_again", "closed 0"));
    EXPECT_EQ(in_beta("hot_copy"), "Byron\r\n\0"s);
}

TEST_F(DdeClient, PokesAndCommandsGoOverTheLinksConversation) {
    ASSERT_TRUE(start_both());
    EXPECT_TRUE(run_in_beta("poke", "poked 0"));  // no link has opened a conversation yet
    ASSERT_TRUE(run_in_beta("link_hot", "hot 1"));
    EXPECT_TRUE(run_in_beta("poke", "poked 1"));
    EXPECT_EQ(in_alpha("status"), "poked\r\n\0"s);
    EXPECT_TRUE(run_in_beta("exec", "executed 1"));
    EXPECT_TRUE(wait_until([&] { return in_alpha("status") == "executed\r\n\0"s; }));

    // A topic that is not open is opened, "&" as a window.
    EXPECT_TRUE(run_in_beta("open_report", "opened 1"));
    EXPECT_TRUE(shows(alpha, "Report"));
    EXPECT_EQ(in_beta("cold_copy"), "42\r\n\0"s);
}

TEST_F(DdeClient, ADisconnectedFieldNoLongerFollows) {
    ASSERT_TRUE(start_both());
    ASSERT_TRUE(run_in_beta("link_hot", "hot 1"));
    ASSERT_TRUE(run_in_beta("unlink", "unlinked 1"));
    ASSERT_TRUE(client.poke(orders, "customer", "Grace"));
    // Once the poke's own advise would have arrived, beta is asked something that comes after it.
    ASSERT_TRUE(link_all());
    EXPECT_EQ(in_beta("cold_copy"), "Grace\r\n\0"s);
    ASSERT_TRUE(run_in_beta("unlink", "unlinked 1"));
    ASSERT_TRUE(client.poke(orders, "customer", "Hopper"));
    ASSERT_TRUE(run_in_beta("request", "requested 1"));
    EXPECT_EQ(in_beta("cold_copy"), "Hopper\r\n\0"s);
    EXPECT_EQ(in_beta("hot_copy"), "Grace\r\n\0"s);
}

TEST_F(DdeClient, EachFieldKeepsItsOwnLinkToAnItemAndItsLatestType) {
    ASSERT_TRUE(start_both());
    ASSERT_TRUE(run_in_beta("link_hot", "hot 1"));
    ASSERT_TRUE(run_in_beta("link_second", "second 1"));
    // Ending one field's link leaves the other field's link to the same item.
    ASSERT_TRUE(run_in_beta("unlink", "unlinked 1"));
    ASSERT_TRUE(client.poke(orders, "customer", "Grace"));
    EXPECT_TRUE(wait_until([&] { return in_beta("cold_copy") == "Grace\r\n\0"s; })) << *in_beta("cold_copy");
    EXPECT_EQ(in_beta("hot_copy"), "Byron\r\n\0"s);

    // Linked again, warm, the field is told of changes and no longer takes them.
    ASSERT_TRUE(run_in_beta("rewarm_second", "rewarm 1"));
    ASSERT_TRUE(client.poke(orders, "customer", "Hopper"));
    EXPECT_TRUE(wait_until([&] { return status_line(beta) == "New data available for watch on cold_copy"; }))
        << status_line(beta);
    EXPECT_EQ(in_beta("cold_copy"), "Grace\r\n\0"s);
}

// Links to one topic made one after the other, with only work that takes in no messages in between, each read their
// item: the first time, and each time after. A server may acknowledge a request once more after its data, as Wine's
// management library does: before, the next transaction took that for its own answer, and the fields after the first
// were left empty.
TEST_F(DdeClient, LinksMadeOneAfterTheOtherEachReadTheirItem) {
    ASSERT_TRUE(start_both());
    ASSERT_TRUE(client.poke(orders, "status", "set"));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(client.poke(orders, "customer", "Ada " + std::to_string(round)));
        ASSERT_TRUE(run_in_beta("link_two", "two 111"));
        EXPECT_EQ(in_beta("hot_copy"), "Ada " + std::to_string(round) + "\r\n\0"s);
        EXPECT_EQ(in_beta("warm_list"), "one\r\ntwo\r\nthree\r\n\0"s);
        EXPECT_EQ(in_beta("cold_copy"), "set\r\n\0"s);
        ASSERT_TRUE(run_in_beta("clear", "cleared"));
    }
}

// A new place or style makes the field's window again; the field stays linked.
TEST_F(DdeClient, AFieldWhoseWindowIsMadeAgainFollowsOn) {
    ASSERT_TRUE(start_both());
    ASSERT_TRUE(run_in_beta("link_hot", "hot 1"));
    ASSERT_TRUE(run_in_beta("move", "moved"));
    ASSERT_TRUE(client.poke(orders, "customer", "Grace"));
    EXPECT_TRUE(wait_until([&] { return in_beta("hot_copy") == "Grace\r\n\0"s; })) << *in_beta("hot_copy");
}

// A server keeps one advise loop for a conversation and item, whose latest start decides whether it carries data.
TEST_F(DdeClient, HotAndWarmFieldsOfOneItemEachGetWhatTheirLinkAsks) {
    ASSERT_TRUE(start_both());
    // Warm, then hot: the warm field is told of the data that the hot field takes.
    ASSERT_TRUE(run_in_beta("rewarm_second", "rewarm 1"));
    ASSERT_TRUE(run_in_beta("link_hot", "hot 1"));
    ASSERT_TRUE(client.poke(orders, "customer", "Grace"));
    EXPECT_TRUE(wait_until([&] { return in_beta("hot_copy") == "Grace\r\n\0"s; })) << *in_beta("hot_copy");
    EXPECT_TRUE(wait_until([&] { return status_line(beta) == "New data available for watch on cold_copy"; }))
        << status_line(beta);
    EXPECT_EQ(in_beta("cold_copy"), "Byron\r\n\0"s);

    // Hot, then warm again: the hot field still follows.
    ASSERT_TRUE(run_in_beta("rewarm_second", "rewarm 1"));
    EXPECT_EQ(in_beta("cold_copy"), "Grace\r\n\0"s);
    ASSERT_TRUE(client.poke(orders, "customer", "Hopper"));
    EXPECT_TRUE(wait_until([&] { return in_beta("hot_copy") == "Hopper\r\n\0"s; })) << *in_beta("hot_copy");
    EXPECT_EQ(in_beta("cold_copy"), "Grace\r\n\0"s);
}

TEST_F(DdeClient, SwitchesInTheIniFileAndTheFunctionsRefuseAndIgnore) {
    ASSERT_TRUE(start_both("[Corvane Dde]\nDdeClient=Off\n"));
    ASSERT_TRUE(run_in_beta("link_hot", "hot 1"));
    EXPECT_EQ(in_beta("hot_copy"), "\r\n\0"s);
    // A poke that nothing takes is refused, not acknowledged.
    EXPECT_FALSE(dde_message_poke("beta", "watch", "cold_copy", "Curie"s + '\0'));
    ASSERT_TRUE(run_in_beta("client_on", "on 0"));
    EXPECT_TRUE(dde_message_poke("beta", "watch", "cold_copy", "Curie"s + '\0'));
    EXPECT_EQ(in_beta("cold_copy"), "Curie\r\n\0"s);
    ASSERT_TRUE(client.poke(orders, "customer", "Lovelace"));
    EXPECT_TRUE(wait_until([&] { return in_beta("hot_copy") == "Lovelace\r\n\0"s; }));
    ASSERT_TRUE(run_in_beta("client_off", "off 0"));
    ASSERT_TRUE(client.poke(orders, "customer", "Noether"));
    ASSERT_TRUE(run_in_beta("link_hot", "hot 1"));
    EXPECT_EQ(in_beta("hot_copy"), "Lovelace\r\n\0"s);

    ASSERT_TRUE(run_in_beta("server_off", "server off 0"));
    EXPECT_EQ(in_beta("hot_copy"), std::nullopt);
    ASSERT_TRUE(run_in_beta("server_on", "server on 0"));
    EXPECT_EQ(in_beta("hot_copy"), "Lovelace\r\n\0"s);
}

TEST_F(DdeClient, AServerSwitchedOffInTheIniFileTakesNoConversation) {
    const HWND off = start("alpha", "orders", "[Corvane DDE]\nDdeServer=off\n");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(client.connect("alpha", "orders"), nullptr);
}

TEST_F(DdeClient, APastedLinkIsKeptInTheIniFileAndMadeAgainWithTheWindow) {
    ASSERT_TRUE(start_both());
    // A link that an earlier program left on the clipboard is not the one copied now.
    ASSERT_TRUE(OpenClipboard(nullptr) && EmptyClipboard() && CloseClipboard());
    ASSERT_TRUE(client.execute(orders, "^copy"));
    // Copied once the program no longer holds the clipboard open.
    ASSERT_TRUE(wait_until([&] {
        return IsClipboardFormatAvailable(RegisterClipboardFormatA("Link")) && OpenClipboard(nullptr) &&
               CloseClipboard();
    }));
    ASSERT_TRUE(run_in_beta("paste", "pasted 1"));
    EXPECT_TRUE(wait_until([&] { return in_beta("hot_copy") == "Byron\r\n\0"s; }));
    EXPECT_NE(ini_text("beta").find("watch!hot_copy=alpha|orders!customer"), std::string::npos) << ini_text("beta");

    ASSERT_TRUE(run_in_beta("reopen", "reopened"));
    ASSERT_TRUE(client.poke(orders, "customer", "Turing"));
    EXPECT_TRUE(wait_until([&] { return in_beta("hot_copy") == "Turing\r\n\0"s; }));
}

// A peer that is gone leaves no conversation to use; one started again is linked anew.
TEST_F(DdeClient, APeerThatExitsLeavesNoConversationToUse) {
    ASSERT_TRUE(start_both());
    ASSERT_TRUE(link_all());
    stop_program(1);
    EXPECT_TRUE(run_in_beta("exec", "executed 0"));
    EXPECT_TRUE(run_in_beta("poke", "poked 0"));
    EXPECT_TRUE(run_in_beta("request", "requested 0"));

    alpha = start("alpha", "orders");
    ASSERT_NE(alpha, nullptr);
    ASSERT_TRUE(run_in_beta("link_second", "second 1"));
    EXPECT_EQ(in_beta("cold_copy"), "Byron\r\n\0"s);
    EXPECT_TRUE(run_in_beta("poke", "poked 1"));
    EXPECT_TRUE(run_in_beta("unlink", "unlinked 1"));
}

// A peer that exits ends its conversations: the links to it are broken as when it stops.
TEST_F(DdeClient, APeerThatEndsItsConversationsBreaksTheLinks) {
    ASSERT_TRUE(start_both());
    ASSERT_TRUE(link_all());
    ASSERT_TRUE(client.execute(orders, "^quit"));
    ASSERT_TRUE(ended(1));
    EXPECT_TRUE(run_in_beta("request", "requested 0"));
    EXPECT_EQ(status_line(beta), "The DDE link to alpha|orders is broken");
    EXPECT_TRUE(run_in_beta("poke", "poked 0"));
    EXPECT_TRUE(run_in_beta("exec", "executed 0"));
}

// "relay" of "beta", whose field follows the slow peer's "ready" from the moment it opens; "entries" notes each time
// it is entered.
const std::string relay_screen =
    entry_screen("Relay", R"({name = "ready_copy", type = "single_line_text", line = 1, column = 1, length = 12},
         {name = "entries", type = "single_line_text", line = 2, column = 1, length = 12})",
                 R"(    if !(flags & K_EXPOSE)
        entries = entries ## "x"
        call sm_dde_client_connect_hot("slow", "prices", "ready", "ready_copy")
)");

// "sender" of "beta", which pokes the slow peer and sends it a command when it opens; "results" holds their results.
const std::string sender_screen =
    entry_screen("Sender", R"({name = "results", type = "single_line_text", line = 1, column = 1, length = 12})",
                 R"(    if !(flags & K_EXPOSE)
        results = sm_dde_poke("slow", "prices", "price", "from entry") ## sm_dde_execute("slow", "prices", "[go]")
)");

// "senders" of "beta", which pokes the slow peer's topics "first" and "prices" and sends each a command when it opens.
const std::string senders_screen =
    entry_screen("Senders", R"({name = "results", type = "single_line_text", line = 1, column = 1, length = 12})",
                 R"(    if !(flags & K_EXPOSE)
        results = sm_dde_poke("slow", "first", "price", "to first") ## sm_dde_execute("slow", "first", "[first]") \
            ## sm_dde_poke("slow", "prices", "price", "to prices") ## sm_dde_execute("slow", "prices", "[prices]")
)");

// Beta beside a peer that answers a pasted link's request only when the test says so.
class DdeSlowPeer : public DdeClient {
protected:
    DdeSlowPeer() {
        add_screen("relay", relay_screen);
        add_screen("sender", sender_screen);
        add_screen("senders", senders_screen);
    }

    bool start_beta() {
        beta = start("beta", "watch");
        watch = beta ? client.connect("beta", "watch") : nullptr;
        return watch != nullptr;
    }

    // Pastes a link to the peer's "held" into "hot_copy"; true once the peer holds its request.
    bool paste_held(std::string_view topic = "prices") {
        // The clipboard may still be held for a moment after a program's last use of it.
        return wait_until([&] { return peer.offer_link(topic, "held"); }) && client.execute(watch, "^paste") &&
               wait_until([&] { return peer.held() == std::vector<std::string>{"held"}; });
    }

    // Beta, with "hot_copy" following the peer's "price" and "cold_copy" its "ready".
    bool follow_price_and_ready() {
        if (!start_beta()) return false;
        peer.serve("price", "10");
        return run_in_beta("follow_price", "price 1") && run_in_beta("follow_ready", "follow 1");
    }

    // Beta following the peer's "price" and "ready", after a poke of the price that failed: the peer holds pokes and
    // owes that one its answer.
    ::testing::AssertionResult after_a_poke_left_unanswered() {
        if (!follow_price_and_ready()) return ::testing::AssertionFailure() << "beta follows no price";
        peer.hold_pokes();
        return run_in_beta("poke_slow", "poked slow 0");
    }

    // After that poke's answer came late or never: a request of the price and the next poke of it take their own
    // answers at once, and "hot_copy" still follows the price.
    void later_request_and_poke_answered(CalledFrom = {}) {
        ASSERT_TRUE(run_in_beta("request_price", "requested 1"));
        EXPECT_TRUE(run_in_beta("poke_slow", "poked slow 1"));
        EXPECT_TRUE(follows("hot_copy", "price", "11"));
    }

    // Answers the pasted request held by the peer at last; true once beta has taken the answer (it does before the
    // command that the test sends after it).
    bool answer_held_late() { return peer.answer("held", "late") && run_in_beta("client_on", "on 0"); }

    // Beta, with a link to the peer's "held" pasted into "hot_copy", its request held unanswered.
    bool start_with_held_paste() { return start_beta() && paste_held(); }

    // Has "watch" link "hot_copy" to the peer's held "price" without waiting for it; true once the request has timed
    // out and the peer holds the advise loop's start too.
    ::testing::AssertionResult follow_held_price() {
        if (client.execute_later(watch, "^follow_price") != 0 && wait_until([&] {
                return peer.held() == std::vector<std::string>{"price", "advise price"};
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the peer holds " << testing::PrintToString(peer.held());
    }

    // Beta, with a link to the peer's "held" pasted into "hot_copy" and answered in time, whose advise loop's start
    // was given up (a request made meanwhile waits out its time-out): the peer still holds it.
    ::testing::AssertionResult loop_start_given_up() {
        if (!start_with_held_paste() || !peer.answer("held", "on time") ||
            !wait_until([&] { return peer.held() == std::vector<std::string>{"advise held"}; })) {
            return ::testing::AssertionFailure() << "the peer holds " << testing::PrintToString(peer.held());
        }
        peer.serve("price", "10");
        return run_in_beta("request_price", "requested 1");
    }

    // After that, the loop accepted late and followed, and the link pasted again: the peer has answered its request
    // and holds the new start of its loop.
    ::testing::AssertionResult late_loop_started_again() {
        if (::testing::AssertionResult given_up = loop_start_given_up(); !given_up) return given_up;
        if (!peer.accept("held")) return ::testing::AssertionFailure() << "no loop start held";
        if (::testing::AssertionResult followed = follows("hot_copy", "held", "moved"); !followed) return followed;
        peer.hold("held");
        if (paste_held() && peer.answer("held", "again") &&
            wait_until([&] { return peer.held() == std::vector<std::string>{"advise held"}; })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the peer holds " << testing::PrintToString(peer.held());
    }

    // How long ago the program posted the transaction that the peer took last as `taken`. Its time-out runs from
    // then, so the time that the program and the test take before it, which a busy machine can make long, does not
    // count. Beyond any bound when the peer took none.
    std::chrono::milliseconds since_posted(std::string_view taken) const {
        const std::optional<DWORD> posted = peer.posted_at(taken);
        return posted ? std::chrono::milliseconds(GetTickCount() - *posted) : std::chrono::milliseconds::max();
    }

    // Whether the field comes to show `value`.
    ::testing::AssertionResult shows(std::string_view field, std::string_view value) {
        const std::string expected = std::string(value) + "\r\n\0"s;
        if (wait_until([&] { return in_beta(field) == expected; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << field << " holds " << in_beta(field).value_or("nothing");
    }

    // Whether the field takes the item's new value, sent to the one advise loop on it.
    ::testing::AssertionResult follows(std::string_view field, std::string_view item, std::string_view value) {
        if (peer.serve(item, value) != 1) return ::testing::AssertionFailure() << "no loop on " << item;
        return shows(field, value);
    }

    // Beta with a pasted request held by the peer, and a poke and a command asked for behind it by the entry code of
    // "sender", opened for a conversation; "watch" on top again.
    bool poke_and_command_behind_held_paste() {
        return start_with_held_paste() && client.connect("beta", "&sender") &&
               dde_message_request("beta", "sender", "results", CF_TEXT) == "11\r\n\0"s &&
               peer.received() == std::vector<std::string>{"request held"} && in_beta("hot_copy") == "\r\n\0"s;
    }
    const std::vector<std::string> poked_behind_held{"request held", "poke price=from entry", "execute [go]"};

    HeldDdeServer peer{"slow"};
};

// A pasted link's answer is written when it comes in time, and not once the link has ended.
TEST_F(DdeSlowPeer, ARequestAnsweredAfterItsLinkEndedWritesNothing) {
    ASSERT_TRUE(start_beta());
    ASSERT_TRUE(paste_held("first"));
    ASSERT_TRUE(peer.answer("held", "on time"));
    EXPECT_TRUE(shows("hot_copy", "on time"));

    ASSERT_TRUE(run_in_beta("link_ready", "ready 1"));  // keeps the conversation when the pasted link ends
    ASSERT_TRUE(paste_held());
    ASSERT_TRUE(run_in_beta("unlink", "unlinked 1"));
    ASSERT_TRUE(answer_held_late());
    EXPECT_EQ(in_beta("hot_copy"), "on time\r\n\0"s);
    EXPECT_EQ(in_beta("cold_copy"), "ready\r\n\0"s);
}

// The peer sends an item's changes while a link needs them, and no longer.
TEST_F(DdeSlowPeer, AnItemThatNoLinkNeedsAnyMoreIsStopped) {
    ASSERT_TRUE(follow_price_and_ready());
    ASSERT_EQ(peer.loops(), (std::vector<std::string>{"price", "ready"}));

    // One link ends; the other keeps the conversation and its own loop.
    ASSERT_TRUE(run_in_beta("unlink", "unlinked 1"));
    EXPECT_TRUE(wait_until([&] { return peer.loops() == std::vector<std::string>{"ready"}; }));
    EXPECT_EQ(peer.serve("price", "11"), 0);
    EXPECT_TRUE(follows("cold_copy", "ready", "go"));
    EXPECT_EQ(in_beta("hot_copy"), "10\r\n\0"s);

    // Linked again cold, the field needs no loop.
    ASSERT_TRUE(run_in_beta("link_ready", "ready 1"));
    EXPECT_TRUE(wait_until([&] { return peer.loops().empty(); }));
    EXPECT_EQ(peer.stopped(), (std::vector<std::string>{"price", "ready"}));
}

// A pasted link still waiting for its answer ends beside another link: its request is given up, its loop stopped, and
// the other link goes on.
TEST_F(DdeSlowPeer, APastedLinkThatEndsUnansweredStopsItsLoop) {
    ASSERT_TRUE(start_beta());
    ASSERT_TRUE(run_in_beta("follow_ready", "follow 1"));
    ASSERT_TRUE(paste_held());
    ASSERT_TRUE(run_in_beta("unlink", "unlinked 1"));
    EXPECT_TRUE(wait_until([&] { return peer.stopped() == std::vector<std::string>{"held"}; }));
    EXPECT_EQ(peer.held(), std::vector<std::string>{"held"});
    EXPECT_TRUE(follows("cold_copy", "ready", "go"));
}

// A screen that closes ends the links of its fields, and so their loops and conversation.
TEST_F(DdeSlowPeer, AScreenThatClosesEndsItsLinks) {
    ASSERT_TRUE(follow_price_and_ready());
    ASSERT_TRUE(run_in_beta("reopen", "reopened"));
    EXPECT_TRUE(wait_until([&] { return peer.loops().empty(); }));
    EXPECT_EQ(peer.serve("price", "11"), 0);
    EXPECT_EQ(in_beta("hot_copy"), "\r\n\0"s);
}

// A deleted field's link ends with it. The other field, renumbered and renamed to the deleted one's name, keeps its own
// link and takes nothing of the deleted one's item.
TEST_F(DdeSlowPeer, ADeletedFieldsLinkEndsWithIt) {
    ASSERT_TRUE(follow_price_and_ready());
    ASSERT_TRUE(run_in_beta("delete_first", "deleted 0"));
    EXPECT_TRUE(wait_until([&] { return peer.loops() == std::vector<std::string>{"ready"}; }));
    EXPECT_EQ(peer.serve("price", "11"), 0);
    EXPECT_TRUE(follows("hot_copy", "ready", "go"));
}

// A pasted link's transactions, answered in turn, leave its conversation to the links that come after: a link made
// while the pasted request is unanswered, and one made afterwards, get their values and follow.
TEST_F(DdeSlowPeer, APastedLinksConversationServesTheLinksAfterIt) {
    ASSERT_TRUE(start_with_held_paste());
    // The command runs after it is taken: the request is answered only once the link waits behind it.
    ASSERT_TRUE(client.execute(watch, "^follow_ready_told"));
    ASSERT_TRUE(text_becomes(beta, "following")) << window_text(beta);
    ASSERT_TRUE(peer.answer("held", "on time"));
    // The pasted link's loop is accepted as soon as it is asked for, within its time-out however slow the test runs.
    ASSERT_TRUE(wait_until([&] { return peer.accept("held"); }));
    ASSERT_TRUE(text_becomes(beta, "follow 1"));
    EXPECT_EQ(in_beta("cold_copy"), "ready\r\n\0"s);
    EXPECT_TRUE(shows("hot_copy", "on time"));

    // The pasted link follows.
    EXPECT_TRUE(follows("hot_copy", "held", "moved"));
    EXPECT_TRUE(follows("cold_copy", "ready", "go"));

    // Linked anew, the field follows its new item.
    peer.serve("price", "10");
    ASSERT_TRUE(run_in_beta("follow_price", "price 1"));
    EXPECT_EQ(in_beta("hot_copy"), "10\r\n\0"s);
    EXPECT_TRUE(follows("hot_copy", "price", "11"));
}

// Pasted links to one peer take their turns on its conversation. One that ends while the next waits behind it gives
// up its request, and the next is asked, gets its value and follows.
TEST_F(DdeSlowPeer, PastedLinksTakeTheirTurnsAndOneThatEndsLetsTheNextGo) {
    ASSERT_TRUE(start_with_held_paste());
    ASSERT_TRUE(wait_until([&] { return peer.offer_link("prices", "second"); }));
    ASSERT_TRUE(run_in_beta("paste_second", "second pasted 1"));
    EXPECT_EQ(peer.held(), std::vector<std::string>{"held"});

    ASSERT_TRUE(run_in_beta("unlink", "unlinked 1"));
    ASSERT_TRUE(wait_until([&] { return peer.held() == std::vector<std::string>{"held", "second"}; }));
    ASSERT_TRUE(peer.answer("second", "two"));
    EXPECT_TRUE(shows("cold_copy", "two"));
    ASSERT_TRUE(wait_until([&] { return peer.accept("second"); }));
    EXPECT_TRUE(follows("cold_copy", "second", "moved"));

    // The ended link's answer, come at last, goes nowhere.
    ASSERT_TRUE(answer_held_late());
    EXPECT_EQ(in_beta("hot_copy"), "\r\n\0"s);
    EXPECT_EQ(in_beta("cold_copy"), "moved\r\n\0"s);
}

// A peer that stops breaks the links to it: a request fails, and the status line tells. Once the peer is back, linking
// a field again makes the conversation again, and every link over it follows as before.
TEST_F(DdeSlowPeer, ALinkBrokenByItsPeerWorksOnceMadeAgain) {
    ASSERT_TRUE(follow_price_and_ready());
    peer.restart();
    EXPECT_TRUE(run_in_beta("request_price", "requested 0"));
    EXPECT_EQ(status_line(beta), "The DDE link to slow|prices is broken");

    peer.serve("price", "11");
    ASSERT_TRUE(run_in_beta("follow_price", "price 1"));
    EXPECT_EQ(in_beta("hot_copy"), "11\r\n\0"s);
    EXPECT_EQ(peer.serve("price", "12"), 1);
    EXPECT_EQ(peer.serve("ready", "go"), 1);
    EXPECT_TRUE(shows("hot_copy", "12"));
    EXPECT_TRUE(shows("cold_copy", "go"));
    EXPECT_TRUE(run_in_beta("request_price", "requested 1"));
}

// A peer that sends an item's last value and ends its conversation as it goes, while the program is busy: the value
// still reaches the field that follows the item, though the program, asked to poke, finds the peer gone before it has
// taken that value in; also from an advise loop that the management library has forgotten, which the program takes in
// itself. Before, the conversation was forgotten as it was found ended, and its last value then went to no field.
struct LastValue {
    const char* name;
    const char* item;
    bool forgotten;  // its loop's start was given up, and the peer accepted it later
};

class DdeLastValue : public DdeSlowPeer, public testing::WithParamInterface<LastValue> {
protected:
    // "hot_copy" follows the item.
    ::testing::AssertionResult followed(const LastValue& value) {
        if (!value.forgotten)
            return follow_price_and_ready() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
        if (::testing::AssertionResult given_up = loop_start_given_up(); !given_up) return given_up;
        if (!peer.accept(value.item)) return ::testing::AssertionFailure() << "no loop start held";
        return follows("hot_copy", value.item, "moved");
    }
};

TEST_P(DdeLastValue, OfAPeerThatEndsAndGoesWhileTheProgramIsBusyIsWritten) {
    ASSERT_TRUE(followed(GetParam()));
    ASSERT_TRUE(client.execute(watch, "^poke_slow_once_told"));
    // Beta takes no messages meanwhile, so it cannot be asked whether it works.
    ASSERT_TRUE(wait_until([] { return std::filesystem::exists("working"); }));
    ASSERT_EQ(peer.serve(GetParam().item, "last"), 1);
    peer.end_conversations();
    peer.restart();
    add_file("go", "");
    EXPECT_TRUE(text_becomes(beta, "poked slow 0"));
    EXPECT_EQ(status_line(beta), "The DDE link to slow|prices is broken");
    EXPECT_TRUE(shows("hot_copy", "last"));
}

INSTANTIATE_TEST_SUITE_P(Loops, DdeLastValue,
                         testing::Values(LastValue{"known", "price", false},
                                         LastValue{"forgotten_by_the_library", "held", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The answer to a pasted link's request that came in time is written, also when the peer ends its conversation and goes
// before the program has written it: here the answer comes while a link to another topic waits for its own, and the
// program finds the peer gone as the procedure then pokes it. Before, the answer went with the conversation.
TEST_F(DdeSlowPeer, APastedAnswerThatCameBeforeThePeerWentIsWritten) {
    ASSERT_TRUE(start_with_held_paste());
    ASSERT_NE(client.execute_later(watch, "^link_waited_then_poke"), 0u);
    ASSERT_TRUE(wait_until([&] { return peer.held() == std::vector<std::string>{"held", "waited"}; }));
    ASSERT_TRUE(peer.answer("held", "pasted"));
    ASSERT_TRUE(peer.answer("waited", "linked"));
    peer.end_conversations();
    peer.restart();
    add_file("go", "");
    EXPECT_TRUE(text_becomes(beta, "poked slow 10"));
    EXPECT_EQ(in_beta("cold_copy"), "linked\r\n\0"s);
    EXPECT_TRUE(shows("hot_copy", "pasted"));
}

// So is one that the peer sends right before it ends its conversation and goes while the program is busy, and that
// the program takes in only after it has found the peer gone, as the procedure pokes it. Before, the answer came for a
// transaction that the program had forgotten with the conversation.
TEST_F(DdeSlowPeer, APastedAnswerThatThePeerSentAsItWentIsWritten) {
    ASSERT_TRUE(start_with_held_paste());
    ASSERT_TRUE(client.execute(watch, "^poke_slow_once_told"));
    ASSERT_TRUE(wait_until([] { return std::filesystem::exists("working"); }));
    ASSERT_TRUE(peer.answer("held", "pasted"));
    peer.end_conversations();
    peer.restart();
    add_file("go", "");
    EXPECT_TRUE(text_becomes(beta, "poked slow 0"));
    EXPECT_TRUE(shows("hot_copy", "pasted"));
}

// A request that waits behind a pasted link's gets a newer answer than the pasted one, which is written later and
// must not replace it.
TEST_F(DdeSlowPeer, APastedAnswerNeverReplacesANewerOne) {
    ASSERT_TRUE(start_with_held_paste());
    ASSERT_TRUE(client.execute(watch, "^request_held"));
    ASSERT_TRUE(text_becomes(beta, "asking"));
    peer.serve("held", "new");
    ASSERT_TRUE(peer.answer("held", "old"));
    ASSERT_TRUE(text_becomes(beta, "requested 1"));
    // The pasted link starts its loop once its answer has been dealt with.
    ASSERT_TRUE(wait_until([&] { return peer.loops() == std::vector<std::string>{"held"}; }));
    ASSERT_TRUE(run_in_beta("client_on", "on 0"));
    EXPECT_EQ(in_beta("hot_copy"), "new\r\n\0"s);
    EXPECT_TRUE(follows("hot_copy", "held", "newer"));
}

// A link made inside a callback, where nothing can wait, takes its turn behind a pasted link's transactions: here by
// the entry code of a window opened for an incoming conversation.
TEST_F(DdeSlowPeer, ALinkMadeInsideACallbackTakesItsTurnBehindAPastedOne) {
    ASSERT_TRUE(start_with_held_paste());
    ASSERT_NE(client.connect("beta", "&relay"), nullptr);
    EXPECT_EQ(peer.held(), std::vector<std::string>{"held"});
    ASSERT_TRUE(peer.answer("held", "on time"));
    EXPECT_TRUE(shows("hot_copy", "on time"));
    ASSERT_TRUE(wait_until([&] { return peer.accept("held"); }));

    const auto relayed = [](std::string_view field) { return dde_message_request("beta", "relay", field, CF_TEXT); };
    EXPECT_TRUE(wait_until([&] { return relayed("ready_copy") == "ready\r\n\0"s; })) << *relayed("ready_copy");
    ASSERT_TRUE(wait_until([&] { return peer.loops() == std::vector<std::string>{"held", "ready"}; }));
    EXPECT_EQ(peer.serve("ready", "go"), 1);
    EXPECT_TRUE(wait_until([&] { return relayed("ready_copy") == "go\r\n\0"s; })) << *relayed("ready_copy");
    EXPECT_EQ(in_beta("hot_copy"), "on time\r\n\0"s);
    EXPECT_EQ(relayed("entries"), "x\r\n\0"s);
}

// Pokes and commands asked for inside a callback go in their turn too, and one asked for later goes after them.
TEST_F(DdeSlowPeer, PokesAndCommandsGoInTheOrderTheyWereAskedFor) {
    ASSERT_TRUE(start_with_held_paste());
    ASSERT_NE(client.connect("beta", "&sender"), nullptr);
    EXPECT_EQ(dde_message_request("beta", "sender", "results", CF_TEXT), "11\r\n\0"s);
    EXPECT_EQ(peer.received(), std::vector<std::string>{"request held"});

    // Reading "watch" brings its window up again, whose procedure the command runs.
    EXPECT_EQ(in_beta("hot_copy"), "\r\n\0"s);
    // The request is answered only once the later poke waits behind it too.
    ASSERT_TRUE(client.execute(watch, "^poke_slow_told"));
    ASSERT_TRUE(text_becomes(beta, "poking")) << window_text(beta);
    ASSERT_TRUE(peer.answer("held", "on time"));
    ASSERT_TRUE(wait_until([&] { return peer.accept("held"); }));
    ASSERT_TRUE(text_becomes(beta, "poked slow 1"));
    EXPECT_EQ(peer.received(), (std::vector<std::string>{"request held", "advise held", "poke price=from entry",
                                                         "execute [go]", "poke price=later"}));
    EXPECT_TRUE(shows("hot_copy", "on time"));
}

// A poke and a command asked for inside a callback still go when the conversation ends before their turn: here its
// last link ends, or the program exits, while the pasted request ahead of them is unanswered.
TEST_F(DdeSlowPeer, PokesAndCommandsWaitingWhenTheLinksEndStillGo) {
    ASSERT_TRUE(poke_and_command_behind_held_paste());
    ASSERT_TRUE(run_in_beta("unlink", "unlinked 1"));
    EXPECT_TRUE(wait_until([&] { return peer.received() == poked_behind_held; }))
        << testing::PrintToString(peer.received());
}

TEST_F(DdeSlowPeer, PokesAndCommandsWaitingWhenTheProgramExitsStillGo) {
    ASSERT_TRUE(poke_and_command_behind_held_paste());
    ASSERT_TRUE(client.execute(watch, "^quit"));
    ASSERT_TRUE(ended(0));
    EXPECT_TRUE(wait_until([&] { return peer.received() == poked_behind_held; }))
        << testing::PrintToString(peer.received());
}

// Those that the peer can no longer get, as it ends the conversation first, are told of.
TEST_F(DdeSlowPeer, PokesAndCommandsWaitingWhenThePeerEndsTheConversationAreToldOf) {
    ASSERT_TRUE(poke_and_command_behind_held_paste());
    peer.end_conversations();
    EXPECT_TRUE(wait_until([&] {
        return status_line(beta) == "The DDE link to slow|prices is broken: 2 pokes or commands were not sent";
    })) << status_line(beta);
    EXPECT_EQ(peer.received(), std::vector<std::string>{"request held"});
}

// So are those that wait when their last link ends after the peer has ended the conversation unheard: they cannot go
// with the end.
TEST_F(DdeSlowPeer, PokesAndCommandsWaitingWhenTheLinksEndAfterThePeerEndedTheConversationAreToldOf) {
    ASSERT_TRUE(poke_and_command_behind_held_paste());
    peer.end_conversations();
    ASSERT_TRUE(run_in_beta("unlink", "unlinked 1"));
    EXPECT_EQ(status_line(beta), "A partner on slow|prices ended its conversation: 2 pokes or commands were not sent");
    EXPECT_EQ(peer.received(), std::vector<std::string>{"request held"});
}

// A poke that the work ahead of it on its conversation would hold up for longer than a time-out fails once that time
// has passed, and the status line says why; that work goes on in its turn. Before, it waited for all of it: a pasted
// link's request and advise start that the peer holds took ten seconds more, and the program took no input meanwhile.
TEST_F(DdeSlowPeer, APokeThatTheWorkAheadOfItHoldsUpLongerThanATimeOutFailsAndSaysSo) {
    ASSERT_TRUE(poke_and_command_behind_held_paste());
    ASSERT_TRUE(client.execute(watch, "^poke_slow"));
    EXPECT_TRUE(text_becomes(beta, "poked slow 0")) << window_text(beta);
    EXPECT_EQ(status_line(beta), "The DDE partner on slow|prices is still busy: the poke did not go");
    const std::vector<std::string> ahead{"request held", "advise held", "poke price=from entry", "execute [go]"};
    EXPECT_TRUE(wait_until([&] { return peer.received() == ahead; })) << testing::PrintToString(peer.received());
    EXPECT_TRUE(run_in_beta("poke_slow", "poked slow 1"));
}

// Those that wait when the program exits after the peer ended the conversation unheard cannot go: the program ends
// as it should, and sends nothing more into the conversation.
TEST_F(DdeSlowPeer, PokesAndCommandsWaitingWhenTheProgramExitsAfterThePeerEndedAreDropped) {
    ASSERT_TRUE(poke_and_command_behind_held_paste());
    peer.end_conversations();
    ASSERT_TRUE(client.execute(watch, "^quit"));
    EXPECT_EQ(exit_code(0), 0u);
    // A request posted after the program's end is taken after every message that it posted.
    ASSERT_EQ(dde_message_request("slow", "prices", "ready", CF_TEXT), "ready\0"s);
    EXPECT_EQ(peer.received(), (std::vector<std::string>{"request held", "request ready"}));
}

// At exit each conversation sends its waiting pokes and commands in the order they were asked for, and each once.
TEST_F(DdeSlowPeer, PokesAndCommandsWaitingInSeveralConversationsGoAtExit) {
    ASSERT_TRUE(start_beta());
    ASSERT_TRUE(paste_held("first"));
    ASSERT_TRUE(wait_until([&] { return peer.offer_link("prices", "held"); }));
    ASSERT_TRUE(client.execute(watch, "^paste_second"));
    ASSERT_TRUE(wait_until([&] { return peer.held() == std::vector<std::string>{"held", "held"}; }));
    ASSERT_TRUE(client.connect("beta", "&senders"));
    ASSERT_EQ(dde_message_request("beta", "senders", "results", CF_TEXT), "1111\r\n\0"s);
    ASSERT_EQ(peer.received(), (std::vector<std::string>{"request held", "request held"}));
    ASSERT_EQ(in_beta("hot_copy"), "\r\n\0"s);  // "watch" on top again, for the command that ends the program

    ASSERT_TRUE(client.execute(watch, "^quit"));
    ASSERT_TRUE(ended(0));
    const std::vector<std::string> sent_at_exit{"poke price=to first", "execute [first]", "poke price=to prices",
                                                "execute [prices]"};
    ASSERT_TRUE(wait_until([&] { return peer.received().size() >= 2 + sent_at_exit.size(); }));
    const std::vector<std::string> received = peer.received();
    EXPECT_THAT(std::vector(received.begin() + 2, received.end()), testing::UnorderedElementsAreArray(sent_at_exit));
    const auto at = [&](std::string_view what) { return std::ranges::find(received, what) - received.begin(); };
    EXPECT_LT(at("poke price=to first"), at("execute [first]"));
    EXPECT_LT(at("poke price=to prices"), at("execute [prices]"));
}

// A peer that sends an item's new value right after answering a pasted link's request for it: the value reaches every
// field that follows the item, also the one that was waiting for the answer.
TEST_F(DdeSlowPeer, DataRightAfterAPastedAnswerReachesTheLinks) {
    ASSERT_TRUE(follow_price_and_ready());
    peer.hold("price");
    ASSERT_TRUE(wait_until([&] { return peer.offer_link("prices", "price"); }));
    ASSERT_TRUE(run_in_beta("paste_second", "second pasted 1"));
    ASSERT_TRUE(wait_until([&] { return peer.held() == std::vector<std::string>{"price"}; }));
    EXPECT_EQ(peer.answer_then_serve("price", "11", "12"), 1);
    EXPECT_TRUE(shows("hot_copy", "12"));
    EXPECT_TRUE(shows("cold_copy", "12"));
}

// A peer may acknowledge a request once more after its data, and that acknowledgement may come only once the next
// transaction has gone out, ahead of its answer. Each transaction still takes its own answer: links made one after the
// other in one procedure, and pasted links that take their turns.
TEST_F(DdeSlowPeer, EachTransactionTakesItsOwnAnswerFromAPeerThatAcknowledgesRequestsLate) {
    ASSERT_TRUE(start_beta());
    peer.acknowledge_requests_late();
    peer.serve("price", "10");
    ASSERT_TRUE(run_in_beta("read_in_turn", "in turn 111"));
    EXPECT_EQ(in_beta("cold_copy"), "ready\r\n\0"s);
    EXPECT_EQ(in_beta("hot_copy"), "10\r\n\0"s);
    EXPECT_TRUE(follows("hot_copy", "price", "11"));
    EXPECT_TRUE(run_in_beta("poke_slow", "poked slow 1"));

    ASSERT_TRUE(run_in_beta("clear", "cleared"));
    ASSERT_TRUE(wait_until([&] { return peer.offer_link("prices", "ready"); }));
    ASSERT_TRUE(run_in_beta("paste_cold_twice", "pasted twice 11"));
    EXPECT_TRUE(shows("cold_copy", "ready"));
    EXPECT_TRUE(shows("hot_copy", "ready"));
    EXPECT_EQ(peer.received(),
              (std::vector<std::string>{"request ready", "request price", "advise price", "request ready",
                                        "poke price=later", "request ready", "request ready"}));
}

// A peer that repeats a request's acknowledgement under the name that its data carried gives that name no reference:
// before, beta gave it back once more each time, so the names of its links went from the system, and a transaction on
// its way could reach the partner with an item that no longer had a name. (The test's own thread holds none of them.)
TEST_F(DdeSlowPeer, ItemNamesStayWhileLinkedToAPeerThatAcknowledgesRequestsUnderTheDatasName) {
    ASSERT_TRUE(start_beta());
    peer.acknowledge_requests_late(true);
    peer.serve("price", "10");
    ASSERT_TRUE(run_in_beta("read_in_turn", "in turn 111"));
    EXPECT_TRUE(run_in_beta("poke_slow", "poked slow 1"));
    EXPECT_NE(GlobalFindAtomA("ready"), 0);
    EXPECT_NE(GlobalFindAtomA("price"), 0);
    EXPECT_TRUE(follows("hot_copy", "price", "11"));
    EXPECT_EQ(peer.received(), (std::vector<std::string>{"request ready", "request price", "advise price",
                                                         "request ready", "poke price=later"}));
}

// "exposer" of "beta", whose field is linked to the slow peer's "ready" each time its window comes up again, by the
// connect function named.
std::string exposer_screen(std::string_view connect) {
    return entry_screen("Exposer",
                        R"({name = "ready_copy", type = "single_line_text", line = 1, column = 1, length = 12},
         {name = "exposed", type = "single_line_text", line = 2, column = 1, length = 12})",
                        "    if flags & K_EXPOSE\n        exposed = exposed ## sm_dde_client_connect_" +
                            std::string(connect) + "(\"slow\", \"prices\", \"ready\", \"ready_copy\")\n");
}

struct ExposedLink {
    const char* connect;
    std::vector<std::string> asked;  // what the link asks of the peer
};

// A link made inside a callback while a poke waits for its answer on the same conversation, here by the entry code of
// a window that a partner's request brings up, asks the peer only once the poke has its answer: the partner's request
// is answered at once, the poke keeps its answer, and the link's field takes its item.
class DdeInterruptedPoke : public DdeSlowPeer, public testing::WithParamInterface<ExposedLink> {};

TEST_P(DdeInterruptedPoke, LeavesThePokeItsAnswerAndAsksOnceItHasIt) {
    add_screen("exposer", exposer_screen(GetParam().connect));
    ASSERT_TRUE(follow_price_and_ready());
    const HCONV exposer = other.connect("beta", "&exposer");
    ASSERT_NE(exposer, nullptr);
    ASSERT_EQ(in_beta("cold_copy"), "ready\r\n\0"s);  // brings "watch" up again, whose procedure the command runs
    peer.hold_pokes();
    ASSERT_TRUE(client.execute(watch, "^poke_slow"));
    std::vector<std::string> received{"request price", "advise price", "request ready", "advise ready",
                                      "poke price=later"};
    ASSERT_TRUE(wait_until([&] { return peer.received() == received; }));
    EXPECT_EQ(other.request(exposer, "exposed"), "1\r\n\0"s);
    EXPECT_EQ(peer.received(), received);
    EXPECT_EQ(peer.acknowledge_pokes(), 1);
    EXPECT_TRUE(text_becomes(beta, "poked slow 1"));
    std::ranges::copy(GetParam().asked, std::back_inserter(received));
    EXPECT_TRUE(wait_until([&] { return peer.received() == received; })) << testing::PrintToString(peer.received());
    const auto copied = [] { return dde_message_request("beta", "exposer", "ready_copy", CF_TEXT); };
    EXPECT_TRUE(wait_until([&] { return copied() == "ready\r\n\0"s; })) << copied().value_or("nothing");
    EXPECT_TRUE(follows("hot_copy", "price", "11"));
}

INSTANTIATE_TEST_SUITE_P(Linked, DdeInterruptedPoke,
                         testing::Values(ExposedLink{"cold", {"request ready"}},
                                         ExposedLink{"hot", {"request ready", "advise ready"}}),
                         [](const auto& info) { return std::string(info.param.connect); });

const std::vector<std::string> received_until_poke{"request price", "advise price", "request ready", "advise ready",
                                                   "poke price=later"};

// A poke of "watch" whose acknowledgement the slow peer holds, and a partner's conversation with "exposer", whose
// window the poke's wait brings up.
class DdeInterruptedWait : public DdeSlowPeer {
protected:
    // The partner's conversation once the poke waits; none when that went wrong.
    HCONV poke_until_exposed() {
        if (!follow_price_and_ready()) return nullptr;
        const HCONV exposer = other.connect("beta", "&exposer");
        if (!exposer || in_beta("cold_copy") != "ready\r\n\0"s) return nullptr;
        peer.hold_pokes();
        if (!client.execute(watch, "^poke_slow")) return nullptr;
        return wait_until([&] { return peer.received() == received_until_poke; }) ? exposer : nullptr;
    }
};

// A link, a poke and a command made inside a callback while a poke waits for its answer on their conversation go in
// the order they were asked for once it has its answer; the callback has each answered 1 at once.
TEST_F(DdeInterruptedWait, ALinkAPokeAndACommandMadeDuringAPokesWaitGoInTheirTurn) {
    add_screen(
        "exposer",
        entry_screen("Exposer", R"({name = "ready_copy", type = "single_line_text", line = 1, column = 1, length = 12},
         {name = "exposed", type = "single_line_text", line = 2, column = 1, length = 12})",
                     R"(    if flags & K_EXPOSE
        exposed = sm_dde_client_connect_hot("slow", "prices", "ready", "ready_copy") \
            ## sm_dde_poke("slow", "prices", "price", "from entry") ## sm_dde_execute("slow", "prices", "[go]")
)"));
    const HCONV exposer = poke_until_exposed();
    ASSERT_NE(exposer, nullptr);
    std::vector<std::string> received = received_until_poke;
    EXPECT_EQ(other.request(exposer, "exposed"), "111\r\n\0"s);
    EXPECT_EQ(peer.received(), received);
    EXPECT_EQ(peer.acknowledge_pokes(), 1);
    EXPECT_TRUE(text_becomes(beta, "poked slow 1"));
    received.insert(received.end(), {"request ready", "advise ready", "poke price=from entry", "execute [go]"});
    EXPECT_TRUE(wait_until([&] { return peer.received() == received; })) << testing::PrintToString(peer.received());
    const auto copied = [] { return dde_message_request("beta", "exposer", "ready_copy", CF_TEXT); };
    EXPECT_TRUE(wait_until([&] { return copied() == "ready\r\n\0"s; })) << copied().value_or("nothing");
    EXPECT_TRUE(follows("hot_copy", "price", "11"));
}

// A poke whose wait a callback interrupted, and that is never answered in time, fails; the hot link that the callback
// made then asks in its turn, and takes its item and each change of it, while the poke's answer, come at last, answers
// nothing.
TEST_F(DdeInterruptedWait, APokeThatTimesOutLeavesTheLinkMadeDuringItsWaitItsTurn) {
    add_screen("exposer", exposer_screen("hot"));
    const HCONV exposer = poke_until_exposed();
    ASSERT_NE(exposer, nullptr);
    std::vector<std::string> received = received_until_poke;
    EXPECT_EQ(other.request(exposer, "exposed"), "1\r\n\0"s);
    EXPECT_TRUE(text_becomes(beta, "poked slow 0"));
    received.insert(received.end(), {"request ready", "advise ready"});
    EXPECT_TRUE(wait_until([&] { return peer.received() == received; })) << testing::PrintToString(peer.received());
    EXPECT_EQ(peer.acknowledge_pokes(), 1);
    const auto copied = [] { return dde_message_request("beta", "exposer", "ready_copy", CF_TEXT); };
    EXPECT_TRUE(wait_until([&] { return copied() == "ready\r\n\0"s; })) << copied().value_or("nothing");
    EXPECT_GE(peer.serve("ready", "go"), 1);
    EXPECT_TRUE(wait_until([&] { return copied() == "go\r\n\0"s; })) << copied().value_or("nothing");
    EXPECT_TRUE(follows("hot_copy", "price", "11"));
}

// "crosser" of "beta", whose field "ready_copy" is linked to the slow peer's "ready" on the topic "first" as it opens,
// and "held_copy" to its "held" there each time its window comes up again.
const std::string crosser_screen =
    entry_screen("Crosser", R"({name = "ready_copy", type = "single_line_text", line = 1, column = 1, length = 12},
         {name = "held_copy", type = "single_line_text", line = 2, column = 1, length = 12},
         {name = "exposed", type = "single_line_text", line = 3, column = 1, length = 12})",
                 R"(    if flags & K_EXPOSE
        exposed = exposed ## sm_dde_client_connect_cold("slow", "first", "held", "held_copy")
    else
        call sm_dde_client_connect_cold("slow", "first", "ready", "ready_copy")
)");

// A partner on a thread of its own, with a conversation on a topic of "beta" made at once: asked, it requests an item
// there while the test's thread goes on, and pumps its messages as it awaits the answer.
class ThreadedPartner {
public:
    explicit ThreadedPartner(std::string topic)
        : thread_([this, topic] {
              RawDdeClient client;
              const HCONV conversation = client.connect("beta", topic);
              connected_ = conversation != nullptr;
              if (!move_on(Stage::starting, Stage::connected)) return;
              pump_until(Stage::asked);
              if (stage_ != Stage::asked) return;
              answer_ = client.request(conversation, item_);
              if (move_on(Stage::asked, Stage::answered)) pump_until(Stage::done);
          }) {}
    ThreadedPartner(const ThreadedPartner&) = delete;
    ThreadedPartner& operator=(const ThreadedPartner&) = delete;
    ~ThreadedPartner() {
        stage_ = Stage::done;
        thread_.join();
    }
    bool connected() {
        return wait_until([&] { return stage_ >= Stage::connected; }) && connected_;
    }
    void ask(std::string item) {
        item_ = std::move(item);
        move_on(Stage::connected, Stage::asked);
    }
    std::optional<std::string> answer() {
        return wait_until([&] { return stage_ >= Stage::answered; }) ? answer_ : std::nullopt;
    }

private:
    enum class Stage : std::uint8_t { starting, connected, asked, answered, done };
    // Unless the test has already ended.
    bool move_on(Stage from, Stage to) { return stage_.compare_exchange_strong(from, to); }
    void pump_until(Stage wanted) {
        while (stage_ < wanted) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    std::atomic<Stage> stage_ = Stage::starting;
    bool connected_ = false;
    std::string item_;
    std::optional<std::string> answer_;
    std::thread thread_;
};

// A link made so on another conversation leaves the poke its answer too, which comes while the link's request waits for
// its own.
TEST_F(DdeSlowPeer, APokeKeepsItsAnswerWhileACallbackAsksOnAnotherConversation) {
    add_screen("crosser", crosser_screen);
    ASSERT_TRUE(follow_price_and_ready());
    ThreadedPartner partner("&crosser");
    ASSERT_TRUE(partner.connected());
    // The link that opening "crosser" made has taken its answer, so nothing is left on the conversation with "first"
    // to go ahead of the link made during the poke (the next test has it go ahead). "crosser" is on top, so reading it
    // brings nothing up.
    const auto ready = [] { return dde_message_request("beta", "crosser", "ready_copy", CF_TEXT); };
    ASSERT_TRUE(wait_until([&] { return ready() == "ready\r\n\0"s; })) << ready().value_or("nothing");
    ASSERT_EQ(in_beta("cold_copy"), "ready\r\n\0"s);
    peer.hold_pokes();
    ASSERT_TRUE(client.execute(watch, "^poke_slow"));
    ASSERT_TRUE(wait_until([&] { return peer.received().back() == "poke price=later"; }));
    partner.ask("exposed");
    ASSERT_TRUE(wait_until([&] { return peer.held() == std::vector<std::string>{"held"}; }));
    EXPECT_EQ(peer.acknowledge_pokes(), 1);
    EXPECT_TRUE(peer.answer("held", "late"));
    EXPECT_EQ(partner.answer(), "1\r\n\0"s);
    EXPECT_TRUE(text_becomes(beta, "poked slow 1")) << window_text(beta);
    const auto copied = [] { return dde_message_request("beta", "crosser", "held_copy", CF_TEXT); };
    EXPECT_TRUE(wait_until([&] { return copied() == "late\r\n\0"s; })) << copied().value_or("nothing");
    EXPECT_TRUE(follows("hot_copy", "price", "11"));
}

// One conversation's work goes on while another's transaction waits for its answer: a link made during the poke, queued
// behind the open request of another link on its conversation, asks as soon as that request is answered, and the peer,
// which answers the poke only once it holds that link's request, answers it in time.
TEST_F(DdeSlowPeer, AConversationsQueuedWorkGoesOnWhileAnotherWaitsForItsAnswer) {
    add_screen("crosser", crosser_screen);
    ASSERT_TRUE(follow_price_and_ready());
    peer.hold("ready");
    ThreadedPartner partner("&crosser");
    ASSERT_TRUE(partner.connected());
    // Opening "crosser" asked for "ready" on the topic "first", in the background.
    ASSERT_TRUE(wait_until([&] { return peer.held() == std::vector<std::string>{"ready"}; }))
        << testing::PrintToString(peer.held());
    ASSERT_EQ(in_beta("cold_copy"), "ready\r\n\0"s);  // brings "watch" up again
    peer.hold_pokes();
    ASSERT_TRUE(client.execute(watch, "^poke_slow"));
    ASSERT_TRUE(wait_until([&] { return peer.received().back() == "poke price=later"; }));
    // While the poke waits, the partner brings "crosser" up again, whose link to "held" waits behind "ready".
    partner.ask("exposed");
    EXPECT_EQ(partner.answer(), "1\r\n\0"s);
    EXPECT_EQ(peer.held(), std::vector<std::string>{"ready"});
    ASSERT_TRUE(peer.answer("ready", "ready"));
    ASSERT_TRUE(wait_until([&] { return peer.held() == std::vector<std::string>{"held"}; }))
        << testing::PrintToString(peer.held());
    EXPECT_EQ(peer.acknowledge_pokes(), 1);
    EXPECT_TRUE(text_becomes(beta, "poked slow 1")) << window_text(beta);
    EXPECT_TRUE(peer.answer("held", "late"));
    const auto in_crosser = [](const char* field) { return dde_message_request("beta", "crosser", field, CF_TEXT); };
    EXPECT_TRUE(wait_until([&] { return in_crosser("held_copy") == "late\r\n\0"s; }))
        << in_crosser("held_copy").value_or("nothing");
    EXPECT_EQ(in_crosser("ready_copy"), "ready\r\n\0"s);
}

// A poke that waited for a pasted link's request goes as soon as that request is answered, ahead of the link's advise
// start queued behind it, which the peer holds: that start is the background's, in its turn after the poke. Before,
// the start went first while the poke waited, and the poke, behind the start that the peer held, failed as still busy.
TEST_F(DdeSlowPeer, APokeThatWaitedForAPastedRequestGoesAheadOfTheLinksNextStep) {
    ASSERT_TRUE(start_with_held_paste());
    // The command runs after it is taken: the request is answered only once the poke waits for it.
    ASSERT_TRUE(client.execute(watch, "^poke_slow_told"));
    ASSERT_TRUE(text_becomes(beta, "poking")) << window_text(beta);
    ASSERT_TRUE(peer.answer("held", "on time"));
    EXPECT_TRUE(text_becomes(beta, "poked slow 1")) << window_text(beta) << " " << status_line(beta);
    ASSERT_TRUE(wait_until([&] { return peer.accept("held"); }));
    EXPECT_EQ(peer.received(), (std::vector<std::string>{"request held", "poke price=later", "advise held"}));
    EXPECT_TRUE(shows("hot_copy", "on time"));
}

// A link made inside a callback with nothing else open asks without waiting for its answer. Before, it waited for it
// inside the callback, so the partner whose request brought the window up waited as long, and its request timed out;
// the link's answer, given up, then answered nothing.
TEST_F(DdeSlowPeer, ALinkMadeInsideACallbackLeavesThePartnerItsAnswerAtOnce) {
    add_screen("crosser", crosser_screen);
    ASSERT_TRUE(start_beta());
    ThreadedPartner partner("&crosser");
    ASSERT_TRUE(partner.connected());
    ASSERT_EQ(in_beta("cold_copy"), "\r\n\0"s);  // brings "watch" up again
    partner.ask("exposed");
    EXPECT_EQ(partner.answer(), "1\r\n\0"s);
    // The link asks from the background queue, after the callback has answered.
    ASSERT_TRUE(wait_until([&] { return peer.held() == std::vector<std::string>{"held"}; }));
    EXPECT_TRUE(peer.answer("held", "late"));
    const auto copied = [] { return dde_message_request("beta", "crosser", "held_copy", CF_TEXT); };
    EXPECT_TRUE(wait_until([&] { return copied() == "late\r\n\0"s; })) << copied().value_or("nothing");
    EXPECT_EQ(dde_message_request("beta", "crosser", "ready_copy", CF_TEXT), "ready\r\n\0"s);
}

// A poke that the peer acknowledges only after its time-out fails. Its answer, come at last, answers nothing, and
// later pokes of the item are answered as before.
TEST_F(DdeSlowPeer, APokeAnsweredAfterItsTimeOutLeavesLaterPokesTheirAnswers) {
    ASSERT_TRUE(after_a_poke_left_unanswered());
    EXPECT_EQ(peer.acknowledge_pokes(), 1);
    later_request_and_poke_answered();
}

// A poke whose answer the peer drops fails. The next poke of the item waits for that answer only as long as a
// transaction waits for its own, and later ones are answered at once.
TEST_F(DdeSlowPeer, APokeWhoseAnswerThePeerDropsLeavesLaterPokesTheirAnswers) {
    ASSERT_TRUE(after_a_poke_left_unanswered());
    EXPECT_EQ(peer.drop_pokes(), 1);
    EXPECT_TRUE(run_in_beta("poke_slow", "poked slow 1"));
    later_request_and_poke_answered();
}

// A request that the peer refuses only after its time-out: the refusal answers nothing, and the poke of the item that
// went on meanwhile takes its own answer. The poke does not wait for the refusal: an acknowledgement cannot be taken
// for a request's answer, nor a refusal that comes first for the poke's.
TEST_F(DdeSlowPeer, ARequestRefusedAfterItsTimeOutLeavesTheNextPokeItsAnswer) {
    ASSERT_TRUE(follow_price_and_ready());
    peer.hold("price");
    ASSERT_TRUE(run_in_beta("request_price", "requested 1"));
    peer.hold_pokes();
    ASSERT_TRUE(client.execute(watch, "^poke_slow"));
    // Beta's title cannot be read while the poke waits for its answer.
    ASSERT_TRUE(wait_until([&] { return peer.received().back() == "poke price=later"; }));
    ASSERT_TRUE(peer.refuse("price"));
    EXPECT_EQ(peer.acknowledge_pokes(), 1);
    EXPECT_TRUE(text_becomes(beta, "poked slow 1")) << window_text(beta);
}

// A link to an item whose request the peer never answers starts its advise loop as soon as the request has timed out:
// an acknowledgement cannot be taken for the request's answer, so nothing is owed that the start must wait for. The
// link follows once the peer accepts the loop in its time. The time is what is tested, between the program's posts of
// the two: a start that waited for the request's answer would go a time-out after the request's, two after the
// request went, so no sooner than the bound.
TEST_F(DdeSlowPeer, ALinkWhoseRequestIsNeverAnsweredStartsItsLoopAtTheRequestsTimeOut) {
    ASSERT_TRUE(start_beta());
    peer.hold("price");
    ASSERT_TRUE(follow_held_price());
    const std::optional<DWORD> asked = peer.posted_at("request price");
    const std::optional<DWORD> started = peer.posted_at("advise price");
    ASSERT_TRUE(asked && started);
    EXPECT_LT(std::chrono::milliseconds(*started - *asked), 2 * transaction_timeout);
    ASSERT_TRUE(peer.accept("price"));
    EXPECT_TRUE(text_becomes(beta, "price 1"));
    EXPECT_TRUE(follows("hot_copy", "price", "12"));
}

// A request that waits for the answer owed before it goes after the data that its item's advise loop sends meanwhile,
// so its own answer is the newer one, and is written over that data.
TEST_F(DdeSlowPeer, ARequestThatWaitsForAnOwedAnswerTakesItsOwnOverDataThatCameMeanwhile) {
    ASSERT_TRUE(follow_price_and_ready());
    peer.hold("price");
    ASSERT_TRUE(run_in_beta("request_price", "requested 1"));
    ASSERT_TRUE(client.execute(watch, "^request_price_told"));
    ASSERT_TRUE(text_becomes(beta, "asking"));
    EXPECT_TRUE(follows("hot_copy", "price", "11"));
    peer.hold("price");
    ASSERT_TRUE(peer.answer("price", "given up"));
    ASSERT_TRUE(wait_until([&] { return peer.held() == std::vector<std::string>{"price"}; }));
    ASSERT_TRUE(peer.answer("price", "asked"));
    EXPECT_TRUE(text_becomes(beta, "requested 1")) << window_text(beta);
    EXPECT_TRUE(shows("hot_copy", "asked"));
}

// A partner that ends the conversation while a poke waits so: the poke fails at once, and the link is told broken.
TEST_F(DdeSlowPeer, APartnerThatEndsWhileAPokeWaitsForAnOwedAnswerIsToldOfAtOnce) {
    ASSERT_TRUE(after_a_poke_left_unanswered());
    EXPECT_EQ(peer.drop_pokes(), 1);
    ASSERT_TRUE(client.execute(watch, "^poke_slow_told"));
    ASSERT_TRUE(text_becomes(beta, "poking"));
    peer.end_conversations();
    ASSERT_TRUE(text_becomes(beta, "poked slow 0")) << window_text(beta);
    EXPECT_EQ(status_line(beta), "The DDE link to slow|prices is broken");
}

// A partner that ends the conversation while a transaction of ours waits for its answer ends the wait, and the link is
// told broken as it does, not at its next use. The time is what is tested, from the transaction's post: a wait that its
// time-out ended, as before, could not end sooner than the bound.
struct EndedDuringAWait {
    const char* procedure;
    const char* reported;
};

class DdeEndedDuringAWait : public DdeSlowPeer, public testing::WithParamInterface<EndedDuringAWait> {};

TEST_P(DdeEndedDuringAWait, TheTransactionEndsAtOnceAndTheLinkIsToldBroken) {
    ASSERT_TRUE(follow_price_and_ready());
    peer.hold("price");
    peer.hold_pokes();
    // Beta's title cannot be read while it waits.
    ASSERT_NE(client.execute_later(watch, "^"s + GetParam().procedure), 0u);
    ASSERT_TRUE(wait_until([&] { return peer.received().size() == 5; })) << testing::PrintToString(peer.received());
    const std::string waiting = peer.received().back();
    peer.end_conversations();
    ASSERT_TRUE(text_becomes(beta, GetParam().reported));
    EXPECT_LT(since_posted(waiting), transaction_timeout);
    EXPECT_EQ(status_line(beta), "The DDE link to slow|prices is broken");
}

INSTANTIATE_TEST_SUITE_P(RequestAndPoke, DdeEndedDuringAWait,
                         testing::Values(EndedDuringAWait{"request_price", "requested 1"},
                                         EndedDuringAWait{"poke_slow", "poked slow 0"}));

// So does one that ends it while a pasted link's request is open, before that request's time-out (measured so too).
TEST_F(DdeSlowPeer, APartnerThatEndsWhileAPastedRequestIsOpenIsToldOfAtOnce) {
    ASSERT_TRUE(start_beta());
    ASSERT_TRUE(paste_held());
    peer.end_conversations();
    EXPECT_TRUE(wait_until([&] { return status_line(beta) == "The DDE link to slow|prices is broken"; }))
        << status_line(beta);
    EXPECT_LT(since_posted("request held"), transaction_timeout);
}

// A link made inside a callback while a poke waits so takes its turn behind the poke, as during the poke's own wait.
TEST_F(DdeSlowPeer, ALinkMadeWhileAPokeWaitsForAnOwedAnswerAsksOnceThePokeHasItsOwn) {
    add_screen("exposer", exposer_screen("cold"));
    ASSERT_TRUE(follow_price_and_ready());
    const HCONV exposer = other.connect("beta", "&exposer");
    ASSERT_NE(exposer, nullptr);
    ASSERT_EQ(in_beta("cold_copy"), "ready\r\n\0"s);  // brings "watch" up again, whose procedure the command runs
    peer.hold_pokes();
    ASSERT_TRUE(run_in_beta("poke_slow", "poked slow 0"));
    EXPECT_EQ(peer.drop_pokes(), 1);
    ASSERT_TRUE(client.execute(watch, "^poke_slow_told"));
    ASSERT_TRUE(text_becomes(beta, "poking"));
    EXPECT_EQ(other.request(exposer, "exposed"), "1\r\n\0"s);
    EXPECT_TRUE(text_becomes(beta, "poked slow 1")) << window_text(beta);
    std::vector<std::string> received = received_until_poke;
    received.insert(received.end(), {"poke price=later", "request ready"});
    EXPECT_TRUE(wait_until([&] { return peer.received() == received; })) << testing::PrintToString(peer.received());
    const auto copied = [] { return dde_message_request("beta", "exposer", "ready_copy", CF_TEXT); };
    EXPECT_TRUE(wait_until([&] { return copied() == "ready\r\n\0"s; })) << copied().value_or("nothing");
}

// So does a pasted link's advise loop that the peer accepts only after its time-out, which a request made meanwhile
// waits out.
TEST_F(DdeSlowPeer, APastedLinksLoopAcceptedAfterItsTimeOutLeavesLaterPokesTheirAnswers) {
    ASSERT_TRUE(loop_start_given_up());
    ASSERT_TRUE(peer.accept("held"));
    EXPECT_TRUE(run_in_beta("poke_slow", "poked slow 1"));
}

// The pasted link follows the loop that the peer accepted so, without asking for it again, which a peer may accept as
// late. Before, the loop's data reached nothing.
TEST_F(DdeSlowPeer, APastedLinksLoopAcceptedAfterItsTimeOutIsFollowed) {
    ASSERT_TRUE(loop_start_given_up());
    EXPECT_EQ(peer.serve("held", "accepted"), 0);
    peer.hold("held");
    ASSERT_TRUE(peer.accept("held"));
    EXPECT_TRUE(follows("hot_copy", "held", "moved"));
    EXPECT_TRUE(follows("hot_copy", "held", "moved on"));
    EXPECT_TRUE(run_in_beta("poke_slow", "poked slow 1"));
    EXPECT_EQ(std::ranges::count(peer.received(), "advise held"s), 1) << testing::PrintToString(peer.received());
}

// So does a link made by a procedure, hot or warm, whose loop the peer accepts after the link's call has returned.
TEST_F(DdeSlowPeer, ALinksLoopAcceptedAfterTheLinkWasMadeIsFollowed) {
    ASSERT_TRUE(start_beta());
    peer.hold("price");
    peer.hold("ready");
    ASSERT_TRUE(run_in_beta("follow_price", "price 1"));
    ASSERT_TRUE(run_in_beta("warm_ready", "warm ready 1"));
    ASSERT_TRUE(wait_until([&] { return peer.held().size() == 4; })) << testing::PrintToString(peer.held());
    ASSERT_TRUE(peer.accept("price"));
    ASSERT_TRUE(peer.accept("ready"));
    EXPECT_TRUE(follows("hot_copy", "price", "12"));
    EXPECT_TRUE(follows("hot_copy", "price", "13"));
    ASSERT_EQ(peer.serve("ready", "changed"), 1);
    EXPECT_TRUE(wait_until([&] { return status_line(beta) == "New data available for watch on cold_copy"; }))
        << status_line(beta);
    EXPECT_EQ(in_beta("cold_copy"), "\r\n\0"s);
}

// A pasted link whose loop the peer accepted late follows that loop on after a new start of it that the peer refuses:
// the peer keeps the loop it has, as the management library keeps a loop it knows when a new start of it is refused.
// Before, the new start's refusal left the field following nothing.
TEST_F(DdeSlowPeer, ALoopAcceptedLateIsStillFollowedOnceANewStartOfItIsRefused) {
    ASSERT_TRUE(late_loop_started_again());
    ASSERT_TRUE(peer.refuse_loop("held"));
    EXPECT_TRUE(follows("hot_copy", "held", "moved on"));
    EXPECT_TRUE(follows("hot_copy", "held", "moved again"));
}

// Data of such a loop that comes while a new start of it waits for its answer is older than what the loop sends once
// the start is accepted, and never replaces it.
TEST_F(DdeSlowPeer, ALoopAcceptedLateKeepsItsNewestValueOnceANewStartOfItIsAccepted) {
    ASSERT_TRUE(late_loop_started_again());
    ASSERT_TRUE(peer.accept_between("held", "older", "newest"));
    EXPECT_TRUE(shows("hot_copy", "newest"));
    ASSERT_TRUE(run_in_beta("client_on", "on 0"));
    EXPECT_EQ(in_beta("hot_copy"), "newest\r\n\0"s);
    EXPECT_TRUE(follows("hot_copy", "held", "moved on"));
}

// A transaction that the peer refuses at once, while the answer to its item's last transaction of the other kind is
// still owed, fails at once, though that refusal could be the answer owed. Before, it waited out its time-out: a link
// whose request the peer never answers and whose loop it refuses took 10 s, and a request refused after a poke whose
// answer the peer dropped took 5 s. Each is measured from the program's post of the transaction refused, which its
// time-out follows, so a wait for that time-out cannot pass.
TEST_F(DdeSlowPeer, ALinksLoopRefusedAtOnceAfterItsRequestTimedOutFailsAtOnce) {
    ASSERT_TRUE(start_beta());
    peer.hold("price");
    ASSERT_TRUE(follow_held_price());
    ASSERT_TRUE(peer.refuse_loop("price"));
    ASSERT_TRUE(text_becomes(beta, "price 1"));
    EXPECT_LT(since_posted("advise price"), transaction_timeout);
}

TEST_F(DdeSlowPeer, ARequestRefusedAtOnceAfterAPokesAnswerWasDroppedFailsAtOnce) {
    ASSERT_TRUE(after_a_poke_left_unanswered());
    EXPECT_EQ(peer.drop_pokes(), 1);
    peer.hold("price");
    ASSERT_NE(client.execute_later(watch, "^request_price"), 0u);
    ASSERT_TRUE(wait_until([&] { return peer.held() == std::vector<std::string>{"price"}; }));
    ASSERT_TRUE(peer.refuse("price"));
    ASSERT_TRUE(text_becomes(beta, "requested 1"));
    EXPECT_LT(since_posted("request price"), transaction_timeout);
    EXPECT_EQ(in_beta("hot_copy"), "10\r\n\0"s);
}

// Where that refusal was the answer owed, the transaction's own answer comes after it, and is still taken: the loop
// that the peer then accepts is followed, and the data that then answers the request is written into its field.
// (Before, the refusal was taken for the answer owed, and so were these.)
TEST_F(DdeSlowPeer, ALinksLoopAcceptedAfterItsRequestsLateRefusalIsFollowed) {
    ASSERT_TRUE(start_beta());
    peer.hold("price");
    ASSERT_TRUE(follow_held_price());
    ASSERT_TRUE(peer.refuse("price"));
    ASSERT_TRUE(peer.accept("price"));
    ASSERT_TRUE(text_becomes(beta, "price 1"));
    EXPECT_TRUE(follows("hot_copy", "price", "12"));
    EXPECT_TRUE(follows("hot_copy", "price", "13"));
}

// Here the request's item has no loop that its data could be taken for.
TEST_F(DdeSlowPeer, ARequestsDataAfterALoopsLateRefusalIsWritten) {
    ASSERT_TRUE(start_with_held_paste());
    ASSERT_TRUE(peer.answer("held", "on time"));
    ASSERT_TRUE(wait_until([&] { return peer.held() == std::vector<std::string>{"advise held"}; }));
    ASSERT_TRUE(run_in_beta("request_held", "asking"));  // waits out the loop's time-out
    ASSERT_TRUE(wait_until([&] {
        return peer.held() == std::vector<std::string>{"advise held", "held"};
    })) << testing::PrintToString(peer.held());
    ASSERT_TRUE(peer.refuse_loop("held"));
    ASSERT_TRUE(peer.answer("held", "asked"));
    ASSERT_TRUE(text_becomes(beta, "requested 1"));
    EXPECT_TRUE(shows("hot_copy", "asked"));
}

TEST_F(DdeSlowPeer, ARequestAnsweredAfterTheTimeOutWritesNothing) {
    ASSERT_TRUE(start_with_held_paste());
    // A link made meanwhile waits out the pasted request's time-out, then its own request's.
    ASSERT_TRUE(run_in_beta("link_stalled", "stalled 1"));
    ASSERT_TRUE(answer_held_late());
    EXPECT_EQ(in_beta("hot_copy"), "\r\n\0"s);
}

// "linker" of "beta", whose procedure links its field to the slow peer's "ready" and tells on which screen it went on.
constexpr const char* linker_screen = R"(title = "Linker"
border = true
field = [{name = "status", type = "single_line_text", line = 1, column = 1, length = 12}]
kpl = """
proc link
    vars linked = sm_dde_client_connect_cold("slow", "prices", "ready", "status")
    @app()->title = "linked " ## linked ## " on " ## @screen("@current")->name
"""
)";

// A peer that opens a conversation with the program before it takes the program's own, on a screen that is open under
// the one that connects: it is taken, and brings nothing up, so the procedure goes on with its own screen.
TEST_F(DdeSlowPeer, APeerThatCallsBackWhileTheProgramConnectsBringsNothingUp) {
    add_screen("linker", linker_screen);
    ASSERT_TRUE(start_beta());
    HCONV linker = client.connect("beta", "&linker");
    ASSERT_NE(linker, nullptr);
    peer.call_back_first("beta", "watch");
    ASSERT_TRUE(client.execute(linker, "^link"));
    EXPECT_TRUE(text_becomes(beta, "linked 1 on linker"));
    EXPECT_EQ(peer.called_back(), std::vector{true});
    EXPECT_EQ(dde_message_request("beta", "linker", "status", CF_TEXT), "ready\r\n\0"s);
}

}  // namespace
}  // namespace kov::test
