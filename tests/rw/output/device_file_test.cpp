// Device files as kovpack writes them and a device reads them: every tag, and the files that are refused.
#include "rw/output/device_file.h"

#include <gmock/gmock.h>

#include "kovpack/command_line.h"
#include "kpl/functions/registry.h"
#include "runtime/bytes.h"
#include "runtime/qz/blocks.h"
#include "runtime/qz/stream.h"
#include "rw/output/device_record.h"
#include "rw/output/output_fixture.h"

namespace kov::test {
namespace {

using testing::HasSubstr;

constexpr std::string_view every_tag = R"(
driver = "csv"
init = "<init>"
reset = "<reset>"
spool = "lp -s"
procedure = "catch_text"
font = "Letter Gothic"
printer = "lineprinter"
landscape_sequence = "<L>"
portrait_sequence = "<P>"
lines = 66
columns = 132
feed_lines = 3
left_margin = 4
buffer_size = 1024
char_width = 120
line_height = 180
font_size = 10
fixed_length = true
orientation = "landscape"
no_grid = true
box = ["+", "+", "+", "+", "!", "="]
[attributes]
bold_on = "<b>"
bold_off = "</b>"
italic_on = "<i>"
italic_off = "</i>"
underline_on = "<u>"
underline_off = "</u>"
[fonts.Heading]
start = "<h>"
end = "</h>"
)";

class DeviceFiles : public OutputTest {
protected:
    static std::string pack(std::string_view source, std::string_view name = "dev.bin") {
        ScratchDirectory::write("dev.toml", source);
        const std::vector<std::string> arguments{"device", std::string(name), "dev.toml"};
        return pack::run_command_line(arguments).errors;
    }
    rw_device_rec* open_device(std::string_view file) {
        request = {};
        request.device_file = file;
        request.output = "out.txt";
        request.overwrite = 1;
        return rw_device_open(nullptr, request);
    }
    static std::string file_with(std::string_view records, int version = qz_current_version, uint32_t count = 1) {
        const Stream stream = qz_mem_create();
        qz_write_ident(*stream, {.kind = FileKind::report_device, .version = version});
        qz_write_block(*stream, rw_device_record_tag, count, records);
        qz_write_end_block(*stream);
        return qz_contents(*stream).value();
    }
    std::string last_error() const { return rw_error_last_text() ? rw_error_last_text() : ""; }
};

TEST_F(DeviceFiles, EveryTagReachesTheDevice) {
    ASSERT_EQ(pack(every_tag), "");
    // The output procedure takes every text, so the device needs no file of its own.
    install_functions(HookKind::control, {hook_row(
                                             "catch_text", +[](int, char*) { return 1; })});
    rw_device_rec* device = open_device("dev.bin");
    ASSERT_NE(device, nullptr) << last_error();
    EXPECT_EQ(device->driver_name, "csv");
    EXPECT_EQ(device->driver, rw_driver_find("csv"));
    EXPECT_EQ(device->init, "<init>");
    EXPECT_EQ(device->reset, "<reset>");
    EXPECT_EQ(device->spool, "lp -s");
    EXPECT_TRUE(device->spool_is_command);
    EXPECT_EQ(device->procedure, "catch_text");
    EXPECT_EQ(device->font_name, "Letter Gothic");
    EXPECT_EQ(device->printer, "lineprinter");
    EXPECT_EQ(device->landscape_sequence, "<L>");
    EXPECT_EQ(device->portrait_sequence, "<P>");
    EXPECT_EQ(device->layout.page_height, 66000);
    EXPECT_EQ(device->layout.page_width, 132000);
    EXPECT_EQ(device->layout.unit(LayoutLength::page_width), LengthUnit::cells);
    EXPECT_EQ(device->layout.left, 4000);
    EXPECT_EQ(device->buffer_size, 1024);
    EXPECT_EQ(device->layout.char_width, 120);
    EXPECT_EQ(device->layout.line_height, 180);
    EXPECT_EQ(device->font_size, 10);
    ASSERT_NE(device->descriptor, nullptr);
    EXPECT_EQ(device->descriptor->feed_lines, 3);
    EXPECT_EQ(device->descriptor->fixed_length, 1);
    EXPECT_EQ(device->layout.orientation, 1);
    EXPECT_EQ(rw_device_number(device, DeviceInquiry::character_grid), 0);  // no grid
    EXPECT_EQ(rw_device_box_string(device, 5), "!");
    EXPECT_EQ(rw_device_box_string(device, 6), "=");
    EXPECT_EQ(rw_device_box_string(device, 12), "-");
    rw_text_data bold{.style = rw_style::bold};
    EXPECT_EQ(device->attributes.sequence_for(bold), "<b>");
    rw_text_data heading{.font = "Heading"};
    // A named font's sequence stands alone; the style it leaves on is switched off with it afterwards.
    EXPECT_EQ(device->attributes.sequence_for(heading), "<h>");
    EXPECT_EQ(device->attributes.all_off(), "</h></b>");
    rw_text_data italic{.style = rw_style::italic | rw_style::underline};
    EXPECT_EQ(device->attributes.sequence_for(italic), "<i><u>");
    EXPECT_EQ(device->attributes.all_off(), "</i></u>");
    // Several text inquiries at once; a number inquiry gives no text.
    std::string init = "x", reset, position = "x";
    EXPECT_EQ(rw_device_inquire_list(device, {{DeviceInquiry::init_string, &init},
                                              {DeviceInquiry::reset_string, &reset},
                                              {DeviceInquiry::position, &position}}),
              0);
    EXPECT_EQ(init, "<init>");
    EXPECT_EQ(reset, "<reset>");
    EXPECT_EQ(position, "");
    EXPECT_EQ(rw_device_inquire_list(nullptr, {{DeviceInquiry::init_string, &init}}), -1);
    EXPECT_EQ(init, "");
    rw_device_close(device);
}

TEST_F(DeviceFiles, KovpackWritesBigEndianRecords) {
    ASSERT_EQ(pack("init = \"AB\"\nlines = 300\nbox = [\"+\"]\n[fonts.F]\nstart = \"s\"\n"), "");
    const std::string records = std::string(
                                    "\x01\x00\x02"
                                    "AB",
                                    5) +
                                std::string("\x04\x01\x2C", 3) + std::string("\xC8\x00\x01+", 4) +
                                std::string(
                                    "\xE6\x00\x01"
                                    "F\x00\x01s",
                                    7);
    EXPECT_EQ(read_file("dev.bin").value(), file_with(records, qz_current_version, 4));
}

TEST_F(DeviceFiles, DamagedAndOldFilesAreRefusedWithTheirMessages) {
    struct Case {
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {file_with("\x01\x00\x02"
                   "AB",
                   1536),
         "Input file is wrong version."},
        {file_with(std::string("\x63\x00\x01", 3)), "The binary report file is corrupt."},  // unknown tag 99
        {file_with(std::string("\x01\x00\x09"
                               "AB",
                               5)),
         "The binary report file is corrupt."},                                             // string cut short
        {file_with(std::string("\x16\x00\x00", 3)), "The binary report file is corrupt."},  // a cell 0 wide
        {file_with(std::string("\x17\xFF\xF6", 3)), "The binary report file is corrupt."},  // a line -10 high
        {file_with(std::string("\x01\x80\x00", 3)), "Capability too long."},
        {"not a device file", "Cannot open binary file for input."},
    };
    for (const Case& c : cases) {
        ScratchDirectory::write("bad.dev", c.bytes);
        rw_error_reset();
        EXPECT_EQ(open_device("bad.dev"), nullptr);
        EXPECT_THAT(last_error(), HasSubstr(c.message));
        EXPECT_EQ(rw_error_lowest_class(), 1);
    }
}

TEST_F(DeviceFiles, TheBinNameIsTriedSecond) {
    ASSERT_EQ(pack("init = \"x\"\n", "printer.bin"), "");
    rw_device_rec* device = open_device("printer.dev");
    ASSERT_NE(device, nullptr) << last_error();
    EXPECT_EQ(device->init, "x");
    rw_device_close(device);
}

}  // namespace
}  // namespace kov::test
