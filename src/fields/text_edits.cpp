#include "fields/text_edits.h"

#include <algorithm>

#include <kov/characters.h>

#include "fields/dates.h"
#include "fields/edit_mask.h"
#include "fields/field_info.h"
#include "objects/field.h"
#include "runtime/text.h"

namespace kov {
namespace {

std::string_view without_blanks(std::string_view text) { return val_unjustify(val_unjustify(text, true), false); }

}  // namespace

std::string val_justify(std::string_view text, int length, bool right) {
    const auto size = static_cast<std::size_t>(std::max(length, 0));
    while (right && text.size() > size && text.front() == ' ') text.remove_prefix(1);
    text = text.substr(0, size);

    std::string padded(size, ' ');
    text.copy(padded.data() + (right ? size - text.size() : 0), text.size());
    return padded;
}

std::string_view val_unjustify(std::string_view text, bool right) {
    return right ? text.substr(std::min(text.find_first_not_of(' '), text.size()))
                 : text.substr(0, text.find_last_not_of(' ') + 1);
}

void ref_apply_case_edit(ElementBits bits, std::string& text) {
    if (bits.has(ElementBit::upper_case)) {
        text = to_upper(text);
    } else if (bits.has(ElementBit::lower_case)) {
        text = to_lower(text);
    }
}

bool val_keeps_punctuation(ElementBits bits) {
    const CharEdit edit = bits.char_edit();
    return edit == CharEdit::digits || edit == CharEdit::alpha || edit == CharEdit::alphanumeric;
}

std::optional<std::string> val_null_text(const field_rec& field) {
    const auto item = scr_item_scan(field.items, ItemCode::null_edit);
    if (!item) return std::nullopt;
    std::string text(without_blanks(val_mask_fit(field, item->text())));
    ref_apply_case_edit(field.first().bits, text);
    return text;
}

std::optional<std::string> val_null_text(const reference_rec& reference) {
    return reference.is_field() ? val_null_text(*reference.field) : std::nullopt;
}

bool val_text_is_null(const std::optional<std::string>& null_text, std::string_view text, ElementBits bits) {
    text = without_blanks(text);
    if (text.empty() || text == null_text) return true;
    return val_keeps_punctuation(bits) &&
           std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || is_punctuation(c); });
}

bool val_is_null_ref(const reference_rec& reference) {
    const auto null_text = val_null_text(reference);
    return null_text && without_blanks(ref_get_whole_text(reference)) == *null_text;
}

std::string val_cleared_text(const field_rec& field, std::string_view current) {
    if (const auto format = scr_item_scan(field.items, ItemCode::system_date_format)) {
        return val_mask_fit(field, val_date_format(format->text(), val_date_now()));
    }
    const auto null_text = val_null_text(field);
    if (null_text || !val_keeps_punctuation(field.first().bits)) return val_mask_fit(field, null_text.value_or(""));

    std::string separators = val_justify(current, fld_onscreen_length(field), false);
    std::replace_if(
        separators.begin(), separators.end(), [](char c) { return !is_punctuation(c); }, ' ');
    return separators;
}

std::string fld_translate_chars(std::string_view text) { return translate_text(XLATE_OUTPUT, text); }

}  // namespace kov
