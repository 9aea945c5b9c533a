// The grid record, and questions about its members.
#include "menus/grids/grid.h"

#include <algorithm>

#include "menus/arrays/scroll_rec.h"
#include "menus/grids/grid_layout.h"
#include "menus/tabs/tab.h"
#include "objects/screen.h"
#include "runtime/bytes.h"

namespace kov {
namespace {

constexpr size_t settings_item_size = 24;
constexpr int stored_unlimited = 32767;

template <typename Titles>
Titles titles_from(std::uint8_t stored, Titles last) {
    return stored <= static_cast<std::uint8_t>(last) ? static_cast<Titles>(stored) : Titles::none;
}

GridSettings parse_settings(std::string_view data) {
    ByteReader reader(data);
    GridSettings settings;
    settings.onscreen_rows = std::max<int>(reader.u8(), 1);
    settings.width = std::max<int>(reader.u8(), 1);
    settings.hor_scroll_bar = reader.u8();
    const int maximum = reader.u16();
    settings.max_occurrences = maximum >= stored_unlimited ? unlimited_occurrences : maximum;
    settings.page_step = reader.u8();
    settings.vert_scroll_bar = reader.u8();
    settings.circular = reader.u8() != 0;
    settings.focus_protection = reader.u8() != 0;
    settings.no_validation = reader.u8() != 0;
    settings.column_move_resize = reader.u8() != 0;
    settings.row_separators = reader.u8() != 0;
    settings.column_separators = reader.u8() != 0;
    reader.skip(1);
    settings.row_titles = titles_from(reader.u8(), RowTitles::first_member);
    settings.column_titles = titles_from(reader.u8(), ColumnTitles::member_titles);
    settings.onscreen_columns = reader.u8();
    settings.frozen_columns = reader.u8();
    settings.stripe_current_row = reader.u8() != 0;
    return settings;
}

GridSettings settings_to_fit(const box_rec& grid) {
    GridSettings settings;
    settings.onscreen_rows = std::max(grid.height() - 2, 1);
    settings.width = std::max(grid.width() - 2, 1);
    settings.page_step = std::max(settings.onscreen_rows - 1, 1);
    return settings;
}

grid_rec& install_settings(box_rec& grid, const GridSettings& settings) {
    grid_rec& record = attr_get_or_add<grid_rec>(grid);
    static_cast<GridSettings&>(record) = settings;
    record.box = &grid;
    grid_relayout(grid);
    return record;
}

int title_columns(const grid_rec& grid) { return grid.has_title_column() ? 1 : 0; }

}  // namespace

grid_rec& grid_create_record(box_rec& grid) {
    const std::optional<item_rec> item = scr_item_scan(grid.items, ItemCode::grid_settings);
    const GridSettings settings = item ? parse_settings(item->data) : settings_to_fit(grid);
    scr_item_set(grid.items, ItemCode::grid_settings, std::nullopt);
    return install_settings(grid, settings);
}

std::string grid_settings_item(const GridSettings& settings) {
    std::string data;
    const auto append = [&](auto... values) { (append_u8(data, static_cast<std::uint32_t>(values)), ...); };
    constexpr int reserved = 0;
    append(settings.onscreen_rows, settings.width, settings.hor_scroll_bar);
    append_u16(data, static_cast<std::uint32_t>(std::min(settings.max_occurrences, stored_unlimited)));
    append(settings.page_step, settings.vert_scroll_bar, settings.circular, settings.focus_protection,
           settings.no_validation, settings.column_move_resize, settings.row_separators, settings.column_separators,
           reserved, settings.row_titles, settings.column_titles, settings.onscreen_columns, settings.frozen_columns,
           settings.stripe_current_row);
    data.resize(settings_item_size);
    return data;
}

void grid_copy_settings(const box_rec& from, box_rec& to) {
    if (const grid_rec* source = grid_get_record(from)) install_settings(to, *source);
}

void grid_free_data(box_rec& grid) {
    grid_rec* record = grid_get_record(grid);
    if (!record) return;
    for (const GridMember& member : record->members) member.field->grid = nullptr;
    record->members.clear();
    record->visible.clear();
    record->column_map.clear();
    record->width = 0;
    if (grid.owner && grid.owner->entered.grid == &grid) {
        grid.owner->entered.grid = nullptr;
        grid.owner->entered.grid_row = 0;
    }
}

bool grid_is_member_kind(WidgetKind kind) {
    return kind == WidgetKind::dynamic_label || kind == WidgetKind::single_line_text || kind == WidgetKind::list_box;
}

box_rec* grid_get_owner_grid(const object_rec& object) {
    const field_rec* field = object_cast<field_rec>(&object);
    return field ? field->grid : nullptr;
}

int grid_member_index(const field_rec& member) {
    const grid_rec* grid = grid_record_of(member);
    if (!grid) return 0;
    const auto found = std::ranges::find(grid->members, &member, &GridMember::field);
    return found == grid->members.end() ? 0 : static_cast<int>(found - grid->members.begin()) + 1;
}

int grid_member_visible_position(const field_rec& member) {
    const grid_rec* grid = grid_record_of(member);
    if (!grid || tab_widget_hidden(member)) return -1;
    const auto found = std::ranges::find(grid->visible, &member);
    if (found == grid->visible.end()) return -1;
    return static_cast<int>(found - grid->visible.begin()) + 1 - title_columns(*grid);
}

field_rec* grid_get_member(const box_rec& grid, int index) {
    if (index < 1 || index > grid_member_count(grid)) return nullptr;
    return grid_get_record(grid)->members[static_cast<size_t>(index - 1)].field;
}

field_rec* grid_get_visible_member(const box_rec& grid, int column) {
    const grid_rec* record = grid_get_record(grid);
    if (!record || column < 1 - title_columns(*record) || column > grid_visible_count(grid)) return nullptr;
    return record->visible[static_cast<size_t>(column - 1 + title_columns(*record))];
}

int grid_member_count(const box_rec& grid) {
    const grid_rec* record = grid_get_record(grid);
    return record ? static_cast<int>(record->members.size()) : 0;
}

int grid_visible_count(const box_rec& grid) {
    const grid_rec* record = grid_get_record(grid);
    return record ? static_cast<int>(record->visible.size()) - title_columns(*record) : 0;
}

std::vector<field_rec*> grid_members(const box_rec& grid) {
    std::vector<field_rec*> fields;
    for (int index = 1; index <= grid_member_count(grid); ++index) fields.push_back(grid_get_member(grid, index));
    return fields;
}

int grid_row_count(const box_rec& grid) {
    const field_rec* first = grid_get_member(grid, 1);
    return first && first->scroll ? first->scroll->item_count : 0;
}

bool grid_member_hidden(const field_rec& member) {
    return member.is_hidden() && !(member.owner && member.owner->has(ScreenFlag::display_only));
}

bool grid_is_hidden(const field_rec& member) {
    return member.grid && (member.grid->is_hidden() || tab_widget_hidden(*member.grid));
}

bool grid_is_label_member(const field_rec& member) {
    const grid_rec* grid = grid_record_of(member);
    return grid && (grid->focus_protection || (grid->has_title_column() && grid->members.front().field == &member));
}

const char* grid_find_property_text(const element_rec& element, ItemCode code) {
    const char* own = scr_item_text(*element.field, code);
    return own || !element.field->grid ? own : scr_item_text(*element.field->grid, code);
}

}  // namespace kov
