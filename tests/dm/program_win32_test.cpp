#include <string>

#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"

namespace kov::test {
namespace {

using DatabaseProgram = KovrunTest;

constexpr const char* sample_engine =
    "FrameTitle=test\n[databases]\ninstalled=sample\ndefault=sample\n"
    "[dbms sample]\nargs=hello\ndriver=" KOV_TEST_LIBRARY_DIR "/sample_driver.dll";

void put_on_clipboard(const std::string& text) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    ASSERT_NE(block, nullptr);
    char* const bytes = static_cast<char*>(GlobalLock(block));
    bytes[text.copy(bytes, text.size())] = '\0';
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

TEST_F(DatabaseProgram, ADriverLibraryAnswersAndTheProgramGoesOnAfterAnErrorReport) {
    start(R"(
title = "Main"
kpl = '''
proc ask
    vars Greeting
    dbms declare c connection
    dbms onerror continue
    sql drop everything
    vars code = @dmengerrcode[1]
    sql select it
    @app()->title = Greeting ## " " ## code ## " " ## dm_is_engine("odbc") ## dm_is_engine("kdb")
'''
[keys]
PF5 = "^ask"
)",
          sample_engine);
    ASSERT_TRUE(screen("Main"));
    press_key(VK_F5);
    ASSERT_TRUE(wait_until([&] { return !IsWindowEnabled(frame()); }));
    press_key(VK_RETURN);
    EXPECT_TRUE(frame_title_becomes("hello 77 11"));
}

// A connection string can be longer than a field of a stored screen; the connect dialog passes it on whole. The
// driver answers the length of the user it was declared with, and its last characters.
TEST_F(DatabaseProgram, AConnectionStringPastedIntoTheConnectDialogArrivesWhole) {
    start(R"(
title = "Main"
kpl = '''
proc ask
    call dm_connect("sample", "c")
proc tell
    vars Greeting
    sql select it
    @app()->title = Greeting
'''
[keys]
PF5 = "^ask"
PF6 = "^tell"
)",
          sample_engine);
    ASSERT_TRUE(screen("Main"));
    std::string value = "Driver={SQLite3 ODBC Driver};Timeout=2000;Database=C:\\Data\\";
    value += std::string(262 - value.size() - 10, 'x') + "\\orders.db";
    put_on_clipboard(value);

    press_key(VK_F5);
    const HWND dialog = screen("Connect to Database");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(wait_until([&] { return IsChild(dialog, program().focus()); }));
    press_key(VK_TAB);  // from the connection's name to its first option
    press_on_keyboard('V', {VK_CONTROL});
    press_key(VK_RETURN);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(dialog); }));
    press_key(VK_F6);
    EXPECT_TRUE(frame_title_becomes("262 rders.db")) << window_text(frame());
}

}  // namespace
}  // namespace kov::test
