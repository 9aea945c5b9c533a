// Styles and modalities: how a widget looks and whether it can be typed into in each transaction mode.
#pragma once

#include <string_view>

namespace kov {

struct field_rec;
struct table_view_rec;

// The styles of a mode on the menu bars and every widget of the current screen. 0, DM_TM_BAD_MODE or the first
// failing style function's result; 0 while styles are off.
int tm_apply_mode_styles(int mode);
// The styles of a mode on a table view's members, for `count` occurrences from `first` (0 and 0: the whole arrays).
int tm_apply_tv_styles(int mode, table_view_rec* view, int first, int count);
// The current mode's styles on the current menu bar.
int tm_apply_menu_styles();
// One widget's style for a mode, on one occurrence (0: the whole widget).
int tm_apply_widget_style(field_rec& field, int mode, int occurrence);
// Keeps the look that every base field of the current screen has before a transaction restyles it. 0 or SM_MALLOC.
int tm_save_field_looks();

// Reads a style file's bytes: 0, -1 for a head of neither kind or a damaged file (the tables stay as they were), or
// SM_MALLOC.
int tm_load_styles(std::string_view bytes);
// Switches styles on (off without a display), then looks for "styles.sty" in the open libraries and along the search
// path, and loads it when found.
int tm_load_style_file();

}  // namespace kov
