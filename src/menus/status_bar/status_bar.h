// The layout of the status line.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kov/status_bar.h>

#include "screen/messages/status_line.h"

namespace kov {

inline constexpr int sb_kind_count = SBS_SCROLL + 1;

struct sb_section_rec {
    int width = 0;  // -1 for the message area
    int kind = SBS_TEXT;
    std::optional<std::string> text;
    std::string format;  // of a clock or an elapsed time
    int end_column = 0;
    int64_t start_time = 0;  // of an elapsed time, in seconds of the system clock
};

struct sb_layout_rec {
    std::vector<sb_section_rec> sections;
    std::array<int, sb_kind_count> index_of_kind{};  // -1: none
    int width = 0;
};

// Makes the first layout when there is none, and fits the layout to the width of the display.
void menu_sb_start();
// Drops every layout, pushed ones too; the next menu_sb_start begins afresh.
void menu_sb_shut_down();
// Null before menu_sb_start. Valid until the layout is popped.
const sb_layout_rec* menu_sb_current();
// The index of the section of a kind; -1 when there is none.
int menu_sb_section_end(int kind);

struct SectionColumns {
    int first = 0;
    int last = 0;
};
std::optional<SectionColumns> menu_sb_section_range(int index);

// Writes `length` columns of a section from `offset` on. With offset 0 the text becomes the section's own.
void menu_sb_write(int index, int offset, int length, std::string_view text, StatusLayout layout = StatusLayout::plain);
// Makes the overlay indicator, if there is one, show the insert mode.
void menu_sb_refresh_overlay();

// Whether the current layout has a clock or an elapsed-time section.
bool menu_sb_shows_times();
// Writes the time into the clock and elapsed-time sections. Their timer does so every second while the key reader
// waits.
void menu_sb_show_times();
// Called after each change of the layout that leaves it with times, for a loop not the key reader's that keeps them
// going itself.
inline void (*menu_sb_times_added)() = nullptr;
// How long after `now`, a time since the epoch, the times shown are next to change: just past the turn of this second
// while that is still ahead, else just past the turn of the next, so that the second shown is the new one.
std::chrono::milliseconds menu_sb_until_times_change(std::chrono::milliseconds now);

}  // namespace kov
