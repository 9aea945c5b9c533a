// The device record, for the output's own files: the pager, the drivers' shared stream rules and the replay.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "rw/output/device.h"
#include "rw/output/text_attributes.h"

namespace kov {

struct rw_progress_window;

struct rw_device_rec {
    rw_device_rec* parent = nullptr;
    int open_count = 0;
    int32_t line_extent = 0;
    int32_t position = 0;
    bool new_file = true;
    std::string output;
    bool made_output = false;  // the output file did not exist: a device that fails removes the one its driver made
    bool new_page_pending = false;
    int32_t page_count = 0;
    bool page_begun = false;
    int header_counter = 0;
    bool truncation_warned = false;
    bool no_cancel = false;
    bool no_colour = false;
    bool background_of_empty = false;
    std::shared_ptr<rw_progress_window> progress;
    rw_driver_entry driver = nullptr;
    std::string driver_name;
    std::unique_ptr<rw_driver_state> state;
    int32_t extra = 0;
    rw_page_spec layout;
    std::unique_ptr<rw_driver_descriptor> descriptor;
    std::string title;
    rw_text_attributes attributes;
    std::string init;
    std::string reset;
    std::string printer;
    std::string procedure;
    std::string spool;
    bool spool_is_command = false;  // the device file named it
    int32_t buffer_size = 256;
    std::string buffer;
    std::string font_name = "Courier New";
    int32_t font_size = 12;
    std::string landscape_sequence;
    std::string portrait_sequence;
    std::array<std::string, 12> box{"|", "|", "|", "|", "|", "-", "|", "|", "|", "|", "|", "-"};
    std::string paper_source;
    const void* printer_settings = nullptr;  // not owned
    int preview_countdown = 0;
    int no_grid = -1;
    int32_t copies = 1;
    std::string pdf_user_password;
    std::string pdf_owner_password;
    int32_t pdf_permissions = 0;
    bool failed = false;   // a driver operation failed; the output stops
    bool stopped = false;  // the user stopped the output, which is no failure
    bool closed = false;   // its driver closed early, to let go of a file that failed before a byte reached it
};

// Calls a driver operation; a failure that raised no message of its own raises "Error writing file.".
int rw_device_checked(rw_device_rec* device, DriverOp op, void* argument);
// Begins a page when none is, ending a pending one first. 1 on failure.
int rw_device_page_control(rw_device_rec* device, const rw_page_spec& layout);
// An appending run remembers its position on the page for the next run on the same output; any other forgets it.
void rw_device_remember_append(const rw_device_rec* device, bool appending);

}  // namespace kov
