// How page layouts map onto a printer's device mode, and back.
#include "rw/viewer/device_mode.h"

#include <gtest/gtest.h>

namespace kov {
namespace {

rw_page_spec twips(int32_t width, int32_t height, int32_t orientation = -1, int32_t duplex = -1) {
    rw_page_spec layout;
    layout.page_width = width;
    layout.page_height = height;
    layout.orientation = orientation;
    layout.duplex = duplex;
    return layout;
}

TEST(DeviceMode, TheFirstPaperOfASizeWinsAndOthersBecomeCustomSizes) {
    struct Case {
        int32_t width;
        int32_t height;
        int16_t code;
        int16_t paper_width;
        int16_t paper_length;
        uint32_t size_bits;
    };
    const Case cases[] = {
        {12240, 15840, 1, 0, 0, 0},       // Letter, not Letter Small or Note
        {11906, 16838, 9, 0, 0, 0},       // A4
        {11520, 7200, 0, 2032, 1270, 0},  // 8 x 5 inches: a custom size below the custom-size bits
    };
    for (const Case& each : cases) {
        rw_device_mode mode;
        mode.paper_size = 1;
        const uint32_t changed = rw_layout_to_device_mode(twips(each.width, each.height), mode);
        EXPECT_EQ(mode.paper_size, each.code) << each.width << " x " << each.height;
        if (each.code == 0) {
            EXPECT_EQ(mode.paper_width, each.paper_width);
            EXPECT_EQ(mode.paper_length, each.paper_length);
        }
        EXPECT_EQ(changed & 0xC, 0u) << "custom-size bits only from 2160 x 2794";
        EXPECT_EQ((changed & rw_dm_field::paper_size) != 0, each.code != 1);
    }
    rw_device_mode large;
    const uint32_t changed = rw_layout_to_device_mode(twips(12250, 17000), large);
    EXPECT_EQ(large.paper_size, 0);
    EXPECT_EQ(changed & 0xC, 0xCu);
    EXPECT_EQ(large.fields & 0xC, 0xCu);
}

TEST(DeviceMode, PaperTextsOrientationAndDuplexGoBothWays) {
    rw_device_mode mode;
    mode.paper_size = 9;
    EXPECT_EQ(rw_device_mode_paper_text(mode), "210 x 297mm (A4)");
    mode.paper_size = 300;
    mode.paper_width = 1000;
    mode.paper_length = 1500;
    EXPECT_EQ(rw_device_mode_paper_text(mode), "100.0 x 150.0 mm (Printer)");

    rw_device_mode printer;
    EXPECT_EQ(rw_layout_to_device_mode(twips(0, 0, 1, 2), printer), rw_dm_field::orientation);
    EXPECT_EQ(printer.orientation, rw_dm_landscape);
    EXPECT_EQ(printer.duplex, rw_dm_simplex) << "duplex only where the printer offers it";
    printer.fields |= rw_dm_field::duplex;
    for (const auto& [report, device] : {std::pair{1, rw_dm_simplex}, {2, rw_dm_horizontal}, {3, rw_dm_vertical}}) {
        rw_layout_to_device_mode(twips(0, 0, -1, report), printer);
        EXPECT_EQ(printer.duplex, device) << report;
        EXPECT_EQ(rw_duplex_from_device_mode(printer), report);
    }
    EXPECT_EQ(rw_layout_to_device_mode(twips(0, 0, 0, 3), printer), rw_dm_field::orientation)
        << "a portrait page after a landscape one changes the orientation alone";

    rw_page_spec unset;
    rw_device_mode a4;
    a4.paper_size = 9;
    a4.orientation = rw_dm_landscape;
    rw_layout_defaults_from(unset, a4);
    rw_layout_to_twips(unset, 1, 1);
    EXPECT_EQ(unset.orientation, 1);
    EXPECT_EQ(unset.duplex, -1);
    EXPECT_NEAR(unset.page_width, 11906, 2);
    EXPECT_EQ(unset.left, 360) << "a quarter inch";
}

TEST(DeviceMode, BinsMatchWithoutCaseAndPastALeadingBlank) {
    const std::vector<std::string> bins{"Upper", " Tray 2", "Manual Feed"};
    EXPECT_EQ(rw_paper_bin(bins, "tray 2"), 1u);
    EXPECT_EQ(rw_paper_bin(bins, "MANUAL FEED"), 2u);
    EXPECT_EQ(rw_paper_bin(bins, "Tray"), std::nullopt);
    EXPECT_EQ(rw_charset_of_code_page(1251), 204);
    EXPECT_EQ(rw_charset_of_code_page(437), 1);
}

}  // namespace
}  // namespace kov
