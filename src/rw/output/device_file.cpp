#include "rw/output/device_file.h"

#include "runtime/bytes.h"
#include "runtime/qz/blocks.h"
#include "runtime/qz/search.h"
#include "rw/output/device_record.h"
#include "rw/output/raise.h"

namespace kov {

namespace {

enum class ReadResult { ok, wrong_version, unreadable, corrupt, too_long };

void set_descriptor(rw_device_rec& device, DescriptorSetting which, int32_t value) {
    if (!device.descriptor) {
        device.descriptor = rw_descriptor_new(device.driver_name);
        device.layout.descriptor = device.descriptor.get();
    }
    if (device.descriptor) rw_descriptor_set(*device.descriptor, which, value);
}

void set_length(rw_device_rec& device, LayoutLength which, int32_t value) {
    device.layout.length(which) = value * 1000;
    device.layout.set_unit(which, LengthUnit::cells);
}

void change_driver(rw_device_rec& device, std::string name) {
    device.driver = rw_driver_find(name);
    if (!device.descriptor || device.descriptor->driver != name) {
        if (device.descriptor) rw_descriptor_free(std::move(device.descriptor));
        device.descriptor = rw_descriptor_new(name);
        device.layout.descriptor = device.descriptor.get();
    }
    device.driver_name = std::move(name);
}

ReadResult apply_text(rw_device_rec& device, int tag, ByteReader& reader) {
    const auto counted = [&](std::string& text) {
        const int16_t length = reader.i16();
        if (length < 0) return ReadResult::too_long;
        text = std::string(reader.bytes(static_cast<size_t>(length)));
        return reader.ok() ? ReadResult::ok : ReadResult::corrupt;
    };
    std::string text;
    if (const ReadResult result = counted(text); result != ReadResult::ok) return result;
    namespace t = rw_device_tag;
    if (tag == t::font_start || tag == t::font_end) {
        std::string sequence;
        if (const ReadResult result = counted(sequence); result != ReadResult::ok) return result;
        device.attributes.set_font_sequence(text, tag == t::font_start, std::move(sequence));
        return ReadResult::ok;
    }
    if (tag >= t::attribute_first && tag <= t::attribute_last) {
        device.attributes.set_sequence(static_cast<rw_text_attributes::Sequence>(tag - t::attribute_first),
                                       std::move(text));
    } else if (tag >= t::box_first && tag <= t::box_last) {
        device.box[tag - t::box_first] = std::move(text);
    } else {
        switch (tag) {
            case t::init: device.init = std::move(text); break;
            case t::reset: device.reset = std::move(text); break;
            case t::spool:
                // The run's own spool option wins over the device file's command.
                if (device.spool.empty()) {
                    device.spool = std::move(text);
                    device.spool_is_command = true;
                }
                break;
            case t::procedure: device.procedure = std::move(text); break;
            case t::font_name: device.font_name = std::move(text); break;
            case t::driver: change_driver(device, std::move(text)); break;
            case t::printer: device.printer = std::move(text); break;
            case t::landscape_sequence: device.landscape_sequence = std::move(text); break;
            case t::portrait_sequence: device.portrait_sequence = std::move(text); break;
            default: return ReadResult::corrupt;
        }
    }
    return ReadResult::ok;
}

ReadResult apply_number(rw_device_rec& device, int tag, int16_t value) {
    namespace t = rw_device_tag;
    switch (tag) {
        case t::page_lines: set_length(device, LayoutLength::page_height, value); break;
        case t::page_columns: set_length(device, LayoutLength::page_width, value); break;
        case t::feed_lines: set_descriptor(device, DescriptorSetting::feed_lines, value); break;
        case t::left_margin: set_length(device, LayoutLength::left, value); break;
        case t::fixed_length: set_descriptor(device, DescriptorSetting::fixed_length, 1); break;
        case t::variable_length: set_descriptor(device, DescriptorSetting::fixed_length, 0); break;
        case t::buffer_size: device.buffer_size = std::max<int32_t>(value, 256); break;
        // A cell or font of no size would divide by zero further on.
        case t::char_width:
            if (value <= 0) return ReadResult::corrupt;
            device.layout.char_width = value;
            break;
        case t::line_height:
            if (value <= 0) return ReadResult::corrupt;
            device.layout.line_height = value;
            break;
        case t::font_size:
            if (value <= 0) return ReadResult::corrupt;
            device.font_size = value;
            if (device.layout.char_width == rw_unset) device.layout.char_width = 12 * value;
            if (device.layout.line_height == rw_unset) device.layout.line_height = 20 * value;
            break;
        case t::landscape: device.layout.orientation = static_cast<int32_t>(Orientation::landscape); break;
        case t::portrait: device.layout.orientation = static_cast<int32_t>(Orientation::portrait); break;
        case t::no_grid: device.no_grid = 1; break;
        default: return ReadResult::corrupt;
    }
    return ReadResult::ok;
}

ReadResult apply_records(rw_device_rec& device, std::string_view body) {
    ByteReader reader(body);
    while (!reader.at_end()) {
        const int tag = reader.u8();
        if (!rw_device_tag_known(tag)) return ReadResult::corrupt;
        ReadResult result = ReadResult::ok;
        if (rw_device_tag_is_text(tag)) {
            result = apply_text(device, tag, reader);
        } else {
            const int16_t value = reader.i16();
            result = reader.ok() ? apply_number(device, tag, value) : ReadResult::corrupt;
        }
        if (result != ReadResult::ok) return result;
    }
    return ReadResult::ok;
}

ReadResult read_stream(rw_device_rec& device, KFILE& stream) {
    qz_ident_rec ident;
    if (qz_read_ident(stream, ident) != 0 || ident.kind != FileKind::report_device) return ReadResult::unreadable;
    if (ident.version <= rw_device_oldest_refused_version) return ReadResult::wrong_version;
    for (;;) {
        BlockHeader header;
        if (qz_read_block_header(stream, header) != 0) return ReadResult::corrupt;
        if (header.tag == qz_end_tag) return ReadResult::ok;
        if (header.tag != rw_device_record_tag) {
            if (qz_skip_block(stream, header) != 0) return ReadResult::corrupt;
            continue;
        }
        const std::optional<std::string> body = qz_read_block_body(stream, header);
        if (!body) return ReadResult::corrupt;
        if (const ReadResult result = apply_records(device, *body); result != ReadResult::ok) return result;
    }
}

bool report(ReadResult result, std::string_view name) {
    switch (result) {
        case ReadResult::ok: return true;
        case ReadResult::wrong_version:
            rw_output_raise(rw_error(ErrorClass::error, ErrorContext::file, RwMessage::wrong_input_version),
                            ErrorSlot::file, name);
            break;
        case ReadResult::unreadable:
            rw_output_raise(rw_error(ErrorClass::error, ErrorContext::file, RwMessage::cannot_open_input),
                            ErrorSlot::file, name);
            break;
        case ReadResult::too_long:
            rw_output_raise(rw_error(ErrorClass::error, ErrorContext::file, RwMessage::capability_too_long),
                            ErrorSlot::file, name);
            break;
        case ReadResult::corrupt:
            rw_output_raise(rw_error(ErrorClass::error, ErrorContext::file, RwMessage::corrupt_report_file),
                            ErrorSlot::file, name);
            break;
    }
    return false;
}

std::string with_bin_extension(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.find_last_of('.');
    std::string base(
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash) ? name.substr(0, dot) : name);
    return base + ".bin";
}

}  // namespace

bool rw_device_file_read_bytes(rw_device_rec& device, std::string_view bytes) {
    const Stream stream = qz_mem_open_image(bytes);
    return report(read_stream(device, *stream), "");
}

bool rw_device_file_read(rw_device_rec& device, std::string_view name) {
    ReadResult result = ReadResult::unreadable;
    if (Stream stream = qz_find_open(name, FileKind::report_device)) result = read_stream(device, *stream);
    if (result == ReadResult::unreadable) {
        if (Stream stream = qz_find_open(with_bin_extension(name), FileKind::report_device))
            result = read_stream(device, *stream);
    }
    return report(result, name);
}

}  // namespace kov
