#include <algorithm>
#include <optional>
#include <string>

#include <kov/fields.h>
#include <kov/kpl.h>
#include <kov/messages.h>

#include "fields/dates.h"
#include "fields/field_info.h"
#include "fields/numbers.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "kpl/calc/evaluation.h"
#include "kpl/calc/numerals.h"
#include "kpl/language/cursor.h"
#include "objects/application.h"
#include "objects/options.h"
#include "objects/properties.h"
#include "runtime/boundary.h"
#include "runtime/text.h"

namespace kov {
namespace {

// No target holds more, so no width or precision need be greater.
constexpr int max_format_number = 255;

// Flags, a width and a precision, and nothing else.
bool is_number_format(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of("-+#0"), text.size()));
    const auto is_size = [](std::string_view digits) {
        return std::ranges::all_of(digits, is_digit) && leading_integer(digits) <= max_format_number;
    };
    const std::size_t point = text.find('.');
    return is_size(text.substr(0, point)) && (point == std::string_view::npos || is_size(text.substr(point + 1)));
}

// Takes a format such as "%8.2" or "%t.2", and makes it one for fld_put_ref_double.
std::optional<std::string> scan_format(std::string_view& cursor) {
    const std::size_t start = cursor.starts_with("%t") ? 2 : 1;
    std::size_t end = start;
    while (end < cursor.size() && !is_space(cursor[end]) && !is_alpha(cursor[end])) ++end;
    if ((start > 1 && end == start) || !is_number_format(cursor.substr(start, end - start))) return std::nullopt;
    std::string format = std::string(cursor.substr(0, end)) + 'f';
    cursor.remove_prefix(end);
    return format;
}

// The target's text after `part` is written into its substring; nothing when that changes nothing.
std::optional<std::string> with_substring(const reference_rec& target, const calc_ref_rec& place,
                                          std::string_view part) {
    const auto offset = static_cast<std::size_t>(place.substring_start - 1);
    const auto capacity = static_cast<std::size_t>(target.length);
    if (place.substring_length == 0 || offset >= capacity) return std::nullopt;
    const std::size_t room = capacity - offset;
    const bool to_the_end = place.substring_length == calc_ref_rec::to_the_end;
    const std::size_t length = to_the_end ? room : std::min(room, static_cast<std::size_t>(place.substring_length));
    part = part.substr(0, length);

    reference_rec whole = target;
    whole.substring_start = 0;
    std::string text = ref_get_text(whole);
    if (text.size() < offset && part.empty()) return std::nullopt;
    if (to_the_end || text.size() < offset + length) {
        text.resize(offset, ' ');
        return text.append(part);
    }
    return text.replace(offset, length, length, ' ').replace(offset, part.size(), part);
}

// One assignment, whose target and value are the two operands on top of the stack.
class Assignment {
public:
    Assignment(Evaluation& evaluation, std::string_view format, const char* position)
        : evaluation_(evaluation),
          target_(evaluation.below_top()),
          source_(evaluation.top()),
          format_(format),
          position_(position) {}

    bool run() {
        if (!evaluation_.convert(source_, any_scalar)) return false;
        if (store_whole_number_in_variable()) return true;
        if (target_.record().has_substring() && !evaluation_.convert(source_, CalcType::string)) return false;

        const std::optional<reference_rec> target =
            ref_from_parse(target_.record(), evaluation_.place.occurrence, RefAccess::write);
        if (target && store(*target)) return true;
        const bool property_failed = target_.record().property_id != 0 && prop_last_error() != 0;
        return evaluation_.fail(property_failed ? prop_error_message(prop_last_error()) : SM_DESTINATION, position_);
    }

private:
    // What loops spend their time on. It stores what `store` would.
    bool store_whole_number_in_variable() {
        const calc_value_rec& value = source_.value;
        kpl_var_rec* const variable = target_.variable();
        if (!variable || variable->occurrences() > 1 || !format_.empty() || option(DECIMAL_PLACES) != natural_places) {
            return false;
        }
        const std::optional<std::int32_t> whole = value.type == CalcType::real      ? exact_integer(value.real)
                                                  : value.type == CalcType::integer ? std::optional(value.integer)
                                                                                    : std::nullopt;
        if (whole) variable->set_first_integer(*whole);
        return whole.has_value();
    }

    bool store(const reference_rec& target) {
        const calc_value_rec& value = source_.value;
        const CalcType kind = value.type == CalcType::field_text ? kind_of_field_text(value) : value.type;
        const bool is_text = kind == CalcType::field_text || kind == CalcType::string;
        const std::string_view date_format = fld_date_format(target);

        if (is_text && (format_.empty() || !date_format.empty())) return store_text(target);
        if (!date_format.empty()) return store_date(target, date_format);
        if (kind == CalcType::real || !format_.empty() || fld_amount_format(target) ||
            app_flag(AppFlag::kov70_clr_allprotect)) {
            return evaluation_.convert(source_, CalcType::real) && fld_put_ref_double(target, value.real, format_) == 0;
        }
        return evaluation_.convert(source_, CalcType::integer) && fld_put_ref_int(target, value.integer) == 0;
    }

    bool store_text(const reference_rec& target) {
        const calc_ref_rec& place = target_.record();
        const bool whole = !place.has_substring() ||
                           (place.substring_start == 1 && place.substring_length == calc_ref_rec::to_the_end);
        if (whole) return fld_put_ref(target, source_.value.text) == 0;
        const std::optional<std::string> text = with_substring(target, place, source_.value.text);
        return !text || fld_put_ref(target, *text) == 0;
    }

    bool store_date(const reference_rec& target, std::string_view date_format) {
        if (!evaluation_.convert(source_, CalcType::integer)) return false;
        const int day = source_.value.integer;
        if (day < 0 || day > last_day_number) return evaluation_.fail(SM_INVDATE, source_.position);
        return fld_put_ref(target, val_date_format(date_format, val_day_number_to_date(day))) == 0;
    }

    Evaluation& evaluation_;
    Operand& target_;
    Operand& source_;
    std::string_view format_;
    const char* position_;
};

// A check parses both sides and stores nothing.
bool run_statement(Evaluation& evaluation, std::string_view& cursor) {
    const char* const start = cursor.data();
    const std::optional<std::string> format = cursor.starts_with('%') ? scan_format(cursor) : std::string();
    if (!format) return evaluation.fail(SM_FORMAT, start);

    if (!evaluation.parse(cursor, ParseGoal::reference)) return false;
    if (!evaluation.top().is_reference()) return evaluation.fail(SM_DESTINATION, start);
    if (!skip_character(cursor, '=')) return evaluation.fail(SM_EQUALS, cursor.data());
    if (cursor.empty()) return evaluation.fail(SM_ORAND, cursor.data());
    if (!evaluation.parse(cursor, ParseGoal::value)) return false;
    if (!skip_character(cursor, ';') && !cursor.empty()) return evaluation.fail(SM_EXCESS, cursor.data());

    if (!evaluation.check_only && !Assignment(evaluation, *format, start).run()) return false;
    evaluation.pop();
    evaluation.pop();
    return true;
}

}  // namespace

CalcError calc_eval_into_field(std::string_view text, CalcPlace place, CalcCache* cache) {
    if (place.occurrence > 0 && sm_max_occur(place.field) <= 1) place.occurrence = 0;
    Evaluation evaluation(text, place, cache);
    skip_character(text, '\\');
    while (run_statement(evaluation, text) && !text.empty()) {
    }
    return evaluation.error();
}

CalcError calc_check_assignments(std::string_view text) {
    Evaluation evaluation(text, {});
    evaluation.check_only = true;
    skip_character(text, '\\');
    while (run_statement(evaluation, text) && !text.empty()) {
    }
    return evaluation.shape_unknown ? CalcError() : evaluation.error();
}

}  // namespace kov

int sm_calc(int field_number, int occurrence, const char* text) try {
    const std::string own_text(kov::text_view(text));  // It may lie in a buffer that the assignments reuse.
    return kov::calc_eval_into_field(own_text, {field_number, occurrence}) ? -1 : 0;
}
KOV_BOUNDARY(-1)
