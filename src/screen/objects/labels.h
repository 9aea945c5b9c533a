// The text labels of a screen, kept in the order of line and column. The screen owns them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kov {

struct label_rec;
struct screen_rec;

// A new label with `text` cut or padded with blanks to `length`.
label_rec& scr_label_create(screen_rec& screen, int line, int column, int length, uint32_t attribute,
                            std::string_view text);

// A copy at the same place in `target`. It loses its name when that is in use there.
label_rec& scr_label_copy(screen_rec& target, const label_rec& label);

void scr_label_move(label_rec& label, int line, int column);
void scr_label_set_length(label_rec& label, int length);
void scr_label_free(label_rec& label);

// The last label that covers the cell and is not on a hidden tab card.
label_rec* scr_label_find(const screen_rec& screen, int line, int column);
label_rec* scr_label_by_name(std::string_view name, const screen_rec& screen);

// Paints a text on the current screen: into the fields and labels it meets, and as new labels between them. Without a
// text it paints blanks, leaves labels as they are and covers fields with a label that shows their text.
void scr_paint_text(int line, int column, int length, uint32_t attribute, std::optional<std::string_view> text);

}  // namespace kov
