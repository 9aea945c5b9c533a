#include "screen/dialogs/dialog_window.h"

#include <algorithm>

#include <kov/screens.h>

#include "fields/put.h"
#include "menus/arrays/items.h"
#include "menus/menu/character_menus.h"
#include "objects/names.h"
#include "screen/display/display.h"
#include "screen/help/zoom.h"
#include "screen/properties/object_operations.h"
#include "screen/windows/open_options.h"
#include "screen/windows/viewport.h"
#include "screen/windows/window_stack.h"

namespace kov {

DialogWindow::DialogWindow(std::string_view name, std::optional<OpenPlace> place) : zoom_resumed_(scr_zoom_refresh()) {
    const ScopedValue internal(scr_internal_open, true);
    const ScopedValue own_options(win_open_options, {});
    open_result_ = win_open_by_name(name, place ? *place : win_cursor_position());
    if (open_result_ == 0) handle_ = current_screen->handle;
}

DialogWindow::~DialogWindow() {
    if (const screen_rec* window = screen()) {
        const ScopedValue internal(scr_internal_open, true);
        if (window != current_screen) win_select_screen(*window);
        sm_close_screen();
    }
    if (zoom_resumed_) scr_zoom_sync_cursor();
}

field_rec* DialogWindow::field(std::string_view name) const {
    const screen_rec* window = screen();
    return window ? fld_find_record_by_name(*window, name) : nullptr;
}

void DialogWindow::centre() const {
    screen_rec& window = *screen();
    win_set_viewport(window, {.line = std::max(display_state.usable_lines - window.lines, 0) / 2,
                              .column = std::max(display_state.columns - window.columns, 0) / 2});
}

int dialog_room_lines() { return display_state.usable_lines - menu_char_reserved_lines(); }

void dialog_fill_lines(field_rec& array, const std::vector<std::string_view>& lines, int rows) {
    const int count = static_cast<int>(lines.size());
    const int length = std::max(static_cast<int>(std::ranges::max(lines, {}, &std::string_view::size).size()), 1);
    obj_set_field_length(array, length, length);
    obj_set_element_count(array, rows);
    if (count > rows) scrl_make_scrolling(array, {.maximum = count, .page_step = rows});
    for (int index = 0; index < count; ++index) fld_put_field_occurrence(array, index + 1, lines[index]);
}

void dialog_place_field(field_rec& field, int line, int column) {
    obj_move_by(field, line - field.first().line, column - field.first().column);
}

Caption::Caption(std::string_view label) : text(label) {
    const size_t mark = text.find('&');
    if (mark == std::string::npos || mark + 1 == text.size()) return;
    text.erase(mark, 1);
    accelerator = mark;
}

void dialog_set_caption(field_rec& field, const Caption& caption) {
    fld_put_field_occurrence(field, 1, caption.text);
    if (caption.accelerator)
        scr_item_set(field.items, ItemCode::mnemonic, std::string(1, static_cast<char>(*caption.accelerator)));
}

}  // namespace kov
