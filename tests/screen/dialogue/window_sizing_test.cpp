// Moving and sizing a window from the keyboard: what is refused, and what every way out puts back.
#include <gtest/gtest.h>

#include <kov/menus.h>
#include <kov/mouse.h>
#include <kov/options.h>
#include <kov/screens.h>

#include "kpl/functions/registry.h"
#include "objects/options.h"
#include "screen/keys/key_codes.h"
#include "screen/windows/viewport.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

int close_on_resize(char*) {
    sm_close_screen();
    return 0;
}

class KeyboardSizing : public SessionTest {
protected:
    KeyboardSizing() {
        options[MB_LINES_PROT] = 0;
        sm_mnscript_load(MNL_APPLIC, "smsysmen");
        open_form("lines = 24\ncolumns = 80");
        install_functions(HookKind::control, {hook_row("close_on_resize", close_on_resize)});
    }
    void TearDown() override { EXPECT_TRUE(terminal.script_finished()); }

    static screen_rec& open_sized(const std::string& settings) {
        return open_window("lines = 10\ncolumns = 30\n" + settings + "\nfield = [{line = 1, column = 1, length = 3}]",
                           "window", 5, 10);
    }

    void expect_sizing_surroundings() {
        terminal.then([] {
            EXPECT_EQ(option(EMPHASIS), 0);
            EXPECT_STREQ(sm_inst_script(MNS_OVERRIDE), "smsysmen");
        });
    }
    static void expect_surroundings_restored() {
        EXPECT_EQ(option(EMPHASIS), 1);
        EXPECT_EQ(sm_inst_script(MNS_OVERRIDE), nullptr);
    }
};

TEST_F(KeyboardSizing, EveryWayOutPutsTheMenuAndEmphasisBack) {
    options[EMPHASIS] = 1;
    const ScreenHandle window = open_sized("resize_function = \"close_on_resize\"").handle;

    // The window's resize function closes it as the new size is applied.
    expect_sizing_surroundings();
    terminal.press({PF3, LARR, XMIT});
    EXPECT_EQ(sm_winsize(), -1);
    EXPECT_EQ(find_screen(window), nullptr);
    expect_surroundings_restored();

    // Ended by closing the application, which is passed on.
    open_sized("");
    expect_sizing_surroundings();
    terminal.press({DARR, close_application_key});
    EXPECT_EQ(sm_winsize(), 0);
    EXPECT_EQ(win_viewport_of(*current_screen), (Viewport{6, 10, 10, 30, 0, 0}));
    expect_surroundings_restored();
    EXPECT_EQ(sm_getkey(), close_application_key);
}

TEST_F(KeyboardSizing, AFixedSizeWindowOnlyMoves) {
    open_sized("resizeable = false");
    terminal.press({PF3, LARR, XMIT});
    EXPECT_EQ(sm_winsize(), 0);
    EXPECT_EQ(win_viewport_of(*current_screen), (Viewport{5, 9, 10, 30, 0, 0}));
}

TEST_F(NoticeSessionTest, TheWindowSystemSizesWindowsItself) {
    open_window("lines = 3\ncolumns = 10", "window", 2, 2);
    EXPECT_EQ(sm_winsize(), -1);
}

}  // namespace
}  // namespace kov::test
