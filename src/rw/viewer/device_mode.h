// What a printer's device mode holds of a page, and how a report's page layout maps onto it: paper codes of the
// window system, custom sizes in tenths of a millimetre, orientation, duplex and paper bins. The Windows printer
// driver copies these fields to and from the real record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rw/output/page_spec.h"

namespace kov {

namespace rw_dm_field {
inline constexpr uint32_t orientation = 0x1;
inline constexpr uint32_t paper_size = 0x2;
inline constexpr uint32_t paper_length = 0x4;
inline constexpr uint32_t paper_width = 0x8;
inline constexpr uint32_t copies = 0x100;
inline constexpr uint32_t default_source = 0x200;
inline constexpr uint32_t duplex = 0x1000;
}  // namespace rw_dm_field

inline constexpr int16_t rw_dm_portrait = 1;
inline constexpr int16_t rw_dm_landscape = 2;
inline constexpr int16_t rw_dm_simplex = 1;
inline constexpr int16_t rw_dm_vertical = 2;
inline constexpr int16_t rw_dm_horizontal = 3;

struct rw_device_mode {
    uint32_t fields = 0;
    int16_t orientation = rw_dm_portrait;
    int16_t paper_size = 0;    // a paper code; 0 for a custom size
    int16_t paper_length = 0;  // tenths of a millimetre
    int16_t paper_width = 0;
    int16_t copies = 1;
    int16_t default_source = 0;
    int16_t duplex = rw_dm_simplex;
};

struct rw_paper {
    const char* name;
    int16_t code;
};

// The papers in the order in which they are matched: the first of the same size wins.
const std::vector<rw_paper>& rw_paper_table();

// The paper text of a device mode: the table's name for its code, else its size as the printer gives it.
std::string rw_device_mode_paper_text(const rw_device_mode& mode);
// The table's code for a page of that size in twips, when one is within 5 twips.
std::optional<int16_t> rw_paper_code(int32_t width, int32_t height);

// Puts a page layout in twips into the device mode; answers the fields that changed.
uint32_t rw_layout_to_device_mode(const rw_page_spec& layout, rw_device_mode& mode);
// A report's duplex code (1 simplex, 2 horizontal, 3 vertical) as the device mode's, and back; other values none.
std::optional<int16_t> rw_duplex_to_device_mode(int32_t duplex);
int32_t rw_duplex_from_device_mode(const rw_device_mode& mode);
// The layout's unset orientation and duplex from the device mode, its unset size from the device mode's paper.
void rw_layout_defaults_from(rw_page_spec& layout, const rw_device_mode& mode);

// The bin whose name is `wanted` without regard to case (a name may begin with a blank); none when no bin is.
std::optional<size_t> rw_paper_bin(const std::vector<std::string>& names, std::string_view wanted);

// The character set of fonts for the system's code page.
int rw_charset_of_code_page(unsigned code_page);

}  // namespace kov
