// PDF documents as qpdf, poppler and their readers see them.
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "kovpack/command_line.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "rw/output/pdf_fixture.h"
#include "rw/pictures/pictures.h"
#include "rw/report_fixture.h"
#include "rw/viewer/print_commands.h"
#include "support/fifo_reader.h"

namespace kov::test {
namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

TEST_F(Pdf, PagesTextsColoursLinesAndLinksAsTheToolsReadThem) {
    request.bgcolor_empty = 1;
    engine.title = "Caf\xE9 (report)";
    ASSERT_TRUE(open("pdf", "r.pdf", letter()));
    put(pdf_text(0, "Left Caf\xE9 \x80 5"));
    put(pdf_text(30, "under", rw_style::underline));
    end_line();
    put(with_colours(pdf_text(0, "RED TEXT"), {255, 0, 0, 1}));
    put(with_colours(pdf_text(20, "ON GREEN"), {0, 0, 0, 1}, {0, 200, 0, 1}));
    put(with_link(pdf_text(40, "a (link) \\ here"), "http://example.com/a?b=(1)"));
    end_line();
    put(line_item(0, rw_line_kind::horizontal, 30));
    end_line();
    rw_output_end_page(out, false);
    put(pdf_text(0, "Second page", rw_style::bold, "Arial"));
    end_line();
    ASSERT_EQ(finish(), 0);

    EXPECT_EQ(tool("qpdf --check r.pdf").substr(0, 2), "0:") << tool("qpdf --check r.pdf");
    const std::string info = tool("pdfinfo r.pdf");
    EXPECT_THAT(info, ContainsRegex("Pages: +2\n"));
    // The page is the whole Letter sheet, not narrowed by the right margin.
    EXPECT_THAT(info, ContainsRegex("Page size: +612 x 792 pts"));
    EXPECT_THAT(info, ContainsRegex("Creator: +Thalven ZurevaVudivo 7.0"));
    EXPECT_THAT(info, ContainsRegex("Title: +Caf\xC3\xA9 \\(report\\)"));

    const std::string text = tool("pdftotext -layout r.pdf -");
    expect_in_order(text, {"Left Caf\xC3\xA9 \xE2\x82\xAC 5", "under", "RED TEXT", "ON GREEN", "a (link) \\ here", "\f",
                           "Second page"});

    // Red letters, and green behind the black ones.
    ASSERT_EQ(tool("pdftoppm -r 72 -f 1 -l 1 -singlefile r.pdf page").substr(0, 2), "0:");
    const std::string ppm = read_file("page.ppm").value_or("");
    bool red = false, green = false;
    for (int y = 18; y < 60; ++y) {
        for (int x = 18; x < 300; ++x) {
            const auto [r, g, b] = ppm_pixel(ppm, x, y);
            red = red || (r > 200 && g < 60 && b < 60);
            green = green || (r < 60 && g > 150 && b < 60);
        }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);

    const std::string objects = tool("qpdf --qdf --object-streams=disable r.pdf - | tr -d '\\r'");
    EXPECT_THAT(objects, HasSubstr("/S /URI"));
    EXPECT_THAT(objects, HasSubstr("/URI (http://example.com/a?b=\\(1\\))"));
    EXPECT_THAT(tool("pdffonts r.pdf"), HasSubstr("Helvetica-Bold"));
}

// A word's box as pdftotext -bbox lists it, in points: left, top, right, bottom; none when it is not there.
std::optional<std::array<double, 4>> word_box(const std::string& boxes, const std::string& word) {
    const size_t end = boxes.find(">" + word + "</word>");
    const size_t start = end == std::string::npos ? end : boxes.rfind("<word", end);
    if (start == std::string::npos) return std::nullopt;
    const std::string tag = boxes.substr(start, end - start);
    std::array<double, 4> box{};
    const char* names[] = {"xMin", "yMin", "xMax", "yMax"};
    for (size_t i = 0; i < box.size(); ++i) {
        const size_t at = tag.find(std::string(names[i]) + "=\"");
        if (at == std::string::npos) return std::nullopt;
        box[i] = std::stod(tag.substr(at + std::strlen(names[i]) + 2));
    }
    return box;
}

rw_item_ptr placed(rw_item_ptr item, Placement placement, int cell_chars) {
    item->placement = placement;
    item->width = cell_chars * 100;
    item->width_chars = cell_chars;
    return item;
}

// Centred and right-aligned texts, underlines and links take the width of their text: two texts of a cell share
// its centre or its right edge, an underline runs under the whole word and a link covers it.
TEST_F(Pdf, TextsPlacedByTheirWidthSitWhereTheirWidthPutsThem) {
    constexpr int cell = 40;
    ASSERT_TRUE(open("pdf", "w.pdf", letter()));
    put(placed(pdf_text(0, "Rightmost"), Placement::float_right, cell));
    end_line();
    put(placed(pdf_text(0, "Ri"), Placement::float_right, cell));
    end_line();
    put(placed(pdf_text(0, "Centremost"), Placement::centred, cell));
    end_line();
    put(placed(pdf_text(0, "Ce"), Placement::centred, cell));
    end_line();
    put(pdf_text(0, "underscored", rw_style::underline));
    end_line();
    put(with_link(pdf_text(0, "hyperlinked"), "http://example.com/"));
    end_line();
    ASSERT_EQ(finish(), 0);

    const std::string boxes = tool("pdftotext -bbox w.pdf -");
    std::map<std::string, std::array<double, 4>> box;
    for (const char* word : {"Rightmost", "Ri", "Centremost", "Ce", "underscored", "hyperlinked"}) {
        const auto found = word_box(boxes, word);
        ASSERT_TRUE(found) << word << " in\n" << boxes;
        box[word] = *found;
    }
    constexpr double near = 0.5;  // points
    EXPECT_NEAR(box["Rightmost"][2], box["Ri"][2], near);
    EXPECT_GT(box["Ri"][0] - box["Rightmost"][0], 20);
    EXPECT_NEAR(box["Centremost"][0] + box["Centremost"][2], box["Ce"][0] + box["Ce"][2], 2 * near);
    EXPECT_GT(box["Ce"][0] - box["Centremost"][0], 10);

    // The link's rectangle spans the word.
    const std::string objects = tool("qpdf --qdf --object-streams=disable w.pdf - | tr -d '\\r'");
    std::smatch rect;
    ASSERT_TRUE(std::regex_search(objects, rect, std::regex(R"(/Rect \[\s*([-0-9.]+)\s+[-0-9.]+\s+([-0-9.]+)\s)")))
        << objects;
    EXPECT_NEAR(std::stod(rect[1]), box["hyperlinked"][0], 1);
    EXPECT_NEAR(std::stod(rect[2]), box["hyperlinked"][2], 1);

    // The underline: a dark row under the word, as wide as it.
    ASSERT_EQ(tool("pdftoppm -r 72 -f 1 -l 1 -singlefile w.pdf under").substr(0, 2), "0:");
    const std::string ppm = read_file("under.ppm").value_or("");
    const auto [left, top, right, bottom] = box["underscored"];
    int widest = 0;
    for (int y = static_cast<int>(top); y <= static_cast<int>(bottom) + 3; ++y) {
        int dark = 0;
        for (int x = static_cast<int>(left); x <= static_cast<int>(right); ++x) dark += ppm_pixel(ppm, x, y)[0] < 128;
        widest = std::max(widest, dark);
    }
    EXPECT_GE(widest, static_cast<int>((right - left) * 0.9)) << "of " << right - left;
}

// What the report writer showed, one text a report.
class Shown {
public:
    Shown() {
        texts().clear();
        rt_reporter = [](Report, std::string_view text) { texts().emplace_back(text); };
    }
    ~Shown() { rt_reporter = nullptr; }
    static std::vector<std::string>& texts() {
        static std::vector<std::string> all;
        return all;
    }
    std::string all() const {
        std::string joined;
        for (const std::string& text : texts()) joined += text + "\n----\n";
        return joined;
    }
};

TEST_F(Pdf, FontFilesAreEmbeddedOnceAndTheirTroublesReportedAtClose) {
    const std::string fonts = "/usr/share/fonts/";
    ASSERT_TRUE(std::filesystem::copy_file(fonts + "truetype/liberation/LiberationSans-Regular.ttf", "sans.ttf"));
    ASSERT_TRUE(std::filesystem::copy_file("sans.ttf", "sans.otf"));
    ASSERT_TRUE(std::filesystem::copy_file("sans.ttf", "sansfile"));
    ASSERT_TRUE(std::filesystem::copy_file(fonts + "type1/urw-base35/C059-Roman.afm", "serif.afm"));
    ASSERT_EQ(tool("t1binary " + fonts + "type1/urw-base35/C059-Roman.t1 serif.pfb").substr(0, 2), "0:");
    ASSERT_EQ(tool("t1binary " + fonts + "type1/urw-base35/C059-Bold.t1 lonely.pfb").substr(0, 2), "0:");
    install_fonts({{"Arial", "sans.ttf"},
                   {"Arial-Bold", "sans.ttf"},
                   {"Book", "serif.afm"},
                   {"Times New Roman", "missing.ttf"},
                   {"Odd", "sans.otf"},
                   {"Bare", "sansfile"},
                   {"Lonely", "lonely.pfb"},
                   {"Broken", "broken.ttf"},
                   {"Garbled", "garbled.afm"}});
    ScratchDirectory::write("broken.ttf", "not a font at all");
    // Damaged files: the library refuses them.
    ScratchDirectory::write("garbled.afm", "StartFontMetrics (\n");
    ASSERT_TRUE(std::filesystem::copy_file("serif.pfb", "garbled.pfb"));
    const Shown shown;
    ASSERT_TRUE(open("pdf", "f.pdf", letter()));
    put(pdf_text(0, "Sans text", 0, "Arial"));
    put(pdf_text(20, "Sans bold", rw_style::bold, "Arial"));
    put(pdf_text(40, "Serif text", 0, "Book"));
    end_line();
    put(pdf_text(0, "Times text", 0, "Times New Roman"));
    put(pdf_text(20, "Odd text", 0, "Odd"));
    put(pdf_text(40, "Bare text", 0, "Bare"));
    end_line();
    put(pdf_text(0, "Lonely text", 0, "Lonely"));
    put(pdf_text(20, "Nowhere text", 0, "Nowhere"));
    put(pdf_text(40, "Default text"));
    end_line();
    put(pdf_text(0, "Broken text", 0, "Broken"));
    put(pdf_text(20, "Garbled text", 0, "Garbled"));
    end_line();
    ASSERT_EQ(finish(), 0);

    EXPECT_EQ(tool("qpdf --check f.pdf").substr(0, 2), "0:") << tool("qpdf --check f.pdf");
    // Every text is drawn, in some font.
    expect_in_order(tool("pdftotext -layout f.pdf -"),
                    {"Sans text", "Sans bold", "Serif text", "Times text", "Odd text", "Bare text", "Lonely text",
                     "Nowhere text", "Default text", "Broken text", "Garbled text"});
    const std::string listed = tool("pdffonts f.pdf");
    EXPECT_THAT(listed, ContainsRegex("LiberationSans +TrueType +[A-Za-z]+ +yes"));
    EXPECT_THAT(listed, ContainsRegex("C059-Roman +Type 1 +[A-Za-z]+ +yes"));
    EXPECT_THAT(listed, ContainsRegex("Times-Roman +Type 1 +[A-Za-z]+ +no"));
    EXPECT_THAT(listed, ContainsRegex("Courier +Type 1 +[A-Za-z]+ +no"));
    // The TrueType file is loaded once for both faces that name it.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n') - 2, 4) << listed;

    // Lines of a report end in "%N".
    const std::string all = shown.all();
    const std::string here = std::filesystem::current_path().string();
    for (const char* expected :
         {"Cannot open file%N", "File extension not ttf, pfa, pfb or afm%N", "No file extension%N",
          "Matching .afm file not found%N", "Error loading PDF font Times New Roman%N", "Error loading PDF font Odd%N",
          "Could not use - using default font Nowhere%N", "Invalid TrueType font format%N",
          "Invalid .afm file format%N", "Error loading PDF font Broken%N"}) {
        EXPECT_THAT(all, HasSubstr(expected));
    }
    EXPECT_THAT(all, HasSubstr(here + "/lonely.pfb"));
    EXPECT_THAT(all, HasSubstr("missing.ttf"));
    EXPECT_THAT(all, HasSubstr("Message: Error loading font."));
    EXPECT_THAT(all, HasSubstr("Message: Error resolving font."));
    EXPECT_THAT(all, Not(HasSubstr("Arial")));
    EXPECT_THAT(all, Not(HasSubstr("Book")));
}

// Without any font mapping no face reaches a font of the document: the texts take Courier in their style. A font
// the report asked for is reported as replaced; the default face is no font file and no request, so nothing else is.
TEST_F(Pdf, WithoutAFontMappingTextsTakeCourier) {
    clr_install_color_map({});
    const Shown shown;
    ASSERT_TRUE(open("pdf", "c.pdf", letter()));
    put(pdf_text(0, "Default text"));
    put(pdf_text(20, "Arial bold", rw_style::bold, "Arial"));
    end_line();
    ASSERT_EQ(finish(), 0);
    expect_in_order(tool("pdftotext -layout c.pdf -"), {"Default text", "Arial bold"});
    const std::string listed = tool("pdffonts c.pdf");
    EXPECT_THAT(listed, ContainsRegex("Courier +Type 1"));
    EXPECT_THAT(listed, ContainsRegex("Courier-Bold +Type 1"));
    const std::string all = shown.all();
    EXPECT_THAT(all, HasSubstr("Could not use - using default font Arial%N"));
    EXPECT_THAT(all, Not(HasSubstr("<Default>")));
    EXPECT_THAT(all, Not(HasSubstr("Error loading font.")));
}

// A text that states no size prints in the device's, also where an earlier text of its font and style stated one.
TEST_F(Pdf, ATextWithoutASizeTakesTheDevicesWhateverCameBefore) {
    install_fonts({});
    struct Case {
        const char* text;
        int32_t style;
        int32_t height;
    };
    const Case cases[] = {{"Big", 0, 480},
                          {"Small", 0, 0},
                          {"Bold", rw_style::bold, 0},
                          {"Bolder", rw_style::bold, 360},
                          {"Again", rw_style::bold, 0}};
    ASSERT_TRUE(open("pdf", "s.pdf", letter()));
    for (const Case& c : cases) {
        auto item = pdf_text(0, c.text, c.style, "Arial");
        item->text()->height = c.height;
        put(std::move(item));
        end_line(300);
    }
    ASSERT_EQ(finish(), 0);
    const std::string content = tool("qpdf --qdf --object-streams=disable s.pdf - | tr -d '\\r'");
    std::vector<std::string> sizes;
    const std::regex size_operator(R"((\d+(\.\d+)?) Tf)");
    for (auto at = std::sregex_iterator(content.begin(), content.end(), size_operator); at != std::sregex_iterator();
         ++at)
        sizes.push_back((*at)[1]);
    // The device's size is 12 points.
    EXPECT_THAT(sizes, testing::ElementsAre("24", "12", "12", "18", "12"));
}

// Font troubles are told once the document is stored: a user who looks while reading them finds the whole document,
// new or in the place of the one it replaces, and no file of the driver's beside it.
TEST_F(Pdf, FontTroublesAreToldOnceTheDocumentIsInPlace) {
    clr_install_color_map({});
    static std::vector<std::pair<size_t, bool>> seen;  // the folder's entries, and whether c.pdf is a document
    rt_reporter = [](Report, std::string_view) {
        seen.emplace_back(read_directory(".")->size(), read_file("c.pdf").value_or("").starts_with("%PDF"));
    };
    const ScopeExit quiet([] { rt_reporter = nullptr; });
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a document" : "a new document");
        rw_error_reset();
        std::filesystem::remove("c.pdf");
        if (replacing) ScratchDirectory::write("c.pdf", "last week's document");
        const size_t entries = read_directory(".")->size() + (replacing ? 0 : 1);
        seen.clear();
        ASSERT_TRUE(open("pdf", "c.pdf", letter()));
        put(pdf_text(20, "Arial bold", rw_style::bold, "Arial"));
        end_line();
        ASSERT_EQ(finish(), 0);
        ASSERT_FALSE(seen.empty()) << "the font that could not be used is told";
        EXPECT_THAT(seen, testing::Each(std::pair{entries, true}));
    }
}

// A face replaced by the default font is told as a warning, and the document it is in counts as made: saved from the
// viewer or played into a file by an invocation, the save succeeds. As after any call that succeeds, no error text is
// kept for the caller.
TEST_F(Pdf, AReplacedFontFailsNoSave) {
    ASSERT_TRUE(open("rwmetafile", "f.rwm", letter()));
    put(pdf_text(20, "Arial bold", rw_style::bold, "Arial"));
    end_line();
    ASSERT_EQ(finish(), 0);
    clr_install_color_map({});
    static std::vector<std::string> told;
    rt_reporter = [](Report, std::string_view text) { told.push_back(msg_error_prefix() + std::string(text)); };
    const ScopeExit quiet([] { rt_reporter = nullptr; });
    const std::pair<const char*, std::function<int()>> roads[] = {
        {"saved from the viewer", [] { return rw_play_to_driver("f.rwm", "pdf", "f.pdf", 1, -1); }},
        {"played by an invocation", [] { return sm_rw_play_metafile("f.rwm driver=pdf output=f.pdf overwrite"); }},
    };
    for (const auto& [road, save] : roads) {
        SCOPED_TRACE(road);
        std::filesystem::remove("f.pdf");
        told.clear();
        EXPECT_EQ(save(), 0);
        EXPECT_THAT(told, testing::ElementsAre(AllOf(StartsWith("RW WARNING:Report Execution%N"),
                                                     HasSubstr("Could not use - using default font Arial"))));
        EXPECT_THAT(tool("pdftotext -layout f.pdf -"), HasSubstr("Arial bold"));
    }
    EXPECT_EQ(sm_rw_error_message(), nullptr);
}

// A document saved to a device is written there, whole: nothing takes the device's place, also where a link names
// it. The device is a fifo of the test's own.
TEST_F(Pdf, ADocumentSavedToADeviceIsWrittenThere) {
    ASSERT_TRUE(open("rwmetafile", "f.rwm", letter()));
    put(pdf_text(0, "For the device"));
    end_line();
    ASSERT_EQ(finish(), 0);
    FifoReader device("device");
    std::filesystem::create_symlink("device", "printer");
    const Shown shown;
    EXPECT_EQ(rw_play_to_driver("f.rwm", "pdf", "printer", 1, -1), 0);
    EXPECT_EQ(shown.all(), "");
    const std::string document = device.take();
    EXPECT_TRUE(device.still_a_fifo());
    EXPECT_TRUE(std::filesystem::is_symlink("printer"));
    EXPECT_EQ(read_directory(".")->size(), 5U) << "., .., f.rwm, the device and the link";
    ScratchDirectory::write("arrived.pdf", document);
    EXPECT_THAT(tool("pdftotext -layout arrived.pdf -"), HasSubstr("For the device"));
}

// A document saved through a link to a file replaces the file the link leads to, and the link stays.
TEST_F(Pdf, ADocumentSavedThroughALinkReplacesTheFileItLeadsTo) {
    ASSERT_TRUE(open("rwmetafile", "f.rwm", letter()));
    put(pdf_text(0, "Through the link"));
    end_line();
    ASSERT_EQ(finish(), 0);
    std::filesystem::create_directory("kept");
    ScratchDirectory::write("kept/old.pdf", "old");
    std::filesystem::create_symlink("kept/old.pdf", "linked.pdf");
    const Shown shown;
    EXPECT_EQ(rw_play_to_driver("f.rwm", "pdf", "linked.pdf", 1, -1), 0);
    EXPECT_EQ(shown.all(), "");
    EXPECT_TRUE(std::filesystem::is_symlink("linked.pdf"));
    EXPECT_THAT(tool("pdftotext -layout kept/old.pdf -"), HasSubstr("Through the link"));
    EXPECT_EQ(read_directory("kept")->size(), 3U) << "nothing is left beside the file";

    // A file of more than one name keeps them all, each with the new document.
    std::filesystem::create_hard_link("kept/old.pdf", "second.pdf");
    EXPECT_EQ(rw_play_to_driver("f.rwm", "pdf", "linked.pdf", 1, -1), 0);
    EXPECT_EQ(std::filesystem::hard_link_count("second.pdf"), 2U);
    EXPECT_THAT(tool("pdftotext -layout second.pdf -"), HasSubstr("Through the link"));
}

TEST_F(Pdf, APictureOnTwentyPagesIsOneImageAndGraphsAreImagesToo) {
    rw_chart_hook.export_image = [](const std::string&, int width, int height, bool, const std::string& out) {
        // A blue chart, as a GIF of the size asked for.
        return tool("convert -size " + std::to_string(width) + "x" + std::to_string(height) + " xc:blue " + out)
                       .starts_with("0:")
                   ? 0
                   : 1;
    };
    ASSERT_TRUE(open("pdf", "p.pdf", letter()));
    const auto red = solid_picture(16, 8, {220, 30, 30});
    for (int page = 0; page < 20; ++page) {
        put(pdf_text(0, "Page with a picture"));
        end_line();
        put(picture_item(0, 20, 4, "red.bmp", red));
        end_line(400);
        if (page % 10 == 0) {
            ScratchDirectory::write("chart" + std::to_string(page), "saved chart");
            auto graph = std::make_unique<rw_output_item>();
            graph->flags = rw_item_flag::graph;
            graph->x = 3000;
            graph->width = 1000;
            graph->height = 400;
            graph->printed_width = 10;
            graph->data = rw_file_data{.chart = rw_temp_file("chart" + std::to_string(page))};
            put(std::move(graph));
            end_line(400);
        }
        rw_output_end_page(out, false);
    }
    ASSERT_EQ(finish(), 0);
    rw_chart_hook = {};
    EXPECT_FALSE(file_exists("chart0"));

    EXPECT_EQ(tool("qpdf --check p.pdf").substr(0, 2), "0:") << tool("qpdf --check p.pdf");
    const std::string images = tool("pdfimages -list p.pdf");
    // One object for the picture, shown on every page; each graph an image of its own.
    std::set<std::string> objects;
    int shown = 0;
    std::istringstream lines(images);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
        if (words.size() < 12 || !std::isdigit(static_cast<unsigned char>(words[0][0]))) continue;
        if (words[3] == "16" && words[4] == "8") {
            ++shown;
            objects.insert(words[10]);
        }
    }
    EXPECT_EQ(shown, 20) << images;
    EXPECT_EQ(objects.size(), 1u) << images;
    EXPECT_THAT(images, ContainsRegex(" 144 +96 +rgb"));

    // The picture's colour at its place: 18 points in, below the first line.
    ASSERT_EQ(tool("pdftoppm -r 72 -f 1 -l 1 -singlefile p.pdf page").substr(0, 2), "0:");
    const std::string ppm = read_file("page.ppm").value_or("");
    const auto [r, g, b] = ppm_pixel(ppm, 40, 18 + 12 + 20);
    EXPECT_NEAR(r, 220, 4);
    EXPECT_NEAR(g, 30, 4);
    EXPECT_NEAR(b, 30, 4);
    bool blue = false;
    for (int x = 18 + 216; x < 18 + 216 + 72; ++x) {
        const auto [cr, cg, cb] = ppm_pixel(ppm, x, 18 + 12 * 5 + 24);
        blue = blue || (cr < 30 && cg < 30 && cb > 220);
    }
    EXPECT_TRUE(blue);
}

// The sample flag, 7 by 5 pixels: green at the top right, blue at the bottom left, one white pixel at the bottom
// right, else red.
std::array<int, 3> flag_colour(int x, int y) {
    if (x >= 4 && y <= 1) return {0, 255, 0};
    if (x <= 2 && y >= 3) return {0, 0, 255};
    return x == 6 && y == 4 ? std::array<int, 3>{255, 255, 255} : std::array<int, 3>{255, 0, 0};
}

TEST_F(Pdf, PictureFilesOfEveryKindKeepTheirColours) {
    const std::string samples = source_dir() + "/tests/fuzz/seeds/report_picture/";
    const char* files[] = {"flag.bmp", "flag_core.bmp",  "flag4.bmp", "flag.gif", "flag_interlaced.gif",
                           "flag.png", "flag_alpha.png", "flag.jpg",  "grey.jpg"};
    for (const char* file : files) ASSERT_TRUE(std::filesystem::copy_file(samples + file, file));
    // A name without its extension finds the file by each reader's.
    ASSERT_TRUE(std::filesystem::copy_file(samples + std::string("flag.gif"), "plain.gif"));
    rw_picture_cache cache;
    ASSERT_TRUE(open("pdf", "k.pdf", letter()));
    std::vector<std::string> names(std::begin(files), std::end(files));
    names.push_back("plain");
    for (const std::string& name : names) {
        // 7 cells of 144 twips and 5 lines of 240: 7.2 by 12 points a pixel.
        put(picture_item(0, 7, 5, name, cache.load(name, true)));
        end_line(500);
        rw_output_end_page(out, false);
    }
    ASSERT_EQ(finish(), 0);
    EXPECT_EQ(tool("qpdf --check k.pdf").substr(0, 2), "0:");
    ASSERT_EQ(tool("pdftoppm -r 72 k.pdf page").substr(0, 2), "0:");
    for (size_t page = 0; page < names.size(); ++page) {
        const std::string& name = names[page];
        const std::string ppm =
            read_file("page-" + std::string(page < 9 ? "0" : "") + std::to_string(page + 1) + ".ppm").value_or("");
        const bool jpeg = name.ends_with(".jpg");
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                if (jpeg && x == 6 && y == 4) continue;  // a white pixel among blurred red and blue
                const auto got = ppm_pixel(ppm, 18 + static_cast<int>(x * 7.2 + 3.6), 18 + y * 12 + 6);
                if (name == "grey.jpg") {
                    EXPECT_NEAR(got[0], got[1], 6) << name;
                    EXPECT_NEAR(got[1], got[2], 6) << name;
                    continue;
                }
                const auto wanted = flag_colour(x, y);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got[c], wanted[c], jpeg ? 60 : 2) << name << " " << x << "," << y;
            }
        }
    }
}

TEST_F(Pdf, PasswordsEncryptWith128BitKeysAndKeepThePermissions) {
    request.pdf_user_password = "user (pw)";
    request.pdf_owner_password = "owner";
    request.pdf_permissions = rw_pdf_permission::print | rw_pdf_permission::copy;
    rw_page_spec layout = letter();
    layout.orientation = static_cast<int32_t>(Orientation::landscape);
    ASSERT_TRUE(open("pdf", "e.pdf", layout));
    put(pdf_text(0, "Secret"));
    end_line();
    ASSERT_EQ(finish(), 0);

    EXPECT_THAT(tool("pdfinfo e.pdf"), ContainsRegex("^[1-9]"));
    EXPECT_THAT(tool("pdfinfo e.pdf"), HasSubstr("Incorrect password"));
    const std::string info = tool("pdfinfo -upw 'user (pw)' e.pdf");
    EXPECT_THAT(info, ContainsRegex("Encrypted: +yes"));
    EXPECT_THAT(info, ContainsRegex("Page size: +792 x 612 pts"));
    EXPECT_THAT(tool("pdftotext -upw 'user (pw)' e.pdf -"), HasSubstr("Secret"));
    const std::string encryption = tool("qpdf --show-encryption --password='user (pw)' e.pdf");
    EXPECT_THAT(encryption, HasSubstr("R = 3"));
    EXPECT_THAT(encryption, HasSubstr("extract for any purpose: allowed"));
    EXPECT_THAT(encryption, HasSubstr("print low resolution: allowed"));
    EXPECT_THAT(encryption, HasSubstr("modify other: not allowed"));
    EXPECT_THAT(encryption, HasSubstr("modify annotations: not allowed"));
}

// A child that shares the destination prints into its parent's document; one with an output of its own writes a
// document of its own; one with a device file of its own adopts the parent's document.
TEST_F(Pdf, SubreportsShareTheParentsDocumentOrWriteTheirOwn) {
    ScratchDirectory::write("sub.toml", "font = \"Arial\"\n");
    const std::vector<std::string> arguments{"device", "sub.dev", "sub.toml"};
    ASSERT_EQ(pack::run_command_line(arguments).errors, "");
    install_fonts({});
    ASSERT_TRUE(open("pdf", "p.pdf", letter()));
    put(pdf_text(0, "Parent before"));
    end_line();
    const auto child = [&](rw_output_request child_request, std::string_view text) {
        rw_output_rec* sub = rw_output_open(out, child_request);
        ASSERT_NE(sub, nullptr);
        rw_output_enter_report(sub, 2);
        rw_output_put_item(sub, pdf_text(2, text));
        ASSERT_EQ(rw_output_line(sub, nullptr, 100), 0);
        rw_output_enter_report(sub, 0);
        EXPECT_EQ(rw_output_close(sub), 0);
    };
    child({}, "Shared child");
    child({.driver = "pdf", .output = "c.pdf", .overwrite = 1}, "Own child");
    child({.driver = "pdf", .device_file = "sub.dev"}, "Device child");
    put(pdf_text(0, "Parent after"));
    end_line();
    ASSERT_EQ(finish(), 0);

    EXPECT_EQ(tool("qpdf --check p.pdf").substr(0, 2), "0:") << tool("qpdf --check p.pdf");
    const std::string parent = tool("pdftotext -layout p.pdf -");
    expect_in_order(parent, {"Parent before", "Shared child", "Device child", "Parent after"});
    EXPECT_THAT(parent, Not(HasSubstr("Own child")));
    const std::string own = tool("pdftotext -layout c.pdf -");
    EXPECT_THAT(own, HasSubstr("Own child"));
    EXPECT_THAT(own, Not(HasSubstr("Parent")));
}

TEST_F(Pdf, AMetafileReplaysToTheSameDocument) {
    const auto report = [&](std::string_view driver, std::string_view output) {
        ASSERT_TRUE(open(driver, output, letter()));
        for (int i = 1; i <= 3; ++i) {
            put(pdf_text(i, "row " + std::to_string(i), i == 2 ? rw_style::underline : 0, i == 3 ? "Arial" : ""));
            end_line();
        }
        put(picture_item(0, 4, 2, "green.bmp", solid_picture(4, 4, {0, 200, 0})));
        end_line(200);
        ASSERT_EQ(finish(), 0);
    };
    report("pdf", "direct.pdf");
    report("rwmetafile", "r.rwm");
    ASSERT_EQ(sm_rw_play_metafile("r.rwm driver=pdf output=replay.pdf overwrite"), 0);
    EXPECT_EQ(tool("qpdf --check replay.pdf").substr(0, 2), "0:");
    EXPECT_EQ(tool("pdftotext -layout replay.pdf -"), tool("pdftotext -layout direct.pdf -"));
    EXPECT_EQ(tool("pdfimages -list replay.pdf"), tool("pdfimages -list direct.pdf"));
}

TEST(PdfDate, TheOffsetInForceSummerTimeIncluded) {
    const std::time_t winter = 1768478400;  // 2026-01-15 12:00 UTC
    const std::time_t summer = 1784116800;  // 2026-07-15 12:00 UTC
    const struct {
        const char* zone;
        std::time_t when;
        int hour;
        char sign;
        int offset;
    } table[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", winter, 13, '+', 1},
        {"CET-1CEST,M3.5.0,M10.5.0/3", summer, 14, '+', 2},
        {"EST5EDT,M3.2.0,M11.1.0", winter, 7, '-', 5},
        {"EST5EDT,M3.2.0,M11.1.0", summer, 8, '-', 4},
        {"UTC0", winter, 12, ' ', 0},
    };
    const std::string previous = std::getenv("TZ") ? std::getenv("TZ") : "";
    for (const auto& row : table) {
        setenv("TZ", row.zone, 1);
        tzset();
        const rw_pdf_date date = rw_pdf_creation_date(row.when);
        EXPECT_EQ(date.year, 2026);
        EXPECT_EQ(date.day, 15);
        EXPECT_EQ(date.hour, row.hour) << row.zone;
        EXPECT_EQ(date.offset_sign, row.sign) << row.zone;
        EXPECT_EQ(date.offset_hours, row.offset) << row.zone;
        EXPECT_EQ(date.offset_minutes, 0);
    }
    setenv("TZ", "IST-5:30", 1);
    tzset();
    const rw_pdf_date india = rw_pdf_creation_date(winter);
    EXPECT_EQ(india.offset_hours * 100 + india.offset_minutes, 530);
    if (previous.empty())
        unsetenv("TZ");
    else
        setenv("TZ", previous.c_str(), 1);
    tzset();
}

class PdfReport : public ReportTest {
protected:
    PdfReport() {
        rw_pdf_library = dist_dir() + "/ThvPDF32.dll";
        EXPECT_EQ(clr_load_color_map(dist_dir() + "/config/colormap.bin"), 0);
        make_orders("Caf\\u00E9s by city", {{"Bergen", "Anna", "10"},
                                            {"Bergen", "B\xF8rge", "20"},
                                            {"Oslo", "Chlo\xE9", "30"},
                                            {"Oslo", "Dora", "40"},
                                            {"Troms\xF8", "Emil", "50"},
                                            {"Troms\xF8", "Frida", "60"}});
    }
    ~PdfReport() override { clr_install_color_map({}); }
};

TEST_F(PdfReport, SubreportsOfARunShareItsDocumentOrWriteTheirOwn) {
    const std::string own = directory.path() + "/own.pdf";
    define_report("tail", R"(
[[label]]
line = 0
column = 0
text = "The end"
[[box]]
type = "area"
name = "bye"
line = 1
[[report]]
name = "last"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "bye"}]
)");
    define_report("main", R"(
[[label]]
line = 0
column = 0
text = "Main report"
[[box]]
type = "area"
name = "top"
line = 1
[[report]]
name = "main"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "top"}, {subreport = "tail!last"}, {subreport = "tail!last driver=pdf overwrite output=)" +
                              own + R"("}]
)");
    const std::string path = directory.path() + "/main.pdf";
    ASSERT_EQ(sm_rw_runreport(("main driver=pdf overwrite output=" + path).c_str()), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    const std::string text = tool("pdftotext -layout " + path + " -");
    expect_in_order(text, {"Main report", "The end"});
    EXPECT_EQ(text.find("The end"), text.rfind("The end")) << text;
    EXPECT_THAT(tool("pdftotext -layout " + own + " -"), HasSubstr("The end"));
    EXPECT_THAT(tool("pdftotext -layout " + own + " -"), Not(HasSubstr("Main report")));
    EXPECT_THAT(tool("qpdf --check " + own), testing::StartsWith("0:"));
}

TEST_F(PdfReport, AWholeRunGivesEveryRowInPageOrder) {
    const std::string path = directory.path() + "/r.pdf";
    ASSERT_EQ(sm_rw_runreport(("orders lines=6 driver=pdf overwrite output=" + path).c_str()), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    EXPECT_EQ(tool("qpdf --check " + path).substr(0, 2), "0:");
    const std::string info = tool("pdfinfo " + path);
    EXPECT_THAT(info, ContainsRegex("Pages: +[3-9]"));
    EXPECT_THAT(info, ContainsRegex("Title: +orders"));
    expect_in_order(tool("pdftotext -layout " + path + " -"),
                    {"Caf\xC3\xA9s by city", "1", "Bergen", "Anna", "10", "B\xC3\xB8rge", "20", "Oslo", "Chlo\xC3\xA9",
                     "30", "Dora", "Troms\xC3\xB8", "Emil", "Frida", "60"});
}

}  // namespace
}  // namespace kov::test
