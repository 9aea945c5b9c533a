#include "support/windows/kovrun_test.h"

namespace kov::test {
namespace {

using DatabaseProgram = KovrunTest;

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
          "FrameTitle=test\n[databases]\ninstalled=sample\ndefault=sample\n"
          "[dbms sample]\nargs=hello\ndriver=" KOV_TEST_LIBRARY_DIR "/sample_driver.dll");
    ASSERT_TRUE(screen("Main"));
    press_key(VK_F5);
    ASSERT_TRUE(wait_until([&] { return !IsWindowEnabled(frame()); }));
    press_key(VK_RETURN);
    EXPECT_TRUE(frame_title_becomes("hello 77 11"));
}

}  // namespace
}  // namespace kov::test
