// Values as keys of a hash, equal exactly where the comparison of the two values says they are.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "kdb/value.h"

namespace kov::kdb {

// Whether converting a value of type `from` to `to` can neither warn nor fail, whatever the value.
bool converts_quietly(Type from, Type to);
// Whether comparing values of these types can neither warn nor fail. Values of such types that compare equal are of
// one kind (numbers, texts or dates), and equality among them is transitive.
bool compares_quietly(Type a, Type b);

// Appends a key for the value, for a text `as_number` the key of the number it reads as; false when it equals nothing
// (NULL, a number that is no number, or a text that reads as none).
bool append_key(std::string& key, const Value& value, bool as_number = false);

// Numbered records by the hashes of their keys, added in the order of their numbers. Those that a key may find come in
// that order; the caller compares their keys.
class KeyIndex {
public:
    // What each record costs it.
    static constexpr size_t entry_size = 2 * sizeof(uint32_t);

    void add(std::string_view key, size_t number);
    // Makes the lookups that follow quicker. Lookups also do it when many records came since.
    void seal();
    // Whether `is_it` holds for one of the numbers that the key may find, tried in their order.
    template <typename Predicate>
    bool any_of(std::string_view key, Predicate is_it) {
        if (rest_is_long()) seal();
        const uint32_t hash = hash_of(key);
        for (const Entry& entry : sorted_range(hash)) {
            if (is_it(entry.number)) return true;
        }
        for (size_t i = sorted_; i < entries_.size(); ++i) {
            if (entries_[i].hash == hash && is_it(entries_[i].number)) return true;
        }
        return false;
    }

private:
    struct Entry {
        auto operator<=>(const Entry&) const = default;

        uint32_t hash;
        uint32_t number;
    };

    static uint32_t hash_of(std::string_view key);
    bool rest_is_long() const;
    std::span<const Entry> sorted_range(uint32_t hash) const;

    std::vector<Entry> entries_;
    size_t sorted_ = 0;  // those before are in order; the rest, fewer, are searched one by one
};

}  // namespace kov::kdb
