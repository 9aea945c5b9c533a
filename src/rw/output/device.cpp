#include "rw/output/device.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "kov/cursor.h"
#include "kov/dialogs.h"
#include "objects/color_map.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "rw/drivers/destination.h"
#include "rw/output/device_file.h"
#include "rw/output/device_record.h"
#include "rw/output/progress_window.h"
#include "rw/output/raise.h"
#include "rw/run/run_carry.h"

namespace kov {

namespace {

bool is_set(int32_t option) { return option == 1; }

// Drivers that continue an existing file; the others always write a file anew.
bool driver_appends(rw_driver_entry entry) {
    return entry &&
           (entry == rw_driver_find("text") || entry == rw_driver_find("csv") || entry == rw_driver_find("postscript"));
}

bool check_output_file(rw_device_rec& device, rw_output_request& request) {
    const std::string& path = device.output;
    if (file_exists(path)) {
        if (is_set(request.overwrite)) return true;
        if (is_set(request.append) && driver_appends(device.driver)) return true;
        if (!rw_confirm_overwrite(path)) {
            rw_output_raise(rw_error(ErrorClass::warning, ErrorContext::general, RwMessage::output_canceled),
                            ErrorSlot::file, path);
            return false;
        }
        // The old file stays until the driver's new one is whole: one that cannot open, or fails on its way, loses
        // nothing.
        request.overwrite = 1;
        device.new_file = true;
        sm_rescreen();
        return true;
    }
    if (!rt_fopen(path, OpenMode::append)) {
        rw_output_raise(rw_error(ErrorClass::error, ErrorContext::file, RwMessage::cannot_create_output),
                        ErrorSlot::file, path);
        return false;
    }
    // Made only to see that it can be made, it goes at once: the driver makes its own as it opens, and one that
    // cannot open says why with no empty file of ours standing there meanwhile.
    rw_remove_output(path);
    device.made_output = true;
    return true;
}

void take_over_from(rw_device_rec& device, const rw_device_rec& parent) {
    device.driver = parent.driver;
    device.driver_name = parent.driver_name;
    device.line_extent = parent.line_extent;
    device.position = parent.position;
    device.new_page_pending = parent.new_page_pending;
    device.page_count = parent.page_count;
    device.page_begun = parent.page_begun;
    device.progress = parent.progress;
    device.no_cancel = parent.no_cancel;
    device.no_colour = parent.no_colour;
    device.background_of_empty = parent.background_of_empty;
}

void hand_back_to(const rw_device_rec& device, rw_device_rec& parent) {
    parent.line_extent = device.line_extent;
    parent.position = device.position;
    parent.new_page_pending = device.new_page_pending;
    parent.page_count = device.page_count;
    parent.page_begun = device.page_begun;
    parent.progress = device.progress;
}

// Every device made and not yet freed, oldest first.
std::vector<rw_device_rec*>& open_devices() {
    static std::vector<rw_device_rec*> devices;
    return devices;
}

void free_device(rw_device_rec* device) {
    std::erase(open_devices(), device);
    if (device->descriptor) rw_descriptor_free(std::move(device->descriptor));
    delete device;
}

// A file that was not there before the device is no output until written: a device that never opened leaves none
// behind, nor does one that failed before it wrote a byte.
bool is_empty_file(const std::string& path) {
    const File file = rt_fopen(path, OpenMode::read);
    return file && rt_file_size(file.get()) == 0;
}

void remove_made_output(const rw_device_rec& device, bool only_when_empty) {
    if (!device.made_output || (only_when_empty && !is_empty_file(device.output))) return;
    rw_remove_output(device.output);
}

bool has_open_child(const rw_device_rec& device) {
    return std::any_of(open_devices().begin(), open_devices().end(),
                       [&](const rw_device_rec* other) { return other->parent == &device; });
}

// A device that fails before a byte reached the file it made lets go of that file before the user is told: a driver
// that failed in its open or its close holds nothing more, and one that failed in between closes now (no operation
// follows a failure), which frees the file to go. A driver that writes as it closes keeps what it wrote, as at any
// close; a parent whose stream a child still writes into goes on holding it.
void drop_unwritten_output(rw_device_rec& device, DriverOp op) {
    if (!device.made_output || !is_empty_file(device.output)) return;
    if (op != DriverOp::open && op != DriverOp::close && device.state) {
        if (has_open_child(device)) return;
        rw_call_driver(device.driver, &device, DriverOp::close, &device.state);
        device.state.reset();
        device.closed = true;
    }
    remove_made_output(device, true);
}

void drop_unopened(rw_device_rec* device) {
    remove_made_output(*device, false);
    free_device(device);
}

// The output that the carried start position belongs to: only a device on that same output continues the page.
std::string& carried_output() {
    static std::string output;
    return output;
}

bool opens_driver(rw_device_rec& device) {
    rw_error_forget_last_message();
    return rw_device_checked(&device, DriverOp::open, &device.state) == 0;
}

// Geometry from files may be anything: computed wide and brought back into range.
int32_t clamped(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

int32_t item_end(const rw_output_item& item) { return clamped((int64_t{item.x} + item.width) * item.char_width / 100); }

int32_t item_start(const rw_output_item& item) { return clamped(int64_t{item.x} * item.char_width / 100); }

void compute_column_shifts(std::vector<rw_item_ptr>& items) {
    // Fixed items keep their shifts: a line of nothing else has nothing to move.
    if (std::all_of(items.begin(), items.end(), [](const rw_item_ptr& i) { return i->placement == Placement::fixed; }))
        return;
    for (rw_item_ptr& item : items) {
        switch (item->placement) {
            case Placement::float_left: item->column_shift = 0; break;
            case Placement::float_right:
            case Placement::float_right_too:
                item->column_shift = clamped((int64_t{item->x} + 50 + item->width) / 100 -
                                             (int64_t{item->column} + item->printed_width));
                break;
            case Placement::centred: item->column_shift = (item->width / 100 - item->printed_width) / 2; break;
            case Placement::fixed: break;
        }
    }
    int64_t gap = 0;
    for (rw_item_ptr& item : items) {
        if (item->placement == Placement::float_left) {
            item->column_shift = clamped(item->column_shift - (gap + 50) / 100);
            gap += int64_t{item->width} - int64_t{item->printed_width} * 100;
        } else if (item->placement == Placement::centred) {
            gap = 0;
        } else {
            gap = int64_t{item->width} - (int64_t{item->printed_width} + item->column_shift) * 100;
        }
    }
    int64_t amount = 0;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        rw_output_item& item = **it;
        if (item.placement == Placement::float_right) {
            const int32_t previous = item.column_shift;
            item.column_shift = clamped(item.column_shift + amount);
            amount += previous;
        } else if (item.placement == Placement::centred) {
            amount = 0;
        } else {
            amount = item.column_shift;
        }
    }
}

bool is_printed(const rw_output_item& item) {
    return item.has_data() && item.printed_width != 0 &&
           !item.has(rw_item_flag::suppressed | rw_item_flag::continuation);
}

void justify_and_cut(rw_device_rec& device, rw_buffered_line& line, const rw_page_spec& layout) {
    auto first = std::find_if(line.items.begin(), line.items.end(), [](auto& i) { return is_printed(*i); });
    if (first == line.items.end()) return;
    auto last = std::find_if(line.items.rbegin(), line.items.rend(), [](auto& i) { return is_printed(*i); });
    const int32_t width = layout.printable_width();
    const int32_t left_edge = item_start(**first);
    const int32_t right_edge = item_end(**last);
    int32_t move = line.indent;
    switch (line.justification) {
        case rw_justify::centre:
            move = std::max((width + line.indent - left_edge - right_edge) / 2, line.indent - left_edge);
            break;
        case rw_justify::left: move = line.indent - left_edge; break;
        case rw_justify::right: move = std::max(width - right_edge, 0); break;
        default: break;
    }
    if (move != 0) {
        for (auto it = first; it != line.items.end(); ++it) {
            rw_output_item& item = **it;
            if (item.char_width <= 0) continue;
            const int64_t hundredths = move * 100 / item.char_width;
            item.x = clamped(item.x + hundredths);
            item.column = clamped(item.column + hundredths / 100);
        }
    }
    if (width <= 0 || right_edge + move <= width) return;
    if (!device.truncation_warned) {
        device.truncation_warned = true;
        // What passes the page's edge is lost from the page: the user hears of it, unless the run wants no warnings.
        rw_error_arg(ErrorSlot::page, &layout);
        rw_error_tell_loss(rw_error(ErrorClass::warning, ErrorContext::layout, RwMessage::truncating_lines));
        rw_error_arg(ErrorSlot::page, static_cast<const rw_page_spec*>(nullptr));
    }
    for (auto it = line.items.rbegin(); it != line.items.rend(); ++it) {
        rw_output_item& item = **it;
        if (item.char_width <= 0 || !item.has_data()) continue;
        const int64_t start = item_start(item) + int64_t{item.column_shift} * item.char_width;
        if (start + int64_t{item.printed_width} * item.char_width <= width) break;
        const int64_t fits = std::max<int64_t>((width - start) / item.char_width, 0);
        item.printed_width = clamped(std::min<int64_t>(item.printed_width, fits));
        if (item.printed_width == 0) item.flags |= rw_item_flag::suppressed;
    }
}

bool must_paint(const rw_device_rec& device, const rw_output_item& item) {
    return !device.no_colour && device.background_of_empty && item.web && item.web->background.set;
}

// 0, or the driver's non-zero answer that ends the line.
int emit_item(rw_device_rec& device, rw_output_item& item) {
    if (!item.has_data()) return 0;
    if (item.printed_width < 1 && item.width == 0 && !must_paint(device, item))
        return rw_device_checked(&device, DriverOp::empty_item, &item);
    const int result = rw_device_checked(&device, DriverOp::item, &item);
    if (result == 0) device.line_extent = std::max(device.line_extent, item_end(item));
    return result;
}

int finish_line(int result) {
    if (result != 0) return result;
    return rw_output_stopping() ? 1 : 0;
}

}  // namespace

int rw_device_checked(rw_device_rec* device, DriverOp op, void* argument) {
    if (device->closed) return 1;
    // What the driver says of its own failure is shown once the empty file it made has gone.
    const rw_error_display_held told_after;
    const int result = rw_call_driver(device->driver, device, op, argument);
    if (result == 0) return 0;
    // A stop the user asked for ends the output without failing the device, so the run answers 0.
    if (rw_error_lowest_class() == static_cast<int>(ErrorClass::end_report_quiet)) {
        device->stopped = true;
        return result;
    }
    // A step that raised its own message says enough; so does a driver whose own dialog the user cancelled. A device
    // that names no file (a viewed run's output, which the user never named) gets no file line.
    const bool cancelled = op == DriverOp::open && rw_error_last_message() == RwMessage::output_canceled;
    if (!cancelled) {
        drop_unwritten_output(*device, op);
        // A driver closed early may have said what failed as it closed.
        if (!rw_output_stopping()) {
            const std::string& file = device->output.empty() ? device->spool : device->output;
            rw_output_raise(rw_error(ErrorClass::error, file.empty() ? ErrorContext::general : ErrorContext::file,
                                     RwMessage::write_error),
                            ErrorSlot::file, file);
        }
    }
    device->failed = true;
    return result;
}

bool rw_confirm_overwrite(std::string_view path) {
    // A device or port holds no file to lose, and opening one to look may wait on it.
    if (path.empty() || names_a_device(path) || !rt_fopen(path, OpenMode::read)) return true;
    std::string question = "Overwrite existing file '" + std::string(path) + "' ?";
    return sm_message_box(question.c_str(), "", 0x34, nullptr) == 6;
}

rw_device_rec* rw_device_open(rw_device_rec* parent, rw_output_request& request) {
    if (parent && request.device_file.empty() && request.output.empty()) {
        ++parent->open_count;
        return parent;
    }
    auto device = std::make_unique<rw_device_rec>();
    open_devices().push_back(device.get());
    // Memory may run out before the device is handed on (in its driver's open too): it is then no open device.
    ScopeExit unopened([&] {
        if (device) std::erase(open_devices(), device.get());
    });
    device->parent = parent;
    device->layout = request.layout;
    device->descriptor = std::move(request.descriptor);
    device->layout.descriptor = device->descriptor.get();
    device->driver_name = request.driver.empty() ? "default" : request.driver;
    device->driver = rw_driver_find(request.driver);
    device->printer = request.printer;
    device->output = request.output;
    device->spool = request.spool;
    device->new_file = request.append != 1;
    device->no_cancel = is_set(request.nocancel);
    device->no_colour = is_set(request.nocolor);
    device->background_of_empty = is_set(request.bgcolor_empty);
    device->paper_source = request.paper_source;
    device->printer_settings = request.printer_settings;
    if (request.copies > 0) device->copies = request.copies;
    device->pdf_user_password = request.pdf_user_password;
    device->pdf_owner_password = request.pdf_owner_password;
    device->pdf_permissions = request.pdf_permissions;
    device->open_count = 1;
    if (!request.device_file.empty() && !rw_device_file_read(*device, request.device_file)) {
        free_device(device.release());
        return nullptr;
    }
    device->buffer.reserve(device->buffer_size);
    if (parent && device->output.empty() && device->spool.empty()) take_over_from(*device, *parent);
    if (!device->output.empty()) {
        if (!check_output_file(*device, request)) {
            free_device(device.release());
            return nullptr;
        }
        // An appending run continues the page where the last run on this output left it.
        const int32_t start = rw_run_carry_start();
        if (!device->new_file && carried_output() == device->output && start > 0) {
            device->position = start;
            device->page_begun = true;
        }
    }
    if (!device->descriptor) {
        device->descriptor = rw_descriptor_new(device->driver_name);
        device->layout.descriptor = device->descriptor.get();
    }
    if (!opens_driver(*device)) {
        drop_unopened(device.release());
        return nullptr;
    }
    return device.release();
}

rw_device_rec* rw_device_close(rw_device_rec* device, bool* failed) {
    if (!device) return nullptr;
    rw_device_rec* parent = device->parent;
    if (--device->open_count > 0) return parent;
    // The device goes however its driver's close ends, memory running out in it included.
    const ScopeExit freed([device] { free_device(device); });
    if (parent && device->output.empty() && device->spool.empty())
        hand_back_to(*device, *parent);
    else
        rw_progress_close(*device);
    const int result = device->closed ? 1 : rw_device_checked(device, DriverOp::close, &device->state);
    if (result != 0 || device->failed) {
        remove_made_output(*device, true);
        // What it wrote is not in the file: the next run on it starts where the file ends, at the top of a page.
        if (!device->output.empty() && carried_output() == device->output) rw_device_remember_append(device, false);
    }
    if (failed) *failed = result != 0 || device->failed;
    return parent;
}

void rw_device_end_all() {
    const std::vector<rw_device_rec*>& devices = open_devices();
    if (devices.empty()) return;
    // A device that writes into its parent's stream ends before the parent.
    for (auto device = devices.rbegin(); device != devices.rend(); ++device) {
        (*device)->state.reset();
        (*device)->stopped = true;
    }
    // A run that goes on after the end stops without failing: nobody is left to tell.
    rw_error_raise(rw_stop(ErrorClass::stop_all));
}

int rw_device_page_control(rw_device_rec* device, const rw_page_spec& layout) {
    auto* spec = const_cast<rw_page_spec*>(&layout);
    if (device->new_page_pending) {
        if (!device->page_begun && rw_device_checked(device, DriverOp::page_begin, spec) != 0) return 1;
        if (rw_device_checked(device, DriverOp::page_end, spec) != 0) return 1;
        device->new_page_pending = false;
        device->position = 0;
        device->page_begun = false;
        ++device->page_count;
        device->preview_countdown = 0;
    }
    if (!device->page_begun) {
        if (rw_device_checked(device, DriverOp::page_begin, spec) != 0) return 1;
        device->page_begun = true;
    }
    return 0;
}

void rw_device_set_position(rw_device_rec* device, int32_t line_extent, int32_t position, const rw_page_spec& layout) {
    if (!device || rw_device_page_control(device, layout) != 0) return;
    device->line_extent = line_extent;
    device->position = position;
}

int rw_device_put_line(rw_device_rec* device, rw_buffered_line& line, const rw_page_spec& layout) {
    if (!device) return 1;
    if (device->failed || device->stopped || rw_device_page_control(device, layout) != 0) return 1;
    const int32_t printable = layout.printable_length();
    if (printable > 0 && device->position >= printable) return 0;
    if (!line.items.empty()) {
        compute_column_shifts(line.items);
        justify_and_cut(*device, line, layout);
        if (line.items.front()->has(rw_item_flag::running_header) && device->header_counter >= 2) return finish_line(0);
    }
    for (rw_item_ptr& item : line.items) {
        if (item->has(rw_item_flag::group_boundary)) {
            if (device->header_counter > 0) --device->header_counter;
            continue;
        }
        if (item->has(rw_item_flag::suppressed)) continue;
        if (item->has(rw_item_flag::header_only) && device->header_counter == 0) continue;
        if (const int result = emit_item(*device, *item); result != 0) return result;
    }
    device->position = clamped(int64_t{device->position} +
                               (line.items.empty() && line.height <= 0 ? layout.line_height : line.height));
    const int result = rw_device_checked(device, DriverOp::line_end, const_cast<rw_page_spec*>(&layout));
    device->line_extent = 0;
    return finish_line(result);
}

int rw_device_put_item(rw_device_rec* device, rw_output_item& item, const rw_page_spec& layout) {
    if (!device) return 1;
    if (device->failed || device->stopped || rw_device_page_control(device, layout) != 0) return 1;
    item.column = item.x / 100;
    item.width_chars = item.width / 100;
    if (item.kind() == rw_item_flag::box) item.width_chars = std::max(item.width_chars, 1);
    if (item.kind() != rw_item_flag::text) item.printed_width = item.width_chars;
    return emit_item(*device, item);
}

void rw_device_prepare_item(rw_device_rec* device, rw_output_item& item) {
    if (device && !device->closed && item.text()) rw_call_driver(device->driver, device, DriverOp::prepare, &item);
}

int rw_device_new_page(rw_device_rec* device) {
    if (!device) return 1;
    device->new_page_pending = true;
    return 0;
}

void rw_device_header_done(rw_device_rec* device) {
    if (device) device->header_counter = 2;
}

int rw_device_operation(rw_device_rec* device, void* argument, DriverOp op) {
    return device ? rw_device_checked(device, op, argument) : 0;
}

void rw_device_set_title(rw_device_rec* device, std::string_view title) {
    if (device) device->title = title;
}

bool rw_device_spool_is_command(const rw_device_rec* device) { return device && device->spool_is_command; }

bool rw_device_failed(const rw_device_rec* device) { return device && device->failed; }

int32_t rw_device_page_count(const rw_device_rec* device) { return device ? device->page_count : 0; }

int rw_device_resolve_font(rw_device_rec* device, rw_text_data& text, int mapping_class) {
    if (!device) return 0;
    if (text.font.empty()) {
        // Nothing to map: the device's own font.
    } else if (const MappedFont* mapped = obj_font_lookup(text.font, static_cast<DeviceClass>(mapping_class));
               mapped && !mapped->substitute.empty()) {
        text.font = mapped->substitute;
    }
    if (text.height == 0) text.height = rw_device_default_text_height(device);
    if (text.font.empty()) text.font = device->font_name;
    return text.height / 2;
}

int32_t rw_device_default_text_height(const rw_device_rec* device) { return device ? device->font_size * 20 : 0; }

void rw_device_remember_append(const rw_device_rec* device, bool appending) {
    const bool carried = appending && device;
    const int32_t start = carried ? rw_device_position(device) : 0;
    rw_run_carry_set_start(&start);
    carried_output() = carried ? device->output : std::string();
}

const rw_page_spec& rw_device_layout(const rw_device_rec* device) {
    static const rw_page_spec none;
    return device ? device->layout : none;
}

rw_driver_state* rw_device_driver_state(const rw_device_rec* device) { return device ? device->state.get() : nullptr; }

rw_driver_state* rw_device_parent_driver_state(const rw_device_rec* device) {
    return device && device->parent ? device->parent->state.get() : nullptr;
}

std::string_view rw_device_box_string(const rw_device_rec* device, int index) {
    if (!device || index < 1 || index > 12) return {};
    return device->box[index - 1];
}

int rw_device_number(const rw_device_rec* device, DeviceInquiry code) { return rw_device_inquire(device, code); }

int32_t rw_device_position(const rw_device_rec* device) {
    return !device || device->new_page_pending ? 0 : device->position;
}

bool rw_device_user_may_stop(const rw_device_rec* device) { return device && !device->no_cancel; }

const std::string& rw_device_text(const rw_device_rec* device, DeviceInquiry code) {
    static const std::string empty;
    const void* out = nullptr;
    if (rw_device_inquire(device, code, &out) != 0 || !out) return empty;
    return *static_cast<const std::string*>(out);
}

const void* rw_device_printer_settings(const rw_device_rec* device) {
    for (; device; device = device->parent)
        if (device->printer_settings) return device->printer_settings;
    return nullptr;
}

int rw_device_inquire_list(const rw_device_rec* device, std::initializer_list<rw_text_inquiry> inquiries) {
    int answer = 0;
    for (const rw_text_inquiry& inquiry : inquiries) {
        const void* out = nullptr;
        const int result = rw_device_inquire(device, inquiry.code, &out);
        if (result != 0) answer = result;
        if (inquiry.text) *inquiry.text = result == 0 && out ? *static_cast<const std::string*>(out) : std::string();
    }
    return answer;
}

int rw_device_inquire(const rw_device_rec* device, DeviceInquiry code, const void** out) {
    if (!device) return -1;
    const auto text = [&](const std::string& value) {
        if (out) *out = &value;
        return 0;
    };
    const int number = static_cast<int>(code);
    if (number >= 112 && number <= 123) return text(device->box[number - 112]);
    if (number >= 124 && number <= 135) return static_cast<int>(device->box[number - 124].size());
    const auto capability = [&](DriverOp op) {
        return rw_call_driver(device->driver, const_cast<rw_device_rec*>(device), op);
    };
    switch (code) {
        case DeviceInquiry::position: return rw_device_position(device);
        case DeviceInquiry::line_extent: return device->line_extent;
        case DeviceInquiry::layout:
            if (out) *out = &device->layout;
            return 0;
        case DeviceInquiry::buffer_size: return device->buffer_size;
        case DeviceInquiry::new_file: return device->new_file ? 1 : 0;
        case DeviceInquiry::init_length: return static_cast<int>(device->init.size());
        case DeviceInquiry::reset_length: return static_cast<int>(device->reset.size());
        case DeviceInquiry::orientation: return device->layout.orientation;
        case DeviceInquiry::landscape_length: return static_cast<int>(device->landscape_sequence.size());
        case DeviceInquiry::portrait_length: return static_cast<int>(device->portrait_sequence.size());
        case DeviceInquiry::duplex: return device->layout.duplex;
        case DeviceInquiry::copies: return device->copies;
        case DeviceInquiry::paper_source: return text(device->paper_source);
        case DeviceInquiry::no_colour: return device->no_colour ? 1 : 0;
        case DeviceInquiry::background_of_empty: return device->background_of_empty ? 1 : 0;
        case DeviceInquiry::extra: return device->extra;
        case DeviceInquiry::title: return text(device->title);
        case DeviceInquiry::pdf_user_password: return text(device->pdf_user_password);
        case DeviceInquiry::pdf_owner_password: return text(device->pdf_owner_password);
        case DeviceInquiry::pdf_permissions: return device->pdf_permissions;
        case DeviceInquiry::init_string: return text(device->init);
        case DeviceInquiry::reset_string: return text(device->reset);
        case DeviceInquiry::spool: return text(device->spool);
        case DeviceInquiry::output: return text(device->output);
        case DeviceInquiry::buffer: return text(device->buffer);
        case DeviceInquiry::procedure: return text(device->procedure);
        case DeviceInquiry::driver_state:
            if (out) *out = device->state.get();
            return 0;
        case DeviceInquiry::parent_driver_state:
            if (out) *out = device->parent ? device->parent->state.get() : nullptr;
            return 0;
        case DeviceInquiry::font_name: return text(device->font_name);
        case DeviceInquiry::printer: return text(device->printer);
        case DeviceInquiry::landscape_sequence: return text(device->landscape_sequence);
        case DeviceInquiry::portrait_sequence: return text(device->portrait_sequence);
        case DeviceInquiry::own_destination:
            return device->open_count == 1 && (!device->output.empty() || !device->spool.empty()) ? 1 : 0;
        case DeviceInquiry::text_attributes:
            if (out) *out = &device->attributes;
            return 0;
        case DeviceInquiry::character_grid: return device->no_grid == 1 ? 0 : capability(DriverOp::character_grid);
        case DeviceInquiry::character_cells: return capability(DriverOp::character_cells);
        case DeviceInquiry::hypertext: return capability(DriverOp::hypertext);
        case DeviceInquiry::document: return capability(DriverOp::document);
        case DeviceInquiry::structured: return capability(DriverOp::structured);
        default: return 0;
    }
}

}  // namespace kov
