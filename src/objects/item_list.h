#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/item_codes.h"

namespace kov {

inline constexpr std::size_t item_header_size = 2;  // length byte, code byte
inline constexpr std::size_t max_item_data = 253;

// A view of one item. Any change of its list invalidates it.
struct item_rec {
    ItemCode code{};
    std::string_view data;  // the bytes after the header, with the terminator if the item is a text

    // The text that starts `offset` bytes into the data, without its terminator; empty beyond the data.
    std::string_view text(std::size_t offset = 0) const;
    // Numbers in the data; 0 beyond it.
    std::uint8_t byte(std::size_t offset) const {
        return offset < data.size() ? static_cast<std::uint8_t>(data[offset]) : 0;
    }
    std::uint16_t be16(std::size_t offset) const {
        return static_cast<std::uint16_t>(byte(offset) << 8 | byte(offset + 1));
    }
};

// The stored settings of an object: a run of items {length, code, data}, exactly as a screen file holds them. Items
// of one code may repeat, and some codes begin their data with a sub-code byte. The list is always well formed.
//
// Setters answer false, and change nothing, when the data does not fit an item. They may be given views of the list.
class ItemList {
public:
    class Iterator {
    public:
        explicit Iterator(const char* position) : position_(position) {}
        item_rec operator*() const {
            return {static_cast<ItemCode>(position_[1]), {position_ + item_header_size, size() - item_header_size}};
        }
        Iterator& operator++() {
            position_ += size();
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        std::size_t size() const { return static_cast<unsigned char>(*position_); }
        const char* position_;
    };

    ItemList() = default;
    ItemList(const ItemList& other) = default;
    ItemList& operator=(const ItemList& other);
    ~ItemList();

    Iterator begin() const { return Iterator(bytes_.data()); }
    Iterator end() const { return Iterator(bytes_.data() + bytes_.size()); }
    bool empty() const { return bytes_.empty(); }

    // The stored form, including the zero byte that ends it.
    std::string_view bytes() const { return {bytes_.c_str(), bytes_.size() + 1}; }
    // Takes the items of a stored form, which end at a zero length byte or with `bytes`. Answers the number of bytes
    // used (with the end byte, if there was one); nothing, leaving the list alone, when an item is malformed.
    std::optional<std::size_t> assign(std::string_view bytes);

    // The first item of a code.
    std::optional<item_rec> find(ItemCode code) const;
    bool has(ItemCode code) const { return find(code).has_value(); }
    // Its text; empty when there is no such item.
    std::string_view text(ItemCode code) const;
    // The texts of all items of a code, in order.
    std::vector<std::string_view> texts(ItemCode code) const;

    // These replace every item of the code. `set` stores the bytes as they are; the text forms add the terminator.
    bool set(ItemCode code, std::string_view data);
    bool set_text(ItemCode code, std::string_view text);
    bool set_texts(ItemCode code, const std::vector<std::string>& texts);
    // Replaces the text of the n-th item of the code (from 1), adding empty items before it as needed.
    bool set_nth_text(ItemCode code, int n, std::string_view text);

    bool append(ItemCode code, std::string_view data);
    bool append_text(ItemCode code, std::string_view text);
    // False when there was no item of the code.
    bool remove(ItemCode code);
    // Gives the items of one code another, in place.
    void recode(ItemCode from, ItemCode to);

    // Items with a sub-code. The data found and given excludes the sub-code byte.
    std::optional<item_rec> find_sub(ItemCode code, std::uint8_t sub_code) const;
    bool set_sub(ItemCode code, std::uint8_t sub_code, std::string_view data);
    bool set_sub_text(ItemCode code, std::uint8_t sub_code, std::string_view text);
    bool remove_sub(ItemCode code, std::uint8_t sub_code);

    // Moves on whenever a name item of any list comes or goes; name indexes are stamped with it.
    static std::uint64_t name_generation();

private:
    bool replace(ItemCode code, std::optional<std::uint8_t> sub_code, std::string_view run);

    std::string bytes_;
};

}  // namespace kov
