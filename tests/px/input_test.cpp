#include <kov/dialogs.h>
#include <kov/inquire.h>
#include <kov/presentation.h>

#include "fields/field_info.h"
#include "kpl/functions/registry.h"
#include "px/display_events.h"
#include "px/fields/caret.h"
#include "px/input/callback.h"
#include "px/input/mouse.h"
#include "px/input/typed_run.h"
#include "px/presentation_test.h"
#include "px/services/help.h"
#include "px/settings/units.h"
#include "px/setup.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/dialogs/dialog_requests.h"
#include "screen/mouse/mouse_driver.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using Input = PresentationTest;

constexpr std::string_view one_field = R"(
title = "Orders"
field = [{name = "a", type = "single_line_text", line = 1, column = 1, length = 8}]
)";

int wait(int tenths) { return px_input_callback(PlatformRequest::wait_for_input, 0, &tenths); }
int key() { return px_input_callback(PlatformRequest::get_key, 0, nullptr); }
int raw_key() { return px_input_callback(PlatformRequest::get_key_unmapped, 0, nullptr); }

TEST_F(Input, APollSynchronisesOnceAndLooksForMessagesTwice) {
    open_form(one_field);
    px_sync();
    sent.clear();
    EXPECT_EQ(wait(0), 0);
    EXPECT_EQ(times_sent(PX_OP_TOOLBAR_SYNC), 1);
    EXPECT_EQ(times_sent(PX_OP_PROCESS_MESSAGES), 2);

    px_inq_put(PX_KEY_BEG_PACKET);
    px_inq_put(PX_KEY_END_PACKET);
    EXPECT_EQ(wait(0), 0) << "a run without keys is no input";
    EXPECT_TRUE(px_inq_empty());
    EXPECT_FALSE(px_in_typed_run());

    px_inq_put(0);
    EXPECT_EQ(wait(0), 1) << "0 is an entry like any other";
    EXPECT_EQ(raw_key(), 0);
}

// A click handled among the messages queues the cursor's move: the caret waits for the screen manager to read it, and
// does not go meanwhile to the field that the cursor leaves, which would take the focus from the clicked control.
TEST_F(Input, TheCaretWaitsForTheCursorMoveThatTheMessagesQueued) {
    open_form(R"(
title = "Orders"
field = [{name = "a", type = "single_line_text", line = 1, column = 1, length = 8},
         {name = "b", type = "single_line_text", line = 3, column = 1, length = 8}]
)");
    px_sync();
    std::vector<const px_field_rec*> moves;
    bool clicked = false;
    window_procedure = [&](unsigned opcode, int) {
        if (opcode == PX_OP_CARET_MOVE.code) moves.push_back(caret.field);
        if (opcode != PX_OP_PROCESS_MESSAGES.code || std::exchange(clicked, true)) return;
        px_caret_reset();
        px_pkt_goto_field(*current_screen, field_named("b").number(), 0, -1);
    };
    EXPECT_EQ(wait(0), 1);
    EXPECT_TRUE(moves.empty());
    work();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front(), &record("b"));
}

TEST_F(Input, AKeyReadForThePacketsOwnReaderStaysANextOccurrence) {
    open_form(one_field);
    px_sync();
    const auto queue_run = [] {
        px_inq_put(PX_KEY_BEG_PACKET);
        for (const int entry : {int('a'), int(PX_KEY_NEXT_OCC), int('b')}) px_inq_put(entry);
    };
    queue_run();
    EXPECT_THAT((std::vector{key(), key(), key()}), ElementsAre('a', NL, 'b'));
    px_inq_clear();
    queue_run();
    EXPECT_THAT((std::vector{raw_key(), raw_key(), raw_key()}), ElementsAre('a', PX_KEY_NEXT_OCC, 'b'));
    px_inq_clear();
    EXPECT_FALSE(px_in_typed_run()) << "clearing the queue ends the run";
}

TEST_F(Input, MouseRecordsAreQueuedOnceEachAndDoubleClicksApart) {
    open_form(one_field);
    px_sync();
    px_inq_clear();
    px_mouse_rec press{.line = 1, .column = 2, .form = px_form_of_object(current_screen), .field = &record("a")};
    press.buttons.left = true;
    px_mouse_event(press);
    px_mouse_event(press);
    px_mouse_rec twice = press;
    twice.double_click = true;
    px_mouse_event(twice);
    std::vector<int> keys;
    while (!px_inq_empty()) keys.push_back(px_inq_get().key);
    EXPECT_THAT(keys, ElementsAre(MOUS, MDBL));
}

// The screen manager's reading of the mouse record that it has just been given.
scr_mouse_rec read_mouse() {
    scr_mouse_rec state;
    for (const installed_function_rec& row : installed_functions(HookKind::mouse_driver)) {
        if (text_view(row.name) == "PX") function_as<MouseDriver>(row.function)(MouseDriverRequest::read_state, &state);
    }
    return state;
}

TEST_F(Input, ADragReportsWhereThePointerIsNow) {
    open_form(one_field);
    px_sync();
    px_inq_clear();
    px_mouse_rec event{.line = 1, .column = 2, .form = px_form_of_object(current_screen), .field = &record("a")};
    event.buttons.left = true;
    for (const int column : {2, 4, 6}) {
        event.column = column;
        px_mouse_event(event);
    }
    EXPECT_EQ(px_input_callback(PlatformRequest::get_key_unmapped, 0, nullptr), MOUS);
    const int press_column = read_mouse().x;
    EXPECT_EQ(px_input_callback(PlatformRequest::get_key_unmapped, 0, nullptr), MOUS);
    EXPECT_TRUE(px_inq_empty()) << "a drag in a text field queues its first move only";
    EXPECT_EQ(read_mouse().x, press_column + 4) << "the move is read where the drag has got to";
}

// A click on a line of a word-wrapped text past the lines that its field takes, which the control shows, puts the
// cursor at the end of the field's last line.
TEST_F(Input, AClickPastTheLinesThatAWordWrappedFieldTakesGoesToItsLastLine) {
    open_form(R"([[field]]
name = "note"
type = "multiline_text"
line = 1
column = 1
length = 10
elements = 2
max_occurrences = 3
word_wrap = true
)");
    sm_n_ww_write("note", "a\nb\nc\nd\ne", 0);
    px_sync();
    px_inq_clear();
    px_mouse_rec press{.form = px_form_of_object(current_screen), .field = &record("note")};
    press.buttons.left = true;
    press.wrap_offset = 8;
    px_mouse_event(press);
    EXPECT_EQ(raw_key(), MOUS);
    const scr_mouse_rec state = read_mouse();
    ASSERT_TRUE(state.element);
    EXPECT_EQ(fld_occurrence_of_element(*state.element), 3);
    EXPECT_EQ(state.x, state.element->column + 1);
}

TEST_F(Input, NoticesThatDoNotApplyChangeNothing) {
    screen_rec& screen = open_form(one_field);
    px_sync();
    sent.clear();
    EXPECT_EQ(px_display_event(0x7ff, 1, nullptr), 0) << "an unknown notice";
    EXPECT_EQ(px_display_event(0xc16, 1, nullptr), 0);
    EXPECT_EQ(px_display_event(0xc17, 1, nullptr), 0);

    ASSERT_FALSE(px_globals().options.hide_forms);
    send_notice(PX_EV_FORM_HIDE, 0, &screen);
    px_sync();
    EXPECT_EQ(times_sent(PX_OP_FORM_HIDE), 0) << "the window system does not let forms hide";
}

TEST_F(Input, TheBoundsOfAnObjectWithoutSizeAreEmpty) {
    open_form(one_field);
    px_sync();
    ObjectBounds bounds{.object = &field_named("a")};
    ASSERT_EQ(send_notice(PX_EV_OBJECT_BOUNDS, 0, &bounds), 0);
    EXPECT_TRUE(bounds.valid);
    EXPECT_EQ(bounds.right - bounds.left + 1, window("a").rect.size.width);

    window("a").rect = {{40, 20}, {0, 30}};
    ObjectBounds empty{.object = &field_named("a")};
    EXPECT_EQ(send_notice(PX_EV_OBJECT_BOUNDS, 0, &empty), px_empty_bounds);
    EXPECT_FALSE(empty.valid);
    EXPECT_EQ(empty.right, 0);
}

TEST_F(Input, OnlyTheLastMessageShowsAndOnlyOnceTheKeysAreRead) {
    open_form(one_field);
    px_sync();
    const MessageRequest first{.text = "first"}, second{.text = "second"};
    send_notice(PX_EV_MSG_SHOW, 0, &first);
    send_notice(PX_EV_MSG_SHOW, 0, &second);
    px_inq_put('x');
    px_sync();
    EXPECT_TRUE(message_boxes.empty()) << "keys are waiting";
    EXPECT_EQ(raw_key(), 'x');
    px_inq_clear();
    px_sync();
    EXPECT_THAT(message_boxes, ElementsAre("second"));
}

// Keys waiting when a window that only shows progress opens are for the windows behind it: they come back, ahead of
// what has come since, when its hold ends, and each nested hold keeps its own.
TEST_F(Input, KeysWaitingWhenAProgressWindowOpensComeBackAfterIt) {
    open_form(one_field);
    px_sync();
    px_inq_clear();
    constexpr int outer = 41;  // the screen handles of two such windows
    constexpr int inner = 42;
    px_inq_put('a');
    px_inq_put('b');
    sent.clear();
    send_notice(PX_EV_HOLD_TYPE_AHEAD, outer);
    EXPECT_TRUE(px_inq_empty());
    EXPECT_EQ(times_sent(PX_OP_HOLD_TYPE_AHEAD), 1) << "the window system holds the keys it has not handed over";
    px_inq_put(0x1B);
    EXPECT_EQ(raw_key(), 0x1B) << "what comes meanwhile is the window's";
    px_inq_put('c');
    send_notice(PX_EV_HOLD_TYPE_AHEAD, inner);
    px_inq_put('d');
    send_notice(PX_EV_RELEASE_TYPE_AHEAD, inner);
    px_inq_put('e');
    send_notice(PX_EV_RELEASE_TYPE_AHEAD, outer);
    EXPECT_EQ(times_sent(PX_OP_RELEASE_TYPE_AHEAD), 2);
    std::vector<int> keys;
    while (!px_inq_empty()) keys.push_back(raw_key());
    EXPECT_THAT(keys, ElementsAre('a', 'b', 'c', 'd', 'e'));
}

TEST_F(Input, AnUnattendedApplicationLogsItsMessageBoxesAndTakesTheDefault) {
    open_form(one_field);
    px_sync();
    static std::string log;
    log.clear();
    const sm_err_printer before = sm_err_print_set_hook([](const char* text, int newline) {
        log += std::string(text ? text : "") + (newline ? "\n" : "");
        return 1;
    });
    const ScopeExit printer([before] { sm_err_print_set_hook(before); });
    const int unattended = sm_iset(I_NODISP, 1);
    const ScopeExit attended([unattended] { sm_iset(I_NODISP, unattended); });
    EXPECT_EQ(sm_message_box("Replace?", "Import", SM_MB_YESNOCANCEL | SM_MB_DEFBUTTON2, nullptr), SM_IDNO);
    EXPECT_TRUE(message_boxes.empty());
    EXPECT_EQ(log, "Import\nReplace?\n\n        -> No\n\n");
}

TEST_F(Input, AMessagesTypeChoosesItsKind) {
    open_form(one_field);
    px_sync();
    const struct {
        MessageType type;
        const char* text;
        MessageKind kind;
    } cases[] = {
        {MessageType::error, "e", MessageKind::error},
        {MessageType::timed, "t", MessageKind::timed},
        {MessageType::parenthesised, "closed", MessageKind::parenthesised},
        {MessageType::parenthesised, "closed (by the clerk)\n", MessageKind::plain},
        {MessageType::plain, "p", MessageKind::plain},
    };
    for (const auto& row : cases) {
        const MessageRequest message{.type = row.type, .text = row.text};
        send_notice(PX_EV_MSG_SHOW, 0, &message);
        px_sync();
        ASSERT_FALSE(message_kinds.empty());
        EXPECT_EQ(message_kinds.back(), row.kind) << row.text;
        px_inq_clear();
        send_notice(PX_EV_MSG_CLOSE);
    }
}

TEST_F(Input, AFormIsActivatedAgainOnlyWhileAMessageLineIsUp) {
    open_form(one_field);
    px_sync();
    const int activations = times_sent(PX_OP_FORM_ACTIVATE);
    px_caret_note_form();
    px_sync();
    EXPECT_EQ(times_sent(PX_OP_FORM_ACTIVATE), activations) << "the form is active already";

    window_procedure = [this](unsigned opcode, int) {
        if (opcode != PX_OP_FILE_DIALOG.code) return;
        px_caret_note_form();
        px_sync();
    };
    active_form = px_form_of_object(current_screen);
    FileDialogRequest dialog;
    send_notice(PX_EV_MSGLINE_FORWARD_C02, 0, &dialog);
    EXPECT_EQ(times_sent(PX_OP_FORM_ACTIVATE), activations + 1);
    EXPECT_EQ(active_form, nullptr) << "the window that had the focus is asked back";

    window_procedure = nullptr;
    px_caret_note_form();
    px_sync();
    EXPECT_EQ(times_sent(PX_OP_FORM_ACTIVATE), activations + 1) << "the dialog has gone";
}

TEST_F(Input, HelpTopicsNameTheirBook) {
    px_help_set_default_book("guide");
    px_help_set_directory("C:\\apps\\books\\");
    struct Case {
        const char* topic;
        const char* book;
        const char* wanted;
    };
    for (const Case c :
         {Case{"  ", "guide", "edBasics"}, Case{"@Orders", "guide", "Orders"}, Case{"rw!Totals", "guide", "Totals"},
          Case{"!", "guide", "edBasics"}, Case{"sales!Prices", "sales", "Prices"}}) {
        help.reset();
        sm_doc_help_hook(c.topic);
        ASSERT_TRUE(help) << c.topic;
        EXPECT_EQ(help->directory, "C:/apps") << c.topic;
        EXPECT_EQ(help->book, c.book) << c.topic;
        EXPECT_EQ(help->topic, c.wanted) << c.topic;
    }
    help.reset();
    EXPECT_EQ(sm_doc_help_hook(nullptr), 0);
    EXPECT_FALSE(help);
}

TEST_F(Input, HelpModeOffWithoutHelpModeOnTouchesOnlyItsOwnState) {
    sent.clear();
    send_notice(PX_EV_HELP_MODE, 0);
    EXPECT_EQ(times_sent(PX_OP_HELP_MODE), 1);
    EXPECT_EQ(single_hook(HookKind::help), nullptr);

    // A window system without help of its own leaves the hook alone while the mode is on.
    send_notice(PX_EV_HELP_MODE, 1);
    EXPECT_EQ(single_hook(HookKind::help), nullptr);
    send_notice(PX_EV_HELP_MODE, 0);
    EXPECT_EQ(times_sent(PX_OP_HELP_MODE), 3);
}

TEST_F(Input, AnUnknownDefaultUnitKeepsTheOneBefore) {
    send_notice(PX_EV_SET_UNITS, 0, "furlong");
    EXPECT_EQ(px_parse_size("2").unit, Unit::grid);
    send_notice(PX_EV_SET_UNITS, 0, "MM");
    EXPECT_EQ(px_parse_size("2").unit, Unit::millimetres);
    send_notice(PX_EV_SET_UNITS, 0, "furlong");
    EXPECT_EQ(px_parse_size("2").unit, Unit::millimetres);
    send_notice(PX_EV_SET_UNITS, 0, "g");
}

TEST_F(Input, MeasuresBecomePixelsOfTheFormsCell) {
    open_form(one_field);
    px_sync();
    px_form_rec& form = *px_form_of_object(current_screen);
    struct Case {
        Measure measure;
        Axis axis;
        std::optional<int> pixels;
    };
    for (const Case c :
         {Case{{1.5F, Unit::grid}, Axis::horizontal, 12}, Case{{1.5F, Unit::grid}, Axis::vertical, 24},
          Case{{0.04F, Unit::grid}, Axis::horizontal, 0}, Case{{40.7F, Unit::pixels}, Axis::vertical, 40},
          Case{{-3, Unit::pixels}, Axis::horizontal, max_pixels}, Case{{2, Unit::unset}, Axis::vertical, {}},
          Case{{2, Unit::characters}, Axis::horizontal, 16}}) {
        EXPECT_EQ(px_size_to_pixels(form, c.measure, c.axis), c.pixels) << c.measure.value;
    }
}

}  // namespace
}  // namespace kov::test
