// The interface's records of a field: one for the field as a whole, and one for each of its onscreen elements.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "objects/field.h"
#include "px/dispatch.h"
#include "px/fields/pending_changes.h"
#include "px/geometry.h"
#include "px/layout/auto_resize.h"
#include "px/settings/colors.h"
#include "px/settings/memo.h"

namespace kov {

struct px_array_rec;
struct px_form_rec;

// Which native control shows an element.
enum class px_widget_kind {
    by_element = 0,  // of an array only: each element decides
    check_box = 1,
    static_text = 2,
    list_box = 3,
    multiline_text = 4,
    option_menu = 5,
    push_button = 6,
    radio_button = 7,
    slider = 8,
    single_line_text = 9,
    toggle_button = 10,
    none = 11,
    drawn_button = 12,
    drawn_static_text = 13,
    combo_box = 14,
    grid_column = 15,
    activex = 20,
};

// One window shows every occurrence; it belongs to the first element, and the others have none.
constexpr bool px_kind_is_multi_occ(px_widget_kind kind) {
    return kind == px_widget_kind::list_box || kind == px_widget_kind::multiline_text ||
           kind == px_widget_kind::grid_column;
}

struct px_field_rec {
    element_rec& element() const;
    field_rec& field() const;
    px_form_rec& form() const;
    bool is_multi_occ() const { return px_kind_is_multi_occ(kind); }
    int kind_code() const { return static_cast<int>(kind); }

    WindowDataSlot wdata;
    px_array_rec* array = nullptr;
    int index = 0;  // of the element
    px_widget_kind kind = px_widget_kind::none;
    std::optional<px_color_rec> colors;
    std::unique_ptr<PendingFieldChanges> pending;
};

// The box drawn round a field.
struct px_field_box_rec {
    WindowDataSlot wdata;
    px_array_rec* owner = nullptr;
    LineStyle style = LineStyle::none;
    std::string title;
    PixelSize margins;
};

enum class ArrayFlag : std::uint32_t {
    shown = 0x4,  // its windows were made with the form, or have been shown since
    list_requested = 0x8,
    list_open = 0x10,
    list_filled = 0x20,
    range_known = 0x80,
    placed_by_setting = 0x100,
};

struct px_array_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::px_record;

    px_field_rec& first() { return fields.front(); }
    // The records that may have a window.
    std::span<px_field_rec> windows() { return std::span(fields).first(first().is_multi_occ() ? 1 : fields.size()); }
    bool is_grid_column() const { return kind == px_widget_kind::grid_column; }

    WindowDataSlot wdata;
    field_rec* field = nullptr;
    px_form_rec* form = nullptr;
    std::vector<px_field_rec> fields;  // never resized
    RowsHeldBack rows_held_back;
    std::unique_ptr<px_field_box_rec> field_box;
    px_widget_kind kind = px_widget_kind::by_element;
    px_widget_memo_rec memo;
    Flags<ArrayFlag> flags;
    int label_lines = 0;  // of a caption that runs over several lines, else 0

    PixelSize size;  // of one element; 0 where the settings give none
    PixelPoint position;
    PixelPoint cells;  // the column and line that `position` was made for
    int spacing = 0;
    // As the last layout left them.
    PixelRect base;
    int base_spacing = 0;

    std::vector<std::string> listed_choices;  // in the drop-down list, while `list_filled`

    int window_rows = 0;  // that a window of all occurrences will hold once the pending changes are applied
    int top = -1;         // the occurrences it shows, from 0, while `range_known`
    int count = 0;
};

inline field_rec& px_field_rec::field() const { return *array->field; }
inline px_form_rec& px_field_rec::form() const { return *array->form; }
// A field that has just lost elements keeps its records until it is rebuilt.
inline element_rec& px_field_rec::element() const {
    return field().elements[static_cast<std::size_t>(std::min(index, field().element_count() - 1))];
}

// Both are null while the field has no windows.
inline px_array_rec* px_array_of(const field_rec& field) { return attr_find<px_array_rec>(field); }
px_field_rec* px_field_rec_of_field(const element_rec* element);

px_widget_kind px_array_kind(const field_rec& field);

// The stored size of the element's window, with what is missing measured; nothing when that fails.
std::optional<PixelSize> px_field_get_size(px_field_rec& field);

// The window must stay hidden although the field is shown.
bool px_field_window_suppressed(const px_field_rec& field);
bool px_widget_has_scrollbar(const px_field_rec& field, Axis axis);

// The window system tells which occurrences a window shows, and that it no longer knows.
void px_occ_set_scroll(px_field_rec& field, int top, int count);
void px_occ_clear_scroll(px_field_rec& field);
// Scrolls the windows of all arrays that are synchronised with the field to a top occurrence, counted from 0.
void px_occ_scroll_to(px_field_rec& field, int top);

// Both have the window's state sent again at the next synchronisation, because the user changed it in the window.
void px_field_force_text(px_field_rec& field, int occurrence);
void px_field_force_select(px_field_rec& field, int occurrence);

}  // namespace kov
