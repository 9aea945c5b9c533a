#include "fields/field_edits.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "fields/amounts.h"
#include "fields/char_filter.h"
#include "fields/dates.h"
#include "fields/edit_mask.h"
#include "fields/field_info.h"
#include "fields/patterns.h"
#include "fields/put.h"
#include "fields/text_edits.h"
#include "objects/field.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int modulus_10 = 10;
constexpr int modulus_11 = 11;

// Where a message box breaks a message's text; elsewhere it shows as a blank.
constexpr std::string_view line_break = "%N";

std::string text_of(int message) { return message == 0 ? std::string() : sm_msg_get(message); }

bool is_filled(const reference_rec& reference) {
    const std::string shown = val_mask_merge_ref(reference);
    for (int position = 0; position < static_cast<int>(shown.size()); ++position) {
        if (shown[static_cast<std::size_t>(position)] == ' ' && val_mask_slot(*reference.field, position) != 0)
            return false;
    }
    return true;
}

int pattern_refusal(const field_rec& field, std::string_view text) {
    const std::string_view pattern = field.items.text(ItemCode::field_pattern);
    const PatternMatch match = pattern.empty() ? PatternMatch::yes : val_match_pattern(pattern, text);
    return match == PatternMatch::yes ? 0 : match == PatternMatch::no ? SM_NO_PATTERN_MATCH : SM_BAD_PATTERN;
}

// Compares a value with a bound as dates, as numbers or else as texts.
bool is_before(const reference_rec& reference, std::string_view a, std::string_view b) {
    const std::string_view date_format = fld_date_format(reference);
    if (!date_format.empty()) {
        const auto first = val_date_parse(date_format, a);
        const auto second = val_date_parse(date_format, b);
        if (first && second) return *first < *second;
    }
    const auto as_number = [](std::string_view text) {
        const double value = val_scan_double(text);
        return trim(text).empty() ? std::optional(value) : std::nullopt;
    };
    const auto first = as_number(a);
    const auto second = as_number(b);
    return first && second ? *first < *second : a < b;
}

struct Range {
    std::string_view low, high;  // empty: no bound
};

// A field may have several ranges, its n-th minimum going with its n-th maximum.
std::vector<Range> ranges_of(const field_rec& field) {
    std::vector<std::string_view> lows = field.items.texts(ItemCode::minimum);
    std::vector<std::string_view> highs = field.items.texts(ItemCode::maximum);
    const std::size_t count = std::max(lows.size(), highs.size());
    lows.resize(count);
    highs.resize(count);
    std::vector<Range> ranges;
    for (std::size_t i = 0; i < count; ++i) ranges.push_back({lows[i], highs[i]});
    return ranges;
}

bool holds(const reference_rec& reference, const Range& range, std::string_view value) {
    const bool too_low = !range.low.empty() && is_before(reference, value, range.low);
    const bool too_high = !range.high.empty() && is_before(reference, range.high, value);
    return !too_low && !too_high;
}

bool is_in_range(const reference_rec& reference, std::string_view value) {
    const std::vector<Range> ranges = ranges_of(*reference.field);
    return ranges.empty() ||
           std::ranges::any_of(ranges, [&](const Range& range) { return holds(reference, range, value); });
}

using ShownBound = std::function<std::string(std::string_view)>;

std::string range_text(const reference_rec& reference, const Range& range, const ShownBound& shown) {
    if (range.low.empty()) return msg_format(SM_RANGE_AT_MOST, shown(range.high));
    if (range.high.empty()) return msg_format(SM_RANGE_AT_LEAST, shown(range.low));
    const bool single_value =
        !is_before(reference, range.low, range.high) && !is_before(reference, range.high, range.low);
    if (single_value) return shown(range.low);
    return msg_format(SM_RANGE_FROM_TO, shown(range.low), shown(range.high));
}

// Says which values the field takes, each bound as the field would show it: "It must be from 1 to 5, from 10 to 20
// or 30." The sentence starts a line of its own, so that a message box breaks the text between its two sentences.
std::string range_refusal(const reference_rec& reference, const ShownBound& shown) {
    std::vector<std::string> allowed;
    for (const Range& range : ranges_of(*reference.field)) allowed.push_back(range_text(reference, range, shown));
    std::string listed = allowed.front();
    for (std::size_t i = 1; i < allowed.size(); ++i)
        listed = msg_format(i + 1 == allowed.size() ? SM_RANGE_EITHER : SM_RANGE_ALSO, listed, allowed[i]);
    return text_of(SM_OUTRANGE).append(line_break).append(msg_format(SM_RANGE_MUST_BE, listed));
}

std::string as_written(std::string_view bound) { return std::string(trim(bound)); }

// A bound is read as the range check reads it; what the field's format cannot read is shown as written.
ShownBound date_bound(std::string_view format) {
    return [format](std::string_view bound) {
        const auto date = val_date_parse(format, bound);
        return date ? val_date_format(format, *date) : as_written(bound);
    };
}

ShownBound amount_bound(AmountEdit edit) {
    edit.blank_if_zero = false;  // a bound of zero is still told
    return [edit](std::string_view bound) {
        std::optional<Decimal> amount = Decimal::parse(trim(bound), '.');
        if (!amount) amount = Decimal::parse(trim(bound), rt_decimal_char());
        return amount ? as_written(val_format_amount(*amount, edit)) : as_written(bound);
    };
}

std::string edit_date(const reference_rec& reference, std::string_view text) {
    const std::string format(fld_date_format(reference));
    const auto date = val_date_parse(format, text);
    if (!date) return msg_format(SM_DATE_EXAMPLE, val_date_format(format, val_date_now()));

    const std::string formatted = val_date_format(format, *date);
    if (!is_in_range(reference, formatted)) return range_refusal(reference, date_bound(format));
    if (formatted != text && static_cast<int>(formatted.size()) <= reference.length) fld_put_ref(reference, formatted);
    return {};
}

std::string edit_amount(const reference_rec& reference, std::string_view text) {
    const AmountEdit edit = val_amount_edit_parse(fld_amount_format(reference));
    auto value = val_read_amount(text, edit);
    if (!value) return text_of(SM_BAD_AMOUNT);

    value->set_places(edit.least_places, edit.most_places, edit.rounding);
    const std::string number = value->text('.');
    if (!is_in_range(reference, number)) return range_refusal(reference, amount_bound(edit));
    if (val_format_amount(*value, edit, reference.length) == text) return {};
    return text_of(fld_put_amount_ref(reference, number) == 0 ? 0 : SM_AMOUNT_TOO_LONG);
}

int edit_empty(const reference_rec& reference, ElementBits bits) {
    if (bits.has(ElementBit::required)) return SM_RENTRY;
    const char* format = fld_amount_format(reference);
    if (format && val_amount_edit_parse(format).zero_if_blank) {
        fld_put_amount_ref(reference, "0");
    } else if (bits.has(ElementBit::modified) && val_null_text(reference) && !val_is_null_ref(reference)) {
        fld_put_ref(reference, {});
    }
    return 0;
}

}  // namespace

std::string val_apply_edits(const reference_rec& reference) {
    const field_rec& field = *reference.field;
    const ElementBits bits = ref_fetch(reference).bits;
    const std::string text = ref_get_whole_text(reference);
    if (val_text_is_null(val_null_text(field), text, bits)) return text_of(edit_empty(reference, bits));
    if (reference.is_word_wrapped()) return {};

    if (bits.has(ElementBit::must_fill) && !is_filled(reference)) return text_of(SM_MUST_FILL);
    if (const int message = val_filter_text(field, text)) return text_of(message);
    if (const int message = pattern_refusal(field, text)) return text_of(message);

    if (!fld_date_format(reference).empty()) return edit_date(reference, text);
    if (fld_amount_format(reference)) return edit_amount(reference, text);
    return is_in_range(reference, trim(text)) ? std::string() : range_refusal(reference, as_written);
}

int val_check_digit(std::string_view text, int modulus, int minimum_digits) {
    text = trim(text);
    std::vector<int> digits;  // from the check digit leftwards
    if (modulus == modulus_11 && !text.empty() && to_upper(text.back()) == 'X') digits.push_back(modulus_10);
    for (auto c = text.rbegin(); c != text.rend(); ++c) {
        if (is_digit(*c)) digits.push_back(*c - '0');
    }
    if (static_cast<int>(digits.size()) < std::max(minimum_digits, 1)) return SM_TOO_FEW_DIGITS;
    if (modulus != modulus_10 && modulus != modulus_11) return SM_CHECK_DIGIT;

    int sum = 0;
    for (int place = 0; const int digit : digits) {
        // Modulus 10 doubles every second digit and adds the digits of that; modulus 11 weighs each by its place.
        const int doubled = 2 * digit / modulus_10 + 2 * digit % modulus_10;
        sum += modulus == modulus_11 ? digit * (place % modulus_10 + 1) : place % 2 == 1 ? doubled : digit;
        sum %= modulus;
        ++place;
    }
    return sum == 0 ? 0 : SM_CHECK_DIGIT;
}

}  // namespace kov
