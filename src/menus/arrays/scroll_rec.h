// The record that makes a field a scrolling array. The elements hold the occurrences they show; all others live in
// the item store. The arrays of a synchronised ring have the same number of elements and always move together.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <kov/scroll.h>

#include "objects/field.h"

namespace kov {

struct sync_group_rec;

inline constexpr int unlimited_occurrences = std::numeric_limits<std::int32_t>::max();

enum class ScrollFlag : std::uint8_t {
    inside_bar = 0x01,  // a scroll bar in the column after the array
    last_used_valid = 0x04,
    no_marks = 0x08,  // no scroll marks outside the array
    circular = 0x20,
};

enum class ScrollMark : std::uint8_t { above = 0x10, below = 0x20 };

// A scroll method with the state it made, which is freed with this object.
struct ItemStore {
    ItemStore(scroll_method_function function, void* function_state) : method(function), state(function_state) {}
    ItemStore(const ItemStore&) = delete;
    ItemStore& operator=(const ItemStore&) = delete;
    ~ItemStore();

    scroll_method_function method;
    void* state;
};

struct scroll_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::scroll;
    static constexpr std::uint8_t no_thumb = 255;

    // Alone in its ring and without a method. `scrl_make_scrolling` is the usual way to get one.
    explicit scroll_rec(field_rec& array);
    scroll_rec(const scroll_rec&) = delete;
    scroll_rec& operator=(const scroll_rec&) = delete;
    ~scroll_rec() override;  // leaves the ring

    int rows() const { return field->element_count(); }
    int last_shown() const { return first_shown + (rows() - 1); }
    bool is_wrapped() const { return attribute_template.has(ElementBit::word_wrap); }
    bool is_circular() const { return flags.has(ScrollFlag::circular); }

    field_rec* field;
    scroll_rec* ring_next = this;
    scroll_rec* ring_previous = this;  // so that an array leaves its ring at once, however large the ring
    sync_group_rec* sync_group = nullptr;
    std::shared_ptr<ItemStore> store;  // a zoom array shares that of the array it shows
    std::int32_t item_count = 0;       // at least `rows()` once a method is installed
    std::int32_t asked_count = 0;      // the last occurrence written or count set; the items beyond only cover rows
    std::int32_t last_used = 0;        // an upper bound (0: none) unless `last_used_valid` is set
    std::int32_t first_shown = 1;
    std::int32_t maximum = unlimited_occurrences;        // `asked_maximum`, or the rows while they are more
    std::int32_t asked_maximum = unlimited_occurrences;  // as the screen or the application set it
    ElementBits attribute_template;                      // the first element's bits when the method was installed
    Flags<ScrollFlag> flags;
    std::uint8_t page_step = 0;
    std::uint8_t thumb = 0;                // lines below the bar's first; `no_thumb` while it has no position
    std::vector<Flags<ScrollMark>> marks;  // one for each column of the field
    bool storing = false;                  // rows are being stored or loaded: a hook must not have them stored
};

// The arrays of a ring, from `start` on.
std::vector<scroll_rec*> scrl_ring(scroll_rec& start);
bool scrl_in_same_ring(const scroll_rec& one, const scroll_rec& other);
// Puts `scroll` into another ring, right after `predecessor`; or into a ring of its own.
void scrl_ring_join(scroll_rec& scroll, scroll_rec& predecessor);
void scrl_ring_leave(scroll_rec& scroll);

// Of a field number of the current screen; null when there is no such field or it does not scroll.
scroll_rec* scrl_get_scroll_record(int field_number);

// The row, from 1, that shows an occurrence: 0 when it is scrolled off, -1 when the field cannot have it.
inline int scrl_occurrence_to_row(int occurrence, const element_rec& element) {
    const field_rec& field = *element.field;
    if (occurrence < 1 || occurrence > (field.scroll ? field.scroll->maximum : field.element_count())) return -1;
    const int row = field.scroll ? occurrence - field.scroll->first_shown + 1 : occurrence;
    return row >= 1 && row <= field.element_count() ? row : 0;
}

// The element that shows an occurrence, or null.
inline element_rec* scrl_element_showing(field_rec& field, int occurrence) {
    const int row = scrl_occurrence_to_row(occurrence, field.first());
    return row > 0 ? &field.elements[static_cast<std::size_t>(row - 1)] : nullptr;
}

// The row an occurrence would have if the array had rows enough either way.
inline int scrl_occurrence_offset(int occurrence, const element_rec& element) {
    return element.field->scroll ? occurrence - element.field->scroll->first_shown + 1 : occurrence;
}

// A count of occurrences computed in 64 bits, cut to what a count can hold.
inline int saturated_count(std::int64_t count) {
    return static_cast<int>(std::clamp<std::int64_t>(count, -unlimited_occurrences, unlimited_occurrences));
}

}  // namespace kov
