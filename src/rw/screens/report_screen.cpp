#include "rw/screens/report_screen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <utility>

#include <kov/options.h>
#include <kov/screens.h>

#include "objects/fonts.h"
#include "objects/presentation.h"
#include "runtime/display_hook.h"
#include "runtime/format.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "rw/errors/errors.h"
#include "rw/exec/exec.h"
#include "rw/gui_hooks.h"
#include "rw/output/page_spec.h"
#include "rw/run/run.h"
#include "rw/screens/inclusion.h"
#include "rw/screens/screen_services.h"
#include "rw/structure/node.h"
#include "screen/windows/extension_hooks.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr double millimetres_per_inch = 25.4;

std::string first_word(std::string_view text) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    const size_t end = text.find(' ', start);
    return std::string(text.substr(start, std::min<size_t>(255, end - start)));
}

void tidy(rw_area_rec& area) {
    while (!area.lines.empty() && area.lines.front().limit == 0) {
        area.lines.erase(area.lines.begin());
        area.above += 100;
    }
    while (!area.lines.empty() && area.lines.back().limit == 0) {
        area.lines.pop_back();
        area.below += 100;
    }
}

rw_area_rec& area_named(std::vector<rw_area_rec>& areas, std::string_view name) {
    for (rw_area_rec& area : areas) {
        if (area.name == name) return area;
    }
    areas.push_back({.name = std::string(name)});
    return areas.back();
}

struct CellLength {
    double value = 0;
    int unit = -1;  // 0 inches, 1 millimetres, -1 none
};

CellLength read_cell_length(const char* text) {
    CellLength length;
    if (!text) return length;
    char* end = nullptr;
    length.value = std::strtod(text, &end);
    while (end && *end == ' ') ++end;
    if (end && std::strlen(end) >= 2) {
        if ((end[0] == 'm' || end[0] == 'M') && (end[1] == 'm' || end[1] == 'M')) length.unit = 1;
        if ((end[0] == 'i' || end[0] == 'I') && (end[1] == 'n' || end[1] == 'N')) length.unit = 0;
    }
    return length;
}

int32_t to_twips(const CellLength& length, int32_t fallback, double scale) {
    if (length.unit == 0) return static_cast<int32_t>(length.value * rw_twips_per_inch);
    if (length.unit == 1) return static_cast<int32_t>(length.value * rw_twips_per_inch / millimetres_per_inch);
    if (length.value <= 0) return fallback;
    return static_cast<int32_t>(scale > 0 ? length.value / scale : length.value);
}

// Item codes of an object's XML element.
constexpr auto xml_tag_item = static_cast<ItemCode>(122);
constexpr auto xml_attributes_item = static_cast<ItemCode>(123);
constexpr auto xml_prefix_item = static_cast<ItemCode>(124);
constexpr auto xml_postfix_item = static_cast<ItemCode>(125);

std::vector<std::string> markup_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The element of an object with an XML tag, prefix or postfix; none for others.
std::unique_ptr<rw_xml_info> xml_info_of(object_rec& object) {
    const std::string_view tag = object.items.text(xml_tag_item);
    const std::string_view prefix = object.items.text(xml_prefix_item);
    const std::string_view postfix = object.items.text(xml_postfix_item);
    if (tag.empty() && prefix.empty() && postfix.empty()) return nullptr;
    auto info = std::make_unique<rw_xml_info>();
    info->tag = tag;
    // A node answers for its element only where it can have occurrences, so its attributes are taken as stored.
    if (object.kind == ObjectKind::report_node) {
        info->attribute_text = object.items.text(xml_attributes_item);
    } else {
        info->attributes = &object;
    }
    info->prefix = markup_lines(prefix);
    info->suffix = markup_lines(postfix);
    return info;
}

// Items of widgets with data get their widget's element; those without one print nothing in XML.
void attach_xml(rw_report_screen_rec& record) {
    for (rw_layout_item& item : record.layout->items) {
        const bool data = item.kind == LayoutKind::field || item.kind == LayoutKind::label ||
                          item.kind == LayoutKind::picture || item.kind == LayoutKind::graph;
        const auto found = record.widget_xml.find(item.widget);
        if (found != record.widget_xml.end()) {
            item.xml = found->second.get();
            item.flags |= rw_layout_flag::xml_record;
        } else if (data) {
            item.flags |= rw_layout_flag::xml_without_record;
        }
    }
}

void build_xml_records(rw_report_screen_rec& record) {
    screen_rec& screen = *record.screen;
    rw_node_walk(rw_structure_of(&screen)->root.get(), [](rw_node_rec& node) {
        node.xml = xml_info_of(node);
        return 0;
    });
    const auto add = [&record](object_rec& object) {
        if (std::unique_ptr<rw_xml_info> info = xml_info_of(object)) record.widget_xml[&object] = std::move(info);
    };
    for (const auto& field : screen.fields) add(*field);
    for (const auto& label : screen.labels) add(*label);
    for (const auto& box : screen.boxes) add(*box);
}

}  // namespace

rw_report_screen_rec::~rw_report_screen_rec() = default;

std::vector<rw_area_rec> rw_area_list_build(const screen_rec& screen, const rw_layout& layout) {
    std::vector<rw_area_rec> areas;
    if (!layout.dividers.empty()) {
        const bool old_compatible = rw_old_compatible(&screen);
        int32_t line = 0;
        int32_t previous_end = 0;
        for (const rw_layout_divider& divider : layout.dividers) {
            rw_area_rec& area = area_named(areas, first_word(divider.box->object_name()));
            for (; line < divider.line; ++line)
                area.lines.push_back({line, layout.line_has_items(line) ? rw_whole_line_limit : 0});
            const bool own_line = layout.line_has_items(divider.line);
            if (own_line) area.lines.push_back({divider.line, rw_whole_line_limit});
            area.height += std::max(0, divider.top - previous_end) + (old_compatible && own_line ? 100 : 0);
            previous_end = divider.bottom;
            line = std::max(line, divider.line + 1);
        }
    } else {
        for (int32_t line = 0; line < layout.lines(); ++line) {
            if (!layout.line_has_items(line)) continue;
            for (int32_t index = layout.last[static_cast<size_t>(line)];
                 index >= layout.first[static_cast<size_t>(line)]; --index) {
                const rw_layout_item& item = layout.items[static_cast<size_t>(index)];
                const auto* label = object_cast<label_rec>(item.widget);
                const size_t tag = label ? label->text.find("<<") : std::string::npos;
                if (tag == std::string::npos) continue;
                rw_area_rec& area = area_named(areas, first_word(std::string_view(label->text).substr(tag + 2)));
                area.lines.push_back({line, item.column() + static_cast<int32_t>(tag)});
                area.height += 100;
                break;
            }
        }
    }
    for (rw_area_rec& area : areas) tidy(area);
    std::ranges::sort(areas, {}, &rw_area_rec::name);
    return areas;
}

void rw_report_screen_compile(rw_report_screen_rec& record, bool character_layout) {
    if (!record.screen) return;
    record.character_layout = character_layout;
    record.layout = rw_layout_build(*record.screen, {.character_layout = character_layout,
                                                     .hypertext = (record.load_flags & rw_load_flag::hypertext) != 0});
    if (record.load_flags & rw_load_flag::xml) attach_xml(record);
    record.areas = rw_area_list_build(*record.screen, *record.layout);
    record.page_numbers.clear();
    std::vector<int32_t> seen;
    for (const rw_layout_item& item : record.layout->items) {
        if (!item.field || item.settings.value != ReportValue::page_number || item.continues()) continue;
        // Each element counts for itself.
        const int32_t number = item.field->elements[static_cast<size_t>(item.occurrence - 1)].field_number;
        if (std::ranges::find(seen, number) != seen.end()) continue;
        seen.push_back(number);
        record.page_numbers.emplace_back(item.field, number);
    }
    record.links_built = false;
    record.initialized.clear();
    record.updated.clear();
}

const rw_area_rec* rw_area_find(const rw_report_screen_rec& record, std::string_view name) {
    const auto found = std::ranges::lower_bound(record.areas, name, {}, &rw_area_rec::name);
    return found != record.areas.end() && found->name == name ? &*found : nullptr;
}

void rw_cell_size_compute(screen_rec& screen) {
    rw_structure_attr* attr = rw_structure_of(&screen);
    if (!attr) return;
    const CellLength width = read_cell_length(scr_item_text(screen, static_cast<ItemCode>(9)));
    const CellLength height = read_cell_length(scr_item_text(screen, static_cast<ItemCode>(10)));
    if (width.unit < 0 && rw_gui_hook && display_hook && attr->scale_x == 0) {
        rw_call_gui(GuiOp::resolution_x, nullptr, &attr->scale_x);
        rw_call_gui(GuiOp::resolution_y, nullptr, &attr->scale_y);
    }
    const bool scaled = rw_gui_hook && display_hook;
    attr->cell_width = to_twips(width, rw_default_char_width, scaled ? attr->scale_x : 0);
    attr->cell_height = to_twips(height, rw_default_line_height, scaled ? attr->scale_y : 0);
    if (width.unit >= 0) attr->unit = width.unit;
}

int32_t rw_cell_width(const screen_rec& screen) {
    const rw_structure_attr* attr = rw_structure_of(&screen);
    return attr && scr_item_text(screen, static_cast<ItemCode>(9)) ? attr->cell_width : -1;
}

int32_t rw_cell_height(const screen_rec& screen) {
    const rw_structure_attr* attr = rw_structure_of(&screen);
    return attr && scr_item_text(screen, static_cast<ItemCode>(10)) ? attr->cell_height : -1;
}

namespace {

// Moves an object's grid and pixel items with it when it moves up a line or left a column. An absent item stays
// absent.
class OriginShift {
public:
    OriginShift(const screen_rec& screen, int up, int left)
        : up_(up),
          left_(left),
          row_step_(cell(screen, PxSetting::cell_height)),
          column_step_(cell(screen, PxSetting::cell_width)) {}

    void move(object_rec& object, bool box) const {
        if (up_) {
            shift(object, PxSetting::start_row, -1, false);
            shift(object, PxSetting::pixel_top, -row_step_, true);
            if (box) shift(object, PxSetting::end_row, -1, false);
            if (box) shift(object, PxSetting::pixel_bottom, -row_step_, true);
        }
        if (left_) {
            shift(object, PxSetting::start_column, -1, false);
            shift(object, PxSetting::pixel_left, -column_step_, true);
            if (box) shift(object, PxSetting::end_column, -1, false);
            if (box) shift(object, PxSetting::pixel_right, -column_step_, true);
        }
    }

private:
    static int cell(const screen_rec& screen, PxSetting setting) {
        const std::string text(scr_px_flag_get(screen, setting));
        return text.empty() ? 1 : std::atoi(text.c_str());
    }

    static void shift(object_rec& object, PxSetting setting, int by, bool pixels) {
        const std::string text(scr_px_flag_get(object, setting));
        if (text.empty()) return;
        const double value = std::strtod(text.c_str(), nullptr);
        if (value < 0) return;
        scr_px_flag_set(object, setting,
                        pixels ? format_text("%d", static_cast<int>(value) + by) : format_text("%.2f", value + by));
    }

    int up_;
    int left_;
    int row_step_;
    int column_step_;
};

}  // namespace

void rw_screen_trim_origin(screen_rec& screen) {
    if (!rt_busy_flags.empty()) return;
    constexpr Flags<ScreenStyle> decorations{ScreenStyle::border, ScreenStyle::system_menu,
                                             ScreenStyle::border_style_mask};
    if (!screen.style.has(decorations)) return;
    screen.style = screen.style.without(decorations);
    bool line_free = true;
    bool column_free = true;
    for (const element_rec* element : screen.elements) {
        if (!element) continue;
        line_free = line_free && element->line > 0;
        column_free = column_free && element->column > 0;
    }
    for (const auto& label : screen.labels) {
        line_free = line_free && label->line > 0;
        column_free = column_free && label->column > 0;
    }
    for (const auto& box : screen.boxes) {
        if (box->has(BoxFlag::full_width)) continue;
        line_free = line_free && box->top > 0;
        column_free = column_free && box->left > 0;
    }
    if (!line_free && !column_free) return;
    const int up = line_free ? 1 : 0;
    const int left = column_free ? 1 : 0;
    // A screen laid out the old way keeps its geometry items in step with its cells.
    const std::optional<OriginShift> items =
        rw_old_compatible(&screen) ? std::optional<OriginShift>(std::in_place, screen, up, left) : std::nullopt;
    for (const auto& field : screen.fields) {
        for (element_rec& element : field->elements) {
            element.line = static_cast<uint8_t>(element.line - up);
            element.column = static_cast<uint8_t>(element.column - left);
        }
        if (items) items->move(*field, false);
    }
    for (const auto& label : screen.labels) {
        label->line = static_cast<uint8_t>(label->line - up);
        label->column = static_cast<uint8_t>(label->column - left);
        if (items) items->move(*label, false);
    }
    for (const auto& box : screen.boxes) {
        if (box->has(BoxFlag::full_width)) {
            if (box->top < up) continue;
            box->top = static_cast<uint8_t>(box->top - up), box->bottom = box->top;
            if (items) OriginShift(screen, up, 0).move(*box, true);
            continue;
        }
        box->top = static_cast<uint8_t>(box->top - up);
        box->bottom = static_cast<uint8_t>(box->bottom - up);
        box->left = static_cast<uint8_t>(box->left - left);
        box->right = static_cast<uint8_t>(box->right - left);
        if (items) items->move(*box, true);
    }
}

namespace {

std::optional<double> grid_row(const object_rec& object, PxSetting setting) {
    const std::string_view text = scr_px_flag_get(object, setting);
    if (text.empty()) return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str() || value < 0) return std::nullopt;
    return value;
}

bool has_end_row(const object_rec& object) {
    const auto* box = object_cast<box_rec>(&object);
    return box && box->has({BoxFlag::vertical_line, BoxFlag::box, BoxFlag::chart});
}

template <typename Visit>
void walk_placed_objects(screen_rec& screen, Visit visit) {
    for (const auto& field : screen.fields) visit(static_cast<object_rec&>(*field));
    for (const auto& label : screen.labels) visit(static_cast<object_rec&>(*label));
    for (const auto& box : screen.boxes) visit(static_cast<object_rec&>(*box));
}

}  // namespace

void rw_screen_snap_rows(screen_rec& screen) {
    const std::optional<double> cell = grid_row(screen, PxSetting::cell_height);
    const double cell_height = cell && *cell > 0 ? static_cast<double>(static_cast<int32_t>(*cell)) : 1.0;
    std::map<double, double> offsets;
    walk_placed_objects(screen, [&](object_rec& object) {
        if (const std::optional<double> row = grid_row(object, PxSetting::start_row)) offsets.emplace(*row, 0.0);
        if (has_end_row(object)) {
            if (const std::optional<double> row = grid_row(object, PxSetting::end_row)) offsets.emplace(*row, 0.0);
        }
    });
    if (offsets.empty()) return;
    double previous = -2.0;
    double offset = 0.0;
    for (auto& [row, recorded] : offsets) {
        const double moved = row + offset;
        const double fraction = moved - std::trunc(moved);
        offset -= fraction;
        if (row - fraction <= previous) offset += 1.0;
        previous = row;
        recorded = offset;
    }
    if (const double grown = offsets.rbegin()->second; grown > 0) {
        const double height = grid_row(screen, PxSetting::height).value_or(0.0);
        scr_px_flag_set(screen, PxSetting::height, format_text("%.2f", height + grown));
    }
    const auto move = [&](object_rec& object, PxSetting row_item, PxSetting pixel_item) {
        const std::optional<double> row = grid_row(object, row_item);
        if (!row) return;
        const auto found = offsets.find(*row);
        const double moved = *row + (found == offsets.end() ? 0.0 : found->second);
        scr_px_flag_set(object, row_item, format_text("%.2f", moved));
        scr_px_flag_set(object, pixel_item, format_text("%d", static_cast<int>(cell_height * moved + 0.5)));
    };
    walk_placed_objects(screen, [&](object_rec& object) {
        move(object, PxSetting::start_row, PxSetting::pixel_top);
        if (has_end_row(object)) move(object, PxSetting::end_row, PxSetting::pixel_bottom);
    });
}

void rw_report_screen_attach(rw_report_screen_rec& record) {
    if (!record.detached || !record.screen || record.closed) return;
    win_bring_back(*record.screen);
    record.detached = false;
}

void rw_report_screen_detach(rw_report_screen_rec& record) {
    if (record.detached || !record.screen || record.closed || win_stack_number(*record.screen) < 0) return;
    win_unlink(*record.screen);
    record.detached = true;
}

rw_handle rw_report_screen_load(std::string_view file, int32_t flags, const std::vector<std::string>& running) {
    auto record = std::make_unique<rw_report_screen_rec>();
    record->file_name = file;
    record->load_flags = flags;
    record->run_depth = rw_runs_in_progress();
    const int opened = rw_screen_open(file, flags);
    if (opened != 0 || !current_screen) return 0;
    screen_rec& screen = *current_screen;
    record->screen = &screen;
    const auto give_up = [flags] {
        if ((flags & rw_load_flag::how_mask) == rw_load_flag::select_window) {
            sm_wdeselect();
        } else {
            sm_close_screen();
        }
        return rw_handle{0};
    };
    if (!rw_is_report_screen(&screen)) return give_up();
    try {
        if (rw_inclusions_merge(screen, running) != 0) return give_up();
        const bool graphic = rw_screen_is_graphic(screen);
        if (graphic) rw_screen_snap_rows(screen);
        if (flags & rw_load_flag::xml) build_xml_records(*record);
        rw_report_screen_compile(*record, !graphic);
        record->root = rw_structure_of(&screen)->root.get();
        // Each record holds a stop at most once, when application code closes its screen: that must need no memory,
        // or the screen would be freed under the run.
        rw_error_make_room_for_holds(rw_handle_slots(HandleType::report_screen) + 1);
        return rw_handle_new(std::move(record));
    } catch (const std::exception&) {
        // Memory ran out: the screen opened for the run goes again.
        give_up();
        throw;
    }
}

bool rw_report_screen_in_use(const screen_rec& screen) {
    for (uint32_t position = 0; position < rw_handle_slots(HandleType::report_screen); ++position) {
        const rw_report_screen_rec* record = rw_report_screen_get(rw_handle_at(HandleType::report_screen, position));
        if (record && record->screen == &screen) return true;
    }
    return false;
}

bool rw_report_screen_closed(const screen_rec& screen) {
    for (uint32_t position = 0; position < rw_handle_slots(HandleType::report_screen); ++position) {
        rw_report_screen_rec* record = rw_report_screen_get(rw_handle_at(HandleType::report_screen, position));
        if (!record || record->screen != &screen) continue;
        if (!std::exchange(record->closed, true)) rw_error_hold_stop(record->run_depth);
        return true;
    }
    return false;
}

void rw_report_screen_free(rw_handle handle) {
    rw_report_screen_rec* record = rw_report_screen_get(handle);
    if (!record) return;
    rw_report_screen_attach(*record);
    // A window that stays open keeps its nodes, but not the elements this output gave them.
    if ((record->load_flags & rw_load_flag::xml) && record->screen) {
        rw_node_walk(rw_structure_of(record->screen)->root.get(), [](rw_node_rec& node) {
            node.xml.reset();
            return 0;
        });
    }

    // The screen leaves the record first: this close is the run's own, and frees it.
    screen_rec* const screen = std::exchange(record->screen, nullptr);
    if (screen && record->closed) {
        // Application code closed it, which ran its exit processing; only its records are left.
        rw_error_release_stop(record->run_depth);
        scr_destroy_screen(*screen);
    } else if (screen && win_stack_number(*screen) >= 0) {
        if ((record->load_flags & rw_load_flag::how_mask) == rw_load_flag::select_window) {
            sm_wdeselect();
        } else {
            win_unlink(*screen);
            win_link_on_top(*screen);
            // A report screen whose exit processing refuses still goes: the run that loaded it is over.
            const ScopedValue quiet_tm(database_hook,
                                       (record->load_flags & rw_load_flag::without_tm) ? nullptr : database_hook);
            if (sm_close_screen() != 0 && current_screen == screen) win_discard_screen();
            rw_tm_reselect();
        }
    }
    rw_handle_free(handle);
}

}  // namespace kov
