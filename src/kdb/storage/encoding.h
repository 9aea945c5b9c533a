// How numbers and values are stored: big-endian, as sign and magnitude.
#pragma once

#include <cstdint>

#include "kdb/value.h"

namespace kov::kdb {

inline constexpr int short_size = 2;
inline constexpr int long_size = 4;

// The lowest number has no magnitude that fits; it is stored as "minus zero".
template <int size>
int32_t decode_number(const char* bytes) {
    constexpr uint32_t sign = 1u << (8 * size - 1);
    uint32_t bits = 0;
    for (int i = 0; i < size; ++i) bits = bits << 8 | static_cast<uint8_t>(bytes[i]);
    if (bits < sign) return static_cast<int32_t>(bits);
    return static_cast<int32_t>(0u - (bits == sign ? sign : bits - sign));
}

template <int size>
void encode_number(char* bytes, int32_t number) {
    constexpr uint32_t sign = 1u << (8 * size - 1);
    uint32_t bits = number < 0 ? (0u - static_cast<uint32_t>(number)) | sign : static_cast<uint32_t>(number);
    for (int i = size - 1; i >= 0; --i, bits >>= 8) bytes[i] = static_cast<char>(bits);
}

template <int size>
std::string number_bytes(int32_t number) {
    std::string bytes(size, '\0');
    encode_number<size>(bytes.data(), number);
    return bytes;
}

inline int32_t decode_short(const char* bytes) { return decode_number<short_size>(bytes); }
inline int32_t decode_long(const char* bytes) { return decode_number<long_size>(bytes); }
inline std::string short_bytes(int32_t number) { return number_bytes<short_size>(number); }
inline std::string long_bytes(int32_t number) { return number_bytes<long_size>(number); }

// A column with its place in a row: the value's bytes, then the null indicator.
struct StoredColumn : kdb_column_rec {
    int offset = 0;
    int size = 0;
};

int storage_size(const kdb_column_rec& column);

// A text points into the row.
Value read_column(const char* row, const StoredColumn& column);
// Converts the value. Fails with kdb_null_not_allowed, or when it does not fit.
void write_column(char* row, const StoredColumn& column, const Value& value);

}  // namespace kov::kdb
