#include "screen/messages/message_display.h"

#include <gmock/gmock.h>

#include <kov/keys.h>
#include <kov/library.h>
#include <kov/messages.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "menus/status_bar/status_bar.h"
#include "runtime/display_hook.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "screen/dialogs/dialog_requests.h"
#include "screen/display/display.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_options.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

class Messages : public SessionTest {
protected:
    Messages() {
        show_messages();
        open_screen(R"(field = [{line = 0, column = 0, length = 5}])");
        sm_setbkstat("Background", WHITE);
    }
    void TearDown() override {
        EXPECT_TRUE(terminal.script_finished());
        EXPECT_EQ(terminal.keys_missed(), 0);
    }
    void expect_status(const std::string& text) {
        terminal.then([this, text] { EXPECT_EQ(terminal.status_line(), text); });
    }
    void expect_display(const testing::Matcher<std::string>& matcher) {
        terminal.then([this, matcher] { EXPECT_THAT(terminal.text(), matcher); });
    }
};

// An application's printer that runs out of memory fails the call, and is then given the out-of-memory message, once.
TEST_F(Messages, AnExportThatRunsOutOfMemoryAnswersItsFailure) {
    static std::vector<std::string> printed;
    static bool fails;
    printed.clear();
    fails = true;
    const sm_err_printer before = sm_err_print_set_hook([](const char* text, int) {
        if (std::exchange(fails, false)) throw std::bad_alloc();
        printed.emplace_back(text ? text : "");
        return 0;
    });
    const ScopeExit restore([before] { sm_err_print_set_hook(before); });
    const ScopedValue batch(rt_batch_mode, true);
    EXPECT_EQ(sm_err_print("first", 1), -1);
    EXPECT_EQ(sm_err_print("second", 1), 0);
    EXPECT_THAT(printed, testing::ElementsAre(testing::HasSubstr(sm_msg_get(SM_MALLOC)), "second"));
}

TEST_F(Messages, AShortOneWaitsOnTheStatusLineAndIgnoresTypeAhead) {
    terminal.type_ahead(' ');
    expect_status("Error: Too large");
    terminal.type("x ");
    sm_qui_msg("Too large");
    EXPECT_EQ(terminal.bells, 1);
    sm_flush();
    EXPECT_EQ(terminal.status_line(), "Background");
}

TEST_F(Messages, ALongOneOpensAWindowThatScrolls) {
    std::string text;
    for (int line = 1; line <= 30; ++line) text += "Line " + std::to_string(line) + ".%N";
    expect_display(AllOf(HasSubstr("Line 1."), Not(HasSubstr("Line 30."))));
    terminal.press({SPGD, DARR});
    expect_display(HasSubstr("Line 30."));
    terminal.press(NL);
    sm_emsg(text.c_str());
    EXPECT_EQ(sm_wcount(), 0);
}

TEST_F(Messages, WithoutTheSystemLibraryTheStatusLineServes) {
    sm_l_close_all();
    terminal.type(" ");  // for the message about the missing window
    expect_status("One Two");
    terminal.type(" ");
    sm_emsg("One%NTwo");
}

TEST_F(Messages, QuietOnesLastUntilAKeyAndTimedOnesForTheirTime) {
    sm_fqui_msg(SM_INSTSCROLL, "fast");
    expect_status("Error: The scroll method fast does not work and has been disabled.");
    terminal.type("a");
    sm_getkey();

    sm_emsg("%Mt(2)Connected");
    terminal.type("b").pause(19);
    sm_getkey();
    EXPECT_EQ(sm_keyhit(19), 0);
    EXPECT_EQ(terminal.status_line(), "Connected");
    sm_keyhit(2);
    EXPECT_EQ(terminal.status_line(), "Background");
}

TEST_F(Messages, QuestionsTakeLettersAndLogicalKeys) {
    const std::pair<int, char> cases[] = {{'y', 'y'}, {'Y', 'y'}, {XMIT, 'y'}, {'N', 'n'}, {EXIT, 'n'}, {CLWIN, 'n'}};
    for (const auto& [key, answer] : cases) {
        terminal.then([&] { EXPECT_EQ(terminal.cursor_column(), 5); }).press({'x', NL, key});
        EXPECT_EQ(sm_query_msg("Save?"), answer) << key;
    }
    expect_display(HasSubstr("Really?"));
    terminal.type("n");
    EXPECT_EQ(sm_query_msg("Delete it.%NReally?"), 'n');

    sm_isabort(1);
    EXPECT_EQ(sm_query_msg("Save?"), 'y');
}

TEST_F(Messages, AQuestionTakesTheCursorOnlyWhereItHasRoom) {
    const auto expect_cursor = [this](bool visible) {
        terminal.then([this, visible] { EXPECT_EQ(terminal.cursor_visible(), visible); });
    };
    expect_cursor(true);
    terminal.type("y");
    EXPECT_EQ(sm_query_msg("Save?"), 'y');

    // The application's own message, and a question that fills the message area, leave no room for it.
    sm_d_msg_line("Posting", WHITE);
    expect_cursor(false);
    terminal.type("n");
    EXPECT_EQ(sm_query_msg("Save?"), 'n');
    sm_d_msg_line("", 0);
    const SectionColumns area = *menu_sb_section_range(menu_sb_section_end(SBS_MSGLINE));
    expect_cursor(false);
    terminal.type("y");
    EXPECT_EQ(sm_query_msg(std::string(area.last - area.first + 1, 'x').c_str()), 'y');

    EXPECT_FALSE(current_screen->has(ScreenFlag::cursor_hidden));
    sm_flush();
    EXPECT_TRUE(terminal.cursor_visible());
}

TEST_F(Messages, AQuestionInTheWindowLeavesClicksToTheInputLoop) {
    sm_keyoption(MOUS, KEY_ROUTING, RETURN);
    expect_display(HasSubstr("Really?"));
    terminal.then([] { EXPECT_EQ(key_routing(MOUS), EXECUTE); }).type("Y");
    EXPECT_EQ(sm_query_msg("Delete it.%NReally?"), 'y');
    EXPECT_EQ(key_routing(MOUS), RETURN);
    EXPECT_EQ(sm_wcount(), 0);
}

TEST_F(Messages, InBatchModeNothingWaits) {
    static std::string log;
    log.clear();
    const sm_err_printer before = sm_err_print_set_hook([](const char* text, int newline) {
        log += std::string(text ? text : "") + (newline ? "\n" : "");
        return 1;
    });
    const ScopeExit printer([before] { sm_err_print_set_hook(before); });
    const ScopedValue batch(rt_batch_mode, true);
    sm_emsg("One%NTwo");
    EXPECT_EQ(sm_query_msg("Save?"), 'y');
    EXPECT_EQ(sm_message_box("Done", "", SM_MB_OKCANCEL, nullptr), SM_IDOK);
    EXPECT_EQ(sm_message_box("Go on?", "Import", SM_MB_OKCANCEL | SM_MB_DEFBUTTON2, nullptr), SM_IDCANCEL);
    EXPECT_EQ(log, "One\nTwo\nSave?\n\n        -> YES\n\nDone\nImport\nGo on?\n\n        -> Cancel\n\n");
}

TEST_F(Messages, TheBoxShowsItsButtonsAndWorksFromTheKeyboard) {
    expect_display(AllOf(HasSubstr(" Warning Orders "), HasSubstr("Save the order?"), HasSubstr("Cancel")));
    terminal.press(NL);
    EXPECT_EQ(sm_message_box("Save the order?", "Orders", SM_MB_YESNOCANCEL | SM_MB_ICONWARNING | SM_MB_DEFBUTTON2, ""),
              SM_IDNO);

    struct Case {
        int style;
        std::vector<int> keys;
        int result;
    };
    const Case cases[] = {
        {SM_MB_YESALLNOALLCANCEL, {TAB, TAB, TAB, NL}, SM_IDNOALL},
        {SM_MB_YESNO, {'n'}, SM_IDNO},
        {SM_MB_YESNO, {EXIT}, SM_IDNO},
        {SM_MB_OKCANCEL, {CLWIN}, SM_IDCANCEL},
        {SM_MB_OKHELP | SM_MB_DEFBUTTON2, {NL}, SM_IDOK},
        {SM_MB_BUTTONMASK | SM_MB_DEFBUTTON3, {NL}, SM_IDOK},
        {SM_MB_ABORTRETRYIGNORE, {EXIT, TAB, NL}, SM_IDRETRY},
    };
    for (const auto& [style, keys, result] : cases) {
        for (const int key : keys) terminal.press(key);
        EXPECT_EQ(sm_message_box(std::string(2000, 'x').c_str(), nullptr, style, nullptr), result) << style;
    }
    EXPECT_EQ(terminal.bells, 1);
    EXPECT_EQ(sm_wcount(), 0);
}

TEST_F(Messages, TheBoxHoldsItsWidestLineWhole) {
    // Wider than the row of buttons and the title, so the line alone sets the width.
    const std::string line = "The order book is closed for the night: come back at seven.";
    expect_display(HasSubstr(line));
    terminal.press(NL);
    EXPECT_EQ(sm_message_box(line.c_str(), "", SM_MB_OK, nullptr), SM_IDOK);
}

TEST_F(Messages, TheBoxIsNeverWiderThanTheDisplay) {
    // Five buttons need 50 columns.
    const ScopedValue narrow(display_state.columns, 40);
    terminal.then([] { EXPECT_EQ(current_screen->columns, 40); }).press(CLWIN);
    EXPECT_EQ(sm_message_box("Replace?", "", SM_MB_YESALLNOALLCANCEL, nullptr), SM_IDCANCEL);
}

TEST_F(Messages, TheBoxDoesNotWaitWhenQuietOrAborted) {
    sm_isabort(1);
    EXPECT_EQ(sm_message_box("?", "", SM_MB_YESNO, nullptr), SM_IDNO);
    const ScopedValue quiet(rt_quiet_mode, true);
    EXPECT_EQ(sm_message_box("?", "", SM_MB_RETRYCANCEL, nullptr), SM_IDRETRY);
}

class MessageDialogs : public NoticeSessionTest {
protected:
    MessageDialogs() {
        show_messages();
        display_hook = [](unsigned code, int, void* data) {
            if (code == PX_EV_MSG_SHOW.code) {
                request = *static_cast<const MessageRequest*>(data);
                mouse_routing_shown = key_routing(MOUS);
            }
            open_dialogs += (code == PX_EV_MSG_SHOW.code) - (code == PX_EV_MSG_CLOSE.code);
            return 0;
        };
    }
    void TearDown() override { EXPECT_EQ(open_dialogs, 0); }

    static inline MessageRequest request;
    static inline int open_dialogs = 0;
    static inline int mouse_routing_shown = 0;
};

TEST_F(MessageDialogs, MessagesAndQuestionsGoToTheInterface) {
    terminal.type(" y");
    sm_qui_msg("One%NTwo");
    EXPECT_EQ(request.type, MessageType::error);
    EXPECT_EQ(request.text, "Error: One\nTwo");
    sm_keyoption(MOUS, KEY_ROUTING, RETURN);
    EXPECT_EQ(sm_query_msg("Save?"), 'y');
    EXPECT_EQ(request.type, MessageType::question);
    EXPECT_EQ(mouse_routing_shown, EXECUTE);
    EXPECT_EQ(key_routing(MOUS), RETURN);
}

TEST_F(MessageDialogs, OnlyTheBoxsOwnButtonsAnswer) {
    terminal.type("37N");
    EXPECT_EQ(sm_message_box("Save?", "Orders", SM_MB_YESNO, "disk"), SM_IDNO);
    ASSERT_EQ(request.buttons.size(), 2u);
    EXPECT_EQ(request.buttons[0].key, '6');
    EXPECT_EQ(request.buttons[0].accelerator_position, 1);
    EXPECT_EQ(request.icon_name, "disk");
    EXPECT_EQ(sm_message_box("Save?", "Orders", SM_MB_YESNOCANCEL, nullptr), SM_IDNO);
}

}  // namespace
}  // namespace kov::test
