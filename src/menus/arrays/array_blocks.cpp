#include "menus/arrays/array_blocks.h"

#include <string>

#include "fields/field_info.h"
#include "fields/indicators.h"
#include "fields/put.h"
#include "fields/sync_groups.h"
#include "menus/arrays/items.h"
#include "menus/wrap/wrap.h"
#include "objects/screen.h"
#include "runtime/bytes.h"

namespace kov {
namespace {

constexpr int damaged_block = -1;
constexpr int no_scroll_method = -5;

constexpr size_t data_record_header = 6;  // its length, the field number and the occurrence

void make_shifting(field_rec& field, std::uint8_t full_length, std::uint8_t increment) {
    shift_rec& shift = field.shift.emplace();
    shift.full_length = full_length;
    shift.increment = increment;
    if (field.first().bits.has(ElementBit::right_justified)) {
        shift.offset = static_cast<std::uint16_t>(full_length - field.length);
    }
    shift.indicators.resize(field.elements.size());
    for (element_rec& element : field.elements) element.data.assign(full_length, ' ');
}

int read_shift_scroll_record(screen_rec& screen, ByteReader& reader) {
    field_rec* field = screen.field(reader.u16());
    const int maximum = reader.u16();
    const int page_step = reader.u8();
    const auto flags = Flags<ScrollFlag>::from_bits(reader.u8());
    const std::uint8_t full_length = reader.u8();
    const std::uint8_t increment = reader.u8();
    if (!reader.ok() || !field || field->scroll) return damaged_block;

    const bool has_length = full_length == fld_onscreen_length(*field) || full_length == field->data_length();
    if (!has_length && full_length < field->length) return damaged_block;
    if (!has_length) make_shifting(*field, full_length, increment);

    if (page_step == 0 && !field->first().bits.has(ElementBit::word_wrap)) return 0;
    const ScrollSettings settings{maximum == 0 ? unlimited_occurrences : maximum, page_step, flags};
    return scrl_make_scrolling(*field, settings) ? 0 : no_scroll_method;
}

int read_sync_group(screen_rec& screen, ByteReader& reader) {
    const int first_number = reader.u16();
    const field_rec* first = screen.field(first_number);
    if (!first) return damaged_block;

    sync_group_rec& group = fld_sync_new_group(screen);
    int number = first_number;
    do {
        field_rec* field = screen.field(number);
        if (!field) return damaged_block;
        if (field->element_count() == first->element_count() && fld_sync_add_array(group, *field) < 0) {
            return damaged_block;
        }
        number = reader.u16();
    } while (number != first_number);
    return 0;
}

// Joins the records of a word-wrapped field, which hold one line each, into its text.
class WrappedLines {
public:
    // False when the line comes before one that was given already, or overran its place.
    bool add(field_rec& field, int line, std::string_view text) {
        if (&field != field_) finish(&field);
        const int width = fld_onscreen_length(field);
        const int blanks = (line - next_line_) * width + pending_blanks_;
        if (line < next_line_ || blanks < 0) return false;

        text_.append(static_cast<size_t>(blanks), ' ').append(text);
        next_line_ = line + 1;
        pending_blanks_ = text.ends_with('\n') ? 0 : width - static_cast<int>(text.size());
        return true;
    }

    void finish(field_rec* next_field = nullptr) {
        if (field_) scrl_wrap_write(field_->first(), text_, scrl_wrap_length(field_->first()));
        *this = {};
        field_ = next_field;
    }

private:
    field_rec* field_ = nullptr;
    std::string text_;
    int next_line_ = 1;
    int pending_blanks_ = 0;
};

bool read_data_record(screen_rec& screen, ByteReader& reader, WrappedLines& wrapped) {
    const size_t length = reader.u16();
    element_rec* element = screen.element(reader.u16());
    const int occurrence = reader.u16();
    if (!element || length <= data_record_header) return false;
    std::string_view text = reader.bytes(length - data_record_header);
    if (!reader.ok()) return false;
    text.remove_suffix(1);
    text = text.substr(0, text.find('\0'));

    field_rec& field = *element->field;
    if (occurrence == 0) {
        // Such a record lies over the start of a right-justified element, and beyond the end of any other.
        if (!element->bits.has(ElementBit::right_justified)) return true;
        std::string overlaid = element->data;
        text.copy(overlaid.data(), overlaid.size());
        fld_put_field_occurrence(field, fld_occurrence_of_element(*element), overlaid);
    } else if (field.scroll && field.scroll->is_wrapped()) {
        return wrapped.add(field, occurrence, text);
    } else {
        fld_put_field_occurrence(field, occurrence, text);
    }
    return true;
}

}  // namespace

int scr_read_shift_scroll_block(screen_rec& screen, std::string_view body, int count) {
    ByteReader reader(body);
    for (int record = 0; record < count; ++record) {
        if (const int result = read_shift_scroll_record(screen, reader)) return result;
    }
    return 0;
}

int scr_read_sync_block(screen_rec& screen, std::string_view body, int count) {
    ByteReader reader(body);
    for (int group = 0; group < count; ++group) {
        if (const int result = read_sync_group(screen, reader)) return result;
    }
    return 0;
}

int scr_read_initial_data_block(screen_rec& screen, std::string_view body, int count) {
    ByteReader reader(body);
    WrappedLines wrapped;
    for (int record = 0; record < count; ++record) {
        if (!read_data_record(screen, reader, wrapped)) return damaged_block;
    }
    wrapped.finish();

    for (const std::unique_ptr<field_rec>& field : screen.fields) {
        const bool ends_ring = field->scroll && field->number() >= field->scroll->ring_next->field->number();
        if (ends_ring) fld_mark_redisplay(field->first());
        fld_update_shift_indicators(*field);
    }
    return 0;
}

}  // namespace kov
