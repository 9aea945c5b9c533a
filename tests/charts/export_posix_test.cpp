// Exported files, read by other programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "kovchart/devices/eps_device.h"
#include "kovchart/devices/gif_encoder.h"
#include "kovchart/drawing/colors.h"
#include "kovchart/drawing/render.h"
#include "runtime/text.h"
#include "support/scratch_directory.h"

namespace kov::chart {
namespace {

TEST(ChartExport, ImageMagickReadsEveryPixelOfAGif) {
    const test::ScratchDirectory directory;
    ImageSettings settings{.width = 211, .height = 97, .transparent = rgb(7, 7, 0)};
    std::vector<Color> pixels;
    std::string expected;
    std::minstd_rand random;
    for (int count = 0; count < settings.width * settings.height; ++count) {
        const auto level = static_cast<char>(random() % 100);
        pixels.push_back(rgb(level, level, 0));
        expected += {level, level, 0, pixels.back() == settings.transparent ? '\0' : '\xff'};
    }
    for (const bool interlaced : {false, true}) {
        settings.interlaced = interlaced;
        directory.write("chart.gif", encode_gif(pixels, settings));
        ASSERT_EQ(std::system("convert chart.gif -depth 8 rgba:pixels"), 0);
        EXPECT_TRUE(read_file("pixels") == expected);
    }
}

TEST(ChartExport, GhostscriptRunsAnEpsThatReportsCanEmbed) {
    const test::ScratchDirectory directory;
    Chart chart;
    chart.text_style = KC_BOLD | KC_UNDERLINE;
    chart.titles[0].text = "showpage (caf\xe9";
    chart.series.emplace_back().values = parse_values("3 1 4");
    EpsDevice device;
    render(chart, device);

    const std::string document = device.document();
    EXPECT_EQ(split_lines(document)[5], "%%EndComments");
    EXPECT_EQ(document.find("showpage"), document.rfind("showpage"));
    directory.write("chart.eps", document);
    EXPECT_EQ(std::system("gs -q -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=nullpage chart.eps"), 0);
}

}  // namespace
}  // namespace kov::chart
