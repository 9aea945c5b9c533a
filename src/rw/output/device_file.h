// Device files: block files of kind 14 whose records give a character printer's sequences, page size and cell.
#pragma once

#include <string_view>

namespace kov {

struct rw_device_rec;

// The block tag of the blocks that hold device records.
inline constexpr int rw_device_record_tag = 1;
// Files of this version or older are refused.
inline constexpr int rw_device_oldest_refused_version = 1536;

namespace rw_device_tag {
inline constexpr int init = 1;
inline constexpr int reset = 2;
inline constexpr int spool = 3;
inline constexpr int page_lines = 4;
inline constexpr int page_columns = 5;
inline constexpr int feed_lines = 6;
inline constexpr int left_margin = 7;
inline constexpr int fixed_length = 8;
inline constexpr int variable_length = 9;
inline constexpr int procedure = 10;
inline constexpr int buffer_size = 11;
inline constexpr int font_name = 20;
inline constexpr int driver = 21;
inline constexpr int char_width = 22;
inline constexpr int line_height = 23;
inline constexpr int font_size = 24;
inline constexpr int printer = 25;
inline constexpr int landscape = 26;
inline constexpr int portrait = 27;
inline constexpr int attribute_first = 100;  // bold on, bold off, italic on, italic off, underline on, off
inline constexpr int attribute_last = 105;
inline constexpr int landscape_sequence = 106;
inline constexpr int portrait_sequence = 107;
inline constexpr int box_first = 200;  // box strings 1 to 12
inline constexpr int box_last = 211;
inline constexpr int font_start = 230;  // a font name, then its start sequence
inline constexpr int font_end = 231;    // a font name, then its end sequence
inline constexpr int no_grid = 232;
}  // namespace rw_device_tag

// True for the tags whose data is one counted string (and two for the font tags); false for integer tags.
constexpr bool rw_device_tag_is_text(int tag) {
    namespace t = rw_device_tag;
    return tag == t::init || tag == t::reset || tag == t::spool || tag == t::procedure || tag == t::font_name ||
           tag == t::driver || tag == t::printer || (tag >= t::attribute_first && tag <= t::portrait_sequence) ||
           (tag >= t::box_first && tag <= t::box_last) || tag == t::font_start || tag == t::font_end;
}
constexpr bool rw_device_tag_known(int tag) {
    namespace t = rw_device_tag;
    return rw_device_tag_is_text(tag) || (tag >= t::page_lines && tag <= t::buffer_size && tag != t::procedure) ||
           (tag >= t::char_width && tag <= t::font_size) || tag == t::landscape || tag == t::portrait ||
           tag == t::no_grid;
}

// Reads the named device file into the device, raising 31, 4 or 8 when it cannot. False on failure.
bool rw_device_file_read(rw_device_rec& device, std::string_view name);
// The same over the bytes of a file, for tests and fuzzing.
bool rw_device_file_read_bytes(rw_device_rec& device, std::string_view bytes);

}  // namespace kov
