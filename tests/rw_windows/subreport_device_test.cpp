// A subreport that names the printer or the clipboard as its driver, with no device file and no output file of its
// own, prints its rows on its report's page, whatever that page is: it starts no print job and no clipboard page.
#include <windows.h>

#include <gmock/gmock.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <kov/report.h>

#include "runtime/files.h"
#include "rw/gui_hooks.h"
#include "rw/startup.h"
#include "rw_windows/nested_report.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"
#include "support/windows/desktop.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

// Leaves a text on the clipboard, which a page put there would replace.
void put_text_on_clipboard() {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
    if (void* bytes = GlobalLock(text)) {
        std::memcpy(bytes, "abc", 4);
        GlobalUnlock(text);
    }
    SetClipboardData(CF_TEXT, text);
    CloseClipboard();
}

bool clipboard_holds_text() {
    if (!OpenClipboard(nullptr)) return false;
    const bool held = IsClipboardFormatAvailable(CF_TEXT) && !IsClipboardFormatAvailable(CF_METAFILEPICT);
    CloseClipboard();
    return held;
}

class SubreportDevice : public SessionTest {
protected:
    SubreportDevice() {
        sm_rw_gui_init();
        EXPECT_EQ(rw_init(), 0);
    }

    static void define(std::string_view subreport) { define_report("both", nested_report_file(subreport)); }

    const ScratchDirectory directory_;
};

TEST_F(SubreportDevice, APrinterOrClipboardSubreportPrintsOnItsReportsFilePage) {
    for (const char* subreport : {"driver=windows printer=kovtest", "driver=clipboard"}) {
        SCOPED_TRACE(subreport);
        define(subreport);
        put_text_on_clipboard();
        ASSERT_EQ(sm_rw_runreport("both!root overwrite driver=text output=root.txt"), 0) << sm_rw_error_message();
        EXPECT_EQ(read_file("root.txt").value_or("<none>"), "outer words\r\ninner words\r\n");
        EXPECT_TRUE(clipboard_holds_text()) << "no clipboard page of its own";
    }
}

TEST_F(SubreportDevice, APrinterSubreportOfAClipboardReportIsOnTheClipboardPage) {
    define("driver=windows printer=kovtest");
    ASSERT_EQ(sm_rw_runreport("both!root driver=clipboard"), 0) << sm_rw_error_message();
    EXPECT_THAT(clipboard_page_texts(), ElementsAre("outer words", "inner words"));
}

// Read back by check-printing.sh: one job, with both reports' rows.
TEST_F(SubreportDevice, PrintJobOfAPrintedReportWithAClipboardSubreport) {
    define("driver=clipboard");
    put_text_on_clipboard();
    ASSERT_EQ(sm_rw_runreport("both!root driver=windows printer=kovtest"), 0) << sm_rw_error_message();
    EXPECT_TRUE(clipboard_holds_text()) << "no clipboard page of its own";
}

}  // namespace
}  // namespace kov::test
