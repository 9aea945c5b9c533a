// Labels, boxes, and which tab card an object lies on.
#include <algorithm>
#include <bit>

#include "menus/grids/grid.h"
#include "menus/tabs/tab.h"
#include "objects/chart_hook.h"
#include "runtime/setup/setup.h"
#include "screen/file/screen_blocks.h"
#include "screen/objects/labels.h"

namespace kov {
namespace {

// A box's attribute is stored three times, and the last one counts.
constexpr int box_attribute_copies = 3;
constexpr int tab_item_size = 4;
constexpr Flags<BoxFlag> kinds_with_data{BoxFlag::grid, BoxFlag::chart, BoxFlag::tab_control};

// The state bit that a tab control keeps from its file only until the setup has been read.
constexpr std::uint16_t tab_control_unread_state = 0x4000;

enum class LinkedObjects { fields = 1, labels = 2, boxes = 3 };

using Objects = std::vector<object_rec*>;

// The objects that a file numbers, in that order. A field's number is that of its first element.
Objects numbered_objects(const screen_rec& screen, LinkedObjects which) {
    Objects objects;
    if (which == LinkedObjects::fields) {
        for (const element_rec* element : screen.elements)
            objects.push_back(element->is_first() ? element->field : nullptr);
    } else if (which == LinkedObjects::labels) {
        for (const auto& label : screen.labels) {
            if (label->origin == LabelOrigin::screen) objects.push_back(label.get());
        }
    } else if (which == LinkedObjects::boxes) {
        for (const auto& box : screen.boxes) {
            if (!box->has(BoxFlag::generated)) objects.push_back(box.get());
        }
    }
    return objects;
}

object_rec* object_at(const Objects& objects, int index) {
    return index >= 0 && index < std::ssize(objects) ? objects[index] : nullptr;
}

// What follows a box's flags: a count, and that many fields by index. `add` takes each and may refuse it.
template <typename Add>
bool read_box_members(ByteReader& record, const screen_rec& screen, Add add) {
    for (int count = record.u16(); count > 0; --count) {
        field_rec* const field = screen.field(record.u16() + 1);
        if (!record.ok() || !field || !add(*field)) return false;
    }
    return record.ok();
}

bool read_box_data(box_rec& box, ByteReader& record) {
    const bool has_data = !box.has(BoxFlag::generated);
    if (box.has(BoxFlag::grid)) {
        grid_create_record(box);
        return !has_data || read_box_members(record, *box.owner, [&](field_rec& member) {
            return !member.grid && grid_set_membership(&box, member, 0) == 0;
        });
    }
    if (box.has(BoxFlag::tab_control)) {
        tab_make_control_record(box);
        return !has_data || read_box_members(record, *box.owner,
                                             [&](field_rec& card) { return tab_move_widget(box, card, no_card) >= 0; });
    }
    if (box.has(BoxFlag::chart) && has_data) obj_chart_load(box, record.rest());
    return true;
}

bool read_box(screen_rec& screen, ByteReader record) {
    auto box = std::make_unique<box_rec>(&screen);
    record.skip(1);  // the line style is taken from its name when the screen is entered
    box->top = record.u8();
    box->left = record.u8();
    box->bottom = record.u8();
    box->right = record.u8();
    for (int copy = 0; copy < box_attribute_copies; ++copy) box->attribute = record.u16();
    if (record.rest().size() > sizeof(std::uint16_t) && !scr_read_item_list(record, box->items)) return false;

    const std::uint16_t flags = record.u16();
    box->flags = Flags<BoxFlag>::from_bits(flags & ~hidden_state_bits(HiddenState::always_hidden));
    box->hidden = hidden_state_of(
        box->has(BoxFlag::tab_control) && cfg_setup_has_been_read ? flags & ~tab_control_unread_state : flags);
    if (!record.ok() || box->height() < 1 || box->width() < 1) return false;
    if (std::popcount((box->flags & kinds_with_data).bits()) > 1) return false;
    if (box->flags.without(BoxFlag::vertical_line).empty() && box->height() > 1 && box->width() > 1) {
        box->flags = BoxFlag::box;
    }
    return read_box_data(*screen.boxes.emplace_back(std::move(box)), record);
}

BlockOutput box_record(const box_rec& box) {
    const bool has_data = !box.has(BoxFlag::generated);
    const grid_rec* const grid = has_data ? grid_get_record(box) : nullptr;
    const tab_control_rec* const tabs = has_data ? tab_get_control_record(box) : nullptr;

    BlockOutput record;
    record.u8(box.line_style).u8(box.top).u8(box.left).u8(box.bottom).u8(box.right);
    for (int copy = 0; copy < box_attribute_copies; ++copy) record.u16(static_cast<std::uint16_t>(box.attribute));
    if (grid) {
        const std::string settings = grid_settings_item(*grid);
        record.u8(item_header_size + settings.size()).u8(static_cast<int>(ItemCode::grid_settings)).bytes(settings);
    }
    if (tabs) record.u8(tab_item_size).u8(static_cast<int>(ItemCode::tab_control_options)).u16(tabs->options.bits());
    // A plain box or line without items goes straight on to its flags; the items of a box with data always end.
    if (!box.items.empty() || box.has(kinds_with_data)) record.bytes(scr_item_list(box.items));
    record.u16(box.flags.bits() | hidden_state_bits(box.hidden));

    if (grid) {
        record.u16(std::ssize(grid->members));
        for (const GridMember& member : grid->members) record.u16(member.field->number() - 1);
    } else if (tabs) {
        record.u16(tabs->count());
        for (const tab_card_rec* card : tabs->cards) record.u16(card->widget->number() - 1);
    } else if (has_data && box.has(kinds_with_data)) {
        box.has(BoxFlag::chart) ? record.bytes(obj_chart_save(box).value_or("")) : record.u16(0);
    }
    return record;
}

bool write_card_links(KFILE& stream, const screen_rec& screen, LinkedObjects which) {
    BlockOutput block;
    for (int index = 0; const object_rec* object : numbered_objects(screen, which)) {
        if (const tab_card_link_rec* const link = object ? tab_get_card_link(*object) : nullptr; link && link->card) {
            block.u16(link->card->widget->number() - 1).u16(index).count_record();
        }
        ++index;
    }
    return block.write(stream, ScreenBlock::card_links, static_cast<int>(which));
}

}  // namespace

bool scr_read_text_records(ScreenReading& reading, BlockInput& block) {
    for (int index = 0; index < block.count; ++index) {
        ByteReader record = block.record();
        const int line = record.u8();
        const int column = record.u8();
        const DisplayAttribute attribute = record.u16();
        const int length = record.u8();
        const std::string_view text = record.bytes(length);
        if (!record.ok()) return false;

        if (reading.version < screen_version::separate_labels) {
            scr_paint_text(line, column, length, attribute, text);
        } else {
            scr_label_create(*reading.screen, line, column, length, attribute, text);
        }
    }
    return true;
}

bool scr_write_labels(KFILE& stream, const screen_rec& screen) {
    BlockOutput block;
    for (const auto& label : screen.labels) {
        if (label->origin != LabelOrigin::screen) continue;
        BlockOutput record;
        record.u8(label->line).u8(label->column).u16(static_cast<std::uint16_t>(label->attribute));
        block.add_record(record.u8(label->length()).text(label->text));
    }
    return block.write(stream, ScreenBlock::labels);
}

bool scr_read_label_items(ScreenReading& reading, BlockInput& block) {
    const Objects labels = numbered_objects(*reading.screen, LinkedObjects::labels);
    for (int index = 0; index < block.count; ++index) {
        ByteReader record = block.record();
        object_rec* const label = object_at(labels, record.u16() - 1);
        ByteReader items(record.bytes(record.u16()));
        if (!record.ok() || !label || !scr_read_item_list(items, label->items)) return false;
    }
    return true;
}

bool scr_write_label_items(KFILE& stream, const screen_rec& screen) {
    BlockOutput block;
    for (int number = 1; const object_rec* label : numbered_objects(screen, LinkedObjects::labels)) {
        const std::string_view items = scr_item_list(label->items);
        if (!label->items.empty()) block.add_record(BlockOutput().u16(number).u16(std::ssize(items)).bytes(items));
        ++number;
    }
    return block.write(stream, ScreenBlock::label_items);
}

bool scr_read_widget_records(ScreenReading& reading, BlockInput& block) {
    return block.each_record([&](ByteReader record) { return read_box(*reading.screen, record); });
}

bool scr_write_boxes(KFILE& stream, const screen_rec& screen) {
    BlockOutput block;
    for (const auto& box : screen.boxes) {
        if (box->has(BoxFlag::chart) && !obj_chart_save(*box)) return false;
        if (!box->has(BoxFlag::generated) || box->has(kinds_with_data)) block.add_record(box_record(*box));
    }
    return block.write(stream, ScreenBlock::boxes);
}

bool scr_read_card_links(ScreenReading& reading, BlockInput& block) {
    const Objects objects = numbered_objects(*reading.screen, static_cast<LinkedObjects>(block.subtag));
    for (int index = 0; index < block.count; ++index) {
        const field_rec* const card_widget = reading.screen->field(block.u16() + 1);
        tab_card_rec* const card = card_widget ? tab_get_card_record(*card_widget) : nullptr;
        object_rec* const object = object_at(objects, block.u16());
        if (!block.ok() || !card || !object) return false;
        tab_add_widget_to_card(card, *object);
    }
    return true;
}

bool scr_write_card_links(KFILE& stream, const screen_rec& screen) {
    return write_card_links(stream, screen, LinkedObjects::fields) &&
           write_card_links(stream, screen, LinkedObjects::labels) &&
           write_card_links(stream, screen, LinkedObjects::boxes);
}

}  // namespace kov
