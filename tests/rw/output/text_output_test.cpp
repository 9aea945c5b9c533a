// Text reports against hand-written pages: CR LF line ends on every build, a form feed between pages and none at
// the end.
#include <gmock/gmock.h>

#include "kovpack/command_line.h"
#include "rw/output/output_fixture.h"
#include "rw/output/raise.h"

namespace kov::test {
namespace {

std::string page_number(rw_output_rec* out) { return "Page " + std::to_string(rw_output_page_number(out)); }

class TextOutput : public OutputTest {};

TEST_F(TextOutput, PagesHaveTheirHeaderAndFooterAndAFormFeedBetween) {
    engine.header = {band_line(page_number)};
    engine.footer = {band_line([](auto*) { return "-- end --"; })};
    ASSERT_TRUE(open("text", "r.txt", page(6)));
    for (const char* text : {"one", "two", "three", "four", "five", "six", "seven"}) line({{2, text}});
    EXPECT_EQ(finish(), 0);
    // Line 5 fits exactly above the footer and still prints on page 1.
    EXPECT_EQ(contents("r.txt"),
              "Page 1\r\n  one\r\n  two\r\n  three\r\n  four\r\n-- end --\r\n\f"
              "Page 2\r\n  five\r\n  six\r\n  seven\r\n\r\n-- end --\r\n");
}

TEST_F(TextOutput, FloatingFooterFollowsTheBody) {
    engine.header = {band_line(page_number)};
    engine.footer = {band_line([](auto*) { return "-- end --"; })};
    engine.floating = true;
    ASSERT_TRUE(open("text", "r.txt", page(6)));
    line({{0, "only"}});
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(contents("r.txt"), "Page 1\r\nonly\r\n-- end --\r\n");
}

TEST_F(TextOutput, MarginsAndTheDefaultPage) {
    // 8 by 10 inches with a one-inch bottom margin: 60 lines of which 54 print.
    ASSERT_TRUE(open("text", "default.txt", rw_page_spec{}));
    for (int i = 1; i <= 55; ++i) line({{0, std::to_string(i)}});
    finish();
    std::string expected;
    for (int i = 1; i <= 54; ++i) expected += std::to_string(i) + "\r\n";
    expected += "\r\n\r\n\r\n\r\n\r\n\r\n\f55\r\n";
    EXPECT_EQ(contents("default.txt"), expected);

    rw_page_spec layout;
    rw_layout_parse(layout, -1, -1, "20 x 4", "2", "0", "1", "1");
    ASSERT_TRUE(open("text", "margins.txt", layout));
    line({{0, "a"}});
    line({{1, "b"}});
    line({{0, "c"}});
    finish();
    EXPECT_EQ(contents("margins.txt"), "\r\n  a\r\n   b\r\n\r\n\f\r\n  c\r\n");
}

TEST_F(TextOutput, FeedLinesAndFixedLength) {
    request.descriptor = rw_descriptor_new("text");
    rw_descriptor_set(*request.descriptor, DescriptorSetting::feed_lines, 1);
    rw_descriptor_set(*request.descriptor, DescriptorSetting::fixed_length, 1);
    ASSERT_TRUE(open("text", "r.txt", page(3, 6)));
    for (const char* text : {"a", "b", "c", "d"}) line({{1, text}});
    finish();
    // A fixed-length line is padded to the page width; the form feed becomes the rest of the page and one more.
    EXPECT_EQ(contents("r.txt"), " a    \r\n b    \r\n c    \r\n      \r\n d    \r\n");
}

TEST_F(TextOutput, FloatingPlacementJustificationAndCutLines) {
    ASSERT_TRUE(open("text", "r.txt", page(10, 20)));
    // A field of ten columns with a shorter text: float right keeps its right end, centred its middle.
    auto right = text_item(2, "abc");
    right->width = 1000;
    right->placement = Placement::float_right;
    rw_output_put_item(out, std::move(right));
    rw_output_line(out, nullptr, 100);
    auto centred = text_item(0, "mid");
    centred->width = 1100;
    centred->placement = Placement::centred;
    rw_output_put_item(out, std::move(centred));
    rw_output_line(out, nullptr, 100);
    // A left-floating item closes up to the one before it.
    auto first = text_item(0, "ab");
    first->width = 600;
    auto second = text_item(6, "cd");
    second->placement = Placement::float_left;
    rw_output_put_item(out, std::move(first));
    rw_output_put_item(out, std::move(second));
    rw_output_line(out, nullptr, 100);
    const rw_line_style centre{.justification = rw_justify::centre};
    rw_output_put_item(out, text_item(0, "centre"));
    rw_output_line(out, &centre, 100);
    const rw_line_style to_right{.justification = rw_justify::right};
    rw_output_put_item(out, text_item(0, "right"));
    rw_output_line(out, &to_right, 100);
    // Past the right edge: cut, with one warning for the whole device.
    rw_output_put_item(out, text_item(15, "overflowing"));
    rw_output_line(out, nullptr, 100);
    rw_output_put_item(out, text_item(18, "again"));
    rw_output_line(out, nullptr, 100);
    finish();
    EXPECT_EQ(contents("r.txt"),
              "         abc\r\n    mid\r\nabcd\r\n       centre\r\n               right\r\n"
              "               overf\r\n                  ag\r\n");
}

// The output goes through a buffer of 256 bytes: longer texts, and texts of every short length, arrive whole.
TEST_F(TextOutput, TextsOfEveryLengthArriveWhole) {
    std::string long_text;
    for (int i = 0; long_text.size() < 700; ++i) long_text += std::to_string(i) + ' ';
    long_text += "end";
    const std::string quoted = "say \"" + long_text + "\", twice";
    for (const std::string_view driver : {"text", "csv"}) {
        SCOPED_TRACE(driver);
        ASSERT_TRUE(open(driver, "r.out", page(100, 2000)));
        std::string expected;
        for (size_t size = 0; size <= 20; ++size) {
            const std::string piece = long_text.substr(0, size);
            line({{0, piece}});
            expected += piece + "\r\n";
        }
        line({{0, long_text}});
        line({{0, quoted}});
        finish();
        expected += long_text + "\r\n";
        expected += driver == "text" ? quoted : "\"say \"\"" + long_text + "\"\", twice\"";
        EXPECT_EQ(contents("r.out"), expected + "\r\n");
    }
}

TEST_F(TextOutput, TwoTextsOnOneLineOverlap) {
    ASSERT_TRUE(open("text", "r.txt", page(10, 40)));
    line({{0, "abcdef"}, {3, "XYZWV"}, {1, "hidden"}});
    finish();
    // The second starts from the character at the current column; the third lies wholly to the left and is dropped.
    EXPECT_EQ(contents("r.txt"), "abcdefWV\r\n");
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

class TextDevice : public OutputTest {
protected:
    void pack_device(std::string_view source) {
        ScratchDirectory::write("dev.toml", source);
        const std::vector<std::string> arguments{"device", "printer.dev", "dev.toml"};
        ASSERT_EQ(pack::run_command_line(arguments).errors, "");
        request.device_file = "printer.dev";
    }
};

TEST_F(TextDevice, BoxCharactersStyleAndFontSequencesAndOrientation) {
    pack_device(R"(
landscape_sequence = "{L}"
portrait_sequence = "{P}"
box = ["\\", "/", "`", "'", "|", "="]
[attributes]
bold_on = "{B}"
bold_off = "{b}"
italic_on = "{I}"
italic_off = "{i}"
underline_on = "{U}"
underline_off = "{u}"
[fonts.Title]
start = "{T}"
end = "{t}"
)");
    ASSERT_TRUE(open("text", "r.txt", page(10, 20)));
    rw_output_put_item(out, line_item(0, rw_line_kind::top_left));
    rw_output_put_item(out, line_item(1, rw_line_kind::horizontal, 4));
    rw_output_put_item(out, line_item(5, rw_line_kind::top_right));
    rw_output_line(out, nullptr, 100);
    rw_output_put_item(out, line_item(0, rw_line_kind::vertical));
    rw_output_put_item(out, text_item(1, "bo", rw_style::bold));
    rw_output_put_item(out, text_item(3, "it", rw_style::italic | rw_style::underline));
    rw_output_put_item(out, line_item(5, rw_line_kind::vertical_right));
    rw_output_line(out, nullptr, 100);
    rw_output_put_item(out, line_item(0, rw_line_kind::bottom_left));
    rw_output_put_item(out, text_item(1, "Big", rw_style::bold, "Title"));
    rw_output_put_item(out, line_item(5, rw_line_kind::bottom_right));
    rw_output_line(out, nullptr, 100);
    rw_output_end_page(out, false);
    finish();
    EXPECT_EQ(contents("r.txt"), "{P}/====\\\r\n|{B}bo{b}{I}{U}it{i}{u}|\r\n'{T}Big{t} `\r\n");

    request = {};
    pack_device("landscape_sequence = \"{L}\"\nportrait_sequence = \"{P}\"\n");
    rw_page_spec landscape = page(20, 10);
    landscape.orientation = 1;
    ASSERT_TRUE(open("text", "l.txt", landscape));
    line({{0, "wide"}});
    finish();
    EXPECT_EQ(contents("l.txt"), "{L}wide\r\n");
}

}  // namespace
}  // namespace kov::test
