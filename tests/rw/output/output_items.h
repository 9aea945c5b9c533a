// Output items as the report engine makes them, for tests and benchmarks that drive the output themselves: positions
// and sizes in hundredths of a cell, a cell being 100 wide and a line 100 high.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "rw/gui_hooks.h"
#include "rw/output/output_item.h"

namespace kov::test {

inline rw_item_ptr text_item(int column, std::string_view text, int32_t style = 0, std::string_view font = {}) {
    auto item = std::make_unique<rw_output_item>();
    item->flags = rw_item_flag::text;
    item->column = column;
    item->x = column * 100;
    item->width = static_cast<int32_t>(text.size()) * 100;
    item->width_chars = static_cast<int32_t>(text.size());
    item->printed_width = static_cast<int32_t>(text.size());
    item->data = rw_text_data{.text = std::string(text), .font = std::string(font), .style = style};
    return item;
}

inline rw_item_ptr line_item(int column, int32_t kind, int length = 1) {
    auto item = std::make_unique<rw_output_item>();
    item->flags = rw_item_flag::box;
    item->column = column;
    item->x = column * 100;
    item->width = length * 100;
    item->width_chars = length;
    item->printed_width = length;
    item->data = rw_line_data{.kind = kind, .width = 1};
    return item;
}

// A picture `cells` wide and `lines` high, named as its widget names it.
inline rw_item_ptr picture_item(int column, int32_t cells, int32_t lines, std::string_view name,
                                std::shared_ptr<rw_picture_rec> picture) {
    auto item = std::make_unique<rw_output_item>();
    item->flags = rw_item_flag::picture;
    item->x = column * 100;
    item->width = cells * 100;
    item->height = lines * 100;
    item->printed_width = cells;
    item->data = rw_picture_data{.name = std::string(name), .picture = std::move(picture)};
    return item;
}

// A picture of `width` x `height` pixels in one colour, as 24-bit rows.
inline std::shared_ptr<rw_picture_rec> solid_picture(int32_t width, int32_t height, std::array<uint8_t, 3> rgb) {
    auto picture = std::make_shared<rw_picture_rec>();
    picture->width = width;
    picture->height = height;
    picture->bits = 24;
    picture->row_bytes = width * 3;
    for (int32_t i = 0; i < width * height; ++i) picture->rows.append({char(rgb[0]), char(rgb[1]), char(rgb[2])});
    return picture;
}

}  // namespace kov::test
