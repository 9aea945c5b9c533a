#include <kov/dialogs.h>
#include <kov/menus.h>
#include <kov/presentation.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "px/input/mouse.h"
#include "px/menus/menus.h"
#include "px/presentation_test.h"
#include "screen/dialogue/control_strings.h"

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
