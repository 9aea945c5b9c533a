// An output item: one positioned piece of a report line (a text, a box or line piece, a picture or a graph) as the
// engine builds it and the drivers receive it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "rw/output/temporary_file.h"
#include "rw/output/web_data.h"

namespace kov {

struct object_rec;
struct rw_picture_rec;

namespace rw_item_flag {
inline constexpr uint32_t header_only = 0x1;      // printed only while the page's header counter is non-zero
inline constexpr uint32_t suppressed = 0x2;       // not printed (a repeated value, or cut away)
inline constexpr uint32_t group_boundary = 0x8;   // a sign that a new row begins; carries no output
inline constexpr uint32_t running_header = 0x10;  // on a line's first item: a line of a running group header
inline constexpr uint32_t box = 0x20;             // a box or line piece
inline constexpr uint32_t text = 0x40;
inline constexpr uint32_t picture = 0x80;
inline constexpr uint32_t graph = 0x100;          // a graph, handed over as a file
inline constexpr uint32_t continuation = 0x4000;  // a further line of a word-wrapped field
inline constexpr uint32_t kind_mask = 0x1E0;
}  // namespace rw_item_flag

enum class Placement : int32_t { fixed = 0, float_left = 1, float_right = 2, centred = 3, float_right_too = 4 };

// Style word of a text: bits 0-1 weight (1 bold), 2-3 slant (1 italic), 4-5 underline (1 underlined). A negative
// word is hidden text, which no driver prints. Bits 30 and 31 belong to proportional placement.
namespace rw_style {
inline constexpr int32_t bold = 0x1;
inline constexpr int32_t italic = 0x4;
inline constexpr int32_t underline = 0x10;
inline constexpr int32_t weight_mask = 0x3;
inline constexpr int32_t slant_mask = 0xC;
inline constexpr int32_t underline_mask = 0x30;
}  // namespace rw_style

// What the engine knows of an element that the XML driver writes: a report node, a field, a picture or a box.
// Owned by the engine for the run; items and structure events only point at it.
struct rw_xml_info {
    std::string tag;
    object_rec* attributes = nullptr;  // whose XML attributes the start tag carries, read as its properties
    std::string attribute_text;        // or the start tag's attributes themselves, for a report node
    std::vector<std::string> prefix;   // markup written before the element, one text a line
    std::vector<std::string> suffix;   // and after it
};

struct rw_text_data {
    std::string text;
    std::string font;                  // a font name of the colour map, or empty
    int32_t style = 0;                 // rw_style bits
    int32_t height = 0;                // in twips; 0 for the device's size
    std::array<uint8_t, 8> colours{};  // foreground then background, as rw_colour bytes
    // XML: the element the text stands in and its field occurrence. A word-wrapped field is written once, whole,
    // from the item that shows its first line; the others carry no element.
    int32_t occurrence = 0;
    bool word_wrapped = false;
    std::string whole_text;
};

// Box and line pieces: 3 horizontal; 4, 10 and 11 vertical; 6 to 9 the corners of a box (7 opens and 8 closes an
// XML element).
namespace rw_line_kind {
inline constexpr int32_t horizontal = 3;
inline constexpr int32_t vertical = 4;
inline constexpr int32_t top_right = 6;
inline constexpr int32_t top_left = 7;
inline constexpr int32_t bottom_right = 8;
inline constexpr int32_t bottom_left = 9;
inline constexpr int32_t vertical_left = 10;
inline constexpr int32_t vertical_right = 11;
}  // namespace rw_line_kind

struct rw_line_data {
    int32_t kind = 0;
    int32_t width = 0;
};

struct rw_picture_data {
    std::string name;                         // the picture file the object names
    std::shared_ptr<rw_picture_rec> picture;  // decoded; none when it could not be read
};

struct rw_file_data {
    rw_temp_file chart;  // the graph's chart file; gone with the item unless a driver or presenter takes it
    int32_t size = 0;
};

using rw_item_data = std::variant<std::monostate, rw_text_data, rw_line_data, rw_picture_data, rw_file_data>;

// Geometry: x, y, width and height are hundredths of a cell; column and widths are cells, the cell in twips.
struct rw_output_item {
    uint32_t flags = 0;
    Placement placement = Placement::fixed;
    int32_t column = 0;
    int32_t column_shift = 0;
    int32_t width_chars = 0;
    int32_t printed_width = 0;
    int32_t char_width = 0;
    int32_t line_height = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    rw_item_data data;
    std::unique_ptr<rw_web_data_rec> web;
    const rw_xml_info* xml = nullptr;

    bool has(uint32_t flag) const { return (flags & flag) != 0; }
    uint32_t kind() const { return flags & rw_item_flag::kind_mask; }
    rw_text_data* text() { return std::get_if<rw_text_data>(&data); }
    const rw_text_data* text() const { return std::get_if<rw_text_data>(&data); }
    const rw_line_data* line() const { return std::get_if<rw_line_data>(&data); }
    const rw_picture_data* picture() const { return std::get_if<rw_picture_data>(&data); }
    rw_file_data* file() { return std::get_if<rw_file_data>(&data); }
    const rw_file_data* file() const { return std::get_if<rw_file_data>(&data); }
    bool has_data() const { return !std::holds_alternative<std::monostate>(data); }
};

using rw_item_ptr = std::unique_ptr<rw_output_item>;

// One finished line of items as the pager hands it to the device.
struct rw_buffered_line {
    std::vector<rw_item_ptr> items;
    int32_t height = 0;         // twips
    int32_t indent = 0;         // twips
    int32_t justification = 0;  // rw_justify
};

namespace rw_justify {
inline constexpr int32_t none = 0;
inline constexpr int32_t centre = 1;
inline constexpr int32_t left = 2;
inline constexpr int32_t right = 3;
}  // namespace rw_justify

}  // namespace kov
