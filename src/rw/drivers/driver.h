// Output drivers: one entry function each, called by the device with an operation code. The registry maps names to
// entries in registration order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct rw_device_rec;

enum class DriverOp : int {
    open = 1,              // argument: std::unique_ptr<rw_driver_state>*, filled by the driver; non-zero fails the open
    close = 2,             // the same slot; the driver finishes and may reset it. A failure is reported, never ignored
    line_end = 3,          // rw_page_spec*; non-zero stops the output
    page_end = 4,          // rw_page_spec*
    page_begin = 5,        // rw_page_spec*
    item = 6,              // rw_output_item*; non-zero ends the line
    prepare = 7,           // rw_output_item* with text, before it is buffered; drivers resolve its font here
    descriptor_new = 8,    // device null; std::unique_ptr<rw_driver_descriptor>* that receives one
    descriptor_set = 9,    // device null; rw_descriptor_setting*
    descriptor_free = 10,  // device null; rw_driver_descriptor*: the driver lets go of what it added
    character_grid = 11,   // capabilities: argument null, 1 yes, 0 no
    character_cells = 12,
    hypertext = 13,
    document = 14,
    structured = 15,
    node_enter = 16,  // const rw_xml_info* of a report node with an XML tag
    node_leave = 17,  // the same
    subreport = 18,   // const rw_xml_info* of the report that starts the document
    empty_item = 19,  // rw_output_item* of zero width that is not painted; non-zero ends the line
};

// A driver answers 0 to any operation it does not handle. Drivers may answer negative operation numbers of their
// own (the printer's dialogs).
using rw_driver_entry = int (*)(rw_device_rec* device, int operation, void* argument);

inline int rw_call_driver(rw_driver_entry entry, rw_device_rec* device, DriverOp op, void* argument = nullptr) {
    return entry ? entry(device, static_cast<int>(op), argument) : 0;
}

// What a driver keeps for one open device. The device owns it from op 1 until it is freed.
struct rw_driver_state {
    virtual ~rw_driver_state() = default;
};

// The settings a driver carries from an invocation to its device; -1 is "not set". A driver may derive from it.
struct rw_driver_descriptor {
    virtual ~rw_driver_descriptor() = default;
    std::string driver;
    int32_t fixed_length = -1;  // 1 pads every line to the page width
    int32_t feed_lines = -1;    // line feeds that replace the form feed
};

enum class DescriptorSetting : int32_t { feed_lines = 0, fixed_length = 1 };

struct rw_descriptor_setting {
    rw_driver_descriptor* descriptor = nullptr;
    DescriptorSetting which = DescriptorSetting::feed_lines;
    int32_t value = 0;
};

inline constexpr size_t rw_driver_name_max = 32;

// Replaces the entry of a driver of that name in its place and answers the previous one, or appends a new driver
// and answers its entry. Names compare on their first 32 characters.
rw_driver_entry rw_driver_register(std::string_view name, rw_driver_entry entry);
// A null or empty name means "default". An unknown name, or one whose entry is null, gives the text driver.
rw_driver_entry rw_driver_find(std::string_view name);
// Empties the registry and registers the built-in drivers in their order; with a GUI hook, the GUI registers
// its own "default".
void rw_driver_list_init();
// The names in registration order.
std::vector<std::string> rw_driver_names();

// Descriptors: op 8 of the named driver; op 9; op 10 and then the record is freed.
std::unique_ptr<rw_driver_descriptor> rw_descriptor_new(std::string_view driver);
void rw_descriptor_set(rw_driver_descriptor& descriptor, DescriptorSetting which, int32_t value);
void rw_descriptor_free(std::unique_ptr<rw_driver_descriptor> descriptor);

}  // namespace kov
