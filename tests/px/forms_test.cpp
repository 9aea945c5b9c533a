#include <kov/dialogs.h>
#include <kov/menus.h>
#include <kov/presentation.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "kpl/functions/registry.h"
#include "px/forms/form.h"
#include "px/forms/splitters.h"
#include "px/input/callback.h"
#include "px/input/mouse.h"
#include "px/menus/menus.h"
#include "px/presentation_test.h"
#include "px/settings/memo.h"
#include "px/settings/stored.h"
#include "runtime/format.h"
#include "screen/dialogue/control_strings.h"
#include "screen/windows/viewport.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using Forms = PresentationTest;

constexpr std::string_view two_fields = R"(
title = "Orders"
field = [{name = "a", type = "single_line_text", line = 1, column = 1, length = 8, text = "one"},
         {name = "b", type = "single_line_text", line = 2, column = 1, length = 8, text = "two"}]
)";

TEST_F(Forms, AScreenOpensAsATitledWindowAndClosingLeavesNone) {
    open_form(two_fields);
    EXPECT_EQ(form_windows, 0) << "nothing is shown before the synchronisation";
    px_sync();
    EXPECT_EQ(form_window().text, "Orders");
    EXPECT_TRUE(form_window().visible);
    EXPECT_EQ(window("b").text, "two");
    EXPECT_EQ(active_form, px_form_of_object(current_screen));

    sm_prop_set_str(current_screen_id, PR_TITLE, "Invoices");
    open_window(two_fields, "brief");
    sm_close_window();
    px_sync();
    EXPECT_EQ(times_sent(PX_OP_FORM_CREATE), 1) << "a screen that closed unseen gets no window";
    EXPECT_EQ(form_window().text, "Invoices");

    sm_close_screen();
    px_sync();
    EXPECT_EQ(form_windows, 0);
}

TEST_F(Forms, AWindowHeldAtACloseIsShownAgainWithoutBeingMadeAgain) {
    screen_rec& screen = open_form(two_fields);
    px_sync();
    send_notice(PX_EV_FORM_CLOSE, 1, &screen);
    px_sync();
    EXPECT_FALSE(form_window().visible);
    send_notice(PX_EV_FORM_OPEN, 0, &screen);
    px_sync();
    EXPECT_TRUE(form_window().visible);
    EXPECT_EQ(times_sent(PX_OP_FORM_CREATE), 1);
    EXPECT_EQ(form_windows, 1);
}

TEST_F(Forms, OneShotNoticesMarkOnlyTheNextForm) {
    send_notice(PX_EV_SUPPRESS_NEXT, 0);
    send_notice(PX_EV_CENTRE_NEXT);
    const px_form_rec& first = *px_form_of_object(&open_form(two_fields));
    const px_form_rec& second = *px_form_of_object(&open_window(two_fields, "second"));
    EXPECT_TRUE(first.has(FormFlag::suppressed));
    EXPECT_TRUE(first.has(FormFlag::centre));
    EXPECT_FALSE(second.has(FormFlag::suppressed));
    EXPECT_FALSE(second.has(FormFlag::centre));

    screen_rec unopened;
    EXPECT_EQ(send_notice(PX_EV_FORM_LOADING, 1, &unopened), px_failed) << "a screen without a form";
    EXPECT_EQ(send_notice(PX_EV_FORM_LOADING, 1, current_screen), px_ok);
    EXPECT_TRUE(px_form_of_object(current_screen)->has(FormFlag::loading));
}

TEST_F(Forms, ACentredWindowSitsInTheMiddleOfItsArea) {
    screen_rec& screen = open_form(two_fields);
    px_sync();
    const ScreenArea before{&screen, 0, 0, screen.lines - 1, screen.columns - 1};
    send_notice(PX_EV_FORM_GEOMETRY, 0, &before);
    send_notice(PX_EV_FORM_GEOMETRY, 0, &before);
    send_notice(PX_EV_FORM_CENTRE, 0, &screen);
    sent.clear();
    px_sync();
    EXPECT_EQ(times_sent(PX_OP_FORM_MOVE), 1) << "two requests are carried out as one";
    const PixelRect rect = form_window().rect;
    EXPECT_EQ(rect.origin, (PixelPoint{(1024 - rect.size.width) / 2, (768 - rect.size.height) / 2}));
}

TEST_F(Forms, AViewportOfAScreenWithoutWindowCannotBeAnswered) {
    screen_rec& screen = open_form(two_fields);
    WindowViewport viewport{&screen, 7, 7};
    EXPECT_EQ(send_notice(PX_EV_VIEWPORT_GET, 0, &viewport), px_cannot_answer);
    EXPECT_EQ(viewport.x, 7) << "nothing is filled";
}

TEST_F(Forms, AnIdleSynchronisationTouchesNoWindow) {
    open_form(two_fields);
    px_sync();
    px_sync();
    sent.clear();
    px_sync();
    EXPECT_THAT(sent, ElementsAre(PX_OP_TOOLBAR_SYNC.code, PX_OP_GRID_START_EDIT.code));
}

TEST_F(Forms, KeysAndClicksArriveInOrder) {
    open_form(two_fields);
    px_sync();
    px_mouse_rec click{.column = 3, .form = px_form_of_object(current_screen), .field = &record("b")};
    px_inq_put(EOFD);
    type("1");
    for (const bool down : {true, false}) {
        click.buttons.left = down;
        px_mouse_event(click);
    }
    type("2");
    work();
    EXPECT_EQ(text_of("a"), "one1");
    EXPECT_EQ(text_of("b"), "tw2o");
    EXPECT_EQ(caret.field, &record("b"));
    EXPECT_EQ(caret.column, 3);
}

TEST_F(Forms, PacketsCarryWholeOccurrencesObjectIdsAndControlStrings) {
    open_form(two_fields);
    px_sync();
    constexpr int far_occurrence = 70000;  // more than a 16-bit entry holds
    constexpr ObjectId far_column = 0x12345;
    px_pkt_button_press(*current_screen, 2, far_occurrence);
    px_pkt_goto_field(*current_screen, 1, far_occurrence, 0);
    ASSERT_TRUE(px_pkt_grid_col_click(*current_screen, far_column));
    px_pkt_put_field(record("a"), 1, std::string(300, 'y'));
    const auto next = [](int key) {
        EXPECT_EQ(px_input_callback(PlatformRequest::get_key_unmapped, 0, nullptr), key);
        return std::get<FieldPacket>(px_current_packet().arguments);
    };
    EXPECT_EQ(next(PX_KEY_BUTTON_PRESS).occurrence, far_occurrence);
    EXPECT_EQ(next(PX_KEY_GOTO_FIELD).occurrence, far_occurrence);
    EXPECT_EQ(next(PX_KEY_GRID_COL_CLICK).field_number, far_column);
    EXPECT_EQ(next(PX_KEY_PUT_FIELD).text.size(), 255U) << "no field is longer";

    // Requests from other programs arrive this way, and must not run cut short.
    const std::string command = "^" + std::string(300, 'x');
    px_pkt_ctrl_string(command);
    EXPECT_EQ(px_input_callback(PlatformRequest::get_key_unmapped, 0, nullptr), PX_KEY_CTRL_STRING);
    EXPECT_EQ(std::get<std::string>(px_current_packet().arguments), command);
    EXPECT_TRUE(px_inq_empty());
}

TEST_F(Forms, AWindowProcedureThatSynchronisesLosesNoRequestOfTheFormInHand) {
    open_form(two_fields);
    px_sync();
    px_form_rec& form = *px_form_of_object(current_screen);
    const ScreenHandle handle = current_screen->handle;
    bool nested = false;
    window_procedure = [&](unsigned opcode, int drawing_suspended) {
        if (nested || opcode != PX_OP_FORM_SUSPEND_DRAWING.code || drawing_suspended) return;
        nested = true;
        sm_prop_set_str(current_screen_id, PR_TITLE, "Invoices");
        send_notice(PX_EV_FORM_SHOW, 0, current_screen);
        px_sync();
        EXPECT_EQ(form_window().text, "Orders") << "a form that is being updated is left alone";
    };
    px_form_changed(form, FormChange::title);
    px_sync();
    window_procedure = nullptr;
    px_sync();
    ASSERT_TRUE(nested);
    ASSERT_NE(find_screen(handle), nullptr);
    EXPECT_EQ(form_window().text, "Invoices");
    EXPECT_GE(times_sent(PX_OP_FORM_SHOW), 2);
}

// A screen that a window procedure opens while the windows of others are made or placed shows once its own window is
// made. Before, its request to be shown came round before its window was made, and was dropped: it stayed hidden.
TEST_F(Forms, AScreenOpenedByAWindowProcedureShowsOnceItsWindowIsMade) {
    for (const Opcode<px_form_rec> opened_at : {PX_OP_FORM_CREATE, PX_OP_FORM_SHOW}) {
        open_form(two_fields);
        bool opened = false;
        window_procedure = [&](unsigned opcode, int) {
            if (opened || opcode != opened_at.code) return;
            opened = true;
            open_window(two_fields, "brief");
        };
        px_sync();
        window_procedure = nullptr;
        ASSERT_TRUE(opened);
        px_sync();
        EXPECT_EQ(current_screen->name, "brief");
        EXPECT_TRUE(form_window().visible) << "opened at opcode " << opened_at.code;
        sm_close_window();
        sm_close_screen();
        px_sync();
    }
}

TEST_F(Forms, AResizeFromAWindowWithoutSizeKeepsTheScreensSize) {
    open_form(two_fields);
    px_sync();
    px_form_rec& form = *px_form_of_object(current_screen);
    form_window().contents = {0, 0};
    form_window().rect.size = {400, 300};
    const Viewport before = win_viewport_of(*current_screen);
    px_form_resized(form);
    const Viewport after = win_viewport_of(*current_screen);
    EXPECT_EQ(after.lines, before.lines == 0 ? current_screen->lines : before.lines);
    EXPECT_EQ(after.columns, before.columns == 0 ? current_screen->columns : before.columns);
    px_sync();
}

std::vector<std::string> heard_sizes;

int note_window_size(char* text) {
    heard_sizes.push_back(text);
    return 0;
}

// The user's resizing of a window reaches its screen's resize function when the input is next read, a drag as one
// change from what the window showed before to what it shows after; the screen keeps its size.
TEST_F(Forms, TheResizeFunctionHearsTheUsersResizeOfTheWindowOnce) {
    install_functions(HookKind::control, {hook_row("note_window_size", note_window_size)});
    heard_sizes.clear();
    open_form(std::string(two_fields) + "lines = 20\ncolumns = 40\nresize_function = \"note_window_size\"\n");
    px_sync();
    px_form_rec& form = *px_form_of_object(current_screen);
    const Viewport before = win_viewport_of(*current_screen);
    const PixelSize whole = form_window().rect.size;
    for (const PixelSize step :
         {PixelSize{whole.width, whole.height / 2}, PixelSize{whole.width / 2, whole.height / 2}}) {
        form_window().rect.size = step;
        px_form_resized(form);
    }
    EXPECT_TRUE(heard_sizes.empty()) << "not while the window system handles the resize";
    work();
    const Viewport after = win_viewport_of(*current_screen);
    ASSERT_LT(after.lines, before.lines);
    ASSERT_LT(after.columns, before.columns);
    EXPECT_THAT(heard_sizes, ElementsAre(format_text("note_window_size %d %d %d %d", before.lines, before.columns,
                                                     after.lines, after.columns)));
    EXPECT_EQ(current_screen->lines, 20);
    EXPECT_EQ(current_screen->columns, 40);

    px_form_resized(form);
    work();
    EXPECT_EQ(heard_sizes.size(), 1U) << "a window whose size stayed tells nothing";
}

TEST_F(Forms, CoordinatesAreTranslatedFromColumnAndLine) {
    open_form(two_fields);
    px_sync();
    const int last_column = current_screen->columns - 1;
    const int last_line = current_screen->lines - 1;
    struct Case {
        int column, line, result;
    };
    for (const Case c : {Case{0, 0, 0}, Case{last_column, last_line, 0}, Case{last_column + 1, 0, -1},
                         Case{0, last_line + 1, -1}, Case{-1, 0, -1}}) {
        int x = -1, y = -1;
        EXPECT_EQ(sm_translatecoords(c.column, c.line, &x, &y), c.result) << c.column << "," << c.line;
        if (c.result == 0) {
            EXPECT_EQ((PixelPoint{x, y}), (PixelPoint{c.column * cell.width, c.line * cell.height}));
        }
    }
}

TEST_F(Forms, ARightClickThatWasDiscardedDoesNotBlockTheNext) {
    open_form(two_fields);
    px_sync();
    const px_mouse_rec click{.form = px_form_of_object(current_screen)};
    px_mouse_right_click(click);
    px_inq_clear();
    px_mouse_right_click(click);
    EXPECT_FALSE(px_inq_empty());
}

TEST_F(Forms, OnlyASiblingWindowIsSelectedByAClick) {
    const screen_rec& base = open_form(two_fields);
    const screen_rec& first = open_window(two_fields, "first");
    screen_rec& second = open_window(two_fields, "second");
    second.flags.set(ScreenFlag::sibling);

    px_pkt_goto_form(base);
    work();
    EXPECT_EQ(current_screen, &second);
    px_pkt_goto_form(first);
    work();
    EXPECT_EQ(current_screen, &first);
    EXPECT_EQ(active_form, px_form_of_object(&first));
}

TEST_F(Forms, AWindowAboveADialogIsADialog) {
    open_form(two_fields);
    open_window(two_fields, "dialog").flags.set(ScreenFlag::dialog);
    open_window(two_fields, "above");
    px_sync();
    const px_form_rec& form = *px_form_of_object(current_screen);
    EXPECT_TRUE(px_form_is_stacked(form));
    EXPECT_TRUE(px_form_style_flags(form).has_all({FormStyle::top_level, FormStyle::no_sizing}));
}

TEST_F(Forms, OnlyTheWindowsStyleFlagsRestyleIt) {
    screen_rec& screen = open_form(two_fields);
    px_sync();
    const struct {
        PxFlag flag;
        bool restyles;
    } cases[] = {{PxFlag::no_move, true},
                 {PxFlag{141}, true},
                 {PxFlag::field_box, true},
                 {PxFlag::owner_drawn, false},
                 {PxFlag::control_status_text, false}};
    for (const auto& row : cases) {
        const int before = times_sent(PX_OP_FORM_STYLE);
        scr_px_flag_set(screen, row.flag, true);
        px_apply_setting(static_cast<PxSetting>(row.flag), screen);
        px_sync();
        EXPECT_EQ(times_sent(PX_OP_FORM_STYLE), before + (row.restyles ? 1 : 0)) << static_cast<int>(row.flag);
    }
}

TEST_F(Forms, MessagesAndTheStatusLineReachTheWindowSystem) {
    open_form(two_fields);
    sm_d_msg_line("Ready", WHITE);
    sm_flush();
    EXPECT_THAT(status_text, testing::StartsWith("Ready"));
    EXPECT_EQ(sm_message_box("Save?", "Orders", SM_MB_YESNO, nullptr), SM_IDNO);
    EXPECT_THAT(message_boxes, ElementsAre(testing::StartsWith("Save?")));
}

class Menus : public PresentationTest {
protected:
    Menus() {
        open_form(two_fields);
        sm_menu_create(MNL_APPLIC, "script", "bar");
        for (const char* name : {"open", "save", "quit"}) add_item(name);
        sm_menu_install(MNS_APPLIC, MNL_APPLIC, "script", "bar");
        px_sync();
    }

    static void add_item(const char* name) {
        sm_n_mnitem_create(MNL_APPLIC, "script", "bar", nullptr, MI_ACTION_BTTN, name);
        sm_n_mnitem_change(MNL_APPLIC, "script", "bar", name, MNI_LABEL, 0, name);
        sm_n_mnitem_change(MNL_APPLIC, "script", "bar", name, MNI_DISPLAY_ON, DISPLAY_BOTH, nullptr);
    }
};

TEST_F(Menus, ItemChangesReachTheBarAndTheToolbar) {
    ASSERT_TRUE(menu_bar && toolbar);
    EXPECT_THAT(menu_bar->labels(), ElementsAre("open", "save", "quit"));

    sent.clear();
    for (const char* label : {"a", "b", "Store"})
        sm_n_mnitem_change(MNL_APPLIC, "script", "bar", "save", MNI_LABEL, 0, label);
    sm_n_mnitem_delete(MNL_APPLIC, "script", "bar", "open");
    px_sync();
    EXPECT_THAT(menu_bar->labels(), ElementsAre("Store", "quit"));
    EXPECT_EQ(times_sent(PX_OP_MENU_ITEM_CHANGE), 1);
    EXPECT_EQ(toolbar->entries.size(), 2U);

    send_notice(PX_EV_TOOLBARS, 0);
    px_sync();
    EXPECT_EQ(toolbar, nullptr);
}

TEST_F(Menus, AChoiceDeliversItsControlString) {
    sm_n_mnitem_change(MNL_APPLIC, "script", "bar", "quit", MNI_CONTROL, 0, "^leave");
    const int index = px_menu_item_index(*menu_bar->entries.back().item);
    px_menu_item_chosen(*px_menu_table_get(index));
    EXPECT_EQ(sm_input(IN_AUTO), JCTL);
    EXPECT_EQ(app_lookup_ctrl(JCTL), "^leave");

    sm_n_mnitem_delete(MNL_APPLIC, "script", "bar", "quit");
    EXPECT_EQ(px_menu_table_get(index), nullptr) << "a command of a deleted item must find nothing";
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

TEST_F(Forms, ASettingGivenTwiceTakesItsLaterText) {
    open_form(R"(field = [{name = "a", type = "single_line_text", length = 8}])");
    field_rec& field = field_named("a");
    const auto add = [&](PxSetting setting, std::string_view text) {
        ASSERT_TRUE(field.items.append(ItemCode::presentation,
                                       static_cast<char>(setting) + std::string(text) + std::string(1, '\0')));
    };
    add(PxSetting::font, "Arial");
    add(PxSetting::icon, "first.ico");
    add(PxSetting::active_picture, "second.ico");
    add(PxSetting::font, "Courier");
    EXPECT_EQ(px_read_memo(field).font, "Courier");
    EXPECT_EQ(px_read_memo(field).picture, "second.ico");
    add(PxSetting::icon, "third.ico");
    EXPECT_EQ(px_read_memo(field).picture, "third.ico");

    // The flags are one setting, whose bits all come from its later item.
    const auto flags_with = [](std::initializer_list<PxFlag> flags) {
        std::string bytes(4, '\0');
        for (const PxFlag flag : flags) {
            const int number = static_cast<int>(flag) - first_px_flag;
            bytes[std::size_t(number / 8)] = static_cast<char>(bytes[std::size_t(number / 8)] | 1 << number % 8);
        }
        return bytes;
    };
    add(PxSetting::flag_bytes, flags_with({PxFlag::multiline_label}));
    add(PxSetting::flag_bytes, flags_with({PxFlag::field_box}));
    EXPECT_FALSE(px_read_memo(field).multiline_label);
    EXPECT_TRUE(px_read_memo(field).field_box);
    add(PxSetting::flag_bytes, flags_with({PxFlag::multiline_label}));
    EXPECT_TRUE(px_read_memo(field).multiline_label);
    EXPECT_FALSE(px_read_memo(field).field_box);
}

// The screens in the panes of a split screen are shown before it, and showing each runs window procedures, which may
// ask meanwhile for other screens to be shown or hidden: each is shown or hidden as last asked. Before, the list of
// screens waiting to show was walked on while such requests changed it.
TEST_F(Forms, ScreensAskedForWhilePanesAreShownShowAsLastAsked) {
    px_install_widget_handler();
    define_screen("a", two_fields);
    define_screen("b", two_fields);
    define_screen("split",
                  "lines = 10\ncolumns = 40\n[[splitter]]\nname = 'halves'\nrows = 1\ncolumns = 2\n"
                  "pane = [{row = 0, column = 0, screen = 'a'}, {row = 0, column = 1, screen = 'b'}]");
    open_form(two_fields);
    constexpr int others = 200;
    std::vector<px_form_rec*> other_forms;
    for (int number = 0; number < others; ++number) {
        other_forms.push_back(px_form_of_object(&open_window(two_fields, "other" + std::to_string(number))));
    }
    px_sync();
    ASSERT_EQ(sm_r_window("split", 1, 1), 0);
    const auto named = [](std::string_view name) -> screen_rec& {
        for (screen_rec* screen = stack_top; screen; screen = screen->below) {
            if (screen->name == name) return *screen;
        }
        throw std::runtime_error("no screen " + std::string(name));
    };
    const auto shows = [](const px_form_rec* form) {
        return form && form->wdata && static_cast<const FakeWindow&>(*form->wdata).visible;
    };
    px_form_rec* const a = px_form_of_object(&named("a"));
    px_form_rec* const b = px_form_of_object(&named("b"));
    // The first pane to show holds the other one hidden, and asks for the other windows to be shown again.
    bool a_showed = false;
    window_procedure = [&](unsigned opcode, int) {
        if (opcode != PX_OP_FORM_SHOW.code) return;
        a_showed = a_showed || shows(a);
        if (!shows(b) || a->has(FormFlag::held_hidden)) return;
        send_notice(PX_EV_FORM_CLOSE, 1, a->screen);
        for (px_form_rec* other : other_forms) send_notice(PX_EV_FORM_OPEN, 0, other->screen);
    };
    px_sync();
    EXPECT_FALSE(a_showed || shows(a)) << "the pane held hidden showed";
    EXPECT_TRUE(shows(b));
    EXPECT_TRUE(shows(px_form_of_object(&named("split"))));
    EXPECT_TRUE(std::ranges::all_of(other_forms, shows));
}

}  // namespace
}  // namespace kov::test
