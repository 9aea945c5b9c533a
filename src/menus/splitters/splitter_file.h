// The splitter blocks of a screen file.
#pragma once

#include <string_view>

namespace kov {

struct KFILE;
struct screen_rec;

inline constexpr int splitter_block_tag = 41;

// Gives the screen an empty splitter list, as the header of a split screen's file asks.
void splitter_begin_screen(screen_rec& screen);

// One block; skipped while there is no splitter hook. 0, or -1 when it is damaged.
int splitter_read_block(screen_rec& screen, int subtag, std::string_view body);

// 0 or -1.
int splitter_write_blocks(KFILE& stream, const screen_rec& screen);

}  // namespace kov
