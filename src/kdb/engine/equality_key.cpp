#include "kdb/engine/equality_key.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace kov::kdb {
namespace {

template <typename Number>
void append_bytes(std::string& key, Number number) {
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    key.append(bytes, sizeof bytes);
}

}  // namespace

bool converts_quietly(Type from, Type to) {
    if (from == to || to == Type::text) return true;
    if (is_integer(to)) return is_integer(from);
    return is_real(to) && (is_integer(from) || is_real(from));
}

bool compares_quietly(Type a, Type b) {
    if (!is_value_type(a) || !is_value_type(b)) return true;  // the comparison is unknown before any conversion
    const Type type = a == b ? a : kdb_common_type(a, b);
    return is_value_type(type) && converts_quietly(a, type) && converts_quietly(b, type);
}

// Every number compares as a double would, since a 32-bit integer and a float are exact as doubles.
bool append_key(std::string& key, const Value& value, bool as_number) {
    if (is_integer(value.type) || is_real(value.type) || (as_number && value.type == Type::text)) {
        double number = is_integer(value.type) ? value.integer : value.real;
        if (value.type == Type::text && !scan_number(value.text, number)) return false;
        if (std::isnan(number)) return false;
        key += 'n';
        append_bytes(key, number == 0 ? 0.0 : number);
    } else if (value.type == Type::text) {
        key += 't';
        append_bytes(key, static_cast<uint32_t>(value.text.size()));
        key += value.text;
    } else if (value.type == Type::datetime) {
        key += 'd';
        for (const int32_t part :
             {value.date.year, value.date.month, value.date.day, value.date.hour, value.date.minute, value.date.second})
            append_bytes(key, part);
    } else {
        return false;
    }
    return true;
}

uint32_t KeyIndex::hash_of(std::string_view key) {
    const uint64_t hash = std::hash<std::string_view>{}(key);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

void KeyIndex::add(std::string_view key, size_t number) {
    entries_.push_back({hash_of(key), static_cast<uint32_t>(number)});
}

// The rest that lookups search one by one stays short, and each sorting grows the sorted part by an eighth at least.
// Records added with no lookup between them are sorted once.
bool KeyIndex::rest_is_long() const {
    constexpr size_t longest_short_rest = 32;
    return entries_.size() - sorted_ > std::max(sorted_ / 8, longest_short_rest);
}

// Only the rest is sorted; the sorted part is merged with it.
void KeyIndex::seal() {
    const auto rest = entries_.begin() + static_cast<std::ptrdiff_t>(sorted_);
    std::sort(rest, entries_.end());
    std::inplace_merge(entries_.begin(), rest, entries_.end());
    sorted_ = entries_.size();
}

std::span<const KeyIndex::Entry> KeyIndex::sorted_range(uint32_t hash) const {
    const auto sorted = std::span(entries_).first(sorted_);
    const auto [first, last] = std::ranges::equal_range(sorted, hash, {}, &Entry::hash);
    return {first, last};
}

}  // namespace kov::kdb
