// A picture that the window system holds for a report, given to every output in turn: each draws it, whatever ran
// before, and the window system lets go of it once, when the report does.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <kov/report.h>

#include "mswin/pictures/picture.h"
#include "runtime/files.h"
#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/gui_hooks.h"
#include "rw/output/device.h"
#include "rw/output/metafile_pages.h"
#include "rw/output/output_item.h"
#include "rw/pictures/pictures.h"
#include "rw/report_tables.h"
#include "rw/startup.h"
#include "rw/viewer/print_commands.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

constexpr int picture_width = 16;
constexpr int picture_height = 8;

void put_le(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A BMP file of one colour, 24 bits a pixel (rows of 48 bytes need no padding).
std::string solid_bmp() {
    std::string rows;
    for (int i = 0; i < picture_width * picture_height; ++i) rows += "\x68\x3A\x1F";  // blue, green, red
    std::string file = "BM";
    put_le(file, static_cast<uint32_t>(54 + rows.size()), 4);
    put_le(file, 0, 4);
    put_le(file, 54, 4);
    for (uint32_t value : {40u, uint32_t{picture_width}, uint32_t{picture_height}}) put_le(file, value, 4);
    put_le(file, 1, 2);
    put_le(file, 24, 2);
    for (uint32_t value : {0u, static_cast<uint32_t>(rows.size()), 0u, 0u, 0u, 0u}) put_le(file, value, 4);
    return file + rows;
}

rw_page_spec a4() {
    rw_page_spec layout;
    rw_layout_parse(layout, 0, -1, "210 x 297mm", "0.5in", "0.5in", "0.5in", "0.5in");
    return layout;
}

// The picture, 8 columns wide and 3 lines high.
rw_output_item picture_item(std::shared_ptr<rw_picture_rec> picture, const std::string& name) {
    rw_output_item item;
    item.flags = rw_item_flag::picture;
    item.x = 200;
    item.width = 800;
    item.height = 300;
    item.width_chars = item.printed_width = 8;
    item.char_width = 144;
    item.line_height = 240;
    item.data = rw_picture_data{.name = name, .picture = std::move(picture)};
    return item;
}

// One page whose only object is the picture, through the driver into `output`; whether the output was made.
bool put_picture(const std::string& driver, const std::string& output, std::shared_ptr<rw_picture_rec> picture,
                 const std::string& name) {
    rw_output_request request;
    request.driver = driver;
    request.output = output;
    request.overwrite = 1;
    request.layout = a4();
    rw_device_rec* device = rw_device_open(nullptr, request);
    if (!device) return false;
    rw_page_spec twips = request.layout;
    rw_layout_to_twips(twips, 144, 240);
    rw_device_set_position(device, 240, 480, twips);
    rw_output_item item = picture_item(std::move(picture), name);
    rw_device_put_item(device, item, twips);
    rw_device_operation(device, &twips, DriverOp::line_end);
    bool failed = false;
    rw_device_close(device, &failed);
    return !failed;
}

// Whether the PDF holds the picture as an image of its size.
bool pdf_has_picture(const std::string& file) {
    const std::string pdf = read_file(file).value_or("");
    return pdf.find("/Subtype /Image") != std::string::npos &&
           pdf.find("/Width " + std::to_string(picture_width)) != std::string::npos &&
           pdf.find("/Height " + std::to_string(picture_height)) != std::string::npos;
}

// Whether the HTML document shows a JPEG picture that stands beside it.
bool html_has_picture(const std::string& file) {
    const std::string html = read_file(file).value_or("");
    std::smatch found;
    if (!std::regex_search(html, found, std::regex(R"re(<img src="([^"]+\.jpg)")re"))) return false;
    const std::string jpeg =
        read_file((std::filesystem::path(file).parent_path() / found[1].str()).string()).value_or("");
    return jpeg.starts_with("\xFF\xD8");
}

// Whether the page on the clipboard draws a bitmap.
bool clipboard_has_picture() {
    if (!OpenClipboard(nullptr)) return false;
    int bitmaps = 0;
    if (HANDLE block = GetClipboardData(CF_METAFILEPICT)) {
        if (auto* page = static_cast<METAFILEPICT*>(GlobalLock(block))) {
            HDC screen = GetDC(nullptr);
            EnumMetaFile(
                screen, page->hMF,
                [](HDC, HANDLETABLE*, METARECORD* record, int, LPARAM counted) -> int {
                    switch (record->rdFunction) {
                        case META_STRETCHDIB:
                        case META_DIBSTRETCHBLT:
                        case META_DIBBITBLT:
                        case META_SETDIBTODEV: ++*reinterpret_cast<int*>(counted); break;
                        default: break;
                    }
                    return 1;
                },
                reinterpret_cast<LPARAM>(&bitmaps));
            ReleaseDC(nullptr, screen);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return bitmaps > 0;
}

class HeldPicture : public testing::Test {
protected:
    HeldPicture() {
        sm_rw_gui_init();
        rw_driver_list_init();
        rw_error_reset();
        directory_.write("logo.bmp", solid_bmp());
    }

    const ScratchDirectory directory_;
    const std::string logo_ = std::filesystem::absolute("logo.bmp").string();
};

// The order of outputs that once lost the picture: hypertext let go of the window system's picture through a copy
// and left the report's own holding it, and the PDF took the report's picture over into rows, which the printer and
// the clipboard do not draw.
TEST_F(HeldPicture, EveryOutputDrawsItWhateverCameBeforeAndItIsLetGoOnce) {
    // A label of a screen that shows the same picture keeps a use of its own.
    kov::Picture shown = mw_picture_load(logo_);
    ASSERT_TRUE(shown);
    {
        rw_picture_cache cache;
        const std::shared_ptr<rw_picture_rec> picture = cache.load(logo_, false);
        ASSERT_TRUE(picture->flags & rw_picture_flag::windows);
        // From here on only the window system's copy knows the picture.
        remove_file(logo_);

        EXPECT_TRUE(put_picture("html", "first.html", picture, logo_));
        EXPECT_TRUE(html_has_picture("first.html"));
        EXPECT_TRUE(put_picture("clipboard", "", picture, logo_));
        EXPECT_TRUE(clipboard_has_picture()) << "after hypertext";
        EXPECT_TRUE(put_picture("pdf", "first.pdf", picture, logo_));
        EXPECT_TRUE(pdf_has_picture("first.pdf"));
        EXPECT_TRUE(put_picture("clipboard", "", picture, logo_));
        EXPECT_TRUE(clipboard_has_picture()) << "after the PDF";
        EXPECT_TRUE(put_picture("rwmetafile", "stored.rwm", picture, logo_));
        EXPECT_EQ(rw_play_to_driver("stored.rwm", "clipboard", "", 1, -1, ReplayProgress::none), 0);
        EXPECT_TRUE(clipboard_has_picture()) << "stored";
        EXPECT_TRUE(put_picture("pdf", "second.pdf", picture, logo_));
        EXPECT_TRUE(pdf_has_picture("second.pdf"));
        EXPECT_TRUE(put_picture("html", "second.html", picture, logo_));
        EXPECT_TRUE(html_has_picture("second.html"));
        EXPECT_TRUE(picture->flags & rw_picture_flag::windows) << "still the window system's";
    }
    // The label's use is the one left: the picture is still there by its name, though its file has gone, and goes
    // with the label.
    kov::Picture again = mw_picture_load(logo_);
    if (!again) {
        (void)shown.release();  // the label's use was taken with the picture
        FAIL() << "the report let go of the window system's picture more than once";
    }
    again.reset();
    shown.reset();
    EXPECT_FALSE(mw_picture_load(logo_)) << "the report kept a use of the window system's picture";
}

// A stored document's picture, which the window system holds while a page is replayed, goes to hypertext, and then
// to every other output from the same file.
TEST_F(HeldPicture, AStoredPictureReplaysToHypertextAndEveryOtherOutput) {
    {
        rw_picture_rec decoded;
        ASSERT_TRUE(rw_image_load(logo_, decoded));
        ASSERT_TRUE(
            put_picture("rwmetafile", "stored.rwm", std::make_shared<rw_picture_rec>(std::move(decoded)), logo_));
    }
    remove_file(logo_);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(rw_play_to_driver("stored.rwm", "html", "stored.html", 1, -1, ReplayProgress::none), 0);
        EXPECT_TRUE(html_has_picture("stored.html"));
        EXPECT_EQ(rw_play_to_driver("stored.rwm", "pdf", "stored.pdf", 1, -1, ReplayProgress::none), 0);
        EXPECT_TRUE(pdf_has_picture("stored.pdf"));
        EXPECT_EQ(rw_play_to_driver("stored.rwm", "clipboard", "", 1, -1, ReplayProgress::none), 0);
        EXPECT_TRUE(clipboard_has_picture());
    }
}

// A report that shows the picture and prints it again through a subreport of its own file to another output. The
// subreport shares the report's screen and the pictures loaded for it, in whatever form the first output took them.
class NestedPicture : public SessionTest {
protected:
    NestedPicture() {
        sm_rw_gui_init();
        EXPECT_EQ(rw_init(), 0);
        directory_.write("logo.bmp", solid_bmp());
        const auto calling = [](const char* name, const char* subreport) {
            return report_tables(name, "instance = true\nprint = [{area = \"picture\"}, {subreport = \"logo!copy " +
                                           std::string(subreport) + "\"}]\n");
        };
        define_report("logo", R"toml(
pixel_cell = [10, 20]
[[label]]
text = "logo"
active_pixmap = ')toml" + std::filesystem::absolute("logo.bmp").string() +
                                  R"toml('
line = 0
column = 0
pixels = [0, 0, 80, 40]
[[box]]
type = "area"
name = "picture"
line = 2
pixels = [0, 40, 400, 0]
)toml" + calling("to_printer", "driver=windows printer=kovtest overwrite output=copy.prn") +
                                  calling("to_pdf", "driver=pdf overwrite output=copy.pdf") +
                                  report_tables("copy", "instance = true\nprint = [{area = \"picture\"}]\n"));
    }

    const ScratchDirectory directory_;
};

TEST_F(NestedPicture, EachOutputOfTheRunDrawsIt) {
    const std::string printed_image = "/ImageMatrix [" + std::to_string(picture_width) + " 0 0 -" +
                                      std::to_string(picture_height) + " 0 " + std::to_string(picture_height) + "]";
    const auto printed = [&] { return read_file("copy.prn").value_or("").find(printed_image) != std::string::npos; };
    const auto saved = [] { return pdf_has_picture("copy.pdf"); };
    struct Case {
        const char* report;
        const char* output;
        std::function<bool()> subreport_draws;
    };
    for (const Case& run : std::initializer_list<Case>{
             {"to_printer", "driver=pdf output=logo.pdf", printed},
             {"to_printer", "driver=html output=logo.html", printed},
             {"to_printer", "driver=postscript output=logo.ps", printed},
             {"to_pdf", "driver=windows printer=kovtest output=logo.prn", saved},
             {"to_pdf", "driver=html output=logo.html", saved},
         }) {
        SCOPED_TRACE(std::string(run.report) + " " + run.output);
        remove_file("copy.prn");
        remove_file("copy.pdf");
        const std::string invocation = std::string("logo!") + run.report + " overwrite " + run.output;
        ASSERT_EQ(sm_rw_runreport(invocation.c_str()), 0) << (sm_rw_error_message() ? sm_rw_error_message() : "");
        EXPECT_TRUE(run.subreport_draws());
    }
}

// The viewer on a stored page of a text and the picture, opened from the first screen with F2.
class ViewedPicture : public KovrunTest {
protected:
    void open_viewer() {
        rw_picture_rec decoded;
        ScratchDirectory::write("logo.bmp", solid_bmp());
        ASSERT_TRUE(rw_image_load("logo.bmp", decoded));
        auto picture = std::make_shared<rw_picture_rec>(std::move(decoded));
        remove_file("logo.bmp");
        ASSERT_TRUE(write_metafile("pages.rwm", "210 x 297mm", 1, 2, 240,
                                   [&](rw_device_rec* device, int, int line, const rw_page_spec& twips) {
                                       rw_output_item item = line == 0 ? page_text(0, "Logo page", "Arial", 240)
                                                                       : picture_item(picture, "logo.bmp");
                                       rw_device_put_item(device, item, twips);
                                   }));
        ASSERT_NO_FATAL_FAILURE(start(R"(
title = "Ready"
field = [{name = "f", type = "single_line_text", line = 1, column = 1, length = 20}]
[keys]
PF2 = '^sm_rw_play_metafile("pages.rwm view")'
)"));
        ASSERT_TRUE(screen("Ready"));
        press_key(VK_F2);
        ASSERT_TRUE(wait_until([&] { return child_with_text(frame(), "Logo page") != nullptr; }));
    }

    // Whether the page shows the picture in its own colour, which nothing else on the display has.
    static bool picture_shows() {
        return wait_until([] { return Picture::of_screen().count(RGB(0x1F, 0x3A, 0x68)) > 0; });
    }

    static void menu(char menu_key, char item_key) {
        press_key(menu_key, {VK_MENU});
        press_key(item_key);
    }

    // File > Save As PDF into the file, until the document is whole.
    static void save_as_pdf(const std::string& name) {
        menu('F', 'D');
        HWND dialog = nullptr;
        ASSERT_TRUE(wait_until([&] { return (dialog = child_with_text(nullptr, "Save output as pdf")) != nullptr; }));
        type_text(std::filesystem::absolute(name).string());
        press_key(VK_RETURN);
        ASSERT_TRUE(wait_until([&] { return !IsWindow(dialog); }));
        ASSERT_TRUE(wait_until([&] { return read_file(name).value_or("").find("%%EOF") != std::string::npos; }));
    }

    // File > Print, confirmed in the print dialog, until the test printer has the document: what it printed.
    static std::string print() {
        menu('F', 'P');
        HWND dialog = nullptr;
        EXPECT_TRUE(wait_until([&] { return (dialog = child_with_text(nullptr, "Print")) != nullptr; }));
        press_key(VK_RETURN);
        EXPECT_TRUE(wait_until([&] { return !IsWindow(dialog); }));
        const char* folder = std::getenv("KOV_PRINTER_FOLDER");
        const std::string printed = folder ? std::string(folder) + "/output/out.ps" : std::string();
        std::string postscript;
        EXPECT_TRUE(wait_until([&] {
            postscript = read_file(printed).value_or("");
            return postscript.find("%%EOF") != std::string::npos;
        })) << printed;
        return postscript;
    }
};

// Saved as PDF, the viewed page still prints and copies with its picture, and saves as PDF again.
TEST_F(ViewedPicture, PrintsCopiesAndSavesAgainAfterASaveAsPdf) {
    ASSERT_NO_FATAL_FAILURE(open_viewer());
    EXPECT_TRUE(picture_shows()) << "the stored rows keep their colours";
    ASSERT_NO_FATAL_FAILURE(save_as_pdf("first.pdf"));
    EXPECT_TRUE(pdf_has_picture("first.pdf"));

    const std::string printed = print();
    const std::string image = "/ImageMatrix [" + std::to_string(picture_width) + " 0 0 -" +
                              std::to_string(picture_height) + " 0 " + std::to_string(picture_height) + "]";
    EXPECT_NE(printed.find(image), std::string::npos) << "the printed page draws the picture";

    menu('E', 'C');
    EXPECT_TRUE(wait_until(clipboard_has_picture)) << "the copied page draws the picture";

    ASSERT_NO_FATAL_FAILURE(save_as_pdf("second.pdf"));
    EXPECT_TRUE(pdf_has_picture("second.pdf"));
}

}  // namespace
}  // namespace kov::test
