#include "kdb/scratch/sort_key.h"

#include <algorithm>
#include <bit>

namespace kov::kdb {
namespace {

constexpr uint32_t integer_sign = uint32_t{1} << 31;
constexpr uint64_t real_sign = uint64_t{1} << 63;

template <typename Bits>
void put(char*& bytes, Bits bits) {
    for (int shift = 8 * (sizeof bits - 1); shift >= 0; shift -= 8) *bytes++ = static_cast<char>(bits >> shift);
}

template <typename Bits>
Bits take(const char*& bytes) {
    Bits bits = 0;
    for (size_t i = 0; i < sizeof bits; ++i) bits = bits << 8 | static_cast<uint8_t>(*bytes++);
    return bits;
}

void put_integer(char*& bytes, int32_t number) { put(bytes, static_cast<uint32_t>(number) ^ integer_sign); }
int32_t take_integer(const char*& bytes) { return static_cast<int32_t>(take<uint32_t>(bytes) ^ integer_sign); }

void put_real(char*& bytes, double number) {
    const auto bits = std::bit_cast<uint64_t>(number == 0 ? 0.0 : number);
    put(bytes, bits & real_sign ? ~bits : bits | real_sign);
}

double take_real(const char*& bytes) {
    const auto bits = take<uint64_t>(bytes);
    return std::bit_cast<double>(bits & real_sign ? bits ^ real_sign : ~bits);
}

size_t value_size(const kdb_column_rec& column) {
    if (is_integer(column.type)) return sizeof(int32_t);
    if (is_real(column.type)) return sizeof(double);
    if (column.type == Type::datetime) return sizeof(DateTime);
    return column.type == Type::text ? static_cast<size_t>(column.length) : 0;
}

}  // namespace

size_t key_size_of(const kdb_column_rec& column) { return 1 + value_size(column); }

void write_key(char* bytes, const kdb_column_rec& column, const Value& value) {
    *bytes++ = !value.is_null();
    if (is_integer(value.type)) return put_integer(bytes, value.integer);
    if (is_real(value.type)) return put_real(bytes, value.real);
    if (const DateTime& date = value.date; value.type == Type::datetime) {
        for (const int32_t part : {date.year, date.month, date.day, date.hour, date.minute, date.second})
            put_integer(bytes, part);
        return;
    }
    std::fill(std::ranges::copy(value.text, bytes).out, bytes + value_size(column), '\0');
}

Value read_key(const char* bytes, const kdb_column_rec& column) {
    if (*bytes++ == 0) return {};
    if (is_integer(column.type)) return Value::of_integer(take_integer(bytes), column.type);
    if (is_real(column.type)) return Value::of_real(take_real(bytes), column.type);
    if (column.type == Type::text) return Value::of_text({bytes, std::find(bytes, bytes + column.length, '\0')});
    DateTime date;
    for (int32_t* const part : {&date.year, &date.month, &date.day, &date.hour, &date.minute, &date.second})
        *part = take_integer(bytes);
    return Value::of_date(date);
}

void invert_key(char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(~bytes[i]);
}

}  // namespace kov::kdb
