#include "rw/screens/inclusion.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include <kov/report.h>
#include <kov/screens.h>

#include "kpl/object_modules.h"
#include "kpl/trace/trace_hook.h"
#include "objects/names.h"
#include "objects/presentation.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/format.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "rw/engine/settings.h"
#include "rw/errors/errors.h"
#include "rw/layout/layout.h"
#include "rw/layout/widget_settings.h"
#include "rw/screens/report_screen.h"
#include "rw/screens/screen_services.h"
#include "rw/structure/node.h"
#include "rw/structure/stream.h"
#include "screen/objects/boxes.h"
#include "screen/objects/labels.h"
#include "screen/properties/object_operations.h"
#include "screen/properties/rebuild.h"

namespace kov {
namespace {

constexpr int max_report_lines = 254;

bool has_module(const screen_rec& screen) { return screen.items.has(ItemCode::kpl_source); }

// The structure stream a screen keeps in module lines that begin, after blanks, with "#": each such line holds the
// bytes of one stored structure piece. Empty when there are none.
std::string module_structure(const screen_rec& screen) {
    std::string stream;
    for (const item_rec item : screen.items) {
        if (item.code != ItemCode::kpl_source) continue;
        const size_t start = item.data.find_first_not_of(" \t");
        if (start == std::string_view::npos || item.data[start] != '#') continue;
        const std::string_view piece = item.data.substr(start + 1);
        // Like a stored piece, the line ends with a terminator that is not part of the stream.
        stream += piece.substr(0, piece.empty() ? 0 : piece.size() - 1);
    }
    return stream;
}

// The stored structure of a screen, or, when it keeps none, the one in its module lines.
std::string stored_structure(const screen_rec& screen) {
    std::string stream = rw_structure_items(screen);
    return stream.empty() ? module_structure(screen) : stream;
}

// Names a copy that lost its name to a field of the report: "name.1" to "name.100".
bool rename_copy(screen_rec& report, field_rec& copy, std::string_view name) {
    for (int number = 1; number <= 100; ++number) {
        const std::string candidate = format_text("%s.%d", name, number);
        if (fld_find_record_by_name(report, candidate)) continue;
        scr_item_set_text(copy.items, ItemCode::name, candidate);
        return true;
    }
    return false;
}

// A presentation item read as a number; none when absent.
std::optional<double> px_value(const object_rec& object, PxSetting setting) {
    const std::string_view text = scr_px_flag_get(object, setting);
    if (text.empty()) return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return std::nullopt;
    return value;
}

bool is_pixel_item(PxSetting setting) {
    return setting == PxSetting::pixel_left || setting == PxSetting::pixel_top || setting == PxSetting::pixel_right ||
           setting == PxSetting::pixel_bottom;
}

void px_set(object_rec& object, PxSetting setting, double value) {
    if (value < 0) {
        scr_px_flag_set(object, setting, {});
        return;
    }
    scr_px_flag_set(object, setting,
                    is_pixel_item(setting) ? format_text("%d", static_cast<int>(value)) : format_text("%.2f", value));
}

// An item that is there moves by `by`; an absent one stays absent.
void px_shift(object_rec& object, PxSetting setting, double by) {
    const std::optional<double> value = px_value(object, setting);
    if (value && *value >= 0) px_set(object, setting, *value + by);
}

// Grid rows and pixel tops of included material move down by `offset` lines; the bottoms of boxes by `offset` and
// the extra line of a merge that is broken on purpose. Columns are written again as they are.
void shift_geometry(object_rec& object, int offset, int extra, int cell_height, bool box) {
    px_shift(object, PxSetting::start_row, offset);
    px_shift(object, PxSetting::pixel_top, static_cast<double>(offset) * cell_height);
    px_shift(object, PxSetting::start_column, 0);
    px_shift(object, PxSetting::pixel_left, 0);
    if (!box) return;
    px_shift(object, PxSetting::end_row, offset + extra);
    px_shift(object, PxSetting::pixel_bottom, static_cast<double>(cell_height) * (offset + extra));
    px_shift(object, PxSetting::end_column, 0);
    px_shift(object, PxSetting::pixel_right, 0);
}

}  // namespace

int rw_inclusion_merge(screen_rec& report, const screen_rec& included, bool running) {
    const box_rec* separator = nullptr;
    for (const auto& box : report.boxes) {
        if (box->has(BoxFlag::full_width)) {
            separator = box.get();
            break;
        }
    }
    const int lines = report.lines;
    const int total = lines + included.lines + (separator ? 1 : 0);
    if (total > max_report_lines) {
        rw_error_raise(rw_error(ErrorContext::structure, RwMessage::inclusions_too_long));
        return -2;
    }
    report.lines = static_cast<uint8_t>(total);
    report.columns = std::max(report.columns, included.columns);

    // Nothing is drawn and nothing traced while the material comes over.
    const ScopedValue quiet_display(display_hook, nullptr);
    const ScopedValue quiet_trace(trace_hook, nullptr);
    const int cell_height = rw_screen_is_graphic(report)
                                ? std::max(1, static_cast<int>(px_value(report, PxSetting::cell_height).value_or(1)))
                                : 1;
    const int extra = rw_settings.merge_is_broken ? 1 : 0;
    int result = 0;
    if (separator) {
        box_rec& copy = scr_box_copy(report, *separator);
        obj_move_by(copy, lines - copy.top, -copy.left);
        scr_item_set(copy.items, ItemCode::name, std::nullopt);
        scr_item_set(copy.items, static_cast<ItemCode>(70), std::nullopt);
        if (rw_screen_is_graphic(report)) {
            px_set(copy, PxSetting::start_row, lines);
            px_set(copy, PxSetting::start_column, 0);
            px_set(copy, PxSetting::end_row, lines + extra);
            px_set(copy, PxSetting::end_column, 0);
            px_set(copy, PxSetting::pixel_top, static_cast<double>(lines) * cell_height);
            px_set(copy, PxSetting::pixel_left, 0);
            px_set(copy, PxSetting::pixel_bottom, static_cast<double>(cell_height) * (lines + extra));
            px_set(copy, PxSetting::pixel_right, 0);
        }
    }
    const int offset = separator ? lines + 1 : lines;
    for (const auto& box : included.boxes) {
        box_rec& copy = scr_box_copy(report, *box);
        obj_move_by(copy, offset, 0);
        shift_geometry(copy, offset, extra, cell_height, true);
    }
    for (const auto& field : included.fields) {
        field_rec* copy = fld_copy_to_screen(report, *field);
        if (!copy) {
            result = result ? result : -4;
            continue;
        }
        const std::string_view name = field->object_name();
        if (!name.empty() && copy->object_name().empty() && !rename_copy(report, *copy, name)) {
            result = result ? result : -5;
        }
        obj_move_by(*copy, offset, 0);
        shift_geometry(*copy, offset, extra, cell_height, false);
        rw_widget_settings settings = rw_widget_settings_of(*field);
        if (running && settings.value == ReportValue::page_number) {
            settings.value = ReportValue::copy;
            settings.value_source = name.empty() ? format_text("%s!@field_num(%d)", included.name, field->number())
                                                 : format_text("%s!%s", included.name, name);
            rw_widget_settings_store(*copy, settings);
        }
    }
    for (const auto& label : included.labels) {
        if (label->origin != LabelOrigin::screen) continue;
        label_rec& copy = scr_label_copy(report, *label);
        obj_move_by(copy, offset, 0);
        shift_geometry(copy, offset, extra, cell_height, false);
    }
    // Taken before the modules merge, so that the included lines are not counted twice.
    const std::string own = stored_structure(report);
    const bool own_from_module = !own.empty() && rw_structure_items(report).empty();
    if (has_module(included)) {
        ItemList module;
        for (const item_rec item : report.items) {
            if (item.code == ItemCode::kpl_source) module.append(item.code, item.data);
        }
        for (const item_rec item : included.items) {
            if (item.code == ItemCode::kpl_source) module.append(item.code, item.data);
        }
        scr_item_replace_group(report, ItemCode::kpl_source, module);
        const CurrentScreenScope current(report);
        kpl_detach_screen_module(report);
        kpl_run_screen_module(report);
    }
    // The stored structure takes the included one after its own, as the structure in memory does.
    const std::string other = stored_structure(included);
    if (own.empty() || !other.empty() || own_from_module) rw_structure_set_items(report, own + other);
    obj_screen_rebuild(report);
    return result;
}

int rw_inclusions_merge(screen_rec& screen, const std::vector<std::string>& running) {
    rw_structure_attr* attr = rw_structure_of(&screen);
    if (!attr || !attr->inclusions) return 0;
    for (const rw_node_rec* include = attr->inclusions.get(); include; include = include->next.get()) {
        if (include->name.empty()) continue;
        if (rw_screen_open(include->name, rw_open_flag::without_tm) != 0 || !current_screen ||
            current_screen == &screen)
            return -1;
        screen_rec& included = *current_screen;
        int result = 0;
        try {
            if (const rw_structure_attr* other = rw_structure_of(&included); other && other->root) {
                rw_node_rec* last = attr->root.get();
                while (last->next) last = last->next.get();
                last->next = rw_chain_copy(other->root.get());
                rw_chain_set_screen(last->next.get(), &screen);
            }
            const bool is_running = std::ranges::find(running, include->name) != running.end();
            if (rt_busy_flags.empty()) result = rw_inclusion_merge(screen, included, is_running);
        } catch (const std::exception&) {
            // Memory ran out: the included screen closes before the report screen under it.
            rw_screen_close(rw_open_flag::without_tm);
            throw;
        }
        rw_screen_close(rw_open_flag::without_tm);
        if (result != 0) return result;
    }
    return 0;
}

}  // namespace kov
