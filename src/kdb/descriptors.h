// Values and columns as they cross the call interface.
#pragma once

#include "kdb/value.h"

namespace kov::kdb {

// A text points into the caller's buffer.
Value value_of_item(const kdb_desc_item& item);
void store_in_item(const kdb_desc_item& item, const Value& value);

// A column whose type cannot be known yet is described as a text.
void describe_in_item(kdb_desc_item& item, const kdb_column_rec& column);

}  // namespace kov::kdb
