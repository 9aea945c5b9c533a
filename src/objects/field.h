#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "objects/display_attribute.h"
#include "objects/element_bits.h"
#include "objects/object.h"
#include "runtime/flags.h"

namespace kov {

struct box_rec;
struct field_rec;
struct group_rec;
struct scroll_rec;
struct table_view_rec;

enum class WidgetKind : std::uint8_t {
    plain = 0,
    dynamic_label = 1,
    single_line_text = 2,
    multiline_text = 3,
    push_button = 4,
    toggle_button = 5,
    radio_button = 6,
    check_box = 7,
    option_menu = 8,
    list_box = 9,
    horizontal_scale = 10,
    vertical_scale = 11,
    combo_box = 12,
    chart = 13,
    tab_card = 15,
    activex = 20,
    link = 21,
};

// What of a field must be shown again.
enum class FieldChange : std::uint16_t {
    all_elements = 0x1,
    column_after = 0x2,  // for a grid member: the grid
    line_above = 0x4,
    last_line = 0x8,
    columns_around = 0x10,
    refresh_from_data = 0x20,
    anchor_set = 0x40,  // `selection_anchor` is valid
    compatible_selection = 0x80,
    shift_indicators = 0x100,
};

// One onscreen element of a field. Each has a field number of its own.
struct element_rec {
    bool is_first() const;
    int index() const;  // among the elements of its field, from 0

    std::uint8_t line = 0;
    std::uint8_t column = 0;
    DisplayAttribute attribute = 0;  // as shown now; the redisplay recomputes it
    std::string data;                // always `field->data_length()` bytes, padded with blanks
    ElementBits bits;
    std::int32_t field_number = 0;
    DisplayAttribute file_attribute = 0;  // as stored with the screen
    DisplayAttribute own_attribute = 0;   // given to the occurrence at run time; 0 when none
    field_rec* field = nullptr;
};

// The state of a field that holds more characters than it shows.
struct shift_rec {
    static constexpr std::uint8_t inside_bar = 0x1;  // in `flags`: the indicator is a bar below the field
    static constexpr std::uint8_t no_thumb = 255;
    // A stored screen keeps the full length in one byte; only the run-time makes longer fields.
    static constexpr int longest_stored = 255;

    std::uint16_t full_length = 0;
    std::uint16_t offset = 0;
    std::uint8_t increment = 0;  // 0: the field does not shift
    std::uint8_t flags = 0;
    std::uint8_t thumb = 0;
    std::vector<std::uint8_t> indicators;  // one for each element
};

// A field or an array. Membership (of a group, a table view, a grid) is a pointer that is null when there is none.
struct field_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::field;
    explicit field_rec(screen_rec* screen = nullptr) : object_rec(object_kind, screen) {}

    element_rec& first() { return elements.front(); }
    const element_rec& first() const { return elements.front(); }
    int element_count() const { return static_cast<int>(elements.size()); }
    int number() const { return first().field_number; }
    int data_length() const { return shift ? shift->full_length : length; }
    bool is_hidden() const { return hidden != HiddenState::shown; }

    // Never empty. The screen's element table points into it, so whoever resizes it rebuilds the table.
    std::vector<element_rec> elements;
    std::uint8_t length = 0;  // onscreen
    WidgetKind widget_kind = WidgetKind::plain;
    HiddenState hidden = HiddenState::shown;
    Flags<FieldChange> changes;
    bool on_redisplay_list = false;     // listed in its screen's `redisplay_list`
    std::int16_t cursor_offset = 0;     // relative to the shift offset
    std::int32_t selection_anchor = 0;  // list boxes: the occurrence an extended selection starts from

    std::optional<shift_rec> shift;
    std::optional<std::uint8_t> list_box_type;  // seven bits, stored with the field
    scroll_rec* scroll = nullptr;               // the attribute record of a scrolling array
    group_rec* group = nullptr;
    std::int32_t group_share = 0;  // how many of the group's occurrences are this field's
    table_view_rec* table_view = nullptr;
    box_rec* grid = nullptr;

    // The local-data-block field of the same name, valid while the blocks' change count equals `ldb_change_count`.
    field_rec* ldb_entry = nullptr;
    std::int32_t ldb_change_count = 0;
};

inline bool element_rec::is_first() const { return this == field->elements.data(); }
inline int element_rec::index() const { return static_cast<int>(this - field->elements.data()); }

}  // namespace kov
