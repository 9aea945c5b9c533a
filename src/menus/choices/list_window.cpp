#include "menus/choices/list_window.h"

#include <algorithm>
#include <utility>

#include <kov/cursor.h>

#include "fields/reference.h"
#include "kpl/functions/registry.h"
#include "screen/cursor/current_field.h"
#include "screen/display/display.h"
#include "screen/keys/key_options.h"
#include "screen/properties/object_operations.h"
#include "screen/windows/viewport.h"

namespace kov {
namespace {

constexpr std::string_view list_screen_name = "kmoptmnu";
constexpr int border = 2;  // lines, or columns, on both sides together
constexpr int fewest_rows = 5;

int rows_for(const Chooser& chooser, int top_line) {
    const int wanted = chooser.visible_rows() > 0 ? std::min(chooser.visible_rows(), chooser.count()) : chooser.count();
    const int display_lines = display_state.usable_lines;
    const int room_below = display_lines - top_line - border;
    if (wanted <= fewest_rows || wanted <= room_below) return wanted;
    if (room_below >= fewest_rows) return room_below;
    return std::clamp(display_lines - border, 1, fewest_rows);
}

int width_for(const Chooser& chooser, const field_rec& widget, int left_column) {
    int width = widget.length;
    for (const std::string& choice : chooser.choices()) width = std::max(width, static_cast<int>(choice.size()));
    return std::max(std::min({width, widget.data_length(), display_state.columns - left_column - border}), 1);
}

}  // namespace

ListWindow::ListWindow(Chooser& chooser) : chooser_(chooser), outer_(std::exchange(innermost_, this)) {
    const auto installed = installed_functions(HookKind::field);
    field_functions_.assign(installed.begin(), installed.end());
    const installed_function_rec previewer = hook_row("fentry", preview);
    replace_functions(HookKind::field, {&previewer, 1});

    const element_rec& widget = *chooser.element();
    const screen_rec& screen = *widget.field->owner;
    const OpenPlace place{widget.line + screen.display_line_offset + 1,
                          std::max(widget.column + screen.display_column_offset - 1, 0)};
    window_.emplace(list_screen_name, place);
    if (is_open() && window_->screen()->field(1) && chooser.element()) fill(widget, place.line, place.column);
}

ListWindow::~ListWindow() {
    window_.reset();
    replace_functions(HookKind::field, field_functions_);
    innermost_ = outer_;
}

void ListWindow::fill(const element_rec& widget, int top_line, int left_column) {
    screen_rec& window = *window_->screen();
    field_rec& list = *window.field(1);
    const int rows = rows_for(chooser_, top_line);
    const int width = width_for(chooser_, *widget.field, left_column);
    if (const auto help = scr_item_scan(widget.field->items, ItemCode::external_help))
        scr_item_set(list.items, help->code, help->data);

    dialog_fill_lines(list, {chooser_.choices().begin(), chooser_.choices().end()}, rows);
    obj_set_field_length(list, width, width);
    scr_set_size_of(window, rows + border, width + border);
    win_set_viewport(window, {.line = top_line, .column = left_column});
    inp_goto_field(list, chooser_.index());
}

int ListWindow::read_key() {
    const ScopedKeyRouting tab(TAB, RETURN);
    const ScopedKeyRouting back_tab(BACK, RETURN);
    const int key = sm_input(IN_AUTO);
    return is_open() ? key : CLWIN;
}

void ListWindow::accept() {
    const screen_rec* const window = window_->screen();
    if (window && window->current_element) chooser_.choose(ref_from_element(*window->current_element).occurrence);
}

int ListWindow::preview(int, const char*, int occurrence, int) {
    // Opening the list changes nothing yet.
    if (!std::exchange(innermost_->just_opened_, false)) innermost_->chooser_.choose(occurrence);
    return 0;
}

}  // namespace kov
