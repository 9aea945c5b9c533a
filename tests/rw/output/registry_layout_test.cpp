// The driver registry and the texts of page layouts.
#include <gmock/gmock.h>

#include "rw/drivers/driver.h"
#include "rw/drivers/drivers.h"
#include "rw/output/page_spec.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

int stand_in(rw_device_rec*, int, void*) { return 0; }

TEST(DriverRegistry, NamesInOrderAndUnknownNamesPrintAsText) {
    rw_driver_list_init();
    EXPECT_THAT(rw_driver_names(),
                ElementsAre("text", "postscript", "rwmetafile", "html", "pdf", "xml", "csv", "default"));
    for (std::string_view name : {"", "default", "no such driver"})
        EXPECT_EQ(rw_driver_find(name), rw_text_driver) << name;
    EXPECT_EQ(rw_driver_find("pdf"), rw_pdf_driver);
    EXPECT_EQ(rw_driver_find("csv"), rw_csv_driver);
    EXPECT_EQ(rw_driver_find("postscript"), rw_postscript_driver);
    EXPECT_EQ(rw_driver_find("html"), rw_html_driver);

    // A second registration keeps its place; a long name is kept to 32 characters and found by its full text.
    EXPECT_EQ(rw_driver_register("xml", stand_in), rw_xml_driver);
    const std::string long_name(40, 'd');
    EXPECT_EQ(rw_driver_register(long_name, stand_in), stand_in);
    EXPECT_THAT(rw_driver_names(), ElementsAre("text", "postscript", "rwmetafile", "html", "pdf", "xml", "csv",
                                               "default", std::string(32, 'd')));
    EXPECT_EQ(rw_driver_find(long_name), stand_in);
    rw_driver_list_init();
    EXPECT_EQ(rw_driver_find("xml"), rw_xml_driver);
}

TEST(DriverRegistry, CapabilitiesOfTheBuiltInDrivers) {
    struct Case {
        rw_driver_entry driver;
        std::vector<int> answers;  // to operations 11 to 15
    };
    const Case cases[] = {
        {rw_text_driver, {1, 1, 0, 0, 0}},       {rw_csv_driver, {1, 1, 0, 0, 0}},
        {rw_xml_driver, {0, 0, 0, 0, 1}},        {rw_metafile_driver, {0, 0, 0, 0, 0}},
        {rw_postscript_driver, {0, 0, 0, 0, 0}}, {rw_html_driver, {1, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int> answers;
        for (int op = 11; op <= 15; ++op) answers.push_back(c.driver(nullptr, op, nullptr));
        EXPECT_EQ(answers, c.answers);
    }
}

TEST(PageLayout, TextsGiveTwipsOrLeaveTheSizeAlone) {
    struct Case {
        std::string size;
        int result;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"8.5 x 11 in", 0, 12240, 15840},  {"80 x 66", 0, 11520, 15840}, {"8.27 x 11.69 in (A4)", 0, 11909, 16834},
        {"210 X 297 mm", 0, 11906, 16838}, {"2cm", 1, -1, -1},           {"8.5 x", 1, -1, -1},
        {"8.5 x 11 cm", 1, -1, -1},
    };
    for (const Case& c : cases) {
        rw_page_spec layout;
        EXPECT_EQ(rw_layout_parse(layout, 0, 2, c.size, "", "", "", ""), c.result) << c.size;
        rw_layout_to_twips(layout, 144, 240);
        EXPECT_EQ(layout.page_width, c.width) << c.size;
        EXPECT_EQ(layout.page_height, c.height) << c.size;
        EXPECT_EQ(layout.duplex, 2);
    }
    EXPECT_EQ(rw_length_to_twips("2mm", 144), 113);
    EXPECT_EQ(rw_length_to_twips("1.5 IN", 144), 2160);
    EXPECT_EQ(rw_length_to_twips("3", 240), 720);
    EXPECT_EQ(rw_length_to_twips("2cm", 144), 0);

    // In landscape the width counts lines and the height columns.
    rw_page_spec landscape;
    rw_layout_parse(landscape, 1, -1, "66 x 80", "1", "", "0.5in", "");
    rw_layout_default_margins(landscape, 250, LengthUnit::inches);
    rw_layout_to_twips(landscape, 144, 240);
    EXPECT_EQ(landscape.page_width, 15840);
    EXPECT_EQ(landscape.page_height, 11520);
    EXPECT_EQ(landscape.left, 144);
    EXPECT_EQ(landscape.top, 720);
    EXPECT_EQ(landscape.bottom, 360);
    EXPECT_EQ(landscape.page_length(), 15840);
}

}  // namespace
}  // namespace kov::test
