#include "fields/put.h"

#include <algorithm>
#include <cmath>

#include <kov/fields.h>

#include "fields/amounts.h"
#include "fields/at_variables.h"
#include "fields/bit_operations.h"
#include "fields/edit_mask.h"
#include "fields/field_info.h"
#include "fields/local_data_blocks.h"
#include "fields/selection_groups.h"
#include "fields/text_edits.h"
#include "kpl/variable.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/wrap/wrap.h"
#include "objects/options.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "screen/cursor/shifting.h"

namespace kov {
namespace {

void put_slot(const reference_rec& reference, std::string_view text) {
    const bool right = reference.is_right_justified();
    *reference.slot = val_justify(text, reference.length, right);
    if (!reference.is_field()) return;

    const field_rec& field = *reference.field;
    if (field.first().bits.char_edit() == CharEdit::edit_mask) {
        *reference.slot = val_justify(val_mask_merge(field, val_mask_fit(field, text)), reference.length, right);
    }
    ref_apply_case_edit(field.first().bits, *reference.slot);
}

// The new item takes the place of the one that this occurrence of the group stood for.
int put_selection(const reference_rec& reference, std::string_view text) {
    group_rec& group = *reference.group;
    const auto item = trim(text).empty() ? 0 : parse_integer(text);
    if (!item || *item < 0 || *item > group.occurrence_total) return -1;

    const int replaced = leading_integer(ref_get_text(reference));
    if (replaced != 0 && replaced != *item) fld_group_select_item(group, replaced, false);
    return *item == 0 ? 0 : fld_group_select_item(group, *item, true);
}

int put_one(const reference_rec& reference, std::string_view text) {
    switch (reference.kind) {
        case RefKind::field:
            // An occurrence written is the array's own, even empty, and not one that only covers its rows.
            if (scroll_rec* scroll = reference.field ? reference.field->scroll : nullptr)
                scroll->asked_count = std::max(scroll->asked_count, reference.occurrence);
            if (reference.whole && reference.is_word_wrapped()) return fld_ww_replace_ref(reference, text);
            return fld_write_occurrence(reference, text);
        case RefKind::group: return put_selection(reference, text);
        case RefKind::variable:
            if (text.empty()) ref_clear_at_variable(*reference.variable);
            reference.variable->set_text(reference.occurrence, text);
            return 0;
        case RefKind::property: return prop_store(ref_property_address(reference), std::string(text)) == 0 ? 0 : -1;
        case RefKind::constant:
        case RefKind::none: break;
    }
    return -1;
}

bool has_substring(const reference_rec& reference) { return reference.substring_start > 0; }

// How many characters a write may bring: those of the substring that the reference names, if it names one.
int writable_length(const reference_rec& reference) {
    if (!has_substring(reference)) return reference.length;
    const int room = std::max(reference.length - reference.substring_start + 1, 0);
    return reference.substring_length < 0 ? room : std::min(room, reference.substring_length);
}

bool fits(const reference_rec& reference, std::string_view text) {
    return static_cast<int>(text.size()) <= writable_length(reference);
}

// The text of the occurrence once `part` is written into its substring, blank-filled; nothing when the substring lies
// beyond the target's length, or when nothing would change.
std::optional<std::string> with_substring(const reference_rec& reference, std::string_view part) {
    const int length = writable_length(reference);
    if (length == 0) return std::nullopt;
    part = part.substr(0, static_cast<std::size_t>(length));

    reference_rec whole = reference;
    whole.substring_start = 0;
    std::string text = ref_get_text(whole);
    const auto offset = static_cast<std::size_t>(reference.substring_start - 1);
    const auto count = static_cast<std::size_t>(length);
    if (text.size() < offset && part.empty()) return std::nullopt;
    if (reference.substring_length < 0 || text.size() < offset + count) {
        text.resize(offset, ' ');
        return text.append(part);
    }
    return text.replace(offset, count, count, ' ').replace(offset, part.size(), part);
}

// A write through a substring changes only that part of the occurrence.
int put_part(const reference_rec& reference, std::string_view text) {
    if (!has_substring(reference)) return put_one(reference, text);
    const std::optional<std::string> whole_text = with_substring(reference, text);
    if (!whole_text) return 0;
    reference_rec whole = reference;
    whole.substring_start = 0;
    return put_one(whole, *whole_text);
}

// Cutting a number would show another number.
int put_number(const reference_rec& reference, std::string_view text) {
    const bool must_fit = reference.is_field() && !reference.slot && !reference.is_word_wrapped();
    return must_fit && !fits(reference, trim(text)) ? -1 : fld_put_ref(reference, text);
}

int put_amount(const reference_rec& reference, const Decimal& value, std::string_view format) {
    const AmountEdit edit = val_amount_edit_parse(format);
    std::string text = val_format_amount(value, edit, reference.length);
    if (!fits(reference, text)) {
        AmountEdit bare = edit;
        bare.prefix.clear();
        bare.suffix.clear();
        bare.separator = 0;
        text = val_format_amount(value, bare, reference.length);
    }
    return put_number(reference, text.empty() ? " " : text);
}

// Gives up decimal places until the number fits.
std::string shortened(const reference_rec& reference, double value, std::string text) {
    const std::size_t point = text.find(rt_decimal_char());
    if (fits(reference, text) || point == std::string::npos) return text;
    return val_double_to_text(value, std::max(reference.length - static_cast<int>(point) - 1, 0));
}

int decimal_places(const reference_rec& reference) {
    const int precision = fld_ftype_ref(reference).precision;
    return precision > 0 ? precision : option(DECIMAL_PLACES);
}

int finish_wrapped_write(const reference_rec& reference, int result) {
    fld_bitop_ref(reference, BIT_SET, N_MDT);
    fld_bitop_ref(reference, BIT_CLR, N_VALIDED);
    return result;
}

bool can_write_wrapped(const reference_rec& reference) {
    return reference.is_word_wrapped() && !reference.screen()->has(ScreenFlag::ldb_read_only);
}

std::string with_case_edit(const reference_rec& reference, std::string_view text) {
    std::string edited(text);
    ref_apply_case_edit(reference.field->first().bits, edited);
    return edited;
}

}  // namespace

int fld_put_ref(const reference_rec& reference, std::string_view text) {
    if (reference.slot) {
        put_slot(reference, text);
        return 0;
    }
    if (!reference.names_several()) return put_part(reference, text);

    reference_rec target = reference;
    for (int done = reference.occurrence - 1; done < reference.last_occurrence; ++done) {
        if (!ref_seek_occurrence(target, done + 1) || put_part(target, text) != 0) return -1;
    }
    return 0;
}

bool fld_ref_fits(const reference_rec& reference, std::string_view text) {
    return (reference.whole && reference.is_word_wrapped()) || fits(reference, text);
}

int fld_put_ref_int(const reference_rec& reference, long long value) {
    return put_number(reference, std::to_string(value));
}

int fld_put_ref_double(const reference_rec& reference, double value, std::string_view format) {
    if (const char* amount_format = fld_amount_format(reference)) {
        if (!std::isfinite(value)) return -1;
        const auto formatted =
            format.empty() ? std::nullopt : Decimal::parse(val_double_to_text(value, format), rt_decimal_char());
        return put_amount(reference, formatted.value_or(Decimal::of(value)), amount_format);
    }
    const std::string text =
        format.empty() ? val_double_to_text(value, decimal_places(reference)) : val_double_to_text(value, format);
    if (fits(reference, text)) return fld_put_ref(reference, text);
    return put_number(reference, shortened(reference, value, std::string(trim(text))));
}

int fld_put_amount_ref(const reference_rec& reference, std::string_view text) {
    const char* format = fld_amount_format(reference);
    auto value = Decimal::parse(text, '.');
    if (!value) value = Decimal::parse(val_strip_amount(text, text_view(format)), rt_decimal_char());

    if (!format) return value ? put_number(reference, value->text(rt_decimal_char())) : fld_put_ref(reference, text);
    if (!value && !trim(text).empty()) return -1;
    if (!value && !val_amount_edit_parse(format).zero_if_blank) return fld_put_ref(reference, text);
    return put_amount(reference, value.value_or(Decimal{}), format);
}

int fld_put_field_occurrence(field_rec& field, int occurrence, std::string_view text) {
    const auto reference = ref_from_field(field, occurrence);
    return reference ? fld_put_ref(*reference, text) : -1;
}

void fld_store_current_field(bool stay_blank) {
    const element_rec* element = current_screen ? current_screen->current_element : nullptr;
    if (!element) return;
    const reference_rec reference = ref_from_element(*element);
    if (reference.is_word_wrapped()) {
        fld_ww_replace_ref(reference, {}, stay_blank);
        return;
    }

    // A right-justified text grows to the left, so that is where its end lies.
    std::string text = ref_fetch(reference).text;
    const int cursor = val_mask_cursor_offset(*element, inp_value_offset(*element->field));
    const bool keeps_punctuation = val_keeps_punctuation(element->bits);
    for (int i = 0; i < reference.length; ++i) {
        char& c = text[static_cast<std::size_t>(i)];
        const bool is_erased = stay_blank || (reference.is_right_justified() ? i <= cursor : i >= cursor);
        if (is_erased && !(keeps_punctuation && is_punctuation(c))) c = ' ';
    }
    if (!stay_blank && val_text_is_null(std::nullopt, text, element->bits)) text.clear();
    fld_put_ref(reference, text);
}

int fld_ww_length_ref(const reference_rec& reference) {
    return reference.is_word_wrapped() ? scrl_wrap_length(reference.field->first()) : -1;
}

std::optional<std::string> fld_ww_read_ref(const reference_rec& reference, int offset, int count) {
    if (!reference.is_word_wrapped() || offset < 0 || count < 0) return std::nullopt;
    return scrl_wrap_read(reference.field->first(), offset, count);
}

int fld_ww_write_ref(const reference_rec& reference, std::string_view text, int offset) {
    if (!can_write_wrapped(reference) || offset < 0) return -1;
    if (field_rec* entry = ldb_writable_entry(*reference.field))
        fld_ww_write_ref(*ref_from_field(*entry), text, offset);
    return finish_wrapped_write(reference,
                                scrl_wrap_write(reference.field->first(), with_case_edit(reference, text), offset));
}

int fld_ww_replace_ref(const reference_rec& reference, std::string_view text, bool stay_blank) {
    if (!can_write_wrapped(reference)) return -1;
    field_rec& field = *reference.field;
    const std::string contents =
        text.empty() && !stay_blank ? val_null_text(field).value_or("") : with_case_edit(reference, text);

    if (scrl_wrap_recreate_store(*field.scroll) != 0) return -1;
    const bool written = contents.empty() || scrl_wrap_write(field.first(), contents, 0) >= 0;
    if (field_rec* entry = ldb_writable_entry(field)) fld_put_ref(*ref_from_field(*entry), contents);
    return finish_wrapped_write(reference, written ? 0 : -1);
}

}  // namespace kov
