#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kov {

// What an attribute record is for. The record's type is declared by the area that uses it.
enum class AttrCode : std::uint16_t {
    px_record = 4,
    editor_state = 6,
    table_view_root = 7,
    saved_look = 8,
    menu = 9,
    wrap_lines = 13,
    grid = 14,
    chart = 15,
    stored_chart = 16,
    report = 17,
    popup_menu = 18,
    tab_control = 20,
    free_callbacks = 21,
    tab_card = 22,
    rectangle = 23,
    exported = 24,
    prop_value_array = 25,  // an object may carry several
    java_peer = 27,
    splitter = 30,
    pane_link = 31,
    zoom = 32,
    scroll = 257,
    xml_node = 260,
    option_menu_list = 262,
    object_ids = 265,
    tab_member = 266,
};

// Base of the records that other areas hang on an object, which then owns them. A derived type names its code:
//
//     struct grid_rec : attr_rec { static constexpr AttrCode code = AttrCode::grid; ... };
//
// Two types may share a code only if they never meet on the same kind of object.
struct attr_rec {
    virtual ~attr_rec() = default;
};

// The attribute records of one object, in the order they were attached. They keep their addresses while attached,
// and the newest is destroyed first.
class attr_block_rec {
public:
    struct Entry {
        AttrCode code;
        std::unique_ptr<attr_rec> record;
    };

    attr_block_rec() = default;
    attr_block_rec(const attr_block_rec&) = delete;
    attr_block_rec& operator=(const attr_block_rec&) = delete;
    ~attr_block_rec() { clear(); }

    attr_rec* find(AttrCode code) const {
        for (const Entry& entry : entries_) {
            if (entry.code == code) return entry.record.get();
        }
        return nullptr;
    }

    void insert(AttrCode code, std::unique_ptr<attr_rec> record) { entries_.push_back({code, std::move(record)}); }

    // Detaches the record and hands it over; null when it is not in the block.
    std::unique_ptr<attr_rec> remove(const attr_rec* record);

    void clear();

    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace kov
