// The text and CSV drivers: a page image for line printers and plain files, and comma-separated values. Both turn
// vertical positions into line feeds and horizontal ones into character columns. Line ends are CR LF on every
// build, written here rather than left to a text-mode stream.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "kpl/functions/registry.h"
#include "rw/drivers/destination.h"
#include "rw/drivers/drivers.h"
#include "rw/drivers/output_buffer.h"
#include "rw/errors/errors.h"
#include "rw/output/device.h"
#include "rw/output/page_spec.h"
#include "rw/output/raise.h"
#include "rw/output/text_attributes.h"

namespace kov {

namespace {

constexpr std::string_view line_feed = "\r\n";
// A page that the device and the report leave unsized: 8 by 10 inches, 80 columns and 60 lines of the default cell,
// with an inch at the foot (in thousandths of an inch) when neither margin there is given.
constexpr int32_t default_page_width = rw_twips_per_inch * 8;
constexpr int32_t default_page_height = rw_twips_per_inch * 10;
constexpr int32_t default_bottom_margin = 1000;
// No page has more lines or columns than a 16-bit count; a replayed file that asks for more is cut there.
constexpr int32_t most_lines = 65535;
constexpr int32_t most_columns = 32767;
constexpr char form_feed = '\f';

enum class ProcedureEvent : int { open = 1, close = 2, flush = 3 };
enum class ProcedureAnswer { write, taken, failed };

struct TextState : rw_driver_state {
    bool csv = false;
    rw_device_rec* device = nullptr;
    rw_destination destination;
    std::string procedure;
    // The bytes not yet in the stream: the first `buffered` of a block of the device's buffer size.
    std::unique_ptr<char[]> buffer;
    size_t buffer_size = 256;
    size_t buffered = 0;
    // Wide, since a replayed file may place things anywhere.
    int64_t line_position = 0;
    int64_t column_position = 0;
    int32_t left_columns = 0;
    int32_t pages = 0;
    rw_text_attributes* sequences = nullptr;
    bool field_written = false;
    TextState* parent = nullptr;
};

ProcedureAnswer call_procedure(const std::string& name, ProcedureEvent event, std::string_view text) {
    const installed_function_rec* row = find_installed_row(HookKind::control, name);
    if (!row || !row->function) {
        rw_output_raise(rw_error(ErrorContext::call, RwMessage::function_not_installed), ErrorSlot::extra, name);
        return ProcedureAnswer::failed;
    }
    std::string copy(text);
    // The application's own work is none of the driver's operation: what it raises, such as a report it runs, shows as
    // it comes.
    const rw_error_display_free the_applications_own;
    const int result = function_as<int(int, char*)>(row->function)(static_cast<int>(event), copy.data());
    return result == 0 ? ProcedureAnswer::write : result == 1 ? ProcedureAnswer::taken : ProcedureAnswer::failed;
}

bool flush(TextState& state) {
    if (state.buffered == 0) return true;
    const std::string_view bytes(state.buffer.get(), state.buffered);
    state.buffered = 0;
    ProcedureAnswer answer = ProcedureAnswer::write;
    if (!state.procedure.empty()) answer = call_procedure(state.procedure, ProcedureEvent::flush, bytes);
    if (answer == ProcedureAnswer::failed) return false;
    return answer != ProcedureAnswer::write || state.destination.web || rw_write_all(state.destination.stream, bytes);
}

// A text that does not fit beside what is buffered: the buffer is flushed first, and a text longer than the whole
// buffer goes in pieces of its size.
bool write_around(TextState& state, std::string_view text) {
    while (state.buffered + text.size() >= state.buffer_size) {
        if (!flush(state)) return false;
        if (text.size() < state.buffer_size) break;
        const size_t piece = state.buffer_size - 1;
        std::memcpy(state.buffer.get(), text.data(), piece);
        state.buffered = piece;
        text.remove_prefix(piece);
    }
    std::memcpy(state.buffer.get() + state.buffered, text.data(), text.size());
    state.buffered += text.size();
    return true;
}

// Every byte of the output goes through here; a line feed or form feed flushes the buffer into the stream.
inline bool write(TextState& state, std::string_view text, bool flush_after = false) {
    if (state.buffered + text.size() < state.buffer_size) [[likely]] {
        rw_put_text(state.buffer.get() + state.buffered, text);
        state.buffered += text.size();
    } else if (!write_around(state, text)) {
        return false;
    }
    return flush_after ? flush(state) : true;
}

bool new_line(TextState& state) { return write(state, line_feed, true); }

// The printer's attributes off, and on for a text; nothing to write for a device without sequences.
bool attributes_off(TextState& state) { return state.sequences->plain() || write(state, state.sequences->all_off()); }
bool attributes_for(TextState& state, const rw_text_data& text) {
    return state.sequences->plain() || write(state, state.sequences->sequence_for(text));
}

bool write_spaces(TextState& state, int64_t count) {
    static const std::string blanks(256, ' ');
    for (; count > 0; count -= static_cast<int64_t>(blanks.size())) {
        if (!write(state, std::string_view(blanks).substr(0, static_cast<size_t>(std::min<int64_t>(count, 256)))))
            return false;
    }
    return true;
}

const rw_page_spec& layout_of(void* argument) { return *static_cast<const rw_page_spec*>(argument); }

int32_t fixed_length(const TextState& state) {
    const rw_page_spec& layout = rw_device_layout(state.device);
    return layout.descriptor ? layout.descriptor->fixed_length : -1;
}

bool pad_line(TextState& state, const rw_page_spec& layout) {
    if (fixed_length(state) != 1) return true;
    const int32_t width = layout.landscape() ? layout.page_height : layout.page_width;
    const int32_t cell = rw_char_width_or_default(layout.char_width);
    const int64_t spaces = std::min<int64_t>(
        (int64_t{width} - std::max(layout.left, 0) - std::max(layout.right, 0) - state.column_position) / cell,
        most_columns);
    return spaces <= 0 || write_spaces(state, spaces);
}

bool line_end(TextState& state, const rw_page_spec& layout) {
    return attributes_off(state) && pad_line(state, layout) && new_line(state);
}

bool line_ends(TextState& state, const rw_page_spec& layout, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (!line_end(state, layout)) return false;
    }
    return true;
}

// Line feeds down to the item's band, then the column it stands in.
bool move_to_band(TextState& state, const rw_output_item& item) {
    const int32_t y = rw_device_position(state.device);
    if (!attributes_off(state)) return false;
    if (item.line_height > 0) {
        for (int32_t lines = 0; state.line_position + item.line_height <= y && lines < most_lines; ++lines) {
            if (!new_line(state)) return false;
            state.line_position += item.line_height;
            state.column_position = 0;
        }
    }
    state.line_position = y;
    return true;
}

int32_t target_column(const TextState& state, const rw_output_item& item) {
    const int64_t column = int64_t{item.column} + item.column_shift + state.left_columns;
    return static_cast<int32_t>(std::clamp<int64_t>(column, 0, most_columns));
}

std::string_view visible_text(const rw_output_item& item, int32_t overlap) {
    const rw_text_data* text = item.text();
    if (!text) return {};
    const std::string_view all = text->text;
    const size_t from = static_cast<size_t>(std::max(overlap, 0));
    if (from >= all.size()) return {};
    return all.substr(from, static_cast<size_t>(std::max(item.printed_width - std::max(overlap, 0), 0)));
}

// A line ends at the last column of the page, however wide a replayed file says it is.
bool draw_line(TextState& state, rw_output_item& item, int32_t column, int32_t overlap) {
    const rw_line_data* line = item.line();
    if (!line) return true;
    int32_t length = item.printed_width;
    if (overlap > 0) length -= overlap;
    length = std::min(length, most_columns - std::min(column, most_columns));
    std::string text;
    switch (line->kind) {
        case rw_line_kind::horizontal: {
            const std::string_view piece = rw_device_box_string(state.device, 6);
            for (int32_t i = 0; i < std::max(length, 0); ++i) text += piece;
            break;
        }
        case rw_line_kind::vertical:
        case rw_line_kind::vertical_left:
        case rw_line_kind::vertical_right: text = rw_device_box_string(state.device, 5); break;
        case rw_line_kind::top_right:
        case rw_line_kind::top_left:
        case rw_line_kind::bottom_right:
        case rw_line_kind::bottom_left:
            text = rw_device_box_string(state.device, line->kind - rw_line_kind::top_right + 1);
            break;
        default: break;
    }
    state.column_position += int64_t{std::max(length, 0)} * item.char_width;
    return write(state, text);
}

int text_item(TextState& state, rw_output_item& item) {
    if (!move_to_band(state, item)) return 1;
    const int32_t cell = rw_char_width_or_default(item.char_width);
    auto column = static_cast<int32_t>(std::min<int64_t>(state.column_position / cell, INT32_MAX));
    const int32_t target = target_column(state, item);
    if (column < target) {
        if (!write_spaces(state, target - column)) return 1;
        state.column_position += int64_t{target - column} * cell;
        column = target;
    }
    const int32_t overlap = column - target;
    if (overlap < 1 || overlap < item.printed_width) {
        if (item.kind() == rw_item_flag::box) {
            if (!draw_line(state, item, column, overlap)) return 1;
        } else if (const rw_text_data* text = item.text(); item.kind() == rw_item_flag::text && text->style >= 0) {
            const std::string_view shown = visible_text(item, overlap);
            if (!attributes_for(state, *text) || !write(state, shown)) return 1;
            state.column_position += static_cast<int64_t>(shown.size()) * cell;
        }
    }
    return rw_device_preview_poll(state.device, "Text");
}

// Whether the text holds a quote, a comma or a line end (a carriage return alone ends a line for many readers);
// eight bytes at a time.
bool needs_quotes(std::string_view text) {
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t highs = 0x8080808080808080;
    const auto holds = [](uint64_t word, char c) {
        const uint64_t x = word ^ (ones * static_cast<uint8_t>(c));
        return ((x - ones) & ~x & highs) != 0;
    };
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (holds(word, '"') || holds(word, ',') || holds(word, '\n') || holds(word, '\r')) return true;
    }
    for (; i < text.size(); ++i) {
        if (text[i] == '"' || text[i] == ',' || text[i] == '\n' || text[i] == '\r') return true;
    }
    return false;
}

// A field with a quote, comma or line end stands in quotes, its own quotes doubled.
bool write_csv_field(TextState& state, std::string_view text) {
    if (!needs_quotes(text)) return write(state, text);
    if (!write(state, "\"")) return false;
    for (size_t quote; (quote = text.find('"')) != std::string_view::npos; text.remove_prefix(quote + 1)) {
        if (!write(state, text.substr(0, quote + 1)) || !write(state, "\"")) return false;
    }
    return write(state, text) && write(state, "\"");
}

int csv_item(TextState& state, rw_output_item& item) {
    if (!move_to_band(state, item)) return 1;
    const int32_t cell = rw_char_width_or_default(item.char_width);
    const int32_t target = target_column(state, item);
    auto column = static_cast<int32_t>(std::min<int64_t>(state.column_position / cell, INT32_MAX));
    if (column < target) {
        state.column_position += int64_t{target - column} * cell;
        column = target;
    }
    const int32_t overlap = column - target;
    const rw_text_data* text = item.text();
    if (text && item.kind() == rw_item_flag::text && text->style >= 0 &&
        (overlap < 1 || overlap < item.printed_width)) {
        const std::string_view shown = visible_text(item, overlap);
        if (!attributes_for(state, *text)) return 1;
        if (state.field_written && !write(state, ",")) return 1;
        if (!write_csv_field(state, shown)) return 1;
        state.field_written = true;
        state.column_position += static_cast<int64_t>(shown.size()) * cell;
    }
    return rw_device_preview_poll(state.device, "Text");
}

int band_end(TextState& state, const rw_page_spec& layout) {
    if (!attributes_off(state)) return 1;
    if (!state.csv && !pad_line(state, layout)) return 1;
    const int32_t y = rw_device_position(state.device);
    if (layout.line_height > 0) {
        for (int32_t lines = 0; y >= state.line_position + layout.line_height && lines < most_lines; ++lines) {
            if (!new_line(state)) return 1;
            state.line_position += layout.line_height;
        }
    }
    state.line_position = y;
    state.column_position = 0;
    state.field_written = false;
    return 0;
}

int page_begin(TextState& state, const rw_page_spec& layout) {
    ++state.pages;
    const std::string& sequence = rw_device_text(
        state.device, layout.landscape() ? DeviceInquiry::landscape_sequence : DeviceInquiry::portrait_sequence);
    if (!write(state, sequence)) return 1;
    const int32_t cell = rw_char_width_or_default(layout.char_width);
    const int32_t line = rw_line_height_or_default(layout.line_height);
    state.left_columns = std::max(layout.left, 0) / cell;
    return line_ends(state, layout, std::min(std::max(layout.top, 0) / line, most_lines)) ? 0 : 1;
}

int page_end(TextState& state, const rw_page_spec& layout) {
    const int32_t line = rw_line_height_or_default(layout.line_height);
    if (!line_ends(state, layout, std::min(std::max(layout.bottom, 0) / line, most_lines))) return 1;
    const int32_t feed_lines = layout.descriptor ? layout.descriptor->feed_lines : -1;
    bool ok = true;
    if (feed_lines != -1) {
        const int32_t height = layout.landscape() ? layout.page_width : layout.page_height;
        const int64_t rest =
            (int64_t{height} - std::max(layout.top, 0) - std::max(layout.bottom, 0) - state.line_position) / line;
        ok = line_ends(
            state, layout,
            static_cast<int32_t>(std::clamp<int64_t>(int64_t{feed_lines} + std::max<int64_t>(rest, 0), 0, most_lines)));
    } else {
        ok = write(state, std::string_view(&form_feed, 1), true);
    }
    state.line_position = 0;
    state.column_position = 0;
    return ok ? 0 : 1;
}

void fill_layout_defaults(rw_page_spec& layout) {
    if (layout.top == rw_unset && layout.bottom == rw_unset &&
        layout.unit(LayoutLength::page_height) != LengthUnit::cells) {
        layout.bottom = default_bottom_margin;
        layout.set_unit(LayoutLength::bottom, LengthUnit::inches);
    }
    if (layout.page_width == rw_unset) {
        layout.page_width = default_page_width;
        layout.set_unit(LayoutLength::page_width, LengthUnit::none);
    }
    if (layout.page_height == rw_unset) {
        layout.page_height = default_page_height;
        layout.set_unit(LayoutLength::page_height, LengthUnit::none);
    }
    if (layout.char_width == rw_unset) layout.char_width = rw_default_char_width;
    if (layout.line_height == rw_unset) layout.line_height = rw_default_line_height;
}

int open(rw_device_rec* device, void* argument, bool csv) {
    auto state = std::make_unique<TextState>();
    state->csv = csv;
    state->device = device;
    std::string init;
    rw_device_inquire_list(device,
                           {{DeviceInquiry::procedure, &state->procedure}, {DeviceInquiry::init_string, &init}});
    state->buffer_size = static_cast<size_t>(std::max(rw_device_number(device, DeviceInquiry::buffer_size), 256));
    state->buffer = std::make_unique<char[]>(state->buffer_size);
    state->line_position = rw_device_position(device);
    const void* attributes = nullptr;
    rw_device_inquire(device, DeviceInquiry::text_attributes, &attributes);
    state->sequences = const_cast<rw_text_attributes*>(static_cast<const rw_text_attributes*>(attributes));
    state->parent = dynamic_cast<TextState*>(rw_device_parent_driver_state(device));

    ProcedureAnswer answer = ProcedureAnswer::write;
    if (!state->procedure.empty()) answer = call_procedure(state->procedure, ProcedureEvent::open, init);
    if (answer == ProcedureAnswer::failed) return 1;
    std::FILE* parent_stream = state->parent ? state->parent->destination.stream : nullptr;
    if (!rw_destination_open(device, parent_stream, answer == ProcedureAnswer::taken, state->destination)) return 1;
    if (state->destination.shared) {
        state->pages = state->parent->pages;
        state->line_position = state->parent->line_position;
        state->column_position = state->parent->column_position;
        // The parent's buffered bytes come before the child's.
        if (!flush(*state->parent)) return 1;
    }
    if (answer == ProcedureAnswer::write && !state->destination.web) {
        if (!state->destination.stream || !rw_write_all(state->destination.stream, init)) return 1;
    }
    fill_layout_defaults(const_cast<rw_page_spec&>(rw_device_layout(device)));
    *static_cast<std::unique_ptr<rw_driver_state>*>(argument) = std::move(state);
    return 0;
}

int close(void* argument) {
    auto& slot = *static_cast<std::unique_ptr<rw_driver_state>*>(argument);
    auto* state = static_cast<TextState*>(slot.get());
    if (!state) return 0;
    bool ok = flush(*state);
    const std::string& reset = rw_device_text(state->device, DeviceInquiry::reset_string);
    ProcedureAnswer answer = ProcedureAnswer::write;
    if (!state->procedure.empty()) answer = call_procedure(state->procedure, ProcedureEvent::close, reset);
    if (answer == ProcedureAnswer::failed) ok = false;
    if (answer == ProcedureAnswer::write && state->destination.stream &&
        !rw_write_all(state->destination.stream, reset))
        ok = false;
    if (state->destination.shared && state->parent) {
        state->parent->pages = state->pages;
        state->parent->line_position = state->line_position;
        state->parent->column_position = state->column_position;
    } else if (!rw_destination_close(state->device, state->destination)) {
        ok = false;
    }
    slot.reset();
    return ok ? 0 : 1;
}

int descriptor_new(void* argument) {
    auto descriptor = std::make_unique<rw_driver_descriptor>();
    descriptor->driver = "text";
    *static_cast<std::unique_ptr<rw_driver_descriptor>*>(argument) = std::move(descriptor);
    return 0;
}

int descriptor_set(void* argument) {
    const auto& setting = *static_cast<rw_descriptor_setting*>(argument);
    if (!setting.descriptor) return 0;
    if (setting.which == DescriptorSetting::fixed_length)
        setting.descriptor->fixed_length = setting.value;
    else
        setting.descriptor->feed_lines = setting.value;
    return 0;
}

int entry(rw_device_rec* device, int operation, void* argument, bool csv) {
    // The state of a device is the one this driver gave it at op 1.
    auto* state = static_cast<TextState*>(rw_device_driver_state(device));
    switch (static_cast<DriverOp>(operation)) {
        case DriverOp::open: return open(device, argument, csv);
        case DriverOp::close: return close(argument);
        case DriverOp::line_end: return state ? band_end(*state, layout_of(argument)) : 0;
        case DriverOp::page_end: return state && !csv ? page_end(*state, layout_of(argument)) : 0;
        case DriverOp::page_begin: return state && !csv ? page_begin(*state, layout_of(argument)) : 0;
        case DriverOp::item:
            if (!state) return 0;
            return csv ? csv_item(*state, *static_cast<rw_output_item*>(argument))
                       : text_item(*state, *static_cast<rw_output_item*>(argument));
        case DriverOp::prepare:
            // Fonts matter here only for the named font sequences of a device file.
            if (state && state->sequences->plain()) return 0;
            if (rw_text_data* text = static_cast<rw_output_item*>(argument)->text())
                rw_device_resolve_font(device, *text, 3);
            return 0;
        case DriverOp::descriptor_new: return descriptor_new(argument);
        case DriverOp::descriptor_set: return descriptor_set(argument);
        case DriverOp::character_grid:
        case DriverOp::character_cells: return 1;
        default: return 0;
    }
}

}  // namespace

int rw_text_driver(rw_device_rec* device, int operation, void* argument) {
    return entry(device, operation, argument, false);
}

int rw_csv_driver(rw_device_rec* device, int operation, void* argument) {
    return entry(device, operation, argument, true);
}

}  // namespace kov
