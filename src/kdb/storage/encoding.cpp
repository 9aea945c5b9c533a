#include "kdb/storage/encoding.h"

#include <algorithm>
#include <cmath>

#include "kdb/failure.h"

namespace kov::kdb {
namespace {

constexpr int double_size = 10;
constexpr int datetime_size = 7;
constexpr int exponent_bias = 32768;
constexpr int mantissa_bits = 64;
constexpr uint64_t top_bit = uint64_t{1} << (mantissa_bits - 1);
constexpr int sign_bit = 0x80;       // of the first byte
constexpr int first_byte_shift = 9;  // the first byte holds the top 7 bits of the exponent, the second the next 8

// A sign bit, 16 bits of exponent, and the mantissa without its top bit, which is always set.
void encode_double(char* bytes, double number) {
    require(std::isfinite(number), kdb_out_of_range);
    if (number == 0) return;
    int exponent = 0;
    const auto mantissa = static_cast<uint64_t>(std::ldexp(std::frexp(std::abs(number), &exponent), mantissa_bits));
    exponent += exponent_bias;
    bytes[0] = static_cast<char>((number < 0 ? sign_bit : 0) | exponent >> first_byte_shift);
    bytes[1] = static_cast<char>(exponent >> 1);
    uint64_t rest = (mantissa & ~top_bit) | (exponent & 1 ? top_bit : 0);
    for (int i = double_size - 1; i >= 2; --i, rest >>= 8) bytes[i] = static_cast<char>(rest);
}

double decode_double(const char* stored) {
    const auto* const bytes = reinterpret_cast<const uint8_t*>(stored);
    uint64_t rest = 0;
    for (int i = 2; i < double_size; ++i) rest = rest << 8 | bytes[i];
    if (rest == 0 && bytes[0] == 0 && bytes[1] == 0) return 0;
    const int exponent = (bytes[0] & (sign_bit - 1)) << first_byte_shift | bytes[1] << 1 | (rest >= top_bit);
    const double magnitude = std::ldexp(static_cast<double>(rest | top_bit), exponent - exponent_bias - mantissa_bits);
    return bytes[0] & sign_bit ? -magnitude : magnitude;
}

bool fits_short(int32_t number) { return number >= INT16_MIN && number <= INT16_MAX; }

void encode_datetime(char* bytes, const DateTime& date) {
    require(fits_short(date.year), kdb_bad_datetime);
    encode_number<short_size>(bytes, date.year);
    bytes += short_size;
    for (const int32_t part : {date.month, date.day, date.hour, date.minute, date.second}) {
        require(part >= INT8_MIN && part <= INT8_MAX, kdb_bad_datetime);
        *bytes++ = static_cast<char>(part);
    }
}

DateTime decode_datetime(const char* bytes) {
    const auto* const parts = reinterpret_cast<const int8_t*>(bytes + short_size);
    return {decode_short(bytes), parts[0], parts[1], parts[2], parts[3], parts[4]};
}

}  // namespace

int storage_size(const kdb_column_rec& column) {
    switch (column.type) {
        case Type::smallint: return short_size;
        case Type::integer: return long_size;
        case Type::real:
        case Type::double_real: return double_size;
        case Type::datetime: return datetime_size;
        default: return column.length;
    }
}

Value read_column(const char* row, const StoredColumn& column) {
    const char* const bytes = row + column.offset;
    if (decode_short(bytes + column.size) == kdb_null_indicator) return {};
    switch (column.type) {
        case Type::smallint: return Value::of_integer(decode_short(bytes), Type::smallint);
        case Type::integer: return Value::of_integer(decode_long(bytes));
        case Type::double_real: return Value::of_real(decode_double(bytes));
        case Type::datetime: return Value::of_date(decode_datetime(bytes));
        case Type::text: return Value::of_text({bytes, std::find(bytes, bytes + column.size, '\0')});
        default: {
            std::string unused;
            return kdb_value_convert(Value::of_real(decode_double(bytes)), Type::real, unused);
        }
    }
}

void write_column(char* row, const StoredColumn& column, const Value& given) {
    std::string buffer;
    const Value value = kdb_stored_form(column, given, buffer);
    require(!value.is_null() || !column.not_null, kdb_null_not_allowed);
    char* const bytes = row + column.offset;
    std::fill_n(bytes, column.size, '\0');
    encode_number<short_size>(bytes + column.size, value.is_null() ? kdb_null_indicator : 0);
    switch (value.type) {
        case Type::smallint:
            require(fits_short(value.integer), kdb_out_of_range);
            return encode_number<short_size>(bytes, value.integer);
        case Type::integer: return encode_number<long_size>(bytes, value.integer);
        case Type::real:
        case Type::double_real: return encode_double(bytes, value.real);
        case Type::datetime: return encode_datetime(bytes, value.date);
        default: std::ranges::copy(value.text, bytes);
    }
}

}  // namespace kov::kdb
