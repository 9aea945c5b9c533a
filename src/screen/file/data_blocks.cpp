// How fields scroll and what their occurrences hold. The readers of the first two are in menus/arrays/array_blocks.h.
#include <algorithm>

#include <kov/properties.h>

#include "fields/field_info.h"
#include "fields/reference.h"
#include "fields/text_edits.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/arrays/value_arrays.h"
#include "objects/walks.h"
#include "screen/file/screen_blocks.h"
#include "screen/objects/groups.h"

namespace kov {
namespace {

// This maximum and all above it are stored as unlimited.
constexpr int first_unlimited_maximum = 32767;

void add_occurrence(BlockOutput& block, const field_rec& field, int occurrence, std::string_view text) {
    block.add_record(BlockOutput().u16(field.number()).u16(occurrence).text(text));
}

// The reader pads each record to a full line unless it ends in a line break. Records that need no padding give it back
// the very same text, wherever the lines happen to be broken now.
void add_wrapped_text(BlockOutput& block, const field_rec& field) {
    const std::string whole = ref_get_whole_text(ref_from_element(field.first()));
    const auto width = static_cast<std::size_t>(std::max(fld_onscreen_length(field), 1));
    int occurrence = 0;
    for (std::string_view rest = whole; !rest.empty();) {
        std::string_view line = rest.substr(0, width);
        if (const std::size_t line_break = line.find('\n'); line_break != line.npos)
            line = line.substr(0, line_break + 1);
        add_occurrence(block, field, ++occurrence, line);
        rest.remove_prefix(line.size());
    }
}

void add_field_data(BlockOutput& block, const field_rec& field) {
    reference_rec reference = ref_from_element(field.first());
    if (reference.is_word_wrapped()) {
        if (!val_is_null_ref(reference)) add_wrapped_text(block, field);
        return;
    }
    const int held = scr_held_occurrences(field);
    for (int occurrence = 1; occurrence <= held && ref_seek_occurrence(reference, occurrence); ++occurrence) {
        const std::string text = ref_get_text(reference);
        if (!text.empty() && !val_is_null_ref(reference)) add_occurrence(block, field, occurrence, text);
    }
}

bool read_values(screen_rec& screen, BlockInput& block, int property) {
    for (int index = 0; index < block.count; ++index) {
        ByteReader record = block.record();
        field_rec* const field = screen.field(record.u16());
        const int occurrence = record.u16();
        const std::string_view text = record.terminated();
        if (!record.ok() || !field || !attr_set_item_source_text(*field, property, occurrence, text)) return false;
    }
    return true;
}

bool write_value_array(KFILE& stream, const field_rec& field, const prop_value_array_rec& values) {
    BlockOutput block;
    block.u16(values.key);
    for (int occurrence = 1; occurrence <= values.item_count; ++occurrence) {
        const std::optional<std::string> text = attr_item_source_text(field, values.key, occurrence);
        if (text) add_occurrence(block, field, occurrence, *text);
    }
    return block.count() == 0 || block.write(stream, ScreenBlock::value_array);
}

}  // namespace

bool scr_write_scroll_params(KFILE& stream, const screen_rec& screen) {
    BlockOutput block;
    for (const field_rec* field : obj_fields_in_order(screen)) {
        const scroll_rec* const scroll = field->scroll;
        if (!scroll && !field->shift) continue;

        block.u16(field->number())
            .u16(scroll && scroll->asked_maximum < first_unlimited_maximum ? scroll->asked_maximum : 0);
        // Without a page step the array would not come back as one that scrolls, and would lose its data.
        const bool needs_step = scroll && !scroll->is_wrapped() && scroll->maximum > scroll->rows();
        block.u8(scroll ? std::max<int>(scroll->page_step, needs_step) : 0);
        block.u8(scroll ? scroll->flags.without(ScrollFlag::last_used_valid).bits() : 0);
        block.u8(field->data_length()).u8(field->shift ? field->shift->increment : 0).count_record();
    }
    return block.write(stream, ScreenBlock::scrolling);
}

bool scr_write_initial_data(KFILE& stream, const screen_rec& screen) {
    BlockOutput block;
    for (const field_rec* field : obj_fields_in_order(screen)) {
        if (!field->items.has(ItemCode::system_date_format)) add_field_data(block, *field);
    }
    return block.write(stream, ScreenBlock::initial_data);
}

bool scr_read_value_array(ScreenReading& reading, BlockInput& block) {
    if (reading.version < screen_version::value_arrays) return true;
    const int property = block.u16();
    return read_values(*reading.screen, block, property);
}

bool scr_read_old_value_array(ScreenReading& reading, BlockInput& block) {
    return read_values(*reading.screen, block, PR_CONTROL_STRING);
}

bool scr_write_prop_arrays(KFILE& stream, const screen_rec& screen) {
    for (const field_rec* field : obj_fields_in_order(screen)) {
        for (const prop_value_array_rec* values : attr_item_sources(*field)) {
            if (!write_value_array(stream, *field, *values)) return false;
        }
    }
    return true;
}

}  // namespace kov
