// The document that Save As PDF writes from a viewed run: a check beside the test reads its text back.
#include <gmock/gmock.h>

#include <cstdlib>

#include "objects/color_map.h"
#include "rw/drivers/pdf_driver.h"
#include "rw/names_report.h"
#include "rw/report_fixture.h"
#include "rw/viewer/print_commands.h"
#include "support/paths.h"

namespace kov::test {
namespace {

// Where the check wants the document, as this build names a folder of the machine; the test's own folder otherwise.
std::string saved_path() {
    const char* folder = std::getenv("KOV_PDF_FOLDER");
    if (!folder) return "saved.pdf";
#ifdef _WIN32
    return std::string("Z:") + folder + "/saved.pdf";
#else
    return std::string(folder) + "/saved.pdf";
#endif
}

class SavedPdf : public ReportTest {
protected:
    SavedPdf() {
#ifndef _WIN32
        rw_pdf_library = dist_dir() + "/ThvPDF32.dll";
#endif
        // As an application whose set-up names no colour map, such as the order desk.
        clr_install_color_map({});
    }
    ~SavedPdf() override { rw_pdf_library = "ThvPDF32.dll"; }
};

TEST_F(SavedPdf, AViewedRunSavedAsPdf) {
    make_customers();
    define_report("names", names_report);
    ASSERT_EQ(sm_rw_runreport("names driver=rwmetafile overwrite output=viewed.rwm"), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    ASSERT_EQ(rw_play_to_driver("viewed.rwm", "pdf", saved_path(), 1, -1), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
}

}  // namespace
}  // namespace kov::test
