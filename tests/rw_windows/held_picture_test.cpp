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
#include <string_view>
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
#include "rw/pictures/image_readers.h"
#include "rw/pictures/pictures.h"
#include "rw/report_tables.h"
#include "rw/startup.h"
#include "rw/viewer/print_commands.h"
#include "rw_windows/test_printer.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

constexpr int picture_width = 16;
constexpr int picture_height = 8;

void put_le(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A BMP file, 24 bits a pixel, of rows whose pixels `pixel` gives as blue, green and red (widths of a multiple of 4
// need no padding).
std::string bmp_of(int width, int height, const std::function<std::string(int x)>& pixel) {
    std::string rows;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) rows += pixel(x);
    }
    std::string file = "BM";
    put_le(file, static_cast<uint32_t>(54 + rows.size()), 4);
    put_le(file, 0, 4);
    put_le(file, 54, 4);
    for (int value : {40, width, height}) put_le(file, static_cast<uint32_t>(value), 4);
    put_le(file, 1, 2);
    put_le(file, 24, 2);
    for (uint32_t value : {0u, static_cast<uint32_t>(rows.size()), 0u, 0u, 0u, 0u}) put_le(file, value, 4);
    return file + rows;
}

// A picture of one colour, which nothing else on the display has.
std::string solid_bmp() {
    return bmp_of(picture_width, picture_height, [](int) { return std::string("\x68\x3A\x1F"); });
}

// Three bands of eight pixels each, red, green and blue from the left.
constexpr int band_width = 8;
constexpr COLORREF bands[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
std::string bands_bmp() {
    return bmp_of(band_width * 3, picture_height, [](int x) {
        const COLORREF colour = bands[x / band_width];
        return std::string{static_cast<char>(GetBValue(colour)), static_cast<char>(GetGValue(colour)),
                           static_cast<char>(GetRValue(colour))};
    });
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

// One page of the objects, through the driver into `output`; whether the output was made.
bool put_items(const std::string& driver, const std::string& output, std::vector<rw_output_item> items) {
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
    for (rw_output_item& item : items) rw_device_put_item(device, item, twips);
    rw_device_operation(device, &twips, DriverOp::line_end);
    bool failed = false;
    rw_device_close(device, &failed);
    return !failed;
}

// One page whose only object is the picture.
bool put_picture(const std::string& driver, const std::string& output, std::shared_ptr<rw_picture_rec> picture,
                 const std::string& name) {
    std::vector<rw_output_item> items;
    items.push_back(picture_item(std::move(picture), name));
    return put_items(driver, output, std::move(items));
}

// Whether the PDF holds the picture as an image of its size.
bool pdf_has_picture(const std::string& file) {
    const std::string pdf = read_file(file).value_or("");
    return pdf.find("/Subtype /Image") != std::string::npos &&
           pdf.find("/Width " + std::to_string(picture_width)) != std::string::npos &&
           pdf.find("/Height " + std::to_string(picture_height)) != std::string::npos;
}

// Whether the printer's PostScript draws the picture as an image of its size.
bool postscript_has_picture(const std::string& postscript) {
    const std::string matrix = "/ImageMatrix [" + std::to_string(picture_width) + " 0 0 -" +
                               std::to_string(picture_height) + " 0 " + std::to_string(picture_height) + "]";
    return postscript.find(matrix) != std::string::npos;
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
                [](HDC, HANDLETABLE*, METARECORD* record, int, LPARAM counted) CALLBACK -> int {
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

// The JPEG files of the HTML document's pictures, in the order it shows them.
std::vector<std::string> html_pictures(const std::string& file) {
    const std::string html = read_file(file).value_or("");
    std::vector<std::string> pictures;
    const std::regex source(R"re(<img src="([^"]+\.jpg)")re");
    for (auto found = std::sregex_iterator(html.begin(), html.end(), source); found != std::sregex_iterator();
         ++found) {
        pictures.push_back((std::filesystem::path(file).parent_path() / (*found)[1].str()).string());
    }
    return pictures;
}

// Whether each channel is within what the JPEG's compression may change.
bool about(COLORREF got, COLORREF wanted) {
    constexpr int slack = 48;
    return std::abs(GetRValue(got) - GetRValue(wanted)) <= slack &&
           std::abs(GetGValue(got) - GetGValue(wanted)) <= slack &&
           std::abs(GetBValue(got) - GetBValue(wanted)) <= slack;
}

// The colour in the middle of each band of the JPEG picture; none when it does not decode.
std::vector<COLORREF> jpeg_bands(const std::string& file) {
    const std::optional<rw_image> image = rw_image_read_file(file, rw_jpeg_decode);
    if (!image || image->width != band_width * 3 || image->true_colour()) return {};
    std::vector<COLORREF> colours;
    for (int band = 0; band < 3; ++band) {
        const size_t pixel =
            static_cast<size_t>(picture_height / 2 * image->width + band * band_width + band_width / 2);
        const std::array<uint8_t, 3>& colour = image->colours[image->indices[pixel]];
        colours.push_back(RGB(colour[0], colour[1], colour[2]));
    }
    return colours;
}

// The first row of grey samples of the PostScript document's first picture.
std::string postscript_row(const std::string& file, int width) {
    const std::string postscript = read_file(file).value_or("");
    const size_t image = postscript.find("readstring} image\n");
    if (image == std::string::npos) return {};
    std::string row;
    for (size_t at = image + 18; at < postscript.size() && row.size() < static_cast<size_t>(width) * 2; ++at) {
        if (postscript[at] != '\n') row += postscript[at];
    }
    return row;
}

// The band colours, left to right, that the page on the clipboard shows across the middle of its picture.
std::vector<COLORREF> clipboard_bands() {
    constexpr int width = 1200;
    constexpr int height = 1700;
    std::vector<COLORREF> shown;
    if (!OpenClipboard(nullptr)) return shown;
    if (HANDLE block = GetClipboardData(CF_METAFILEPICT)) {
        if (auto* page = static_cast<METAFILEPICT*>(GlobalLock(block))) {
            const Picture played = Picture::drawn(width, height, [&](HDC dc) {
                SetMapMode(dc, MM_ANISOTROPIC);
                SetViewportExtEx(dc, width, height, nullptr);
                PlayMetaFile(dc, page->hMF);
            });
            for (int y = 0; y < height && shown.empty(); ++y) {
                for (int x = 0; x < width; ++x) {
                    const COLORREF colour = played.at({x, y});
                    if (std::ranges::find(bands, colour) != std::end(bands) &&
                        (shown.empty() || shown.back() != colour)) {
                        shown.push_back(colour);
                    }
                }
            }
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return shown;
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

// Red, green and blue keep their places in every output, whether the window system holds the picture or the image
// readers decoded it, and when a stored document gives it back.
TEST_F(HeldPicture, RedGreenAndBlueKeepTheirPlacesInEveryOutput) {
    directory_.write("bands.bmp", bands_bmp());
    const std::string file = std::filesystem::absolute("bands.bmp").string();
    rw_picture_cache cache;
    const std::shared_ptr<rw_picture_rec> held = cache.load(file, false);
    ASSERT_TRUE(held->flags & rw_picture_flag::windows);
    auto decoded = std::make_shared<rw_picture_rec>();
    ASSERT_TRUE(rw_image_load(file, *decoded));
    const std::vector<COLORREF> in_order(std::begin(bands), std::end(bands));
    // Grey levels as the window system weighs red, green and blue.
    const std::string greys =
        "4c4c4c4c4c4c4c4c"
        "9696969696969696"
        "1c1c1c1c1c1c1c1c";
    for (const auto& [kind, picture] : {std::pair{"held", held}, std::pair{"decoded", decoded}}) {
        ASSERT_TRUE(put_picture("rwmetafile", "stored.rwm", picture, "bands.bmp"));
        for (const bool stored : {false, true}) {
            SCOPED_TRACE(std::string(kind) + (stored ? ", stored" : ""));
            const auto output = [&](const char* driver, const char* name) {
                return stored ? rw_play_to_driver("stored.rwm", driver, name, 1, -1, ReplayProgress::none) == 0
                              : put_picture(driver, name, picture, "bands.bmp");
            };
            ASSERT_TRUE(output("html", "bands.html"));
            const std::vector<std::string> pictures = html_pictures("bands.html");
            ASSERT_EQ(pictures.size(), 1u);
            const std::vector<COLORREF> exported = jpeg_bands(pictures.front());
            EXPECT_TRUE(std::ranges::equal(exported, in_order, about)) << testing::PrintToString(exported);
            // Decoded, the picture goes to PostScript as plain averages, which keep no order, and the clipboard
            // leaves it out; read back from a document, the window system holds it.
            if (!stored && picture == decoded) continue;
            ASSERT_TRUE(output("postscript", "bands.ps"));
            EXPECT_EQ(postscript_row("bands.ps", band_width * 3), greys);
            ASSERT_TRUE(output("clipboard", ""));
            EXPECT_EQ(clipboard_bands(), in_order);
        }
    }
}

// A stored page of two pictures replays to hypertext with each picture as itself, though the record read for the
// second may take the place in memory of the first one's.
TEST_F(HeldPicture, TwoStoredPicturesReplayToHypertextEachAsItself) {
    directory_.write("bands.bmp", bands_bmp());
    rw_picture_cache cache;
    std::vector<rw_output_item> items;
    items.push_back(picture_item(cache.load(logo_, false), "logo.bmp"));
    items.push_back(picture_item(cache.load(std::filesystem::absolute("bands.bmp").string(), false), "bands.bmp"));
    items.back().x = 1200;
    ASSERT_TRUE(put_items("rwmetafile", "two.rwm", std::move(items)));
    ASSERT_EQ(rw_play_to_driver("two.rwm", "html", "two.html", 1, -1, ReplayProgress::none), 0);
    const std::vector<std::string> pictures = html_pictures("two.html");
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_NE(pictures[0], pictures[1]);
    const std::vector<COLORREF> exported = jpeg_bands(pictures[1]);
    EXPECT_TRUE(std::ranges::equal(exported, std::vector<COLORREF>(std::begin(bands), std::end(bands)), about))
        << testing::PrintToString(exported);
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
    const auto printed = [] { return postscript_has_picture(read_file("copy.prn").value_or("")); };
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

    // Whether the keys typed now reach the window: it is in front, and the keyboard is in it. A window just shown, or
    // shown again as a box over it goes, takes a while to have them.
    bool has_keyboard(HWND window) const {
        const HWND focus = program().focus();
        return GetForegroundWindow() == window && focus && (focus == window || IsChild(window, focus));
    }

    bool in_a_menu() const {
        GUITHREADINFO info{.cbSize = sizeof info};
        constexpr DWORD menu_modes = GUI_INMENUMODE | GUI_POPUPMENUMODE;
        return GetGUIThreadInfo(GetWindowThreadProcessId(frame(), nullptr), &info) && (info.flags & menu_modes) != 0;
    }

    void menu(char menu_key, char item_key) const {
        ASSERT_TRUE(wait_until([&] { return has_keyboard(frame()); })) << "the keyboard is not in the frame";
        press_on_keyboard(menu_key, {VK_MENU});
        ASSERT_TRUE(wait_until([&] { return in_a_menu(); })) << "the menu did not open";
        press_key(item_key);
    }

    // The top-level window of that title, once it has the keyboard; null when it does not come.
    HWND box_with_keyboard(std::string_view title) const {
        HWND box = nullptr;
        const bool came = wait_until([&] { return (box = child_with_text(nullptr, title)) && has_keyboard(box); });
        return came ? box : nullptr;
    }

    // File > Save As PDF into the file of the program's folder, where the file box opens, until the document is
    // whole. The name goes alone, with no character typed with Shift: under load Wine now and then loses a held Shift,
    // and a path typed so names a folder that is not there.
    void save_as_pdf(const std::string& name) const {
        ASSERT_NO_FATAL_FAILURE(menu('F', 'D'));
        const HWND dialog = box_with_keyboard("Save output as pdf");
        ASSERT_TRUE(dialog);
        type_text(name);
        ASSERT_TRUE(wait_until([&] {
            const std::vector<HWND> edits = child_windows(dialog, "Edit");
            return std::ranges::any_of(edits, [&](HWND edit) { return window_text(edit) == name; });
        })) << "the file box holds the name";
        press_key(VK_RETURN);
        ASSERT_TRUE(wait_until([&] { return !IsWindow(dialog); }));
        ASSERT_TRUE(wait_until([&] { return read_file(name).value_or("").find("%%EOF") != std::string::npos; }));
    }

    // File > Print, confirmed in the print dialog, until the test printer has the document: what it printed.
    std::string print() const {
        menu('F', 'P');
        const HWND dialog = box_with_keyboard("Print");
        EXPECT_TRUE(dialog);
        press_key(VK_RETURN);
        EXPECT_TRUE(wait_until([&] { return !IsWindow(dialog); }));
        const std::string printed = printed_file();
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

    EXPECT_TRUE(postscript_has_picture(print())) << "the printed page draws the picture";

    ASSERT_NO_FATAL_FAILURE(menu('E', 'C'));
    EXPECT_TRUE(wait_until(clipboard_has_picture)) << "the copied page draws the picture";

    ASSERT_NO_FATAL_FAILURE(save_as_pdf("second.pdf"));
    EXPECT_TRUE(pdf_has_picture("second.pdf"));
}

}  // namespace
}  // namespace kov::test
