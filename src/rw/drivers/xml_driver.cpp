// The driver "xml": the data of a report rather than its page image. The report that starts the output gives the
// root element, each tagged node an element while it runs, each tagged text an element holding its text.
#include "objects/xml_writer.h"
#include "runtime/files.h"
#include "rw/drivers/destination.h"
#include "rw/drivers/drivers.h"
#include "rw/output/device.h"
#include "rw/output/raise.h"

namespace kov {

namespace {

constexpr size_t flush_size = 4096;

struct XmlState : rw_driver_state {
    rw_device_rec* device = nullptr;
    std::string file_name;  // empty for a device that writes into its parent's document
    rw_output_file stream;
    xml_writer_rec own_writer;
    xml_writer_rec* writer = &own_writer;  // a subreport's device shares its parent's
    XmlState* owner = this;
    const rw_xml_info* root = nullptr;
    std::vector<std::string> root_suffix;
    bool failed = false;
};

void flush(XmlState& state, bool always = false) {
    XmlState& owner = *state.owner;
    if (!always && owner.writer->output.size() < flush_size) return;
    if (!rw_write_all(owner.stream.get(), xml_take_output(*owner.writer))) owner.failed = true;
}

void markup_lines(XmlState& state, const std::vector<std::string>& items) {
    for (const std::string& markup : items) {
        xml_new_line(*state.writer);
        xml_write_markup(*state.writer, markup);
    }
}

void open_element(XmlState& state, const rw_xml_info& info, int occurrence = 0) {
    xml_open_element(*state.writer, info.tag, info.attributes, occurrence);
    if (!info.attribute_text.empty()) {
        const std::string_view run[] = {info.attribute_text};
        xml_write_packed_attrs(run, *state.writer);
    }
}

void start_element(XmlState& state, const rw_xml_info& info) {
    markup_lines(state, info.prefix);
    xml_new_line(*state.writer);
    open_element(state, info);
}

void end_element(XmlState& state, const rw_xml_info& info) {
    if (!state.writer->in_start_tag) xml_new_line(*state.writer, 1);
    xml_close_element(*state.writer);
    markup_lines(state, info.suffix);
    flush(state);
}

int text_object(XmlState& state, const rw_output_item& item) {
    const rw_text_data* text = item.text();
    if (!text || text->style < 0 || !item.xml || item.xml->tag.empty()) return 0;
    // A word-wrapped field is written once, whole, from the object that shows its first line.
    if (text->word_wrapped && text->occurrence > 1) return 0;
    if (item.has(rw_item_flag::continuation)) return 0;
    markup_lines(state, item.xml->prefix);
    xml_new_line(*state.writer);
    open_element(state, *item.xml, text->occurrence);
    if (text->word_wrapped) {
        xml_write_escaped(*state.writer, text->whole_text);
    } else {
        const size_t shown = static_cast<size_t>(std::max(item.printed_width, 0));
        xml_write_escaped(*state.writer, std::string_view(text->text).substr(0, shown));
    }
    xml_close_element(*state.writer);
    markup_lines(state, item.xml->suffix);
    flush(state);
    return state.owner->failed ? 1 : 0;
}

int object(XmlState& state, const rw_output_item& item) {
    switch (item.kind()) {
        case rw_item_flag::text: return text_object(state, item);
        case rw_item_flag::picture:
            if (item.xml && !item.xml->tag.empty()) {
                start_element(state, *item.xml);
                xml_close_element(*state.writer);
                markup_lines(state, item.xml->suffix);
            }
            break;
        case rw_item_flag::box:
            if (const rw_line_data* line = item.line(); line && item.xml && !item.xml->tag.empty()) {
                if (line->kind == rw_line_kind::top_left)
                    start_element(state, *item.xml);
                else if (line->kind == rw_line_kind::bottom_right && !state.writer->open_tags.empty())
                    end_element(state, *item.xml);
            }
            break;
        default: break;
    }
    return state.owner->failed ? 1 : 0;
}

int root(XmlState& state, const rw_xml_info* info) {
    if (!info || state.owner != &state) return 0;
    state.root = info;
    markup_lines(state, info->prefix);
    xml_new_line(*state.writer);
    open_element(state, *info);
    state.root_suffix = info->suffix;
    flush(state);
    return 0;
}

int open(rw_device_rec* device, void* argument) {
    auto state = std::make_unique<XmlState>();
    state->device = device;
    const std::string& name = rw_device_text(device, DeviceInquiry::output);
    auto* parent = dynamic_cast<XmlState*>(rw_device_parent_driver_state(device));
    if (!name.empty()) {
        state->file_name = name;
        if (!state->stream.open(name, ReplacementMode::create_update)) return 1;
        if (xml_writer_init(state->own_writer) != 0) {
            rw_output_raise(rw_error(ErrorContext::file, RwMessage::cannot_create_output), ErrorSlot::file, name);
            return 1;
        }
        xml_write_declaration(state->own_writer);
    } else if (parent) {
        state->owner = parent->owner;
        state->writer = parent->writer;
    } else {
        rw_output_raise(rw_error(ErrorContext::file, RwMessage::xml_needs_output));
        return 1;
    }
    *static_cast<std::unique_ptr<rw_driver_state>*>(argument) = std::move(state);
    return 0;
}

int close(void* argument) {
    auto& slot = *static_cast<std::unique_ptr<rw_driver_state>*>(argument);
    auto* state = dynamic_cast<XmlState*>(slot.get());
    if (!state || state->owner != state) {
        slot.reset();
        return 0;
    }
    while (!state->writer->open_tags.empty()) {
        if (!state->writer->in_start_tag) xml_new_line(*state->writer, 1);
        xml_close_element(*state->writer);
    }
    markup_lines(*state, state->root_suffix);
    state->writer->output += '\n';
    flush(*state, true);
    // A document that failed leaves the file it was to replace as it was.
    const bool failed = state->failed || !state->stream.store(state->device);
    if (failed)
        rw_output_raise(rw_error(ErrorContext::file, RwMessage::write_error), ErrorSlot::file, state->file_name);
    slot.reset();
    return failed ? 1 : 0;
}

}  // namespace

int rw_xml_driver(rw_device_rec* device, int operation, void* argument) {
    auto* state = dynamic_cast<XmlState*>(rw_device_driver_state(device));
    const auto* info = static_cast<const rw_xml_info*>(argument);
    switch (static_cast<DriverOp>(operation)) {
        case DriverOp::open: return open(device, argument);
        case DriverOp::close: return close(argument);
        case DriverOp::item: return state ? object(*state, *static_cast<rw_output_item*>(argument)) : 0;
        case DriverOp::structured: return 1;
        case DriverOp::node_enter:
            if (state && info && info != state->owner->root) {
                start_element(*state, *info);
                flush(*state);
            }
            return state && state->owner->failed ? 1 : 0;
        case DriverOp::node_leave:
            if (state && info && info != state->owner->root && !state->writer->open_tags.empty())
                end_element(*state, *info);
            return state && state->owner->failed ? 1 : 0;
        case DriverOp::subreport: return state ? root(*state, info) : 0;
        default: return 0;
    }
}

}  // namespace kov
