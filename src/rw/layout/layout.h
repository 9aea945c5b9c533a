// A report screen's widgets compiled into items: positions in hundredths of a cell, sorted by line and column and
// indexed by line. Printing an area turns the items of its lines into output items.
#pragma once

#include <cstdint>
#include <vector>

#include "rw/layout/widget_settings.h"
#include "rw/output/output_item.h"

namespace kov {

struct element_rec;
struct field_rec;
struct object_rec;
struct screen_rec;

enum class LayoutKind : int32_t {
    field = 1,
    label = 2,
    horizontal = 3,
    vertical = 4,
    corner = 6,
    picture = 12,
    graph = 13,
};

struct rw_layout_item {
    int32_t flags = 0;  // rw_layout_flag
    LayoutKind kind = LayoutKind::field;
    int32_t x = 0;  // hundredths of a cell
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 100;
    object_rec* widget = nullptr;
    field_rec* field = nullptr;  // for a field element
    int32_t occurrence = 0;      // the occurrence the element shows, from 1
    int32_t line_kind = 0;       // rw_line_kind of a line piece
    rw_widget_settings settings;

    int32_t line() const { return y / 100; }
    int32_t column() const { return x / 100; }
    int32_t field_number() const;
};

namespace rw_layout_flag {
inline constexpr int32_t continuation = 0x1;
}

// The print limit of a line that prints whole.
inline constexpr int32_t rw_whole_line_limit = 0x7fff;

struct rw_layout {
    std::vector<rw_layout_item> items;
    std::vector<int32_t> first;  // the first item of each line, -1 for none
    std::vector<int32_t> last;
    int32_t lines() const { return static_cast<int32_t>(first.size()); }
    bool line_has_items(int32_t line) const { return line >= 0 && line < lines() && first[line] >= 0; }
};

// Compiles the screen's fields, labels, lines and boxes. Items on the line of an area divider are dropped.
std::unique_ptr<rw_layout> rw_layout_build(screen_rec& screen);

// The output item for a layout item, its text cut at `limit` columns; null for an item that prints nothing.
rw_item_ptr rw_layout_output_item(const rw_layout_item& item, int32_t limit);

}  // namespace kov
