// A Format's orientation wins over the invocation's, and the invocation's over the default, in PDF and PostScript
// as their readers see the pages.
#include <gmock/gmock.h>

#include <regex>

#include "rw/output/oriented_reports.h"
#include "rw/output/pdf_fixture.h"

namespace kov::test {
namespace {

class OrientedDocuments : public OrientedReports {
protected:
    OrientedDocuments() {
        rw_pdf_library = dist_dir() + "/ThvPDF32.dll";
        EXPECT_EQ(clr_load_color_map(dist_dir() + "/config/colormap.bin"), 0);
    }
    ~OrientedDocuments() override { clr_install_color_map({}); }
};

// Whether the first page of the PDF document is wider than it is high, as pdfinfo gives its size.
bool wide_pdf_page(const std::string& path) {
    const std::string info = tool("pdfinfo " + path);
    std::smatch size;
    if (!std::regex_search(info, size, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts"))) {
        ADD_FAILURE() << info;
        return false;
    }
    return std::stod(size[1]) > std::stod(size[2]);
}

TEST_F(OrientedDocuments, PdfPagesAreTurnedByTheFormatElseByTheInvocation) {
    for (const FormatPage& format : format_orientations) {
        for (const char* invocation : invocation_orientations) {
            const std::string path = run(format.report, std::string(" driver=pdf") + invocation, "t.pdf");
            EXPECT_EQ(wide_pdf_page(path), turned(format, invocation)) << format.report << " with" << invocation;
        }
    }
}

// A turned PostScript page is rotated onto the sheet; ghostscript reads its text either way.
TEST_F(OrientedDocuments, PostScriptPagesAreTurnedByTheFormatElseByTheInvocation) {
    for (const FormatPage& format : format_orientations) {
        for (const char* invocation : invocation_orientations) {
            const std::string path = run(format.report, std::string(" driver=postscript") + invocation, "t.ps");
            const std::string ps = read_file(path).value_or("");
            EXPECT_EQ(ps.find("90 rotate\n") != std::string::npos, turned(format, invocation))
                << format.report << " with" << invocation;
            EXPECT_THAT(tool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- " + path),
                        testing::HasSubstr("Turned"));
        }
    }
}

}  // namespace
}  // namespace kov::test
