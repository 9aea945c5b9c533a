// The print of a screen, asked from a dialog: the printer's dialog over it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/windows/kovrun_test.h"

namespace kov::test {
namespace {

class ScreenPrint : public KovrunTest {};

// The printer's dialog, cancelled, leaves the dialog that asked for the print in front and the frame blocked by it.
// Owned by the frame, the printer's dialog gave the frame back its input and the front as it ended, under the dialog.
TEST_F(ScreenPrint, ThePrintersDialogCancelledLeavesTheDialogThatAskedInFront) {
    add_screen("dialog", R"toml(
title = "Asking"
border = true
system_menu = true
dialog = true
lines = 5
columns = 20
kpl = '''
proc print_me
    call sm_mw_PrintScreen(0, 1, 0, 0)
    @app()->title = "asked"
'''
[keys]
PF6 = "^print_me"
)toml");
    start("title = 'Main'\nborder = true\nlines = 10\ncolumns = 40\n[keys]\nPF2 = '&dialog'\n");
    ASSERT_TRUE(screen("Main"));
    press_key(VK_F2);
    const HWND asking = screen("Asking");
    ASSERT_TRUE(asking);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == asking && !IsWindowEnabled(frame()); }));
    press_key(VK_F6);
    HWND printers = nullptr;
    ASSERT_TRUE(wait_until([&] { return (printers = program().window("#32770")) != nullptr; }));
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == printers; }));
    press_key(VK_ESCAPE);
    ASSERT_TRUE(frame_title_becomes("asked"));
    ASSERT_TRUE(program().comes_to_rest());
    EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == asking; }))
        << window_class(GetForegroundWindow()) << " \"" << window_text(GetForegroundWindow()) << "\" is in front";
    EXPECT_FALSE(IsWindowEnabled(frame()));
}

}  // namespace
}  // namespace kov::test
