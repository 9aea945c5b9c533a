// The blocks of a screen file that make arrays scroll, synchronise them and fill them. Each reader takes the block's
// body and record count and works on the screen being read, which is current. 0; -1 for a damaged block; -5 when a
// scroll method cannot be installed.
#pragma once

#include <string_view>

namespace kov {

struct screen_rec;

int scr_read_shift_scroll_block(screen_rec& screen, std::string_view body, int count);
int scr_read_sync_block(screen_rec& screen, std::string_view body, int count);
int scr_read_initial_data_block(screen_rec& screen, std::string_view body, int count);

}  // namespace kov
