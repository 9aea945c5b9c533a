#include "kpl/trace/screen_events.h"

#include <algorithm>

#include <kov/mouse.h>

#include "fields/field_info.h"
#include "fields/reference.h"
#include "objects/screen.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "screen/keys/key_codes.h"
#include "screen/mouse/mouse_state.h"

namespace kov {
namespace {

using enum TraceCode;

ScreenHandle handle_of(const screen_rec* screen) { return screen ? screen->handle : 0; }

bool is_array(const field_rec& field) { return fld_max_occurrences(field) > 1; }

std::string name_of(const element_rec& element) {
    const std::string_view name = element.field->object_name();
    return name.empty() ? format_text("#%d", element.field_number) : std::string(name);
}

std::string describe_mouse_event() {
    std::string text = std::string(mouse_state.control ? "Ctrl " : "") + (mouse_state.shift ? "Shift " : "");
    for (const auto& [button, name] : {std::pair(mouse_state.left, "Left"), std::pair(mouse_state.right, "Right")}) {
        if (button.pressed || button.released || button.down) {
            return text + name + (button.pressed ? "Click" : button.released ? "Release" : "Drag");
        }
    }
    return text;
}

TraceRecord describe_key_taken(int key) {
    TraceRecord record{.code = TraceCode::key, .value = concealed(key)};
    const element_rec* element = nullptr;
    if (key == MOUS || key == MDBL) {
        record.verb = sm_ms_inquire(MOUSE_SHIFT) + (sm_ms_inquire(MOUSE_BUTTONS) << MOUSE_BUTTON_BITS);
        record.screen_handle = handle_of(mouse_state.window());
        element = mouse_state.element();
    } else if (key == ACTIVATE && current_screen) {
        record.screen_handle = current_screen->handle;
        element = current_screen->current_element;
    }
    if (element) {
        record.subject = name_of(*element);
        record.subject += is_array(*element->field) ? format_text("[%d]  ", element->index() + 1) : "  ";
    }
    record.subject += describe_key(key);
    if (key == MOUS) record.subject += "  " + describe_mouse_event();
    return record;
}

std::optional<TraceCode> code_of(FieldTrace event) {
    switch (event) {
        case FieldTrace::entry: return field_entry;
        case FieldTrace::exit: return field_exit;
        case FieldTrace::validation: return field_validation;
        case FieldTrace::card_entry: return card_entry;
        case FieldTrace::card_exit: return card_exit;
        case FieldTrace::card_expose: return card_expose;
        case FieldTrace::card_hide: return card_hide;
    }
    return std::nullopt;
}

std::optional<TraceCode> code_of(GridTrace event) {
    switch (event) {
        case GridTrace::entry: return grid_entry;
        case GridTrace::exit: return grid_exit;
        case GridTrace::row_entry: return grid_row_entry;
        case GridTrace::row_exit: return grid_row_exit;
        case GridTrace::validation: return grid_validation;
    }
    return std::nullopt;
}

TraceRecord describe_field(TraceCode code, const element_rec& element, int occurrence) {
    std::string subject = name_of(element);
    if (occurrence > 1 || (occurrence == 1 && is_array(*element.field))) subject += format_text("  occ %d", occurrence);
    return {code, {}, subject, handle_of(element.field->owner), element.field_number, occurrence};
}

TraceRecord describe_group(GroupTrace event, const group_rec& group) {
    const TraceCode code = event == GroupTrace::entry  ? group_entry
                           : event == GroupTrace::exit ? group_exit
                                                       : group_validation;
    const std::string name(group.object_name());
    return {code, {}, name.empty() ? std::to_string(group.number) : name, handle_of(group.owner), group.number};
}

TraceRecord describe_grid(TraceCode code, const box_rec& grid, int row) {
    if (code != grid_row_entry && code != grid_row_exit) row = 0;
    const std::string subject = std::string(grid.object_name()) + (row != 0 ? format_text("  row %d", row) : "");
    return {code, {}, subject, handle_of(grid.owner), grid_position(grid), row};
}

}  // namespace

std::optional<TraceRecord> describe_screen_event(const TraceEvent& event) {
    switch (event.event_class) {
        case TraceClass::screen:
            if (event.sub<ScreenTrace>() > ScreenTrace::exit) break;
            return TraceRecord{event.sub<ScreenTrace>() == ScreenTrace::entry ? screen_entry : screen_exit,
                               std::string(text_view(static_cast<const char*>(event.data)))};
        case TraceClass::ldb:
            if (event.sub<LdbTrace>() == LdbTrace::allget) return TraceRecord{ldb_allget};
            return TraceRecord{event.sub<LdbTrace>() == LdbTrace::init ? ldb_init : ldb_lstore};
        case TraceClass::key:
            if (event.sub<KeyTrace>() != KeyTrace::taken || !event.data) break;
            return describe_key_taken(*static_cast<const int*>(event.data));
        case TraceClass::field:
            if (const std::optional<TraceCode> code = code_of(event.sub<FieldTrace>())) {
                return describe_field(*code, *static_cast<const element_rec*>(event.data), event.extra);
            }
            break;
        case TraceClass::group:
            return describe_group(event.sub<GroupTrace>(), *static_cast<const group_rec*>(event.data));
        case TraceClass::grid:
            if (const std::optional<TraceCode> code = code_of(event.sub<GridTrace>())) {
                return describe_grid(*code, *static_cast<const box_rec*>(event.data), event.extra);
            }
            break;
        default: break;
    }
    return std::nullopt;
}

int concealed(int key) {
    const element_rec* const element = current_screen ? current_screen->current_element : nullptr;
    return key_is_character(key) && element && ref_from_element(*element).is_secret() ? '*' : key;
}

bool is_secret_text(std::string_view text) {
    return current_screen && !text.empty() &&
           std::ranges::any_of(current_screen->elements, [&](const element_rec* element) {
               const reference_rec shown = ref_from_element(*element);
               return shown.is_secret() && ref_get_text(shown) == text;
           });
}

std::string describe_key(int key) {
    key = concealed(key);
    if (key == ' ') return "\" \"";
    std::string name = key_code_to_name(key);
    if (name.empty()) name = key_internal_name(key);
    return name.empty() ? format_text("key 0x%04X", key) : name;
}

int grid_position(const box_rec& grid) {
    int position = 0;
    if (!grid.owner) return position;
    for (const auto& box : grid.owner->boxes) {
        if (box->has(BoxFlag::grid)) ++position;
        if (box.get() == &grid) break;
    }
    return position;
}

}  // namespace kov
