#include "screen/objects/boxes.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include <kov/events.h>

#include "fields/entry_exit.h"
#include "menus/grids/grid.h"
#include "menus/grids/grid_layout.h"
#include "menus/tabs/tab.h"
#include "objects/chart_hook.h"
#include "objects/fonts.h"
#include "objects/ids.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/display/marks.h"
#include "screen/objects/line_styles.h"
#include "screen/objects/ordered_list.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

constexpr std::string_view unnamed_area_caption = "^ Unnamed Layout Area ^";
constexpr Flags<BoxFlag> more_than_a_line{BoxFlag::box, BoxFlag::full_width, BoxFlag::grid, BoxFlag::chart,
                                          BoxFlag::tab_control};

bool comes_before(const box_rec& one, const box_rec& other) {
    return std::tie(one.top, one.left, other.bottom, other.right) <
           std::tie(other.top, other.left, one.bottom, one.right);
}

void set_corners(box_rec& box, int top, int left, int bottom, int right) {
    const auto cell = [](int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, max_screen_size)); };
    const bool full_width = box.has(BoxFlag::full_width);
    box.top = cell(top);
    box.left = full_width ? 0 : cell(left);
    box.bottom = std::max(cell(bottom), box.top);
    box.right = std::max(cell(full_width ? box.owner->columns - 1 : right), box.left);
}

void keep_in_order(box_rec& box) {
    OwnedList<box_rec>& boxes = box.owner->boxes;
    insert_in_order(boxes, take_from(boxes, box), comes_before);
}

void announce(box_rec& box) {
    send_notice(PX_EV_WIDGET_CREATE, 0, &box);
    scr_box_apply_style(box);
}

// Runs the grid's exit functions if it holds the cursor. False when they freed it.
bool leave_grid(box_rec& grid) {
    screen_rec& screen = *grid.owner;
    if (!screen.current_element || screen.current_element->field->grid != &grid) return true;

    const ObjectId id = obj_id_of(grid);
    const CurrentScreenScope scope(screen);
    val_grid_row_exit(K_OTHER, false);
    if (obj_from_id(id)) val_grid_exit(K_OTHER, false);
    return obj_from_id(id) != nullptr;
}

}  // namespace

box_rec& scr_box_create(screen_rec& screen, int top, int left, int bottom, int right, uint32_t attribute,
                        Flags<BoxFlag> kind) {
    auto box = std::make_unique<box_rec>(&screen);
    box->flags = kind;
    box->attribute = attribute;
    set_corners(*box, top, left, bottom, right);
    if (kind.empty() && box->height() > 1) box->flags = box->width() > 1 ? BoxFlag::box : BoxFlag::vertical_line;

    box_rec& added = insert_in_order(screen.boxes, std::move(box), comes_before);
    announce(added);
    return added;
}

box_rec& scr_box_copy(screen_rec& target, const box_rec& box) {
    const bool is_area = box.has(BoxFlag::full_width);
    auto copy = std::make_unique<box_rec>(&target);
    copy->flags = box.flags;
    copy->hidden = box.hidden;
    copy->attribute = box.attribute;
    copy->items = box.items;
    set_corners(*copy, box.top, box.left, is_area ? box.top : box.bottom, box.right);
    if (obj_name_in_use(target, box.object_name())) {
        scr_item_set(copy->items, ItemCode::name, std::nullopt);
        if (is_area) scr_item_set_text(copy->items, ItemCode::caption, unnamed_area_caption);
    }

    box_rec& added = insert_in_order(target.boxes, std::move(copy), comes_before);
    if (box.has(BoxFlag::grid)) grid_copy_settings(box, added);
    if (box.has(BoxFlag::chart)) obj_chart_copy(box, added);
    if (box.has(BoxFlag::tab_control)) tab_copy_options(box, added);
    scr_font_apply(added);
    announce(added);
    return added;
}

void scr_box_move(box_rec& box, int top, int left) {
    scr_box_redraw(box);
    set_corners(box, top, left, top + box.height() - 1, left + box.width() - 1);
    keep_in_order(box);
    send_notice(PX_EV_WIDGET_MOVE, 0, &box);
    scr_box_redraw(box);
    if (box.has(BoxFlag::grid)) grid_place_members(box);
    if (box.has(BoxFlag::tab_control)) tab_select_default_card(box);
}

int scr_box_resize(box_rec& box, int lines, int columns) {
    const int old_bottom = box.bottom;
    const int old_right = box.right;
    scr_box_redraw(box);
    set_corners(box, box.top, box.left, box.top + lines - 1, box.left + columns - 1);

    if (box.has(BoxFlag::grid)) {
        const GridSize size = grid_data_size(box);
        if (grid_set_size(box, size.rows, size.width) != 0) {
            set_corners(box, box.top, box.left, old_bottom, old_right);
            return -1;
        }
    }
    if (!box.has(more_than_a_line) && (box.width() > 1 || box.height() > 1)) {
        box.flags.set(BoxFlag::vertical_line, box.width() == 1);
    }
    keep_in_order(box);
    send_notice(PX_EV_WIDGET_RESIZE, 0, &box);
    scr_box_redraw(box);
    if (box.has(BoxFlag::tab_control)) tab_select_default_card(box);
    return 0;
}

int scr_box_set_style(box_rec& box, std::string_view style_name) {
    if (!scr_item_set_text(box.items, ItemCode::line_style, style_name)) return -1;
    scr_box_apply_style(box);
    return 0;
}

void scr_box_apply_style(box_rec& box) {
    const std::optional<LineStyle> named = scr_line_style_code(box.items.text(ItemCode::line_style));
    box.line_style =
        static_cast<std::uint8_t>(named && *named < LineStyle::none ? *named : LineStyle::plain_character_style);
    scr_box_redraw(box);
    send_notice(PX_EV_WIDGET_STYLE, 0, &box);
}

void scr_box_redraw(const box_rec& box) {
    if (display_hook) return;
    for (int line = box.top; line <= box.bottom; ++line) scr_mark_dirty(*box.owner, line, box.left, box.width());
}

void scr_box_free(box_rec& box) {
    screen_rec& screen = *box.owner;
    if (box.has(BoxFlag::grid)) {
        if (!leave_grid(box)) return;
        for (field_rec* member : grid_members(box)) grid_set_membership(nullptr, *member, 0);
        grid_free_data(box);
        if (screen.entered.grid == &box) screen.entered.grid = nullptr;
    }
    if (box.has(BoxFlag::tab_control)) tab_free_control(box);
    if (box.has(BoxFlag::chart)) obj_chart_free(box);

    obj_release_links(box);
    const std::unique_ptr<box_rec> freed = take_from(screen.boxes, box);
    send_notice(PX_EV_WIDGET_DESTROY, 0, &box);
    call_report_hook(ReportEvent::object_freed, 0, static_cast<object_rec*>(&box));
    scr_box_redraw(box);
}

box_rec* scr_box_at(const screen_rec& screen, int line, int column) {
    const auto innermost = std::find_if(screen.boxes.rbegin(), screen.boxes.rend(), [&](const auto& box) {
        return box->contains(line, column) && !box->has(BoxFlag::generated) && !tab_widget_hidden(*box);
    });
    return innermost == screen.boxes.rend() ? nullptr : innermost->get();
}

box_rec* scr_box_by_name(std::string_view name, const screen_rec& screen) { return find_named(screen.boxes, name); }

}  // namespace kov
