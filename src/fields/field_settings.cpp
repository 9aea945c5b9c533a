#include <algorithm>
#include <limits>

#include <kov/fields.h>

#include "fields/field_info.h"
#include "fields/indicators.h"
#include "fields/sync_groups.h"
#include "menus/arrays/items.h"
#include "objects/colors.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/display/marks.h"
#include "screen/properties/object_operations.h"
#include "screen/properties/rebuild.h"

namespace kov {
namespace {

constexpr int largest_byte = std::numeric_limits<std::uint8_t>::max();

int status_of(bool done) { return done ? 0 : -1; }

bool move_to(field_rec& field, int line, int column) {
    if (std::min(line, column) < 0 || std::max(line, column) >= max_screen_size) return false;
    obj_move_by(field, line - field.first().line, column - field.first().column);
    return true;
}

int inquire(const field_rec& field, int code) { return fld_inquire_ref(*ref_from_field(field), code); }

bool set_scroll_limit(field_rec& field, SyncLimit limit, int value) {
    if (sync_group_rec* group = fld_sync_group_of(field)) return fld_sync_set_limit(*group, limit, value) == 0;
    return fld_set_scroll_limit(field, limit, value);
}

bool set_rows(field_rec& field, int rows, bool keep_capacity) {
    if (keep_capacity && !field.scroll && rows >= 1 && rows < field.element_count()) {
        scrl_make_scrolling(field, {.maximum = field.element_count()});
    }
    return set_scroll_limit(field, SyncLimit::rows, rows);
}

bool set_length(field_rec& field, int length, bool keep_capacity) {
    const int capacity = keep_capacity || field.shift ? std::max(field.data_length(), length) : length;
    return obj_set_field_length(field, length, capacity);
}

bool set_shift_increment(field_rec& field, int increment) {
    if (!field.shift || increment < 0 || increment > largest_byte) return false;
    field.shift->increment = static_cast<std::uint8_t>(increment);
    fld_update_shift_indicators(field);
    return true;
}

DisplayAttribute blended(DisplayAttribute old, DisplayAttribute wanted, DisplayAttribute mask) {
    return (old & ~mask) | (wanted & mask);
}

}  // namespace

int fld_fset_field(field_rec& field, int code, int value) {
    const element_rec& first = field.first();
    switch (code) {
        case FD_LINE: return status_of(move_to(field, value, first.column));
        case FD_COLM: return status_of(move_to(field, first.line, value));
        case FD_VOFF: return status_of(obj_set_element_steps(field, value, inquire(field, FD_HOFF)));
        case FD_HOFF: return status_of(obj_set_element_steps(field, inquire(field, FD_VOFF), value));
        case FD_LENG: return status_of(set_length(field, value, false));
        case FD_TLENG:
        case FD_TEXT_LENG: return status_of(set_length(field, value, true));
        case FD_SHLENG: return status_of(obj_set_field_length(field, std::min<int>(field.length, value), value));
        case FD_SHINCR: return status_of(set_shift_increment(field, value));
        case FD_ASIZE:
        case FD_TEXT_LINES: return status_of(set_rows(field, value, false));
        case FD_TASIZE: return status_of(set_rows(field, value, true));
        case FD_SCINCR: return status_of(set_scroll_limit(field, SyncLimit::page_step, value));
        case FD_SCFLAG: return status_of(set_scroll_limit(field, SyncLimit::circular, value));
        case FD_ATTR:
            for (const element_rec& element : field.elements) {
                fld_set_element_attr(ref_from_element(element), static_cast<DisplayAttribute>(value));
            }
            return 0;
        default: return -1;
    }
}

int fld_fset_ref(const reference_rec& reference, int code, int value) {
    if (!reference.is_field()) return -1;
    if (code == FD_ATTR) return fld_set_element_attr(reference, static_cast<DisplayAttribute>(value));
    if (code == FD_SCATTR) return fld_set_occurrence_attr(reference, static_cast<DisplayAttribute>(std::max(value, 0)));

    const int status = fld_fset_field(*reference.field, code, value);
    if (status == 0 && (code == FD_LINE || code == FD_COLM)) obj_screen_rebuild(*reference.screen());
    return status;
}

int fld_set_element_attr(const reference_rec& reference, DisplayAttribute attribute, DisplayAttribute mask) {
    element_rec* element = reference.is_field() ? fld_shown_element(*reference.field, reference.occurrence) : nullptr;
    if (!element) return -1;

    send_notice(PX_EV_FIELD_DISPLAY_ATTR, 0, {element, static_cast<int>(obj_field_display_attr(*element)), false});
    element->file_attribute = blended(element->file_attribute, attribute, mask);
    scr_mark_field_changed(*element);
    return 0;
}

int fld_set_occurrence_attr(const reference_rec& reference, DisplayAttribute attribute, DisplayAttribute mask) {
    if (!reference.is_field()) return -1;
    OccurrenceData data = ref_fetch(reference);
    const DisplayAttribute old = data.own_attribute != 0 ? data.own_attribute : reference.element()->file_attribute;
    data.own_attribute = blended(old, attribute, mask);
    return ref_commit(reference, std::move(data));
}

}  // namespace kov
