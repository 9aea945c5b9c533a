// A report screen's widgets compiled into items: positions in hundredths of a cell, sorted by line and column and
// indexed by line. Printing an area turns the items of its lines into output items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rw/layout/widget_settings.h"
#include "rw/output/output_item.h"

namespace kov {

struct element_rec;
struct field_rec;
struct object_rec;
class rw_picture_cache;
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
    std::shared_ptr<const rw_web_data_rec> web;  // the widget's web data, made once; null when empty
    const rw_xml_info* xml = nullptr;            // the widget's XML element, kept by its report screen

    int32_t line() const { return y / 100; }
    int32_t column() const { return x / 100; }
    bool continues() const { return (flags & 0x1) != 0; }
    // The field number of a field element; 0 for a continuation item and for other widgets.
    int32_t field_number() const;
    // How far the item reaches below its line (negative above it), in hundredths of a line. A continuation item
    // counts only when `extra_check` is set.
    int32_t overhang(bool extra_check) const;
};

namespace rw_layout_flag {
inline constexpr int32_t continuation = 0x1;        // a further line of an item taller than one line
inline constexpr int32_t xml_without_record = 0x2;  // XML output: the widget has no element, the item no object
inline constexpr int32_t xml_record = 0x4;          // XML output: the item carries its widget's element
}  // namespace rw_layout_flag

// The print limit of a line that prints whole.
inline constexpr int32_t rw_whole_line_limit = 0x7fff;

// An area divider as the layout places it: the screen line it stands on, and its extent in hundredths of a line.
struct rw_layout_divider {
    const object_rec* box = nullptr;
    int32_t line = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

struct rw_layout {
    std::vector<rw_layout_item> items;
    std::vector<rw_layout_divider> dividers;  // from the top down
    std::vector<int32_t> first;               // the first item of each line, -1 for none
    std::vector<int32_t> last;
    bool graphic = false;  // positions come from pixel geometry
    int32_t lines() const { return static_cast<int32_t>(first.size()); }
    bool line_has_items(int32_t line) const { return line >= 0 && line < lines() && first[line] >= 0; }
};

struct rw_layout_options {
    // Build in character cells even where the screen has pixel geometry.
    bool character_layout = false;
    // The screen was loaded for hypertext output, which shows pictures on character-cell screens too.
    bool hypertext = false;
};

// A screen has pixel geometry when its items 44 and 45 give a cell size in display units.
bool rw_screen_is_graphic(const screen_rec& screen);
// The whole text of a word-wrapped field.
std::string rw_wrapped_text(int32_t field_number);

// Compiles the screen's fields, labels, lines, boxes, pictures and graphs.
std::unique_ptr<rw_layout> rw_layout_build(screen_rec& screen, const rw_layout_options& options = {});

// Where picture items find their pictures, and whether the image readers go before the window system's picture
// layer (hypertext and document output).
struct rw_layout_pictures {
    rw_picture_cache* cache = nullptr;
    bool readers_first = false;
};

// The output item for a layout item, its text cut at `limit` columns; null for an item that prints nothing.
rw_item_ptr rw_layout_output_item(const rw_layout_item& item, int32_t limit, const rw_layout_pictures& pictures = {});

}  // namespace kov
