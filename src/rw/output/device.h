// A device: the report writer's handle on one output destination. It holds the driver, the page layout, the
// position on the page, the escape sequences of a device file and the progress window, positions the items of a
// line and calls the driver's operations in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "rw/drivers/driver.h"
#include "rw/output/output_item.h"
#include "rw/output/page_spec.h"

namespace kov {

struct rw_device_rec;
class rw_metafile_reader;

// What an invocation asks of its output. The invocation owns it; -1 is "not given".
struct rw_output_request {
    std::string driver;
    std::string device_file;
    std::string output;
    std::string spool;
    std::string printer;
    rw_page_spec layout;
    std::unique_ptr<rw_driver_descriptor> descriptor;  // the device takes it over
    int32_t overwrite = -1;
    int32_t append = -1;
    int32_t closepage = -1;
    int32_t nocancel = -1;
    int32_t nocolor = -1;
    int32_t bgcolor_empty = -1;
    int32_t copies = -1;
    std::string paper_source;
    // The window system's printer settings that a print job chose in its dialog, kept by its owner (the print
    // settings, or a print that waits for its document) for at least the device's life. None: the driver's own choice.
    const void* printer_settings = nullptr;
    std::string pdf_user_password;
    std::string pdf_owner_password;
    int32_t pdf_permissions = 0;
    int32_t view = -1;
    int32_t print = -1;
    int32_t printtofile = -1;
    int32_t frompage = -1;
    int32_t topage = -1;
};

// Number inquiries answer the value; text inquiries store a `const std::string*` through `out` and answer 0.
// Code 3 stores a `rw_page_spec*`, 106 and 107 a `rw_driver_state*`. -1 for no device, 0 for unknown codes.
enum class DeviceInquiry : int {
    position = 1,  // 0 while a new page is pending
    line_extent = 2,
    layout = 3,
    buffer_size = 8,
    new_file = 9,
    init_length = 10,
    reset_length = 11,
    orientation = 12,
    landscape_length = 13,
    portrait_length = 14,
    duplex = 15,
    copies = 16,
    paper_source = 17,
    no_colour = 18,
    background_of_empty = 19,
    extra = 30,
    title = 31,
    pdf_user_password = 40,
    pdf_owner_password = 41,
    pdf_permissions = 42,
    init_string = 100,
    reset_string = 101,
    spool = 102,
    output = 103,
    buffer = 104,
    procedure = 105,  // the output procedure named by the device file
    driver_state = 106,
    parent_driver_state = 107,
    font_name = 108,
    printer = 109,
    landscape_sequence = 110,
    portrait_sequence = 111,
    box_first = 112,  // box strings 1 to 12: 112 to 123; their lengths 124 to 135
    box_length_first = 124,
    own_destination = 900,  // exactly one user, and an output file or spool of its own
    text_attributes = 901,
    character_grid = 1001,
    character_cells = 1002,
    hypertext = 1003,
    document = 1004,
    structured = 1005,
};

int rw_device_inquire(const rw_device_rec* device, DeviceInquiry code, const void** out = nullptr);
// Several text inquiries in one call, each into its text (empty for none); the last non-zero answer, or 0.
struct rw_text_inquiry {
    DeviceInquiry code;
    std::string* text;
};
int rw_device_inquire_list(const rw_device_rec* device, std::initializer_list<rw_text_inquiry> inquiries);
// Inquiry 1, asked for every item: the vertical position, 0 while a new page is pending.
int32_t rw_device_position(const rw_device_rec* device);
int rw_device_number(const rw_device_rec* device, DeviceInquiry code);
// The text of a text inquiry; empty for none.
const std::string& rw_device_text(const rw_device_rec* device, DeviceInquiry code);
// Whether the user may stop the device's output, as by closing its progress window: not for a no-cancel device.
bool rw_device_user_may_stop(const rw_device_rec* device);
// The printer settings its request gave the device (the kept printer handles), or null.
const void* rw_device_printer_settings(const rw_device_rec* device);
rw_driver_state* rw_device_driver_state(const rw_device_rec* device);
rw_driver_state* rw_device_parent_driver_state(const rw_device_rec* device);
const rw_page_spec& rw_device_layout(const rw_device_rec* device);
std::string_view rw_device_box_string(const rw_device_rec* device, int index);  // 1 to 12

// Opens a device for a request; with a parent and neither a device file nor an output file, the parent is shared.
// Null on failure, with the error raised.
rw_device_rec* rw_device_open(rw_device_rec* parent, rw_output_request& request);
// Drops one use; on the last the driver closes and the device is freed. Answers the parent and, through
// `failed`, whether the driver's close failed.
rw_device_rec* rw_device_close(rw_device_rec* device, bool* failed = nullptr);
// At the program's end, under runs that will never close their devices: every driver lets its files go, as its own
// state has them (a named output leaves the file it was to replace as it was, a temporary file goes, a live file's
// commits end),
// and the devices write nothing more: a run that goes on stops, without failing.
void rw_device_end_all();

void rw_device_set_position(rw_device_rec* device, int32_t line_extent, int32_t position, const rw_page_spec& layout);
// 1 when the report must stop.
int rw_device_put_line(rw_device_rec* device, rw_buffered_line& line, const rw_page_spec& layout);
int rw_device_put_item(rw_device_rec* device, rw_output_item& item, const rw_page_spec& layout);
void rw_device_prepare_item(rw_device_rec* device, rw_output_item& item);
int rw_device_new_page(rw_device_rec* device);
void rw_device_header_done(rw_device_rec* device);
int rw_device_operation(rw_device_rec* device, void* argument, DriverOp op);
void rw_device_set_title(rw_device_rec* device, std::string_view title);
int32_t rw_device_page_count(const rw_device_rec* device);
// Font resolution through the colour map for a mapping class; answers the resolved size in tenths of a point.
int rw_device_resolve_font(rw_device_rec* device, rw_text_data& text, int mapping_class);
// The height of a text that gives none, in twips: that of the device's font; 0 without a device.
int32_t rw_device_default_text_height(const rw_device_rec* device);
// The progress window; 1 when the user closed it, which stops the output.
int rw_device_preview_poll(rw_device_rec* device, std::string_view driver_label);
// Replays pages `first` to `last` (0 for the last page) of a metafile onto the device, each page on the paper, in the
// orientation and with the margins it was written with.
int rw_device_replay(rw_device_rec* device, rw_metafile_reader& metafile, int first, int last);

// True when the spool destination is the device file's spool command rather than a file or port of the run.
bool rw_device_spool_is_command(const rw_device_rec* device);
// Whether an operation of its driver failed, which stops its output: what it wrote is not the whole output.
bool rw_device_failed(const rw_device_rec* device);

// Stream services of the text-like drivers: the overwrite question, the temporary spool file and its delivery.
bool rw_confirm_overwrite(std::string_view path);

}  // namespace kov
