#include "kovpack/screen_widgets.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "fields/field_info.h"
#include "fields/put.h"
#include "fields/selection_groups.h"
#include "kovpack/kpl_module.h"
#include "kovpack/property_settings.h"
#include "menus/arrays/items.h"
#include "menus/grids/grid.h"
#include "menus/tabs/tab.h"
#include "objects/chart_hook.h"
#include "objects/containers.h"
#include "objects/presentation.h"
#include "runtime/format.h"
#include "screen/objects/array_elements.h"
#include "screen/objects/boxes.h"
#include "screen/objects/labels.h"
#include "screen/properties/object_operations.h"

namespace kov::pack {
namespace {

constexpr int max_field_length = UINT8_MAX;
// A screen file stores every larger maximum as unlimited.
constexpr int max_limited_occurrences = 32766;
// The mark in front of a radio button or check box.
constexpr int mark_width = 4;

template <typename Type>
struct Named {
    std::string_view name;
    Type value;
};

constexpr Named<WidgetKind> field_types[] = {
    {"plain", WidgetKind::plain},
    {"dynamic_label", WidgetKind::dynamic_label},
    {"single_line_text", WidgetKind::single_line_text},
    {"multiline_text", WidgetKind::multiline_text},
    {"push_button", WidgetKind::push_button},
    {"toggle_button", WidgetKind::toggle_button},
    {"radio_button", WidgetKind::radio_button},
    {"check_box", WidgetKind::check_box},
    {"option_menu", WidgetKind::option_menu},
    {"list_box", WidgetKind::list_box},
    {"horizontal_scale", WidgetKind::horizontal_scale},
    {"vertical_scale", WidgetKind::vertical_scale},
    {"combo_box", WidgetKind::combo_box},
    {"tab_card", WidgetKind::tab_card},
    {"activex", WidgetKind::activex},
    {"link", WidgetKind::link},
};

constexpr Named<Flags<BoxFlag>> box_types[] = {
    {"box", BoxFlag::box},         {"line", {}},
    {"area", BoxFlag::full_width}, {"grid", BoxFlag::grid},
    {"chart", BoxFlag::chart},     {"tab_control", BoxFlag::tab_control},
};

// The first type is the default.
template <typename Type, std::size_t count>
Type type_of(const Value& table, const Named<Type> (&types)[count]) {
    const Value* const type = table.find("type");
    if (!type) return types[0].value;

    const auto found = std::ranges::find(types, type->text(), &Named<Type>::name);
    if (found == std::end(types)) type->fail(format_text("unknown type \"%s\"", type->text()));
    return found->value;
}

std::span<const Value> texts_of(const Value& table) {
    const Value* const text = table.find("text");
    return text ? text->elements() : std::span<const Value>();
}

int length_of(const Value& table, WidgetKind kind) {
    if (const Value* const length = table.find("length")) return length->integer(1, max_field_length);

    std::size_t longest = 1;
    for (const Value& text : texts_of(table)) longest = std::max(longest, text.text().size());
    if (kind == WidgetKind::radio_button || kind == WidgetKind::check_box) longest += mark_width;
    return static_cast<int>(std::min<std::size_t>(longest, max_field_length));
}

void put_text(field_rec& field, int occurrence, const Value& text) {
    std::optional<reference_rec> target = ref_from_field(field, occurrence);
    if (!target) text.fail("the field has fewer occurrences than texts");
    target->whole = target->is_word_wrapped() && occurrence == 1;
    if (!target->whole && std::ssize(text.c_text()) > target->length) {
        text.fail(format_text("\"%s\" is longer than the field", text.text()));
    }
    if (fld_put_ref(*target, text.c_text()) != 0) text.fail("the field cannot hold this text");
}

void select(field_rec& field, const Value& selected) {
    const int occurrence = selected.type() == Value::Type::boolean ? selected.boolean() : selected.integer(1);
    if (occurrence > 0 && (!field.group || fld_group_select(field, occurrence, true) != 0)) {
        selected.fail("only an occurrence of a group's member can be selected");
    }
}

}  // namespace

int cells_of(const Value& table, std::string_view key, int fallback, int lowest) {
    const Value* const value = table.find(key);
    return value ? value->integer(lowest, max_screen_size) : fallback;
}

DisplayAttribute attribute_of(const Value& table, DisplayAttribute fallback) {
    const Value* const attribute = table.find("attribute");
    return attribute ? static_cast<DisplayAttribute>(constant_value(*attribute)) : fallback;
}

field_rec& make_field(screen_rec& screen, const Value& table) {
    ArrayTemplate shape;
    shape.widget_kind = type_of(table, field_types);
    shape.line = cells_of(table, "line", 0);
    shape.column = cells_of(table, "column", 0);
    shape.column_step = cells_of(table, "column_step", 0);
    shape.line_step = cells_of(table, "line_step", shape.column_step == 0 ? 1 : 0);
    shape.element_count = cells_of(table, "elements", 1, 1);
    shape.length = length_of(table, shape.widget_kind);
    shape.attribute = attribute_of(table, WHITE);

    const int steps = shape.element_count - 1;
    if (std::max(shape.line + steps * shape.line_step, shape.column + steps * shape.column_step) >= max_screen_size) {
        table.fail("the field lies beyond the largest screen");
    }
    if (const Value* const full = table.find("max_data_length"); full && full->integer() != shape.length) {
        shape.shift.emplace().full_length = static_cast<std::uint16_t>(full->integer(shape.length, max_field_length));
        shape.shift->increment = 1;
    }

    field_rec& field = *screen.fields.emplace_back(scr_create_array_elements(screen, shape));
    if (shape.widget_kind == WidgetKind::tab_card) tab_make_card_record(field);
    return field;
}

label_rec& make_label(screen_rec& screen, const Value& table) {
    const std::string& text = table.require("text").c_text();
    if (std::ssize(text) > max_field_length) table.require("text").fail("the text is too long for a label");
    return scr_label_create(screen, cells_of(table, "line", 0), cells_of(table, "column", 0),
                            static_cast<int>(text.size()), attribute_of(table, WHITE), text);
}

box_rec& make_box(screen_rec& screen, const Value& table) {
    const int top = cells_of(table, "line", 0);
    const int left = cells_of(table, "column", 0);
    box_rec& box = scr_box_create(screen, top, left, top + cells_of(table, "lines", 1, 1) - 1,
                                  left + cells_of(table, "columns", 1, 1) - 1, attribute_of(table, WHITE),
                                  type_of(table, box_types));
    if (box.has(BoxFlag::grid)) grid_create_record(box);
    if (box.has(BoxFlag::tab_control)) tab_make_control_record(box);
    if (box.has(BoxFlag::chart)) obj_chart_load(box, {});
    return box;
}

void make_scrolling(field_rec& field, const Value& table) {
    const Value* const limit = table.find("max_occurrences");
    if (!limit) return;

    const int maximum = constant_value(*limit);
    if (maximum != unlimited_occurrences) limit->integer(field.element_count(), max_limited_occurrences);
    if (!scrl_make_scrolling(field, {.maximum = maximum, .page_step = std::max(field.element_count() - 1, 1)})) {
        limit->fail("the field cannot scroll");
    }
}

void fill_field(field_rec& field, const Value& table) {
    for (int occurrence = 1; const Value& text : texts_of(table)) put_text(field, occurrence++, text);
    if (const Value* const selected = table.find("selected")) {
        for (const Value& one : selected->elements()) select(field, one);
    }
}

void attach_module(object_rec& object, const Value& table) {
    if (const Value* const source = table.find("kpl")) store_kpl_module(object.items, *source);
}

namespace {

std::vector<int32_t> pixel_numbers(const Value& list, size_t count) {
    std::vector<int32_t> numbers;
    for (const Value& number : list.elements()) numbers.push_back(number.integer(0, 30000));
    if (numbers.size() != count) list.fail(format_text("needs %d numbers", static_cast<int>(count)));
    return numbers;
}

int32_t cell_item(const screen_rec& screen, PxSetting setting) {
    const std::string text(scr_px_flag_get(screen, setting));
    const int32_t value = text.empty() ? 0 : std::atoi(text.c_str());
    return value > 0 ? value : 1;
}

void set_number(object_rec& object, PxSetting setting, const std::string& text, const Value& source) {
    if (!scr_px_flag_set(object, setting, text)) source.fail("cannot be stored");
}

}  // namespace

void set_pixel_cell(screen_rec& screen, const Value& cell) {
    const std::vector<int32_t> size = pixel_numbers(cell, 2);
    if (size[0] < 1 || size[1] < 1) cell.fail("a cell is at least one unit wide and high");
    set_number(screen, PxSetting::cell_width, format_text("%d", size[0]), cell);
    set_number(screen, PxSetting::cell_height, format_text("%d", size[1]), cell);
}

void set_pixel_geometry(object_rec& object, const Value& table, const screen_rec& screen) {
    const Value& pixels = table.require("pixels");
    const std::vector<int32_t> at = pixel_numbers(pixels, 4);
    const double cell_width = cell_item(screen, PxSetting::cell_width);
    const double cell_height = cell_item(screen, PxSetting::cell_height);
    const auto number = [&](PxSetting setting, int32_t value) {
        set_number(object, setting, format_text("%d", value), pixels);
    };
    const auto cells = [&](PxSetting setting, int32_t value, double cell) {
        set_number(object, setting, format_text("%.2f", value / cell), pixels);
    };
    number(PxSetting::pixel_left, at[0]);
    number(PxSetting::pixel_top, at[1]);
    number(PxSetting::pixel_width, at[2]);
    number(PxSetting::pixel_height, at[3]);
    cells(PxSetting::start_column, at[0], cell_width);
    cells(PxSetting::start_row, at[1], cell_height);
    if (object.kind == ObjectKind::box) {
        number(PxSetting::pixel_right, at[0] + at[2]);
        number(PxSetting::pixel_bottom, at[1] + at[3]);
        cells(PxSetting::end_column, at[0] + at[2], cell_width);
        cells(PxSetting::end_row, at[1] + at[3], cell_height);
    }
    // Without a line and column of its own the object stands in the cells its pixels cover, for output that lays
    // the report out in character cells.
    const auto cell_of = [](int32_t pixels, double cell) { return static_cast<int>(pixels / cell + 0.5); };
    const int line = table.find("line") ? -1 : std::min(cell_of(at[1], cell_height), max_screen_size - 1);
    const int column = table.find("column") ? -1 : std::min(cell_of(at[0], cell_width), max_screen_size - 1);
    const ObjectExtent extent = obj_extent(object);
    obj_move_by(object, line < 0 ? 0 : line - extent.top, column < 0 ? 0 : column - extent.left);
    if (auto* box = object_cast<box_rec>(&object); box && !table.find("lines") && !table.find("columns")) {
        const int lines = std::max(1, cell_of(at[3], cell_height));
        const int columns = std::max(1, cell_of(at[2], cell_width));
        box->bottom = static_cast<std::uint8_t>(std::min(box->top + lines - 1, max_screen_size - 1));
        box->right = static_cast<std::uint8_t>(std::min(box->left + columns - 1, max_screen_size - 1));
    }
}

}  // namespace kov::pack
