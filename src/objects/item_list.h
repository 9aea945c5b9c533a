#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "objects/item_codes.h"

namespace kov {

inline constexpr std::size_t item_header_size = 2;  // length byte, code byte
inline constexpr std::size_t max_item_data = 253;

// A view of one item. Any change of its list invalidates it.
struct object_rec;
class ItemList;

// One part of a rebuild: the items of `code` go, and `run` (well formed items, of any codes) is appended.
struct item_group_rec {
    ItemCode code{};
    const ItemList* run = nullptr;  // nothing to append when null
};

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

    // Whether `scr_item_scan` finds an item of the code.
    bool has(ItemCode code) const;
    // Its text; empty when there is no such item.
    std::string_view text(ItemCode code) const;
    // The texts of all items of a code, in order.
    std::vector<std::string_view> texts(ItemCode code) const;

    // Replaces every item of the code by one text item for each text.
    bool set_texts(ItemCode code, const std::vector<std::string>& texts);
    bool append(ItemCode code, std::string_view data);
    bool append_text(ItemCode code, std::string_view text);
    // Gives the items of one code another, in place.
    void recode(ItemCode from, ItemCode to);

    // The text form of `scr_item_set_sub`.
    bool set_sub_text(ItemCode code, std::uint8_t sub_code, std::string_view text);

    // Moves on whenever a name item of any list comes or goes; name indexes are stamped with it.
    static std::uint64_t name_generation() { return names_changed_; }

private:
    friend bool scr_item_set_sub(ItemList&, ItemCode, std::uint8_t, std::optional<std::string_view>);
    friend std::string_view scr_item_list(const ItemList&);
    friend std::optional<std::size_t> scr_item_list_set(ItemList&, std::string_view);
    friend std::optional<std::span<char>> scr_item_get(object_rec&, ItemCode);
    friend bool scr_item_set(ItemList&, ItemCode, std::optional<std::string_view>);
    friend int scr_item_put(ItemList&, ItemCode, std::uint8_t, int, std::string_view);
    friend bool scr_item_list_rebuild(ItemList&, std::span<const item_group_rec>);

    bool replace(ItemCode code, std::optional<std::uint8_t> sub_code, std::string_view run);

    static inline std::uint64_t names_changed_ = 0;
    std::string bytes_;
};

// The first item of a code.
std::optional<item_rec> scr_item_scan(const ItemList& items, ItemCode code);

// Items with a sub-code: the first whose data begins with the sub-code byte. The data found excludes that byte.
std::optional<item_rec> scr_item_get_sub(const ItemList& items, ItemCode code, std::uint8_t sub_code);
// Replaces the items of the code and sub-code by one holding the data after the sub-code byte; no data removes them.
bool scr_item_set_sub(ItemList& items, ItemCode code, std::uint8_t sub_code, std::optional<std::string_view> data);

// Replaces every item of the code by one holding the data as it is; no data removes them.
bool scr_item_set(ItemList& items, ItemCode code, std::optional<std::string_view> data);
// The same with a text, to which the terminator is added.
bool scr_item_set_text(ItemList& items, ItemCode code, std::string_view text);
// Replaces the text of the n-th item of the code (from 1), adding empty items before it as needed.
bool scr_item_set_nth(ItemList& items, ItemCode code, int n, std::string_view text);

inline constexpr int item_put_too_long = -2;
// Stores a text as the item at a position (from 1) among the items of the code and sub-code, or after the last of
// them when there are fewer (at the end when there are none). Answers 0, `item_put_too_long` when the item would not
// fit, -1 for a position below 1.
int scr_item_put(ItemList& items, ItemCode code, std::uint8_t sub_code, int position, std::string_view text);

inline constexpr std::size_t max_rebuild_groups = 3;
// Takes out the items of each group's code, then appends the groups' runs in order. False, changing nothing, for more
// than `max_rebuild_groups` groups.
bool scr_item_list_rebuild(ItemList& items, std::span<const item_group_rec> groups);

// The stored form, including the zero byte that ends it; its length is `scr_item_list_length`.
std::string_view scr_item_list(const ItemList& items);
std::size_t scr_item_list_length(const ItemList& items);
// Takes the items of a stored form, which end at a zero length byte or with `bytes`. Answers the number of bytes used
// (with the end byte, if there was one); nothing, leaving the list alone, when an item is malformed.
std::optional<std::size_t> scr_item_list_set(ItemList& items, std::string_view bytes);

}  // namespace kov
