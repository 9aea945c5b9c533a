// Saving what the viewer shows as PDF: the names travel as values, so no character in them changes what is asked.
#include <gmock/gmock.h>

#include "objects/color_map.h"
#include "rw/drivers/pdf_driver.h"
#include "rw/names_report.h"
#include "rw/output/pdf_fixture.h"
#include "rw/report_fixture.h"
#include "rw/viewer/print_commands.h"
#include "support/paths.h"

namespace kov::test {
namespace {

class ViewerPdf : public ReportTest {
protected:
    ViewerPdf() {
        rw_pdf_library = dist_dir() + "/ThvPDF32.dll";
        EXPECT_EQ(clr_load_color_map(dist_dir() + "/config/colormap.bin"), 0);
    }
    ~ViewerPdf() override { rw_pdf_library = "ThvPDF32.dll"; }
};

TEST_F(ViewerPdf, FileNamesWithQuotesBlanksAndMarksArePlainNames) {
    make_customers();
    define_report("names", names_report);
    const std::string source = directory.path() + "/it's \"a\" run!@1.rwm";
    ASSERT_EQ(rw_play_to_driver(directory.path() + "/missing.rwm", "pdf", "x.pdf", 1, -1), -1);
    ASSERT_EQ(sm_rw_runreport("names driver=rwmetafile overwrite output=plain.rwm"), 0);
    std::filesystem::rename("plain.rwm", source);
    const std::string target = "my \"odd\" file!@x view.pdf";
    ASSERT_EQ(rw_play_to_driver(source, "pdf", target, 1, -1), 0) << sm_rw_error_message();
    std::filesystem::rename(target, "saved.pdf");
    const std::string text = tool("pdftotext -layout saved.pdf -");
    EXPECT_THAT(text, testing::HasSubstr("Anna"));
    EXPECT_THAT(text, testing::HasSubstr("Emil"));
    EXPECT_FALSE(std::filesystem::exists("view.pdf")) << "no word of the name became an option";
}

}  // namespace
}  // namespace kov::test
