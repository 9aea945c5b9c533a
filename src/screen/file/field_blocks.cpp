// The field counts and the field records.
#include <algorithm>
#include <utility>

#include "menus/tabs/tab.h"
#include "objects/walks.h"
#include "runtime/qz/blocks.h"
#include "screen/display/marks.h"
#include "screen/file/screen_blocks.h"
#include "screen/objects/array_elements.h"

namespace kov {
namespace {

constexpr int stored_attribute_bytes = 3;
constexpr Flags<ElementBit> never_read{ElementBit::validated, ElementBit::modified, ElementBit::stored_mark};
constexpr Flags<ElementBit> never_written{ElementBit::validated, ElementBit::modified, ElementBit::selected,
                                          ElementBit::occurrence_protected};
// Where old files keep right justification: in the first attribute byte.
constexpr auto old_right_justified = Flags<ElementBit>::from_bits(0x08);
// Files of the version between the old and the present field records count a state item that is not there.
constexpr std::size_t missing_state_item = 3;

// The bytes of a field's state item. Older items end early.
enum StateByte : std::size_t {
    state_protection,
    state_full_length,
    state_increment,
    state_shift_flags,
    state_hidden,  // and an unused byte
    state_widget_kind = 6,
    state_list_box_type,
    state_size
};
constexpr std::uint8_t has_list_box_type = 0x80;
constexpr int card_item_size = 4;

void take_state_item(const item_rec& item, ArrayTemplate& shape) {
    shape.bits.set_occurrence_protection(Flags<Protection>::from_bits(item.byte(state_protection)));
    if (item.byte(state_full_length) != 0) {
        shift_rec& shift = shape.shift.emplace();
        shift.full_length = item.byte(state_full_length);
        shift.increment = item.byte(state_increment);
        shift.flags = item.byte(state_shift_flags);
    }
    shape.hidden = hidden_state_of(item.be16(state_hidden));
    shape.widget_kind = static_cast<WidgetKind>(item.byte(state_widget_kind));
    if (const std::uint8_t type = item.byte(state_list_box_type); type & has_list_box_type) {
        shape.list_box_type = static_cast<std::uint8_t>(type & ~has_list_box_type);
    }
}

void write_state_item(BlockOutput& record, const field_rec& field) {
    const shift_rec shift = field.shift.value_or(shift_rec{});
    record.u8(item_header_size + state_size).u8(static_cast<int>(ItemCode::field_state));
    record.u8(field.first().bits.occurrence_protection().bits());
    record.u8(shift.full_length).u8(shift.increment).u8(shift.flags);
    record.u16(hidden_state_bits(field.hidden)).u8(static_cast<int>(field.widget_kind));
    record.u8(field.list_box_type ? *field.list_box_type | has_list_box_type : 0);
}

ArrayTemplate read_shape(ByteReader& record) {
    ArrayTemplate shape;
    shape.element_count = record.u8();
    shape.line_step = record.u8();
    shape.column_step = record.u8();
    shape.line = record.u8();
    shape.column = record.u8();
    shape.attribute = record.u16();
    shape.length = record.u8();
    for (int index = 0; index < stored_attribute_bytes; ++index) shape.bits.set_byte(index, record.u8());
    shape.bits.clear(never_read);
    return shape;
}

void complete_shape(ArrayTemplate& shape, ItemList& items, int version) {
    if (version < screen_version::field_state) {
        shape.bits.set(ElementBit::right_justified, shape.bits.has(old_right_justified));
        shape.bits.clear(old_right_justified);
    } else if (const std::optional<item_rec> state = scr_item_scan(items, ItemCode::field_state)) {
        take_state_item(*state, shape);
    }
    scr_item_set(items, ItemCode::field_state, std::nullopt);

    // Plain menu fields are kept out of the tab order; widgets need neither mark.
    if (shape.widget_kind != WidgetKind::plain && shape.bits.has(ElementBit::menu)) {
        shape.bits.clear(ElementBit::menu);
        shape.bits.set_field_protection(shape.bits.field_protection().without(Protection::tab));
    }
}

bool read_field(ScreenReading& reading, ByteReader record) {
    ArrayTemplate shape = read_shape(record);
    ByteReader numbers(record.bytes(shape.element_count * sizeof(std::uint16_t)));
    ItemList items;
    if (!scr_read_item_list(record, items) || shape.element_count == 0 || shape.length == 0) return false;
    complete_shape(shape, items, reading.version);

    field_rec& field = *reading.new_fields.emplace_back(scr_create_array_elements(*reading.screen, shape));
    field.items = items;
    for (element_rec& element : field.elements) {
        element.field_number = numbers.u16();
        const auto index = static_cast<std::size_t>(element.field_number - 1);
        if (index >= reading.new_elements.size() || reading.new_elements[index]) return false;
        reading.new_elements[index] = &element;
    }
    return true;
}

BlockOutput field_record(const field_rec& field) {
    ArrayTemplate shape = scr_array_template(field);
    if (field.grid && shape.element_count > 1) {
        shape.line_step = 1;
        shape.column_step = 0;
    }
    const ElementBits bits = shape.bits.without(never_written) | ElementBit::stored_mark;

    BlockOutput record;
    record.u8(shape.element_count);
    record.u8(static_cast<std::uint8_t>(shape.line_step)).u8(static_cast<std::uint8_t>(shape.column_step));
    record.u8(shape.line).u8(shape.column).u16(static_cast<std::uint16_t>(shape.attribute)).u8(shape.length);
    for (int index = 0; index < stored_attribute_bytes; ++index) record.u8(bits.byte(index));
    for (const element_rec& element : field.elements) record.u16(element.field_number);

    write_state_item(record, field);
    if (const tab_card_rec* const card = tab_get_card_record(field)) {
        record.u8(card_item_size).u8(static_cast<int>(ItemCode::tab_card_options)).u16(card->options.bits());
    }
    return record.bytes(scr_item_list(field.items));
}

// The last two numbers only tell a reader how much memory to expect.
bool write_field_counts(KFILE& stream, const screen_rec& screen, std::int64_t first_count) {
    constexpr std::size_t added_to_each_list = item_header_size + state_size + 1;
    std::size_t lists = 0;
    std::size_t list_bytes = 0;
    for (const auto& field : screen.fields) {
        list_bytes += added_to_each_list + (tab_get_card_record(*field) ? card_item_size : 0);
        if (field->items.empty()) continue;
        ++lists;
        list_bytes += scr_item_list_length(field->items);
    }
    BlockOutput block;
    block.u16(first_count)
        .u16(screen.field_count())
        .u16(0)
        .u16(lists)
        .u16(std::min<std::size_t>(list_bytes, UINT16_MAX));
    return block.write(stream, ScreenBlock::field_counts);
}

}  // namespace

bool scr_read_field_count(ScreenReading& reading, BlockInput& block) {
    const int first_count = block.u16();
    const int count = block.u16();
    if (!block.ok() || !reading.new_elements.empty() || reading.screen->field_count() != 0) return false;

    reading.new_elements.resize(count != 0 ? count : first_count);
    return true;
}

bool scr_read_field_records(ScreenReading& reading, BlockInput& block) {
    const std::size_t overstated_by = reading.version == screen_version::separate_labels ? missing_state_item : 0;
    return block.each_record([&](ByteReader record) { return read_field(reading, record); }, overstated_by);
}

bool scr_install_read_fields(ScreenReading& reading) {
    if (reading.new_elements.empty()) return true;
    if (std::count(reading.new_elements.begin(), reading.new_elements.end(), nullptr) != 0) return false;

    screen_rec& screen = *reading.screen;
    screen.fields = std::exchange(reading.new_fields, {});
    screen.elements = std::exchange(reading.new_elements, {});
    for (const auto& field : screen.fields) {
        if (field->widget_kind == WidgetKind::tab_card) tab_make_card_record(*field);
        field->changes.set(FieldChange::all_elements);
    }
    for (element_rec* element : screen.elements) scr_mark_field_changed(*element);
    return true;
}

bool scr_write_fields(KFILE& stream, const screen_rec& screen) {
    if (screen.field_count() == 0) return true;

    std::vector<BlockOutput> blocks(1);
    for (const field_rec* field : obj_fields_in_order(screen)) {
        const BlockOutput record = field_record(*field);
        const std::size_t grown_size = qz_short_header_size + blocks.back().size() + record_length_size + record.size();
        if (grown_size > qz_max_short_block && blocks.back().count() > 0) blocks.emplace_back();
        blocks.back().add_record(record);
    }
    const std::int64_t first_count = blocks.size() > 1 ? std::int64_t{blocks.front().count()} : screen.field_count();
    return write_field_counts(stream, screen, first_count) && blocks.front().write(stream, ScreenBlock::fields) &&
           std::all_of(blocks.begin() + 1, blocks.end(),
                       [&](const BlockOutput& block) { return block.write(stream, ScreenBlock::more_fields); });
}

}  // namespace kov
