#include "px/services/status_line.h"

#include <algorithm>

#include "fields/text_edits.h"
#include "menus/grids/grid.h"
#include "objects/containers.h"
#include "px/forms/sync.h"
#include "px/settings/stored.h"
#include "px/setup.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "screen/messages/status_line.h"

namespace kov {
namespace {

constexpr std::uint32_t blank_attribute = WHITE;

StatusRequest& global_request() { return immortal<StatusRequest>(); }

px_status_cache_rec read_status_line() {
    std::size_t length = status_line_capacity;
    while (length > 0 && scr_status_line.text[length - 1] == ' ' &&
           scr_status_line.attributes[length - 1] == blank_attribute) {
        --length;
    }
    px_status_cache_rec line{fld_translate_chars({scr_status_line.text.data(), length}),
                             {scr_status_line.attributes.begin(), scr_status_line.attributes.begin() + length}};
    for (int column = 0; const std::uint32_t attribute : line.attributes) {
        if (line.runs.empty() || line.runs.back().attribute != attribute) line.runs.push_back({column, 0, attribute});
        ++line.runs.back().length;
        ++column;
    }
    return line;
}

void update(StatusRequest& request) {
    px_status_cache_rec line = read_status_line();
    const px_status_cache_rec& old = request.cache;
    const auto same_at = [&](std::size_t column) {
        return column < old.text.size() && column < line.text.size() && old.text[column] == line.text[column] &&
               old.attributes[column] == line.attributes[column];
    };
    std::size_t first = 0;
    std::size_t end = std::max(old.text.size(), line.text.size());
    while (first < end && same_at(first)) ++first;
    while (end > first && same_at(end - 1)) --end;
    if (first == end) return;

    if (request.count > 0) {
        end = std::max(end, static_cast<std::size_t>(request.first + request.count));
        first = std::min(first, static_cast<std::size_t>(request.first));
    }
    request = {static_cast<int>(first), static_cast<int>(end - first), std::move(line)};
}

void apply(px_form_rec* form, StatusRequest& request) {
    if (request.count == 0) return;
    if (px_send(PX_OP_STATUS_TEXT, form != nullptr, {form, &request}) == px_ok) request.first = request.count = 0;
}

double grid_units(const object_rec& object, PxSetting setting, double given, int cells) {
    if (given >= 0) return given;
    const Measure stored = px_parse_size(scr_px_flag_get(object, setting));
    return stored.unit == Unit::unset ? cells : stored.value;
}

std::string size_text(int rows, int columns) { return format_text("%2dx%2d ", rows, columns); }

std::string box_extent_text(const box_rec& box, const ObjectPositionText& request) {
    if (const grid_rec* grid = grid_get_record(box)) return size_text(grid->onscreen_rows, grid->width);
    const double end_line = grid_units(box, PxSetting::end_row, request.end_line, box.bottom + 1);
    const double end_column = grid_units(box, PxSetting::end_column, request.end_column, box.right + 1);
    if (!box.has({BoxFlag::chart, BoxFlag::tab_control})) return format_text("(%.2f,%.2f) ", end_column, end_line);
    return size_text(static_cast<int>(end_line) - box.top, static_cast<int>(end_column) - box.left);
}

}  // namespace

void px_status_text_changed(bool new_text) {
    px_form_rec* form = px_form_of_object(current_screen);
    if (new_text || !form || !px_globals().options.status_line_per_form) return update(global_request());
    px_form_registry_add(*form, FormRequest::status_line);
    update(form->status);
}

void px_status_apply(px_form_rec& form) { apply(&form, form.status); }
void px_status_apply_global() { apply(nullptr, global_request()); }

void px_status_flush() {
    const bool per_form = px_globals().options.status_line_per_form;
    for (const screen_rec* screen = stack_top; screen && per_form; screen = screen->below) {
        px_form_rec* form = px_form_of_object(screen);
        if (!form || !form->is_live()) continue;
        px_status_apply(*form);
        px_send(PX_OP_STATUS_UPDATE, 0, form);
    }
    px_status_apply_global();
    px_send(PX_OP_STATUS_UPDATE);
}

int px_status_position_text(ObjectPositionText& request) {
    if (!request.object) return px_no_object;
    const object_rec& object = *request.object;
    const ObjectExtent cells = obj_extent(object);
    request.text = format_text(" (%.2f,%.2f) ", grid_units(object, PxSetting::start_column, request.column, cells.left),
                               grid_units(object, PxSetting::start_row, request.line, cells.top));
    if (const field_rec* field = object_cast<field_rec>(&object)) {
        request.text += size_text(field->element_count(), field->length);
    } else if (const label_rec* label = object_cast<label_rec>(&object)) {
        request.text += size_text(1, label->length());
    } else if (const box_rec* box = object_cast<box_rec>(&object)) {
        request.text += box_extent_text(*box, request);
    }
    return px_ok;
}

}  // namespace kov
