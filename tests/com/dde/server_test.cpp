// Another program's view of our server: the management library's own calls against a running kovrun.exe.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kov/menus.h>

#include "com/dde/dde_fixture.h"
#include "com/dde/held_server.h"
#include "com/server/registration.h"
#include "com/server/test_object.h"
#include "kovpack/compilers.h"
#include "runtime/scope_guard.h"

namespace kov::test {
namespace {

using namespace std::string_literals;

class DdeServer : public DdeTest {
protected:
    DdeServer() {
        add_screen("orders", orders_screen);
        add_screen("report", report_screen);
        frame = start("alpha", "orders");
    }

    // One conversation on `topic` that watches `item`, pokes `value` into it under the name `poked_as` and, once the
    // watcher has been sent the value, ends.
    void watch_one_poke(std::string_view topic, std::string_view item, std::string_view poked_as,
                        const std::string& value) {
        const std::size_t before = client.advised().size();
        HCONV conversation = client.connect("alpha", topic);
        ASSERT_NE(conversation, nullptr);
        ASSERT_TRUE(client.advise(conversation, item));
        ASSERT_TRUE(client.poke(conversation, poked_as, value));
        ASSERT_TRUE(wait_until([&] { return client.advised().size() == before + 1; }));
        EXPECT_EQ(client.advised().back(), value + "\r\n\0"s);
        ASSERT_TRUE(client.disconnect(conversation));
    }

    // Two partners' conversations on "orders", `client`'s and `other`'s.
    ::testing::AssertionResult connect_two_partners() {
        client_orders = client.connect("alpha", "orders");
        other_orders = other.connect("alpha", "orders");
        if (client_orders && other_orders) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "taken: client's " << (client_orders != nullptr) << ", other's " << (other_orders != nullptr);
    }

    HWND frame = nullptr;
    HCONV client_orders = nullptr;
    HCONV other_orders = nullptr;
};

TEST_F(DdeServer, FieldsAreReadAsLinesAndAsATable) {
    ASSERT_NE(frame, nullptr);
    HCONV orders = client.connect("alpha", "ORDERS");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(client.request(orders, "lines"), "one\r\ntwo\r\nthree\r\n\0"s);
    // The table header (a table of 2 rows and 1 column; strings, 5 bytes), then each string after its length.
    EXPECT_EQ(dde_message_request("alpha", "orders", "pair", client.xltable()),
              "\x10\0\x04\0\x02\0\x01\0\x02\0\x05\0\x02"
              "ab\x01"
              "c"s);
    EXPECT_EQ(client.request(orders, "pair", CF_BITMAP), std::nullopt);
    EXPECT_EQ(client.request(orders, "missing"), std::nullopt);
    EXPECT_EQ(client.request(orders, std::string(300, 'x')), std::nullopt);
}

TEST_F(DdeServer, AdviseLoopsSendEveryChangeAsTextOrTable) {
    ASSERT_NE(frame, nullptr);
    HCONV orders = client.connect("alpha", "orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_FALSE(client.advise(orders, "customer", CF_BITMAP));
    EXPECT_TRUE(client.advise(orders, "Customer"));  // items are named without regard to case
    EXPECT_TRUE(client.advise(orders, "pair"));
    ASSERT_TRUE(client.poke(orders, "customer", "Ada"));
    ASSERT_TRUE(wait_until([&] { return !client.advised().empty(); }));
    EXPECT_EQ(client.advised().front(), "Ada\r\n\0"s);
    ASSERT_TRUE(client.poke(orders, "pair", "x\tyz"));
    ASSERT_TRUE(wait_until([&] { return client.advised().size() >= 2; }));
    EXPECT_EQ(client.advised().back(), "x\r\nyz\r\n\0"s);
}

// A field without a limit to its occurrences has room for more than could ever be sent: a partner gets them up to the
// last that holds data, when it asks and when they change, and none once the field is empty.
TEST_F(DdeServer, AFieldWithoutALimitGivesItsOccurrencesUpToTheLastThatHoldsData) {
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(dde_message_request("alpha", "orders", "open_ended", CF_TEXT), "x\r\n\r\nz\r\n\0"s);
    HCONV orders = client.connect("alpha", "orders");
    ASSERT_NE(orders, nullptr);
    ASSERT_TRUE(client.advise(orders, "open_ended"));
    ASSERT_TRUE(client.poke(orders, "open_ended", "a\tb\tc\td"));
    ASSERT_TRUE(wait_until([&] { return !client.advised().empty(); }));
    EXPECT_EQ(client.advised().front(), "a\r\nb\r\nc\r\nd\r\n\0"s);
    EXPECT_EQ(client.request(orders, "open_ended"), "a\r\nb\r\nc\r\nd\r\n\0"s);

    HCONV clearing = other.connect("alpha", "orders");
    ASSERT_NE(clearing, nullptr);
    ASSERT_TRUE(other.execute(clearing, R"(^sm_n_clear_array("open_ended"))"));
    EXPECT_TRUE(wait_until([&] { return client.advised().back() == "\0"s; })) << client.advised().back();
    EXPECT_EQ(dde_message_request("alpha", "orders", "open_ended", CF_TEXT), "\0"s);
}

// A grid laid out again (here by a setting of its own) makes its columns' windows again, which show the data as it is
// then: a change that the old windows had still to show, as the first row of a list that had none, reaches the
// watcher all the same.
TEST_F(DdeTest, AChangeThatAGridLaidOutAgainShowsReachesTheWatcher) {
    add_screen("listing", R"(
title = "Listing"
border = true
lines = 12
columns = 40
kpl = '''
proc fill
    names[1] = "a"
    names[2] = "b"
proc empty
    call sm_i_doccur("names", 1, 2)
    list->stripe_current_row = 0
proc refill
    names[1] = "c"
    list->stripe_current_row = 1
'''
[[field]]
name = "names"
type = "single_line_text"
length = 8
max_occurrences = "unlimited"
[[box]]
name = "list"
type = "grid"
line = 1
column = 2
lines = 6
members = ["names"]
max_occurrences = "unlimited"
stripe_current_row = true
)");
    ASSERT_NE(start("alpha", "listing"), nullptr);
    HCONV listing = client.connect("alpha", "listing");
    ASSERT_NE(listing, nullptr);
    ASSERT_TRUE(client.advise(listing, "names"));
    for (const auto& [command, sent] :
         {std::pair{"^fill", "a\r\nb\r\n\0"s}, {"^empty", "\0"s}, {"^refill", "c\r\n\0"s}}) {
        ASSERT_TRUE(client.execute(listing, command));
        EXPECT_TRUE(wait_until([&] { return !client.advised().empty() && client.advised().back() == sent; }))
            << command << " sent " << (client.advised().empty() ? "nothing"s : client.advised().back());
    }
}

// The server keeps the names it posts changes under beyond the conversations that watch them: the next conversation
// that watches the item, under other case and with its first watcher's names gone from the system, gets every change.
TEST_F(DdeServer, ChangesReachTheNextConversationThatWatchesAnItem) {
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(watch_one_poke("orders", "customer", "customer", "Ada"));
    for (const char* value : {"Bea", "Cy"}) {
        SCOPED_TRACE(value);
        ASSERT_NO_FATAL_FAILURE(watch_one_poke("ORDERS", "Customer", "CUSTOMER", value));
    }
}

// A conversation on a screen that another has taken the place of opens it again, and makes its windows after the
// messages that wait: an advise loop and a poke that come first still bring the watcher the value, once, before the
// next change.
TEST_F(DdeServer, AValuePokedBeforeTheScreenHasItsWindowsReachesTheWatcherOnce) {
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(client.connect("alpha", "report"), nullptr);
    DdeMessageWatcher watcher("alpha", "orders", "customer", "Bea");
    ASSERT_TRUE(watcher.accepted());
    EXPECT_EQ(watcher.advised(1), std::vector{"Bea\r\n\0"s});
    watcher.poke("Cy");
    EXPECT_TRUE(watcher.accepted());
    EXPECT_EQ(watcher.advised(2), (std::vector{"Bea\r\n\0"s, "Cy\r\n\0"s}));
}

// The same through the management library's own client, whose poke waits for its acknowledgement while the server
// has the change to post: every round's value reaches the watcher, once, and every poke is acknowledged.
TEST_F(DdeServer, AChangeReachesTheWatcherOfAScreenThatItsConversationOpened) {
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> expected;
    for (const char* value : {"Ada", "Bea", "Cy", "Di", "Ed", "Flo", "Gus", "Hal"}) {
        SCOPED_TRACE(value);
        HCONV report = client.connect("alpha", "report");
        ASSERT_NE(report, nullptr);
        HCONV orders = client.connect("alpha", "orders");
        ASSERT_NE(orders, nullptr);
        ASSERT_TRUE(client.advise(orders, "customer"));
        ASSERT_TRUE(client.poke(orders, "customer", value));
        expected.push_back(value + "\r\n\0"s);
        EXPECT_TRUE(wait_until([&] { return client.advised().size() >= expected.size(); }));
        ASSERT_TRUE(client.disconnect(orders));
        ASSERT_TRUE(client.disconnect(report));
    }
    EXPECT_EQ(client.advised(), expected);
}

// Each occurrence of "lines" has a window of its own: a change that only a later one shows reaches the watcher, and a
// change that several show reaches it once.
TEST_F(DdeServer, AChangeThatAnyOfAFieldsWindowsShowsReachesTheWatcherOnce) {
    ASSERT_NE(frame, nullptr);
    DdeMessageWatcher watcher("alpha", "orders", "lines", "one\r\nTWO\r\nthree");
    ASSERT_TRUE(watcher.accepted());
    EXPECT_EQ(watcher.advised(1), std::vector{"one\r\nTWO\r\nthree\r\n\0"s});
    watcher.poke("ONE\r\nTWO\r\nTHREE");
    ASSERT_EQ(watcher.advised(2).size(), 2u);
    watcher.poke("ONE\r\nTWO\r\nthree");
    EXPECT_TRUE(watcher.accepted());
    EXPECT_EQ(watcher.advised(3),
              (std::vector{"one\r\nTWO\r\nthree\r\n\0"s, "ONE\r\nTWO\r\nTHREE\r\n\0"s, "ONE\r\nTWO\r\nthree\r\n\0"s}));
}

// What a conversation's watcher is sent does not depend on changes that the application made while nobody watched:
// a change back to what the first watcher last got still reaches the next one. "lines" shows the change in its second
// element; "rows" shows only two of its four occurrences, so no window shows the change in its fourth.
TEST_F(DdeServer, AChangeMadeWhileNobodyWatchedIsNotTakenForOneAlreadySent) {
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* item;
        std::string watched;  // what both watchers are sent
        const char* command;  // run while nobody watches: changes it back to what the screen first showed
        std::function<bool()> watched_shown;  // once the screen shows what the first watcher was sent
        std::function<bool()> command_shown;  // once it shows the command's change
    };
    const auto shows_line = [&](std::string_view text) {
        return [this, text] {
            return std::ranges::any_of(child_windows(frame), [&](HWND w) { return window_text(w).starts_with(text); });
        };
    };
    const auto always = [] { return true; };
    const auto row_taken = [] {
        return dde_message_request("alpha", "orders", "rows", CF_TEXT) == "r1\r\nr2\r\nr3\r\nr4\r\n\0"s;
    };
    const Case cases[] = {{"lines", "one\r\nTWO\r\nthree", "^second_line", shows_line("TWO"), shows_line("two")},
                          {"rows", "r1\r\nr2\r\nr3\r\nR4", "^fourth_back", always, row_taken}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_NO_FATAL_FAILURE(watch_one_poke("orders", c.item, c.item, c.watched));
        ASSERT_TRUE(wait_until(c.watched_shown));
        HCONV other = client.connect("alpha", "orders");
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(client.execute(other, c.command));
        ASSERT_TRUE(wait_until(c.command_shown));
        ASSERT_TRUE(client.disconnect(other));
        ASSERT_NO_FATAL_FAILURE(watch_one_poke("orders", c.item, c.item, c.watched));
    }
}

// "rows" shows two of its four occurrences: a change to one that is not shown reaches the watcher, and each change
// reaches it once, whichever occurrences show it; so does each that the application makes, in a shown row or not, by
// KPL or through the C interface, or by taking a row out.
TEST_F(DdeServer, AChangeBeyondTheShownRowsOfAFieldReachesTheWatcherOnce) {
    ASSERT_NE(frame, nullptr);
    HCONV orders = client.connect("alpha", "orders");
    ASSERT_NE(orders, nullptr);
    ASSERT_TRUE(client.advise(orders, "rows"));
    const std::vector<std::string> values{"r1\r\nr2\r\nr3\r\nR4", "R1\r\nr2\r\nr3\r\nR4", "R1\r\nr2\r\nR3\r\nr4"};
    std::vector<std::string> expected;
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(client.poke(orders, "rows", value));
        expected.push_back(value + "\r\n\0"s);
        EXPECT_TRUE(wait_until([&] { return client.advised().size() >= expected.size(); }));
    }
    // Taking out a row that is not shown moves those after it, which no window shows either.
    const std::pair<const char*, std::string> commands[] = {{"^second_row", "R1\r\nR2\r\nR3\r\nr4"},
                                                            {"^fourth_row", "R1\r\nR2\r\nR3\r\nR4"},
                                                            {"^third_row", "R1\r\nR2\r\nr3\r\nR4"},
                                                            {"^third_row_out", "R1\r\nR2\r\nR4\r\n"}};
    for (const auto& [command, value] : commands) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(client.execute(orders, command));
        expected.push_back(value + "\r\n\0"s);
        EXPECT_TRUE(wait_until([&] { return client.advised().size() >= expected.size(); }));
    }
    EXPECT_EQ(client.advised(), expected);
}

// A password changed to one of the same length leaves its window showing the same stars: the watcher still hears of
// the change, of a field and of a shown row of a list.
TEST_F(DdeTest, AChangeThatLeavesItsWindowShowingTheSameReachesTheWatcher) {
    add_screen("login", R"(title = "Login"
border = true
field = [{name = "secret", type = "single_line_text", line = 1, column = 1, length = 8, password_field = true, password_char = "*", text = "abc"},
         {name = "keys", type = "single_line_text", line = 3, column = 1, length = 8, elements = 2, max_occurrences = 3, password_field = true, password_char = "*", text = ["k1", "k2", "k3"]}]
kpl = """
proc new_secret
    secret = "xyz"
proc new_key
    keys[1] = "K1"
"""
)");
    ASSERT_NE(start("alpha", "login"), nullptr);
    HCONV login = client.connect("alpha", "login");
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(client.advise(login, "secret"));
    ASSERT_TRUE(client.advise(login, "keys"));
    for (const auto& [command, sent] :
         {std::pair{"^new_secret", "xyz\r\n\0"s}, {"^new_key", "K1\r\nk2\r\nk3\r\n\0"s}}) {
        ASSERT_TRUE(client.execute(login, command));
        EXPECT_TRUE(wait_until([&] { return !client.advised().empty() && client.advised().back() == sent; }))
            << command << " sent " << (client.advised().empty() ? "nothing"s : client.advised().back());
    }
}

// Owns the clipboard and renders its data only when a program asks for it, having first run `on_render`; runs
// `on_taken` when another program takes the clipboard from it.
class RenderingClipboard {
public:
    RenderingClipboard(UINT format, std::string bytes, std::function<void()> on_render,
                       std::function<void()> on_taken = {})
        : bytes_(std::move(bytes)), on_render_(std::move(on_render)), on_taken_(std::move(on_taken)) {
        WNDCLASSA owner_class{
            .lpfnWndProc = procedure, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = "KovClipboardOwner"};
        RegisterClassA(&owner_class);
        window_ = CreateWindowA("KovClipboardOwner", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        if (OpenClipboard(window_)) {
            EmptyClipboard();
            SetClipboardData(format, nullptr);
            CloseClipboard();
        }
    }
    RenderingClipboard(const RenderingClipboard&) = delete;
    RenderingClipboard& operator=(const RenderingClipboard&) = delete;
    ~RenderingClipboard() { DestroyWindow(window_); }

    bool rendered() const { return rendered_; }
    bool taken() const { return taken_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<RenderingClipboard*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == WM_DESTROYCLIPBOARD && self && !std::exchange(self->taken_, true) && self->on_taken_)
            self->on_taken_();
        if (message != WM_RENDERFORMAT || !self) return DefWindowProcA(window, message, wparam, lparam);
        self->on_render_();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, self->bytes_.size());
        std::memcpy(GlobalLock(block), self->bytes_.data(), self->bytes_.size());
        GlobalUnlock(block);
        SetClipboardData(static_cast<UINT>(wparam), block);
        self->rendered_ = true;
        return 0;
    }

    std::string bytes_;
    std::function<void()> on_render_;
    std::function<void()> on_taken_;
    HWND window_ = nullptr;
    bool rendered_ = false;
    bool taken_ = false;
};

// "picked" of "alpha" (a window that ^mark, or its right-click menu's Mark, marks) and its menu.
constexpr const char* popup_menus = R"(
[[menu]]
name = "pick"
item = [{name = "mark", label = "&Mark", control = "^mark", display_on = "both"}]
)";
constexpr const char* picked_screen = R"(title = "Picked"
border = true
lines = 4
columns = 30
menu_script_file = "bar"
popup_menu = "pick"
field = [{name = "status", type = "single_line_text", line = 1, column = 1, length = 12}]
kpl = """
proc mark
    status = "marked"
"""
)";

// Alpha with "orders", started with Wine's heap checks, which fill what is freed: a read of freed memory then fails
// at once rather than by chance.
class DdeServerCheckingItsHeap : public DdeTest {
protected:
    DdeServerCheckingItsHeap() {
        add_screen("orders", orders_screen);
        add_screen("report", report_screen);
        add_file("bar", pack::compile_menus({"bar.toml", popup_menus}));
        add_screen("picked", picked_screen);
        char saved[256] = "";
        const DWORD had = GetEnvironmentVariableA("WINEDEBUG", saved, sizeof saved);
        SetEnvironmentVariableA("WINEDEBUG", "warn+heap");
        frame = start("alpha", "orders");
        SetEnvironmentVariableA("WINEDEBUG", had > 0 && had < sizeof saved ? saved : nullptr);
    }

    HWND frame = nullptr;
};

// A partner that opens another screen in place of ours while we read the clipboard for a paste (here, while the
// clipboard's owner renders its text) leaves the paste with nowhere to go: the program goes on, and the text goes into
// no field of the screen that took our screen's place.
TEST_F(DdeServerCheckingItsHeap, APasteWhoseScreenIsReplacedWhileTheClipboardIsReadGoesNowhere) {
    ASSERT_NE(frame, nullptr);
    HCONV report = nullptr;
    const RenderingClipboard clipboard(CF_TEXT, "pasted"s + '\0', [&] { report = client.connect("alpha", "report"); });
    PostMessageA(frame, WM_COMMAND, MT_EDIT_PASTE, 0);
    ASSERT_TRUE(wait_until([&] { return clipboard.rendered(); }));
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(wait_until([&] { return shows(frame, "Report"); }));
    EXPECT_EQ(dde_message_request("alpha", "report", "total", CF_TEXT), "42\r\n\0"s);
}

// A partner that opens another screen in place of ours while we take the clipboard to cut a selection (here, as the
// clipboard's owner is told that it has lost it) leaves the cut with nothing to delete: the program goes on.
TEST_F(DdeServerCheckingItsHeap, ACutWhoseScreenIsReplacedWhileTheClipboardIsTakenDeletesNothing) {
    ASSERT_NE(frame, nullptr);
    HWND customer = nullptr;
    ASSERT_TRUE(wait_until([&] {
        for (HWND text : child_windows(frame, "ThalvenMultitext")) {
            if (window_text(text).starts_with("Byron")) customer = text;
        }
        return customer != nullptr;
    }));
    SendMessageA(customer, EM_SETSEL, 0, 3);
    HCONV report = nullptr;
    const RenderingClipboard clipboard(
        CF_TEXT, "old"s + '\0', [] {}, [&] { report = client.connect("alpha", "report"); });
    PostMessageA(frame, WM_COMMAND, MT_EDIT_CUT, 0);
    ASSERT_TRUE(wait_until([&] { return clipboard.taken(); }));
    EXPECT_NE(report, nullptr);
    EXPECT_TRUE(wait_until([&] { return shows(frame, "Report"); }));
    EXPECT_EQ(dde_message_request("alpha", "report", "total", CF_TEXT), "42\r\n\0"s);
    EXPECT_TRUE(IsWindow(frame));
}

// The same while a procedure pastes a link: the link goes nowhere, and the partner it names is not asked.
TEST_F(DdeServerCheckingItsHeap, APastedLinkWhoseScreenIsReplacedWhileTheClipboardIsReadGoesNowhere) {
    ASSERT_NE(frame, nullptr);
    HeldDdeServer peer("slow");
    HCONV orders = client.connect("alpha", "orders");
    ASSERT_NE(orders, nullptr);
    HCONV report = nullptr;
    const RenderingClipboard clipboard(RegisterClipboardFormatA("Link"), "slow\0prices\0ready\0\0"s,
                                       [&] { report = client.connect("alpha", "report"); });
    ASSERT_TRUE(client.execute(orders, "^paste_link"));
    EXPECT_TRUE(text_becomes(frame, "pasted 0"));
    EXPECT_TRUE(clipboard.rendered());
    EXPECT_NE(report, nullptr);
    EXPECT_EQ(dde_message_request("alpha", "report", "total", CF_TEXT), "42\r\n\0"s);
    EXPECT_EQ(peer.received(), std::vector<std::string>{});
    EXPECT_EQ(ini_text("alpha").find("!status="), std::string::npos) << ini_text("alpha");
}

// A procedure that waits in a dialog holds its screen. A partner's conversation taken meanwhile opens no screen in its
// place nor over it (the partner may connect again once the dialog is gone); one on the open screen and a poke are
// taken, and the procedure goes on with its screen once the dialog is answered. A command taken meanwhile runs after
// it, rather than being read by the dialog as one of its keys.
TEST_F(DdeServerCheckingItsHeap, AConversationOpensNoScreenWhileAProcedureWaitsInADialog) {
    ASSERT_NE(frame, nullptr);
    HCONV orders = client.connect("alpha", "orders");
    ASSERT_NE(orders, nullptr);
    struct Dialog {
        const char* command;
        WPARAM answer;
        std::string poked;
    };
    const Dialog dialogs[] = {{"^ask_box", IDCANCEL, "box"},
                              {"^ask_question", IDNO, "question"},
                              {"^ask_file", IDCANCEL, "file"},
                              {"^ask_printer", IDCANCEL, "printer"}};
    for (const auto& [command, answer, poked] : dialogs) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(client.execute(orders, command));
        HWND dialog = nullptr;
        ASSERT_TRUE(wait_until([&] { return (dialog = window_of(0, "#32770")) != nullptr; }));
        EXPECT_EQ(client.connect("alpha", "report"), nullptr);
        EXPECT_EQ(client.connect("alpha", "&report"), nullptr);
        EXPECT_TRUE(client.poke(orders, "customer", poked));
        EXPECT_EQ(dde_message_request("alpha", "orders", "customer", CF_TEXT), poked + "\r\n\0"s);
        const DWORD mark = client.execute_later(orders, "^mark");
        ASSERT_NE(mark, 0u);
        PostMessageA(dialog, WM_COMMAND, answer, 0);
        EXPECT_TRUE(wait_until([&] { return window_text(frame).starts_with("answered "); })) << window_text(frame);
        EXPECT_TRUE(wait_until([] {
            return dde_message_request("alpha", "orders", "status", CF_TEXT) == "executed\r\n\0"s;
        })) << dde_message_request("alpha", "orders", "status", CF_TEXT).value_or("nothing");
        EXPECT_TRUE(wait_until([&] { return client.answer(mark) == true; }));
        EXPECT_EQ(dde_message_request("alpha", "orders", "customer", CF_TEXT), poked + "\r\n\0"s);
        EXPECT_FALSE(shows(frame, "Report"));
        SetWindowTextA(frame, "");
    }
}

// Commands held while a dialog is up run in turn once it is answered, also when one of them opens a dialog of its
// own: the commands behind it wait for that one too, and are not read by it as its keys. The built-in dialogs that
// ask for a screen to open and for a command hold the screens as the system's dialogs do.
TEST_F(DdeServerCheckingItsHeap, CommandsHeldByADialogRunInTurnAlsoWhenOneOpensADialog) {
    ASSERT_NE(frame, nullptr);
    HCONV orders = client.connect("alpha", "orders");
    ASSERT_NE(orders, nullptr);
    HCONV boxes = other.connect("alpha", "orders");
    ASSERT_NE(boxes, nullptr);
    ASSERT_TRUE(client.execute(orders, "^ask_question"));
    HWND first = nullptr;
    ASSERT_TRUE(wait_until([&] { return (first = window_of(0, "#32770")) != nullptr; }));
    // Neither is taken until it runs.
    const DWORD box = other.execute_later(boxes, "^ask_box");
    const DWORD mark = client.execute_later(orders, "^mark");
    ASSERT_NE(mark, 0u);
    PostMessageA(first, WM_COMMAND, IDNO, 0);
    HWND second = nullptr;
    ASSERT_TRUE(wait_until([&] { return (second = window_of(0, "#32770")) != nullptr && second != first; }));
    // The box's acknowledgement went before its dialog came up, but may reach us after.
    EXPECT_TRUE(wait_until([&] { return other.answer(box) == true; }));
    EXPECT_EQ(client.answer(mark), std::nullopt);
    PostMessageA(second, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(wait_until([] {
        return dde_message_request("alpha", "orders", "status", CF_TEXT) == "executed\r\n\0"s;
    })) << dde_message_request("alpha", "orders", "status", CF_TEXT).value_or("nothing");
    EXPECT_TRUE(wait_until([&] { return client.answer(mark) == true; }));

    const std::pair<const char*, const char*> built_ins[] = {{"^km_goform", " Go to Screen "},
                                                             {"^km_system", " System Command "}};
    for (const auto& [built_in, title] : built_ins) {
        SCOPED_TRACE(built_in);
        ASSERT_TRUE(client.execute(orders, built_in));
        ASSERT_TRUE(wait_until([&] { return child_with_text(nullptr, title) != nullptr; }));
        EXPECT_EQ(client.connect("alpha", "report"), nullptr);
        EXPECT_EQ(client.connect("alpha", "&report"), nullptr);
        ASSERT_TRUE(client.poke(orders, "status", "waiting"));
        const DWORD held = client.execute_later(orders, "^mark");
        ASSERT_NE(held, 0u);
        press_key(VK_ESCAPE);
        EXPECT_TRUE(wait_until([&] { return !child_with_text(nullptr, title); }));
        EXPECT_TRUE(wait_until([] {
            return dde_message_request("alpha", "orders", "status", CF_TEXT) == "executed\r\n\0"s;
        })) << dde_message_request("alpha", "orders", "status", CF_TEXT).value_or("nothing");
        EXPECT_TRUE(wait_until([&] { return client.answer(held) == true; }));
        EXPECT_FALSE(shows(frame, "Report"));
    }
}

// The right-click menu holds the screens as a dialog does: its own message loop takes other programs' messages.
TEST_F(DdeServerCheckingItsHeap, AConversationOpensNoScreenWhileTheRightClickMenuIsUp) {
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(client.connect("alpha", "&picked"), nullptr);
    HWND picked = nullptr;
    ASSERT_TRUE(wait_until([&] {
        return (picked = child_with_text(frame, "Picked")) || (picked = child_with_text(nullptr, "Picked"));
    })) << window_text(frame);
    click(picked, {20, 4}, test::Button::right);
    ASSERT_TRUE(wait_until([] { return !child_windows(nullptr, "#32768").empty(); }));
    EXPECT_EQ(client.connect("alpha", "report"), nullptr);
    EXPECT_EQ(client.connect("alpha", "&report"), nullptr);
    press_key('M');
    EXPECT_TRUE(wait_until([] { return dde_message_request("alpha", "picked", "status", CF_TEXT) == "marked\r\n\0"s; }))
        << dde_message_request("alpha", "picked", "status", CF_TEXT).value_or("nothing");
    EXPECT_FALSE(shows(frame, "Report"));
}

// A command that takes in messages before its dialog comes up holds the commands behind it until it is done, dialog
// and all: the dialog does not read them as its keys, and they run after it.
TEST_F(DdeServer, ACommandWaitsUntilTheCommandBeforeItIsDone) {
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(connect_two_partners());
    ASSERT_TRUE(client.execute(client_orders, "^ask_when_told"));
    const DWORD mark = other.execute_later(other_orders, "^mark");
    ASSERT_NE(mark, 0u);
    ASSERT_TRUE(client.poke(client_orders, "status", "go"));
    HWND dialog = nullptr;
    ASSERT_TRUE(wait_until([&] { return (dialog = window_of(0, "#32770")) != nullptr; }));
    EXPECT_EQ(other.answer(mark), std::nullopt);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(wait_until([&] { return window_text(frame).starts_with("answered "); })) << window_text(frame);
    EXPECT_TRUE(wait_until([] {
        return dde_message_request("alpha", "orders", "status", CF_TEXT) == "executed\r\n\0"s;
    })) << dde_message_request("alpha", "orders", "status", CF_TEXT).value_or("nothing");
    EXPECT_TRUE(wait_until([&] { return other.answer(mark) == true; }));
}

// A command is answered once it is taken: one that still waits when the program ends was never taken, and its
// partner is not told that it was.
TEST_F(DdeServer, ACommandThatWaitsWhenTheProgramEndsIsNotAcknowledged) {
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(connect_two_partners());
    ASSERT_TRUE(client.execute(client_orders, "^ask_and_quit"));
    HWND dialog = nullptr;
    ASSERT_TRUE(wait_until([&] { return (dialog = window_of(0, "#32770")) != nullptr; }));
    const DWORD mark = other.execute_later(other_orders, "^mark");
    ASSERT_NE(mark, 0u);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(ended(0));
    EXPECT_TRUE(wait_until([&] { return other.ended(other_orders) || other.answer(mark).has_value(); }));
    EXPECT_NE(other.answer(mark), true);
}

// No command is taken for another like it. A partner whose time-out passes while its command waits behind a dialog
// is told by its own library that it failed, yet the command still runs in its turn; the same command sent again on
// the conversation while it waits, as a retry or on purpose, runs too.
TEST_F(DdeServer, ACommandThatWaitsRunsInItsTurnAndSoDoesEveryCommandLikeIt) {
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(connect_two_partners());
    ASSERT_TRUE(client.execute(client_orders, "^ask_box"));
    HWND dialog = nullptr;
    ASSERT_TRUE(wait_until([&] { return (dialog = window_of(0, "#32770")) != nullptr; }));
    EXPECT_FALSE(other.execute(other_orders, "^tally", 300));
    ASSERT_NE(other.execute_later(other_orders, "^tally"), 0u);
    ASSERT_NE(other.execute_later(other_orders, "^tally"), 0u);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(wait_until([&] { return window_text(frame).starts_with("answered "); })) << window_text(frame);
    const std::string answer = window_text(frame).substr(std::string_view("answered ").size());
    // Commands run in the order they came, so this one runs after them.
    ASSERT_TRUE(client.execute(client_orders, "^tallied"));
    EXPECT_TRUE(wait_until([&] { return window_text(frame).starts_with("tallied "); })) << window_text(frame);
    EXPECT_EQ(window_text(frame), "tallied " + answer + "+++");
}

// "asking", a report of three pages, viewed. Its last page writes a row, waits (taking in no messages) until the file
// "go.txt" is there, having made "started.txt" from "started.src", writes a row, asks in the built-in dialog for a
// screen to open, and writes a last row.
const std::string asking_report = R"toml(kpl = """
proc wait_for_go()
    call sm_file_copy("started.src", "started.txt", "b")
    while !sm_file_exists("go.txt")
        call sm_file_exists("go.txt")
    return 0
proc ask_for_screen()
    call km_goform()
    return 0
"""
[[field]]
name = "row_text"
line = 0
column = 0
length = 8
text = "row"
[[box]]
type = "area"
name = "row"
line = 1
[[report]]
name = "asking"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "row"}, {end_page = true}, {area = "row"}, {end_page = true}, {area = "row"},
         {kpl_call = "wait_for_go()"}, {area = "row"}, {kpl_call = "ask_for_screen()"}, {area = "row"}]
)toml";

// The viewer of a report that runs lets the user act on it as each row is written, and a partner's command is read
// there too. A key that the user typed before the command ends that turn: the command waits for a loop that reads it
// next, rather than for the report's built-in dialog, which would read it as one of its keys and drop it. (The program
// takes in nothing while the report waits, so the key and the command come in one look at the queue.)
TEST_F(DdeServer, ACommandBehindAKeyTypedAtAReportsViewerWaitsForTheLoopThatRunsIt) {
    add_screen("asking", asking_report);
    add_file("started.src", "");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(connect_two_partners());
    ASSERT_TRUE(client.execute(client_orders, "^view_asking"));
    ASSERT_TRUE(wait_until([] { return std::filesystem::exists("started.txt"); }));
    // Nothing here sends the waiting program a message, which it would not answer. A key's messages carry its repeat
    // count, 1, and for its release its state before and its transition.
    constexpr LPARAM key_pressed = 1;
    constexpr LPARAM key_released = 0xC0000001;
    GUITHREADINFO program{.cbSize = sizeof program};
    ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &program));
    ASSERT_NE(program.hwndFocus, nullptr);
    PostMessageA(program.hwndFocus, WM_KEYDOWN, VK_F7, key_pressed);
    const DWORD copy = other.execute_later(other_orders, R"(^sm_file_copy("started.src", "copied.txt", "b"))");
    ASSERT_NE(copy, 0u);
    PostMessageA(program.hwndFocus, WM_KEYUP, VK_F7, key_released);
    add_file("go.txt", "");

    ASSERT_TRUE(wait_until([&] { return child_with_text(nullptr, " Go to Screen ") != nullptr; }));
    press_key(VK_ESCAPE);
    EXPECT_TRUE(wait_until([&] { return !child_with_text(nullptr, " Go to Screen "); }));
    EXPECT_TRUE(wait_until([&] { return other.answer(copy) == true; }));
    EXPECT_TRUE(wait_until([] { return std::filesystem::exists("copied.txt"); })) << "the command ran";
}

// While a dialog is up, a conversation on a screen that is open is taken, as at any time, but brings up no screen:
// the procedure that waits in the dialog goes on with its own. So in the system's dialogs and in its built-in ones.
TEST_F(DdeServer, AConversationOnAnOpenScreenIsTakenWhileADialogIsUpAndBringsNothingUp) {
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(client.connect("alpha", "&report"), nullptr);
    HCONV orders = client.connect("alpha", "orders");  // brings "orders" up over the report
    ASSERT_NE(orders, nullptr);
    ASSERT_TRUE(client.execute(orders, "^ask_box"));
    HWND dialog = nullptr;
    ASSERT_TRUE(wait_until([&] { return (dialog = window_of(0, "#32770")) != nullptr; }));
    HCONV report = other.connect("alpha", "report");
    EXPECT_NE(report, nullptr);
    EXPECT_EQ(dde_message_request("alpha", "report", "total", CF_TEXT), "42\r\n\0"s);
    other.disconnect(report);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(wait_until([&] { return window_text(frame).starts_with("answered "); })) << window_text(frame);
    const std::string answer = window_text(frame).substr(std::string_view("answered ").size());
    EXPECT_FALSE(answer.empty());
    EXPECT_EQ(dde_message_request("alpha", "orders", "status", CF_TEXT), answer + "\r\n\0"s);

    ASSERT_TRUE(client.execute(orders, "^km_goform"));
    ASSERT_TRUE(wait_until([&] { return child_with_text(nullptr, " Go to Screen ") != nullptr; }));
    EXPECT_NE(other.connect("alpha", "orders"), nullptr);
    EXPECT_NE(other.connect("alpha", "report"), nullptr);
    EXPECT_EQ(dde_message_request("alpha", "report", "total", CF_TEXT), "42\r\n\0"s);
    EXPECT_NE(child_with_text(nullptr, " Go to Screen "), nullptr);
    press_key(VK_ESCAPE);
    EXPECT_TRUE(wait_until([&] { return !child_with_text(nullptr, " Go to Screen "); }));
    ASSERT_TRUE(client.execute(orders, "^mark"));
    EXPECT_TRUE(wait_until([] {
        return dde_message_request("alpha", "orders", "status", CF_TEXT) == "executed\r\n\0"s;
    })) << dde_message_request("alpha", "orders", "status", CF_TEXT).value_or("nothing");
}

// A call to another program's object takes in messages while it waits for the answer, and holds the screens as a
// dialog does: a conversation opens no screen in place of the caller's, and a command waits for the call.
TEST_F(DdeServer, AConversationOpensNoScreenWhileAProcedureWaitsForAnotherProgramsObject) {
    ASSERT_NE(frame, nullptr);
    register_test_server("Z:" KOV_TEST_LOCAL_SERVER);
    HANDLE holding = CreateEventA(nullptr, TRUE, FALSE, kovtest::hold_started_event);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, kovtest::hold_release_event);
    const ScopeExit close_events([&] {
        SetEvent(release);
        CloseHandle(release);
        CloseHandle(holding);
    });
    ASSERT_TRUE(connect_two_partners());
    ASSERT_TRUE(client.execute(client_orders, "^call_far"));
    ASSERT_TRUE(wait_until([&] { return WaitForSingleObject(holding, 0) == WAIT_OBJECT_0; }));
    EXPECT_EQ(client.connect("alpha", "report"), nullptr);
    EXPECT_EQ(client.connect("alpha", "&report"), nullptr);
    EXPECT_TRUE(client.poke(client_orders, "customer", "far"));
    const DWORD mark = other.execute_later(other_orders, "^mark");
    ASSERT_NE(mark, 0u);
    SetEvent(release);
    EXPECT_TRUE(text_becomes(frame, "answered called"));
    EXPECT_TRUE(wait_until([] {
        return dde_message_request("alpha", "orders", "status", CF_TEXT) == "executed\r\n\0"s;
    })) << dde_message_request("alpha", "orders", "status", CF_TEXT).value_or("nothing");
    EXPECT_TRUE(wait_until([&] { return other.answer(mark) == true; }));
    EXPECT_EQ(dde_message_request("alpha", "orders", "customer", CF_TEXT), "far\r\n\0"s);
    EXPECT_FALSE(shows(frame, "Report"));
}

// A command that runs another program and waits for it holds the screens as a dialog does: a conversation opens no
// screen in place of the one the command goes on with, and one on an open screen brings nothing up.
TEST_F(DdeServer, AConversationOpensNoScreenWhileACommandWaitsForTheProgramItRan) {
    ASSERT_NE(frame, nullptr);
    add_file("wait.bat", "@echo off\r\necho.>started.txt\r\n:again\r\nif not exist go.txt goto again\r\n");
    HCONV orders = client.connect("alpha", "orders");
    ASSERT_NE(orders, nullptr);
    ASSERT_TRUE(client.execute(orders, "!cmd /c wait.bat"));
    ASSERT_TRUE(wait_until([] { return std::filesystem::exists("started.txt"); })) << "the program runs";
    EXPECT_EQ(other.connect("alpha", "report"), nullptr);
    EXPECT_EQ(other.connect("alpha", "&report"), nullptr);
    EXPECT_NE(other.connect("alpha", "orders"), nullptr);
    add_file("go.txt", "");
    ASSERT_TRUE(client.execute(orders, "^mark"));
    EXPECT_TRUE(wait_until([] {
        return dde_message_request("alpha", "orders", "status", CF_TEXT) == "executed\r\n\0"s;
    })) << dde_message_request("alpha", "orders", "status", CF_TEXT).value_or("nothing");
    EXPECT_FALSE(shows(frame, "Report"));
}

// Another program's close of a screen's window is the user's, as by its close box: the screen closes, and with it the
// window. While a dialog is up, nothing closes.
// Painted since it was last invalidated; `window` may be another program's.
bool is_painted(HWND window) { return !GetUpdateRect(window, nullptr, FALSE); }

// With the screens as windows inside the frame: a conversation that brings an open screen up over a window that
// another one opened moves that screen's window to the top of the frame's windows at once, though the partner sends
// nothing further, and leaves the window below it open and shown; asked again, the window below comes up and is
// painted.
TEST_F(DdeTest, AScreenThatAConversationBringsUpComesUpOverTheWindowsInTheFrame) {
    add_screen("orders", orders_screen);
    add_screen("report", report_screen);
    HWND frame = start("alpha", "orders", "StackedWindowType=MDI\n");
    ASSERT_NE(frame, nullptr);
    HWND orders_window = nullptr;
    HWND report_window = nullptr;
    ASSERT_TRUE(wait_until([&] { return (orders_window = child_with_text(frame, "Orders")) != nullptr; }));
    HCONV report = client.connect("alpha", "&report");
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(wait_until([&] { return (report_window = child_with_text(frame, "Report")) != nullptr; }));
    HWND inside = GetParent(orders_window);
    ASSERT_EQ(GetParent(report_window), inside);
    ASSERT_TRUE(wait_until([&] { return GetTopWindow(inside) == report_window; }));

    // Nothing but looks at the windows until the conversation's screen is on top: no message goes to the program.
    HCONV orders = client.connect("alpha", "orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(wait_until([&] { return GetTopWindow(inside) == orders_window; }));
    EXPECT_EQ(GetWindow(orders_window, GW_HWNDNEXT), report_window);
    EXPECT_TRUE(IsWindowVisible(report_window));
    EXPECT_TRUE(wait_until([&] { return is_painted(orders_window); }));

    EXPECT_EQ(client.request(report, "total"), "42\r\n\0"s);
    EXPECT_TRUE(wait_until([&] { return GetTopWindow(inside) == report_window; }));
    RedrawWindow(report_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    EXPECT_TRUE(wait_until([&] { return is_painted(report_window); }));
    EXPECT_TRUE(IsWindowVisible(orders_window));
}

TEST_F(DdeServer, AScreensWindowThatAnotherProgramClosesClosesItsScreen) {
    ASSERT_NE(frame, nullptr);
    const auto window_titled = [&](std::string_view title) {
        HWND found = nullptr;
        EXPECT_TRUE(wait_until([&] {
            return (found = child_with_text(frame, title)) || (found = child_with_text(nullptr, title));
        })) << title;
        return found;
    };
    HCONV report = client.connect("alpha", "&report");
    ASSERT_NE(report, nullptr);
    HWND report_window = window_titled("Report");
    SendMessageA(report_window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(wait_until([&] { return !IsWindow(report_window); }));
    EXPECT_EQ(client.request(report, "total"), std::nullopt);

    HWND orders_window = window_titled("Orders");
    HCONV orders = client.connect("alpha", "orders");
    ASSERT_NE(orders, nullptr);
    ASSERT_TRUE(client.execute(orders, "^ask_box"));
    HWND dialog = nullptr;
    ASSERT_TRUE(wait_until([&] { return (dialog = window_of(0, "#32770")) != nullptr; }));
    SendMessageA(orders_window, WM_CLOSE, 0, 0);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(wait_until([&] { return window_text(frame).starts_with("answered "); })) << window_text(frame);
    EXPECT_TRUE(IsWindow(orders_window));
    EXPECT_EQ(dde_message_request("alpha", "orders", "customer", CF_TEXT), "Byron\r\n\0"s);
}

TEST_F(DdeServer, TopicsAreScreenNamesAndAnAmpersandOpensAWindow) {
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(client.connect("alpha", "report.unknown"), nullptr);
    EXPECT_EQ(client.connect("ALPHA", "nosuch"), nullptr);
    EXPECT_EQ(client.connect("alpha", std::string(300, 't')), nullptr);
    HCONV report = client.connect("alpha", "&report");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(client.request(report, "total"), "42\r\n\0"s);
    HCONV orders = client.connect("alpha", "orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(client.request(orders, "customer"), "Byron\r\n\0"s);

    // A request on a topic whose screen has gone says so on the status line, and gives nothing.
    // Asking on the report's topic brings its window up again, so that the command closes it.
    EXPECT_EQ(client.request(report, "total"), "42\r\n\0"s);
    ASSERT_TRUE(wait_until([&] { return shows(frame, "Report"); }));
    ASSERT_TRUE(client.execute(report, "^close"));
    ASSERT_TRUE(wait_until([&] { return !shows(frame, "Report"); }));
    EXPECT_EQ(client.request(report, "total"), std::nullopt);
    EXPECT_TRUE(wait_until([&] {
        return status_line(frame).ends_with("Can not find the requested topic on the form stack!");
    })) << status_line(frame);
}

TEST_F(DdeServer, PokesNameTheScreenInFullAndAFieldThatExists) {
    ASSERT_NE(frame, nullptr);
    HCONV orders = client.connect("alpha", "Orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(client.poke(orders, "status", "poked"));
    EXPECT_EQ(client.request(orders, "status"), "poked\r\n\0"s);
    // Without a final NUL the last byte is data; separators after a value are skipped, an empty line is a value.
    // (These go below the management library, whose client here mistakes the replies to such pokes.)
    EXPECT_TRUE(dde_message_poke("alpha", "orders", "lines", "a\r\n\r\nb"));
    EXPECT_EQ(client.request(orders, "lines"), "a\r\n\r\nb\r\n\0"s);
    EXPECT_TRUE(dde_message_poke("alpha", "orders", "lines", ""));
    EXPECT_EQ(client.request(orders, "lines"), "\r\n\r\nb\r\n\0"s);
    EXPECT_TRUE(
        dde_message_poke("alpha", "orders", "pair", std::string(500'000, 'p') + "\t" + std::string(500'000, 'q')));
    EXPECT_EQ(client.request(orders, "pair"), "pppp\r\nqqqq\r\n\0"s);
    EXPECT_FALSE(dde_message_poke("alpha", "orders", "missing", "lost"s + '\0'));
    EXPECT_FALSE(dde_message_poke("alpha", "ORDERS.x", "status", "lost"));
}

// Its entry code notes each call: "x" on entry, "e" when its window is uncovered.
const std::string counted_screen =
    entry_screen("Counted", R"({name = "entries", type = "single_line_text", line = 1, column = 1, length = 12})",
                 R"(    if flags & K_EXPOSE
        entries = entries ## "e"
    else
        entries = entries ## "x"
)");

// A window opened for a conversation is entered once. A request on another topic brings that topic's window up, and
// one on the window's own topic uncovers it again: its entry code hears that as such.
TEST_F(DdeServer, AWindowOpenedForAConversationIsEnteredOnce) {
    add_screen("counted", counted_screen);
    ASSERT_NE(frame, nullptr);
    HCONV counted = client.connect("alpha", "&counted");
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(dde_message_request("alpha", "counted", "entries", CF_TEXT), "x\r\n\0"s);
    EXPECT_EQ(dde_message_request("alpha", "orders", "customer", CF_TEXT), "Byron\r\n\0"s);
    EXPECT_EQ(client.request(counted, "entries"), "xe\r\n\0"s);
}

TEST_F(DdeServer, CommandsRunAsControlStrings) {
    ASSERT_NE(frame, nullptr);
    HCONV orders = client.connect("alpha", "orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(client.execute(orders, "^mark"));
    EXPECT_TRUE(wait_until([&] { return client.request(orders, "status") == "executed\r\n\0"s; }));
}

// A screen opened from a directory: topics name it without, pokes with it.
TEST_F(DdeTest, TopicsAreTheScreensNameWhereAPokeNamesItInFull) {
    add_screen("sub/orders", orders_screen);
    ASSERT_NE(start("alpha", "sub\\orders"), nullptr);
    EXPECT_EQ(dde_message_request("alpha", "ORDERS", "customer", CF_TEXT), "Byron\r\n\0"s);
    EXPECT_FALSE(dde_message_poke("alpha", "orders", "status", "short"s + '\0'));
    EXPECT_TRUE(dde_message_poke("alpha", "SUB\\Orders", "status", "full"s + '\0'));
    EXPECT_EQ(dde_message_request("alpha", "orders", "status", CF_TEXT), "full\r\n\0"s);
}

// "waiter" of the program "alpha": its entry code takes in messages until the file "go.txt" is there, then asks in a
// message box and reads a key in a loop of its own, and shows both in the title. ^note_a and ^note_b note their runs.
const std::string waiter_screen = R"(title = "Waiter"
border = true
entry_function = "on_entry"
field = [{name = "answer", type = "single_line_text", line = 1, column = 1, length = 12},
         {name = "ran", type = "single_line_text", line = 2, column = 1, length = 12}]
kpl = """
proc on_entry(screen, flags)
    if !(flags & K_EXPOSE)
        while !sm_file_exists("go.txt")
            call sm_sleep("1")
        answer = sm_message_box("Go on?", "Question", 0, "")
        @app()->title = "reading after " ## answer
        answer = answer ## " " ## sm_getkey()
        @app()->title = "read " ## answer
proc note_a
    ran = ran ## "a"
proc note_b
    ran = ran ## "b"
"""
)";

// Code that an event runs outside any command, here a screen's entry code, takes in messages, and partners' commands
// come. Each waits until that code is done and the dialogue loop reads it: the message box that the code opens next,
// and its own reading of keys, would take a command for one of their keys and drop it.
TEST_F(DdeTest, ACommandWaitsWhileCodeThatAnEventRunsAsksOrReadsKeys) {
    add_screen("waiter", waiter_screen);
    HWND frame = start("alpha", "waiter");
    ASSERT_NE(frame, nullptr);
    HCONV first = client.connect("alpha", "waiter");
    HCONV second = other.connect("alpha", "waiter");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const DWORD note_a = client.execute_later(first, "^note_a");
    ASSERT_NE(note_a, 0u);
    add_file("go.txt", "");
    HWND dialog = nullptr;
    ASSERT_TRUE(wait_until([&] { return (dialog = window_of(0, "#32770")) != nullptr; }));
    EXPECT_EQ(client.answer(note_a), std::nullopt) << "taken while the entry code runs";
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(wait_until([&] { return window_text(frame).starts_with("reading after "); })) << window_text(frame);
    const std::string answer = window_text(frame).substr(std::string_view("reading after ").size());
    const DWORD note_b = other.execute_later(second, "^note_b");
    ASSERT_NE(note_b, 0u);
    press_key('K');
    EXPECT_TRUE(wait_until([&] { return window_text(frame).starts_with("read " + answer + " "); }))
        << window_text(frame);
    EXPECT_TRUE(wait_until([&] { return client.answer(note_a) == true && other.answer(note_b) == true; }));
    // A command is answered as it is taken, and runs once the dialogue loop reads it.
    const auto ran = [] { return dde_message_request("alpha", "waiter", "ran", CF_TEXT); };
    EXPECT_TRUE(wait_until([&] { return ran() == "ab\r\n\0"s; })) << ran().value_or("nothing");
}

}  // namespace
}  // namespace kov::test
