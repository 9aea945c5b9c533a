#include "dm/data/store_value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include <kov/fields.h>

#include "dm/data/binary_variables.h"
#include "dm/data/dates.h"
#include "dm/data/hex.h"
#include "dm/driver_calls.h"
#include "dm/engine.h"
#include "fields/bit_operations.h"
#include "fields/by_object_id.h"
#include "fields/numbers.h"
#include "fields/put.h"
#include "fields/text_edits.h"
#include "fields/validation.h"
#include "objects/field.h"
#include "objects/ids.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov {
namespace {

std::vector<ObjectOccurrence> to_validate;

constexpr int decimal_places = 10;

// As printf's "%.Nf" gives it, and as exactly, at a fraction of the cost.
std::string fixed_text(double value, int places) {
    std::array<char, std::numeric_limits<double>::max_exponent10 + decimal_places + 8> digits;
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, places);
    return error == std::errc() ? std::string(digits.data(), end)
                                : (places == 0 ? format_text("%.0f", value) : format_text("%.10f", value));
}

// Without trailing zeros or a trailing point.
std::string short_decimal(double value) {
    std::string text = fixed_text(value, decimal_places);
    if (text.find('.') == std::string::npos) return text;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

bool formats_numbers(const Target& target) {
    const bool has_places = target.type == DT_CURRENCY || target.type == FT_FLOAT || target.type == FT_DOUBLE;
    return has_places || target.has_amount_format || !target.number_format.empty();
}

bool is_integer_field(const Target& target) { return target.type >= FT_INT && target.type <= FT_LONG; }

template <typename Number>
void put_number_value(const Target& target, Number value) {
    if (formats_numbers(target)) {
        fld_put_ref_double(target.reference, value, target.number_format);
    } else if constexpr (std::is_integral_v<Number>) {
        dm_put_text(target.reference, std::to_string(value));
    } else {
        dm_put_text(target.reference, is_integer_field(target) ? fixed_text(value, 0) : short_decimal(value));
    }
}

template <typename Number>
void put_number(const Target& target, std::string_view bytes) {
    Number value{};
    if (bytes.size() < sizeof value) return;
    std::memcpy(&value, bytes.data(), sizeof value);
    put_number_value(target, value);
}

// An empty text is stored as a blank, which keeps it apart from NULL.
void put_text(const Target& target, std::string_view text) {
    if (target.right_justified) text = val_unjustify(text, false);  // blanks only
    if (target.reference.is_word_wrapped()) {
        dm_put_text(target.reference, text);
    } else if (target.type == DT_CURRENCY || (target.has_amount_format && Decimal::parse(text, '.'))) {
        fld_put_amount_ref(target.reference, text);
    } else {
        fld_put_ref(target.reference, text.empty() ? " " : text);
    }
}

// Whether a double holds the whole part exactly: every whole number up to 2^53 (9007199254740992) it does.
bool double_holds_whole(const Decimal& value) {
    static const std::string largest_exact = std::to_string(std::uint64_t{1} << std::numeric_limits<double>::digits);
    return value.whole.size() < largest_exact.size() ||
           (value.whole.size() == largest_exact.size() && value.whole <= largest_exact);
}

// A field that formats numbers as floating ones takes a decimal as the double nearest to it, and so does an integer
// field while a double holds its whole part, so that it rounds as it rounds the same value of a double column.
bool takes_decimal_as_double(const Target& target, const Decimal& value) {
    return formats_numbers(target) || (is_integer_field(target) && double_holds_whole(value));
}

// An exact decimal number that its source gave as its text keeps every digit where it lands as text, as an amount, or
// as a whole number too long for a double (rounded half away from zero, as amounts are); as text it is written as a
// double would be, without trailing zeros or point.
void put_decimal(const Target& target, std::string_view text) {
    if (std::optional<Decimal> value = Decimal::parse(text, '.')) {
        if (target.has_amount_format && target.number_format.empty()) {
            fld_put_amount_ref(target.reference, text);
            return;
        }
        if (!takes_decimal_as_double(target, *value)) {
            value->set_places(0, is_integer_field(target) ? 0 : std::numeric_limits<int>::max());
            dm_put_text(target.reference, value->text('.'));
            return;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) {
        put_number_value(target, value);
    } else {
        put_text(target, text);
    }
}

// The bytes of a value, without what the engine puts around those of a binary one.
int read_bytes(const Column& column, std::string_view value, std::string& bytes) {
    bytes = value;
    if (column.kind() != DM_TYPE_BINARY) return 0;

    const std::size_t prefix =
        std::min(bytes.size(), static_cast<std::size_t>(dm_current_engine->binary_prefix_length));
    dm_param_block& block = dm_parameters();
    block.value = static_cast<int>(bytes.size() - prefix);
    if (const int error = dm_call_driver_on(DM_OP_BINARY_FROM_NATIVE, bytes.data())) return error;
    bytes = bytes.substr(prefix, static_cast<std::size_t>(std::max(block.value, 0)));
    return 0;
}

int put_bytes(const Column& column, const Target& target, std::string_view value) {
    std::string bytes;
    if (const int error = read_bytes(column, value, bytes)) return error;
    put_text(target, target.type == FT_HEX ? dm_bytes_to_hex(bytes) : bytes.substr(0, bytes.find('\0')));
    return 0;
}

int put_money(const Target& target, std::string_view value) {
    std::string native(value);
    dm_param_block& block = dm_parameters();
    block.text = native.data();
    block.value = 0;
    if (const int error = dm_call_driver_on(DM_OP_MONEY_TO_TEXT, native.data())) return error;

    const OwnedBlock<char> allocated(block.value != 0 ? block.text : nullptr);
    fld_put_amount_ref(target.reference, text_view(block.text));
    return 0;
}

int put_date(const Target& target, std::string_view value) {
    std::string text;
    if (const int error = value.empty() ? 0 : dm_date_text(target.date_format, value, text)) return error;
    dm_put_text(target.reference, text);
    return 0;
}

int put_value(const Column& column, const Target& target, std::string_view value) {
    switch (column.kind()) {
        case DM_TYPE_INT:
        case DM_TYPE_LONG: put_number<std::int32_t>(target, value); return 0;
        case DM_TYPE_UNSIGNED: put_number<std::uint32_t>(target, value); return 0;
        case DM_TYPE_SHORT: put_number<std::int16_t>(target, value); return 0;
        case DM_TYPE_BYTE: put_number<std::uint8_t>(target, value); return 0;
        case DM_TYPE_FLOAT: put_number<float>(target, value); return 0;
        case DM_TYPE_DOUBLE: put_number<double>(target, value); return 0;
        case DM_TYPE_RAW:
        case DM_TYPE_BINARY: return put_bytes(column, target, value);
        case DM_TYPE_MONEY: return put_money(target, value);
        case DM_TYPE_DATE: return put_date(target, value);
        case DM_TYPE_BLOB: return 0;
        default: {
            const std::string_view text = value.substr(0, value.find('\0'));
            // A number given as its text.
            if ((column.described_type & DM_TYPE_MASK) == DM_TYPE_DOUBLE) {
                put_decimal(target, text);
            } else {
                put_text(target, text);
            }
            return 0;
        }
    }
}

void put_null(const reference_rec& target) {
    if (target.is_word_wrapped() && !target.slot) {
        fld_ww_replace_ref(target, {});
    } else {
        fld_put_ref(target, {});
    }
}

bool is_suppressed_repeat(const Column& column, Target& target, std::string_view value) {
    if (!(column.flags & DM_COLUMN_SUPPRESS_REPEATS)) return false;
    if (target.previous == value) return true;
    target.previous = value;
    return false;
}

void mark(const Target& target) {
    if (target.marks.set_valid) fld_bitop_ref(target.reference, BIT_SET, N_VALIDED);
    if (target.marks.validate) to_validate.push_back({obj_id_of(*target.reference.field), target.reference.occurrence});
}

int store_in_reference(const Column& column, Target& target, int occurrence, Cell cell) {
    if (target.keeps_occurrence ? occurrence != 1 : !ref_seek_occurrence(target.reference, occurrence)) return 0;
    const bool repeats = cell && is_suppressed_repeat(column, target, *cell);
    if (!cell || repeats) {
        put_null(target.reference);
    } else if (const int error = put_value(column, target, *cell)) {
        return error;
    }
    if (!repeats) mark(target);
    return 0;
}

int store_in_binary(const Column& column, BinaryVariable& variable, int occurrence, Cell cell) {
    if (!cell) {
        variable.erase(occurrence);
        return 0;
    }
    std::string bytes;
    if (const int error = read_bytes(column, *cell, bytes)) return error;
    return occurrence > variable.occurrences() || variable.assign(occurrence, bytes) ? 0 : SM_MALLOC;
}

}  // namespace

int dm_store_value(const Column& column, Target& target, int occurrence, Cell cell) {
    switch (target.kind) {
        case Target::Kind::reference: return store_in_reference(column, target, occurrence, cell);
        case Target::Kind::binary: return store_in_binary(column, *target.binary, occurrence, cell);
        default: return 0;
    }
}

bool dm_validate_stored() {
    const std::vector<ObjectOccurrence> stored = std::exchange(to_validate, {});
    for (const ObjectOccurrence occurrence : stored) {
        if (const auto field = ref_from_object_id(occurrence)) val_validate_ref(*field, K_USER);
    }
    return !stored.empty();
}

}  // namespace kov
