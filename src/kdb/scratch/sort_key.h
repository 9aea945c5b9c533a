// Values as bytes that sort as the values do, NULL first, and from which the values can be had again.
#pragma once

#include "kdb/value.h"

namespace kov::kdb {

size_t key_size_of(const kdb_column_rec& column);

// The value is of the column's type, or null.
void write_key(char* bytes, const kdb_column_rec& column, const Value& value);
// A text points into the bytes.
Value read_key(const char* bytes, const kdb_column_rec& column);

// Reverses the order of such bytes, or restores it.
void invert_key(char* bytes, size_t size);

}  // namespace kov::kdb
