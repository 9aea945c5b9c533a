// The page layout: the same thirteen words in an invocation, a device, an output context and a metafile page.
#pragma once

#include <cstdint>
#include <string_view>

namespace kov {

struct rw_driver_descriptor;
struct rw_web_data_rec;

inline constexpr int32_t rw_unset = -1;

// Page geometry, line heights and positions are held in twips, 1/1440 inch, once converted.
inline constexpr int32_t rw_twips_per_inch = 1440;
// The character cell of a report, device or page that sets none, in twips: ten columns and six lines to the inch.
inline constexpr int32_t rw_default_char_width = rw_twips_per_inch / 10;
inline constexpr int32_t rw_default_line_height = rw_twips_per_inch / 6;
// The cell that a layout or an output item works with: its own character width or line height when that is set,
// else the default cell's. Only a positive length counts as set.
constexpr int32_t rw_char_width_or_default(int32_t char_width) {
    return char_width > 0 ? char_width : rw_default_char_width;
}
constexpr int32_t rw_line_height_or_default(int32_t line_height) {
    return line_height > 0 ? line_height : rw_default_line_height;
}

// Two bits per length in rw_page_spec::units, from bit 0 in the order of LayoutLength.
enum class LengthUnit : int32_t { none = 0, cells = 1, inches = 2, millimetres = 3 };
enum class LayoutLength : int { page_width, page_height, left, right, top, bottom };

enum class Orientation : int32_t { unset = -1, portrait = 0, landscape = 1 };
inline constexpr int32_t PV_RW_SIMPLEX = 1;
inline constexpr int32_t PV_RW_DUPLEX_HORIZONTAL = 2;
inline constexpr int32_t PV_RW_DUPLEX_VERTICAL = 3;

// Lengths are thousandths of their unit until rw_layout_to_twips, then twips; -1 is "not set". The descriptor and
// the web data belong to whoever holds the record that owns them (the invocation, the device, a metafile page);
// copies of a layout only point at them.
struct rw_page_spec {
    int32_t units = 0;
    int32_t orientation = rw_unset;
    int32_t duplex = rw_unset;
    int32_t page_width = rw_unset;
    int32_t page_height = rw_unset;
    int32_t left = rw_unset;
    int32_t right = rw_unset;
    int32_t top = rw_unset;
    int32_t bottom = rw_unset;
    int32_t char_width = rw_unset;
    int32_t line_height = rw_unset;
    rw_driver_descriptor* descriptor = nullptr;
    rw_web_data_rec* web = nullptr;

    int32_t& length(LayoutLength which);
    int32_t length(LayoutLength which) const;
    LengthUnit unit(LayoutLength which) const;
    void set_unit(LayoutLength which, LengthUnit unit);
    bool landscape() const { return orientation == static_cast<int32_t>(Orientation::landscape); }
    // The page height, or the page width in landscape; the printable length takes the top and bottom margins off.
    int32_t page_length() const;
    int32_t printable_length() const;
    // The page width, or the page height in landscape, less the left and right margins.
    int32_t printable_width() const;
};

// Stores orientation and duplex, and the texts that are given ("8.5 x 11 in", "80 x 66", "1in"). 1 when the
// page-size text is present but malformed; the size is then left as it was. A margin that does not parse is left.
int rw_layout_parse(rw_page_spec& layout, int32_t orientation, int32_t duplex, std::string_view page_size,
                    std::string_view left, std::string_view right, std::string_view top, std::string_view bottom);
// Converts every positive length to twips with the cell given and clears the unit bits.
void rw_layout_to_twips(rw_page_spec& layout, int32_t char_width, int32_t line_height);
void rw_layout_default_margins(rw_page_spec& layout, int32_t value, LengthUnit unit);
// One length text in twips, `base` being the cell's width or height for a length in cells; 0 when malformed.
int32_t rw_length_to_twips(std::string_view text, int32_t base);

struct rw_length {
    int32_t thousandths = 0;
    LengthUnit unit = LengthUnit::cells;
};
// "2.5", "1 in", "12mm", "3c"; the decimal character is the local one. False for anything else ("2cm").
bool rw_parse_length(std::string_view text, rw_length& length);

}  // namespace kov
