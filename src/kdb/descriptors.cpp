#include "kdb/descriptors.h"

#include <algorithm>
#include <cstring>

#include "kdb/failure.h"
#include "runtime/text.h"

namespace kov::kdb {
namespace {

// The caller's buffers need not be aligned.
template <typename Held>
Held load(const kdb_desc_item& item) {
    Held held;
    std::memcpy(&held, item.data, sizeof held);
    return held;
}

template <typename Held>
void store(const kdb_desc_item& item, const Held& held) {
    std::memcpy(item.data, &held, std::min(sizeof held, static_cast<size_t>(item.length)));
}

DateTime date_of(const kdb_calendar_rec& calendar) {
    require(calendar.month < INT32_MAX, kdb_bad_datetime);
    return {calendar.year, calendar.month + 1, calendar.day, calendar.hour, calendar.minute, calendar.second};
}

kdb_calendar_rec calendar_of(const DateTime& date) {
    return {date.second, date.minute, date.hour, date.day, date.month - 1, date.year, 0, 0, -1};
}

}  // namespace

Value value_of_item(const kdb_desc_item& item) {
    if (!item.data || (item.indicator && *item.indicator == kdb_null_indicator)) return {};
    if (item.type == Type::text) return Value::of_text(static_cast<const char*>(item.data));
    if (item.length == 0) return {};
    switch (item.type) {
        case Type::smallint:
        case Type::integer: return Value::of_integer(load<int32_t>(item), item.type);
        case Type::real: return Value::of_real(load<float>(item), item.type);
        case Type::double_real: return Value::of_real(load<double>(item));
        case Type::datetime: return Value::of_date(date_of(load<kdb_calendar_rec>(item)));
        default: fail(kdb_type_mismatch);
    }
}

void store_in_item(const kdb_desc_item& item, const Value& given) {
    if (item.indicator) *item.indicator = given.is_null() ? kdb_null_indicator : 0;
    if (!item.data || item.length <= 0) return;
    const auto length = static_cast<size_t>(item.length);
    std::memset(item.data, 0, length);
    std::string buffer;
    const Value value = kdb_value_convert(given, item.type, buffer);
    switch (value.type) {
        case Type::smallint:
        case Type::integer: return store(item, value.integer);
        case Type::real: return store(item, static_cast<float>(value.real));
        case Type::double_real: return store(item, value.real);
        case Type::datetime: return store(item, calendar_of(value.date));
        case Type::text: copy_text({static_cast<char*>(item.data), length + 1}, value.text); return;
        default: return;
    }
}

void describe_in_item(kdb_desc_item& item, const kdb_column_rec& column) {
    copy_text(item.name, column.name);
    item.type = is_value_type(column.type) ? column.type : Type::text;
    item.length = static_cast<int16_t>(std::min<int>(column.length, INT16_MAX));
}

}  // namespace kov::kdb
