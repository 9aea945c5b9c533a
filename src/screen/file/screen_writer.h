#pragma once

namespace kov {

struct KFILE;
struct screen_rec;

// Writes a screen with its present data, which leaves its arrays scrolled to their start. 0; -1 when the stream fails
// or a number or text is too large for the format.
int scr_write_screen_file(screen_rec& screen, KFILE& stream);

}  // namespace kov
