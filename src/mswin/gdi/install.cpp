#include "mswin/gdi/install.h"

#include <kov/common_dialogs.h>

#include "kpl/functions/rows.h"
#include "mswin/dialogs/file_dialogs.h"
#include "mswin/gdi/colors.h"
#include "mswin/gdi/cursors.h"
#include "mswin/gdi/fonts.h"
#include "mswin/pictures/picture_files.h"
#include "objects/fonts.h"
#include "px/handler_table.h"
#include "px/setup.h"

namespace kov {
namespace {

void mw_app_font_cell(PixelSize& cell) {
    const FontMetrics metrics = mw_default_font().metrics();
    cell = {metrics.average_width, metrics.height};
}

void mw_basic_colors(BasicColors& colors) {
    constexpr int to_sixteen_bits = 256;
    for (size_t index = 0; index < colors.size(); ++index) {
        if (const std::optional<Rgb> color = mw_color_from_rgb_text(px_globals().base_colors[index])) {
            colors[index] = {red_of(*color) * to_sixteen_bits, green_of(*color) * to_sixteen_bits,
                             blue_of(*color) * to_sixteen_bits};
        }
    }
}

// KPL's prototype has two more arguments, which mean nothing.
void print_screen_for_kpl(int what, int dialog, int /*unused*/, int /*unused*/) { sm_mw_PrintScreen(what, dialog); }

}  // namespace

void mw_gdi_start() {
    mw_picture_library_open();
    install_kpl_functions({
        KPL_FUNCTION(sm_filetypes, "(s,s)"),
        kpl_function("sm_mw_PrintScreen(i,i,i,i)", print_screen_for_kpl),
    });
}

void mw_gdi_shut_down() {
    mw_gdi_cache_free();
    mw_palette_free();
    mw_picture_library_close();
}

void mw_gdi_add_handlers(HandlerTable& table) {
    table.on<[] { mw_set_default_font({}); }>(PX_OP_APP_FONT);
    table.on<mw_app_font_cell>(PX_OP_FONT_CELL);
    table.on<mw_font_enumerate>(PX_OP_FONT_ENUMERATE);
    table.on<mw_font_normalise>(PX_OP_FONT_NORMALISE);
    table.on<mw_basic_colors>(PX_OP_BASIC_COLORS);
    table.on<[](const char* text) { return text && mw_color_of_text(text); }>(PX_OP_COLOR_TEXT_VALID);
    table.on<mw_busy_cursor>(PX_OP_BUSY_CURSOR);
    table.on<mw_help_cursor>(PX_OP_HELP_CURSOR);
    table.on<mw_file_dialog>(PX_OP_FILE_DIALOG);
    table.on<mw_folder_dialog>(PX_OP_FOLDER_DIALOG);
}

}  // namespace kov
