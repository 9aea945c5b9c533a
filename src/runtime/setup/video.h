// The description of the terminal, from the video file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <kov/display_attributes.h>

#include "runtime/qz/stream.h"

namespace kov {

inline constexpr int border_style_count = 10;
// Passed on to a terminal that a file describes, whatever its attribute mask.
inline constexpr uint16_t loaded_extra_attributes = DIM | REVERSE;
inline constexpr int character_set_count = 7;

struct DisplayCharacter {
    uint8_t character_set = 0;
    uint8_t display_byte = 0;  // 0: the keyboard cannot deliver the character
};

struct AttributeMapping {
    uint16_t mask = 0;
    uint16_t value = 0;
};

// Every glyph text has exactly the length that its comment implies.
struct video_setup_rec {
    video_setup_rec();

    int lines = 25;
    int columns = 80;
    int reserved_lines = 0;  // below the screen
    int status_line = 0;     // 1-based position on the display; 0: the last line

    // The window area, with the status line after it. Follows from the above when a file is read.
    int last_line = 23;
    int width = 80;

    std::optional<std::array<DisplayCharacter, 256>> characters;
    std::array<uint16_t, character_set_count> character_set_attributes{};
    std::optional<std::array<uint8_t, 256>> translation;

    int key_timeout = 0;               // tenths of a second; 0: none
    int cursor_position_interval = 0;  // tenths of a second

    uint16_t attribute_mask = 0xFFFF;   // the attributes that the terminal can show
    uint16_t extra_attribute_mask = 0;  // loaded_extra_attributes once a file is loaded
    uint16_t border_mask = 0xFFFF;
    AttributeMapping emphasis{0xEFEE, 0x0084};
    AttributeMapping de_emphasis{0x2068, 0x1080};

    // Top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
    std::array<std::string, border_style_count> borders;
    std::array<uint16_t, border_style_count> border_attributes{};
    bool wide_borders = false;  // a border takes two columns on each side
    // Five pieces for grid frames, then the eight of a border.
    std::array<std::string, border_style_count> boxes;
    std::array<uint16_t, border_style_count> box_attributes{};

    // 1-3: horizontal start, end, both; 5-7: vertical; 0-2 and 4-6 also serve the shift and scroll indicators.
    std::string scroll_marks = " <>X ^vX";
    // Left end, right end, track, thumb; then top end, bottom end, track, thumb.
    std::string bar_set = "<>-#^v|#";
    std::string drop_down_marker = "v";
    std::string selected_marker = "X";
    std::string unselected_marker = " ";

    // Empty when the terminal lacks the operation.
    std::string bell;
    std::string clear_screen;
    bool can_write_last_cell = true;
    bool cursor_wraps = false;
    bool keeps_character_set = false;

    std::string mouse = "PX";  // the driver's name, then its start argument

    int soft_key_count = 0;
    int soft_key_width = 0;
    bool soft_keys_shown = false;
};

// The description in force; the defaults above until a file is read.
video_setup_rec& video_setup();

// Applies one setting of a video file: a text, or 16-bit big-endian numbers. False when the name is not known or the
// value does not suit it.
bool video_apply_setting(video_setup_rec& video, std::string_view name, std::string_view value);

// 0, or -1 when the stream is no sound video file; the description is then unchanged.
int video_file_read(KFILE& stream);

}  // namespace kov
