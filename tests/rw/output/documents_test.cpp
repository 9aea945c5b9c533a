// The three document drivers on one page of texts, a line and a picture, on every build (the Windows one runs under
// Wine): each writes a document of its own kind, and the picture beside or inside it.
#include <gmock/gmock.h>

#include <filesystem>

#include "objects/color_map.h"
#include "rw/drivers/pdf_driver.h"
#include "rw/output/output_fixture.h"
#include "rw/pictures/pictures.h"
#include "support/paths.h"

namespace kov::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class Documents : public OutputTest {
protected:
    Documents() {
#ifndef _WIN32
        rw_pdf_library = dist_dir() + "/ThvPDF32.dll";
#endif
        EXPECT_EQ(clr_load_color_map(dist_dir() + "/config/colormap.bin"), 0);
    }
    ~Documents() override { clr_install_color_map({}); }

    void write(std::string_view driver, const std::string& output) {
        rw_page_spec layout;
        rw_layout_parse(layout, -1, -1, "8.5 x 11 in", "", "", "", "");
        ASSERT_TRUE(open(driver, output, layout)) << driver;
        rw_item_ptr linked = text_item(0, "Caf\xE9 <&> (x)", 0, "Arial");
        linked->web = std::make_unique<rw_web_data_rec>();
        linked->web->properties.emplace_back(PR_LINK, "http://example.com/");
        rw_output_put_item(out, std::move(linked));
        ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
        rw_output_put_item(out, line_item(0, rw_line_kind::horizontal, 20));
        ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
        rw_output_put_item(out, picture_item(0, 4, 2, "grey.bmp", solid_picture(4, 4, {0x40, 0x40, 0x40})));
        ASSERT_EQ(rw_output_line(out, nullptr, 200), 0);
        ASSERT_EQ(finish(), 0) << driver;
    }
};

TEST_F(Documents, EachDriverWritesItsOwnKindOfDocument) {
    write("postscript", "r.ps");
    const std::string ps = contents("r.ps");
    EXPECT_THAT(ps, StartsWith("%!PS-Adobe-\n"));
    EXPECT_THAT(ps, HasSubstr("(Caf\xE9 <&> \\(x\\)) 0 1 /Helvetica 12 nmvto\n"));
    EXPECT_THAT(ps, HasSubstr("/rwpixmapbuf 4 string def\n"));
    EXPECT_THAT(ps, HasSubstr("%%Pages: 1\n%%EOF\n"));

    write("html", "r.html");
    const std::string html = contents("r.html");
    EXPECT_THAT(html, StartsWith("<html>\r\n"));
    EXPECT_THAT(html, HasSubstr("Caf\xE9&nbsp;&lt;&amp;&gt;&nbsp;(x)"));
    EXPECT_THAT(html, HasSubstr("</body></html>\r\n"));
    bool jpeg = false;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        jpeg =
            jpeg || (entry.path().extension() == ".jpg" && read_file(entry.path().string())->starts_with("\xFF\xD8"));
    EXPECT_TRUE(jpeg);

    write("pdf", "r.pdf");
    const std::string pdf = contents("r.pdf");
    EXPECT_THAT(pdf, StartsWith("%PDF-1.3\n"));
    // Dictionaries stay readable; page contents and pictures are compressed.
    EXPECT_THAT(pdf, HasSubstr("/Subtype /Image"));
    EXPECT_THAT(pdf, HasSubstr("/BaseFont /Helvetica"));
    EXPECT_THAT(pdf, HasSubstr("/S /URI\n/URI (http:\\057\\057example.com\\057)"));
    // Information texts are written in UTF-16 once the document has an encoding: "Th...".
    EXPECT_THAT(pdf, HasSubstr("/Creator <FEFF00540068"));
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

}  // namespace
}  // namespace kov::test
