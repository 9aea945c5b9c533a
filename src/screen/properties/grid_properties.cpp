// Grids and their columns.
#include "fields/field_info.h"
#include "fields/reference.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/arrays/scrolling.h"
#include "menus/grids/grid.h"
#include "menus/grids/grid_layout.h"
#include "runtime/display_hook.h"
#include "runtime/text.h"
#include "screen/objects/boxes.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"

namespace kov::base_properties {
namespace {

int check_grid(Request& request) { return grid_get_record(box_of(request)) ? 0 : PR_E_NO_HANDLER; }

grid_rec& grid_of(const Request& request) { return *grid_get_record(box_of(request)); }

// Titles and bars take room in the frame, so it is fitted around the data again.
void lay_out_again(box_rec& frame) {
    obj_mark_dirty(frame);
    grid_relayout(frame);
    const GridPoint corner = grid_bottom_right(frame);
    frame.bottom = static_cast<std::uint8_t>(std::min(corner.line, max_screen_size - 1));
    frame.right = static_cast<std::uint8_t>(std::min(corner.column, max_screen_size - 1));
    grid_place_members(frame);
    obj_show_anew(frame);
}

template <auto member>
int get_setting(Request& request) {
    return answer(request, with(grid_of(request).*member));
}

// The row's argument is the highest value.
template <auto member>
int set_setting(Request& request) {
    if (!value_between(request, 0, argument_of<int>(request))) return PR_E_VALUE;
    auto& setting = grid_of(request).*member;
    setting = static_cast<std::remove_reference_t<decltype(setting)>>(request.value.integer);
    lay_out_again(box_of(request));
    return 0;
}

template <auto member>
constexpr PropRow setting_row(int property, int highest = PV_YES) {
    return {property, highest == PV_YES ? yes_no : integer, get_setting<member>, set_setting<member>, highest};
}

// For what the members share with their grid.
template <auto member>
int set_shared_setting(Request& request) {
    grid_rec& grid = grid_of(request);
    auto& setting = grid.*member;
    const auto old_value = std::exchange(setting, request.value.integer);
    sync_group_rec* group = grid_sync_group(box_of(request));
    if (group && grid_push_settings_to_group(grid, *group) != 0) {
        setting = old_value;
        return PR_E_VALUE;
    }
    obj_show_anew(*request.object);
    return 0;
}

int set_max_occurrences(Request& request) {
    if (request.value.integer == 0) request.value.integer = unlimited_occurrences;
    if (request.value.integer < grid_of(request).onscreen_rows) return PR_E_VALUE;
    return set_shared_setting<&grid_rec::max_occurrences>(request);
}

int set_page_step(Request& request) {
    return value_between(request, 1, UINT8_MAX) ? set_shared_setting<&grid_rec::page_step>(request) : PR_E_VALUE;
}

int set_rows(Request& request) {
    if (!value_between(request, 1, max_screen_size)) return PR_E_VALUE;
    return accepted(grid_set_size(box_of(request), request.value.integer, grid_of(request).width) == 0);
}

int set_width(Request& request) {
    if (!value_between(request, 1, max_screen_size)) return PR_E_VALUE;
    return accepted(grid_set_size(box_of(request), grid_of(request).onscreen_rows, request.value.integer) == 0);
}

int set_current_row(Request& request) {
    field_rec* member = grid_get_member(box_of(request), 1);
    if (!member || !member->scroll) return PR_E_NOT_APPLICABLE;
    if (!value_between(request, 1, member->scroll->maximum)) return PR_E_VALUE;
    // A cursor in the grid goes to the row, so that the row's exit and entry processing follow the row shown current.
    const element_rec* cursor = current_screen ? current_screen->current_element : nullptr;
    if (cursor && cursor->field->grid == &box_of(request) && cursor->field->scroll) {
        scrl_goto_occurrence(*cursor->field->scroll, request.value.integer);
    } else {
        scrl_element_of_occurrence(*member->scroll, request.value.integer);
    }
    grid_set_current_row(box_of(request), *member, request.value.integer);
    return 0;
}

constexpr PropRow grid_rows[] = {
    {PR_MEMBER, integer, [](Request& r) { return answer_member(r, grid_members(box_of(r))); }, nullptr, 0,
     PropFlag::multi_valued},
    {PR_SYNC_GROUP, integer, [](Request& r) { return answer_object(r, grid_sync_group(box_of(r))); }},
    {PR_ONSCREEN_ROWS, integer, get_setting<&grid_rec::onscreen_rows>, set_rows},
    {PR_ARRAY_SIZE, integer, get_setting<&grid_rec::onscreen_rows>, set_rows},
    {PR_LENGTH, integer, get_setting<&grid_rec::width>, set_width},
    {PR_MAX_OCCURRENCES, integer, get_setting<&grid_rec::max_occurrences>, set_max_occurrences},
    {PR_SCROLL_INCREMENT, integer, get_setting<&grid_rec::page_step>, set_page_step},
    {PR_CIRCULAR, yes_no, get_setting<&grid_rec::circular>, set_shared_setting<&grid_rec::circular>},
    {PR_GRID_CURRENT_OCC, integer, get_setting<&grid_rec::current_row>, set_current_row},
    setting_row<&grid_rec::onscreen_columns>(PR_ONSCREEN_COLUMNS, UINT8_MAX),
    setting_row<&grid_rec::frozen_columns>(PR_FROZEN_COLUMNS, UINT8_MAX),
    setting_row<&grid_rec::row_titles>(PR_ROW_TITLES, PV_FIRST_COLUMN),
    setting_row<&grid_rec::column_titles>(PR_COLUMN_TITLES, PV_PER_COLUMN),
    setting_row<&grid_rec::hor_scroll_bar>(PR_HORIZ_SCROLL_BAR),
    setting_row<&grid_rec::vert_scroll_bar>(PR_VERT_SCROLL_BAR),
    setting_row<&grid_rec::row_separators>(PR_ROW_SEPARATORS),
    setting_row<&grid_rec::column_separators>(PR_COLUMN_SEPARATORS),
    setting_row<&grid_rec::column_move_resize>(PR_COLUMN_MOVE_RESIZE),
    setting_row<&grid_rec::stripe_current_row>(PR_STRIPE_CURRENT_ROW),
    setting_row<&grid_rec::focus_protection>(PR_FOCUS_PROTECTION),
    setting_row<&grid_rec::no_validation>(PR_NO_VALIDATION),
    item_row(PR_ROW_ENTRY_FUNC, ItemCode::row_entry_function),
    item_row(PR_ROW_EXIT_FUNC, ItemCode::row_exit_function),
    item_row(PR_COLUMN_CLICK_ACTION, ItemCode::column_click_action, integer),
    item_row(PR_COLUMN_CLICK_FUNC, ItemCode::column_click_function),
};

// ---- Columns

void show_column_title(object_rec& member) {
    auto& field = static_cast<field_rec&>(member);
    if (!field.grid) return;
    scr_box_redraw(*field.grid);
    send_notice(PX_EV_ARRAY_REFRESH, 0, &field);
}

// What a column does not state, its grid may.
int get_click_setting(Request& request) {
    const std::string_view stored =
        text_view(grid_find_property_text(field_of(request).first(), argument_of<ItemCode>(request)));
    return request.value.type == text ? answer(request, stored) : answer(request, leading_integer(stored));
}

int get_arrow_hidden(Request& request) {
    return answer(request, !request.object->items.has(ItemCode::column_arrow_shown));
}

int set_arrow_hidden(Request& request) {
    request.value.integer = request.value.integer == 0;
    return prop_item_set(request);
}

// Unless it is stated, the order is the one that suits the field's format.
int get_sort_order(Request& request) {
    if (request.object->items.has(ItemCode::sort_order)) return prop_item_get(request);
    const reference_rec reference = ref_from_element(field_of(request).first());
    if (!fld_date_format(reference).empty()) return answer(request, PV_DATE_TIME);
    return answer(request, fld_amount_format(reference) ? PV_NUMERIC : PV_LEXICOGRAPHIC);
}

int set_column(Request& request) {
    field_rec& field = field_of(request);
    if (!field.grid) return PR_E_NOT_APPLICABLE;
    return accepted(value_between(request, 1, grid_visible_count(*field.grid)) &&
                    grid_insert_member_at_column(*field.grid, field, request.value.integer) == 0);
}

constexpr PropRow column_rows[] = {
    {PR_GRID_COLUMN, integer,
     [](Request& r) { return answer(r, field_of(r).grid ? grid_member_visible_position(field_of(r)) : 0); },
     set_column},
    item_row(PR_COLUMN_TITLE, ItemCode::column_title, text, then<prop_item_set, show_column_title>),
    {PR_COLUMN_CLICK_ACTION, integer, get_click_setting, prop_item_set, with(ItemCode::column_click_action)},
    {PR_COLUMN_CLICK_FUNC, text, get_click_setting, prop_item_set, with(ItemCode::column_click_function)},
    {PR_COLUMN_ARROW_HIDDEN, yes_no, get_arrow_hidden, then<set_arrow_hidden, show_column_title>,
     with(ItemCode::column_arrow_shown)},
    item_row(PR_COLUMN_ARROW_DIRECTION, ItemCode::column_arrow_direction, integer,
             then<prop_item_set, show_column_title>),
    {PR_SORT_ORDER, integer, get_sort_order, prop_item_set, with(ItemCode::sort_order), PropFlag::always_set},
    item_row(PR_SORT_ORDER_FUNC, ItemCode::sort_function),
};

}  // namespace

void register_grid_properties() {
    register_rows({ObjectKind::box}, grid_rows, check_grid);
    register_rows({ObjectKind::field}, column_rows);
}

}  // namespace kov::base_properties
