// The size of a field: its length, its elements, shifting, scrolling and word wrap.
#include <algorithm>

#include "fields/arrays.h"
#include "fields/field_info.h"
#include "fields/indicators.h"
#include "fields/sync_groups.h"
#include "menus/arrays/items.h"
#include "menus/arrays/scrolling.h"
#include "menus/grids/grid.h"
#include "objects/report_hook.h"
#include "runtime/display_hook.h"
#include "screen/objects/groups.h"
#include "screen/properties/object_operations.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"

namespace kov::base_properties {
namespace {

// A size of the window system would override the new one.
void drop_settings(field_rec& field, PxSetting measure, PxSetting pixels) {
    scr_px_flag_set(field, measure, {});
    scr_px_flag_set(field, pixels, {});
}

int set_length(Request& request) {
    field_rec& field = field_of(request);
    if (field.widget_kind == WidgetKind::vertical_scale) return PR_E_NOT_APPLICABLE;  // as wide as its range needs
    const int length = request.value.integer;
    GeometryChange change(request, PxSetting::pixel_width, {PxSetting::width});
    return change.keep(
        accepted(obj_set_field_length(field, length, field.shift ? std::max(length, field.data_length()) : length)));
}

// The mark in front of a radio button or check box does not count as data.
int set_data_length(Request& request) {
    field_rec& field = field_of(request);
    if (!value_between(request, 1, UINT8_MAX)) return PR_E_VALUE;
    const int length = request.value.integer + field.data_length() - fld_onscreen_length(field);
    return accepted(obj_set_field_length(field, std::min<int>(field.length, length), length));
}

int set_shift_increment(Request& request) {
    field_rec& field = field_of(request);
    if (!field.shift) return PR_E_NOT_APPLICABLE;
    if (!value_between(request, 0, field.length)) return PR_E_VALUE;
    field.shift->increment = static_cast<std::uint8_t>(request.value.integer);
    fld_update_shift_indicators(field);
    return 0;
}

int get_horizontal_bar(Request& request) {
    const field_rec& field = field_of(request);
    return answer(request, field.shift && (field.shift->flags & shift_rec::inside_bar) != 0);
}

int set_horizontal_bar(Request& request) {
    field_rec& field = field_of(request);
    if (!field.shift) return PR_E_NOT_APPLICABLE;
    obj_mark_dirty(field);
    field.shift->flags ^= shift_rec::inside_bar;
    fld_update_shift_indicators(field);
    send_notice(PX_EV_ARRAY_PROPERTY, request.value.integer, &field);
    return 0;
}

// A limit of an array that scrolls with others is theirs too, and its grid's.
int set_shared_limit(Request& request, sync_group_rec& group, SyncLimit limit) {
    if (box_rec* grid = field_of(request).grid) return prop_store({obj_id_of(*grid), request.property}, request.value);
    return accepted(fld_sync_set_limit(group, limit, request.value.integer) == 0);
}

int set_array_size(Request& request) {
    field_rec& field = field_of(request);
    GeometryChange change(request, PxSetting::pixel_height, {PxSetting::height});
    if (sync_group_rec* group = fld_sync_group_of(field))
        return change.keep(set_shared_limit(request, *group, SyncLimit::rows));
    return change.keep(accepted(obj_set_element_count(field, request.value.integer)));
}

bool is_horizontal(const field_rec& field) {
    return field.element_count() > 1 && field.elements[1].line == field.first().line;
}

// The empty lines or columns between two elements.
int spacing_of(const field_rec& field) {
    if (field.element_count() < 2) return 0;
    const element_rec& second = field.elements[1];
    return is_horizontal(field) ? second.column - field.first().column - field.length
                                : second.line - field.first().line - 1;
}

int arrange(field_rec& field, bool horizontal, int spacing) {
    if (field.element_count() < 2) return PR_E_NOT_APPLICABLE;
    if (spacing < 0 || spacing > max_screen_size) return PR_E_VALUE;
    drop_settings(field, PxSetting::spacing, PxSetting::pixel_spacing);
    return accepted(horizontal ? obj_set_element_steps(field, 0, field.length + spacing)
                               : obj_set_element_steps(field, 1 + spacing, 0));
}

void show_scrolling(field_rec& field) {
    if (field.group) scr_group_count_members(*field.group);
    fld_mark_redisplay(field.first());
    obj_show_anew(field);
}

scroll_rec* make_scrolling(field_rec& field, int maximum) {
    return scrl_make_scrolling(field, {.maximum = maximum, .page_step = std::max(field.element_count() - 1, 1)});
}

int set_scrolling(Request& request) {
    field_rec& field = field_of(request);
    if (request.value.integer != 0) {
        if (!make_scrolling(field, unlimited_occurrences)) return PR_E_MALLOC;
    } else {
        if (field.grid || field.scroll->is_wrapped()) return PR_E_NOT_APPLICABLE;
        scrl_scroll_to(*field.scroll, 1);
        scrl_item_release(*field.scroll);
    }
    show_scrolling(field);
    return 0;
}

// 0 means no limit. Occurrences beyond a lower maximum are lost.
int set_max_occurrences(Request& request) {
    field_rec& field = field_of(request);
    int& maximum = request.value.integer;
    if (maximum == 0) maximum = unlimited_occurrences;
    if (maximum < field.element_count()) return PR_E_VALUE;
    if (sync_group_rec* group = fld_sync_group_of(field)) return set_shared_limit(request, *group, SyncLimit::maximum);
    if (!field.scroll && !make_scrolling(field, maximum)) return PR_E_MALLOC;
    if (field.scroll->item_count > maximum) scrl_sync_item_counts(*field.scroll, maximum);
    scrl_set_ring_maximum(*field.scroll, maximum);
    show_scrolling(field);
    return 0;
}

int set_page_step(Request& request) {
    field_rec& field = field_of(request);
    if (!field.scroll) return PR_E_NOT_APPLICABLE;
    if (!value_between(request, 1, UINT8_MAX)) return PR_E_VALUE;
    if (sync_group_rec* group = fld_sync_group_of(field))
        return set_shared_limit(request, *group, SyncLimit::page_step);
    field.scroll->page_step = static_cast<std::uint8_t>(request.value.integer);
    return 0;
}

template <bool inverted = false>
int get_scroll_flag(Request& request) {
    const scroll_rec* scroll = field_of(request).scroll;
    return answer(request, scroll && scroll->flags.has(argument_of<ScrollFlag>(request)) != inverted);
}

template <bool inverted = false>
int set_scroll_flag(Request& request) {
    field_rec& field = field_of(request);
    const auto flag = argument_of<ScrollFlag>(request);
    if (!field.scroll) return PR_E_NOT_APPLICABLE;
    if (sync_group_rec* group = flag == ScrollFlag::circular ? fld_sync_group_of(field) : nullptr) {
        return set_shared_limit(request, *group, SyncLimit::circular);
    }
    if (field.grid) return PR_E_NOT_APPLICABLE;  // its bars are the grid's
    obj_mark_dirty(field);
    field.scroll->flags.set(flag, (request.value.integer != 0) != inverted);
    fld_mark_redisplay(field.first());
    if (flag == ScrollFlag::inside_bar) send_notice(PX_EV_ARRAY_PROPERTY_2, request.value.integer, &field);
    return 0;
}

int set_first_occurrence(Request& request) {
    field_rec& field = field_of(request);
    if (!field.scroll) return PR_E_NOT_APPLICABLE;
    return accepted(value_between(request, 1, field.scroll->maximum) &&
                    scrl_scroll_to(*field.scroll, request.value.integer) >= 0);
}

int set_store_function(Request& request) {
    int result = 0;
    obj_change_storage(field_of(request), [&] { result = prop_item_set(request); });
    return result;
}

bool can_wrap(field_rec& field) {
    return field.widget_kind == WidgetKind::plain || field.widget_kind == WidgetKind::multiline_text ||
           call_report_hook(ReportEvent::is_multiline, 0, &field) != 0;
}

int set_word_wrap(Request& request) {
    field_rec& field = field_of(request);
    if (!can_wrap(field) || (field.scroll && field.scroll->ring_next != field.scroll)) return PR_E_NOT_APPLICABLE;
    if (!field.scroll && !make_scrolling(field, unlimited_occurrences)) return PR_E_MALLOC;
    obj_change_storage(field, [&] {
        for (element_rec& element : field.elements) {
            element.bits.set(ElementBit::word_wrap, request.value.integer != 0);
            element.bits.clear(ElementBit::right_justified);
        }
    });
    return 0;
}

constexpr PropRow rows[] = {
    {PR_LENGTH, integer, [](Request& r) { return answer(r, field_of(r).length); }, set_length},
    {PR_MAX_DATA_LENGTH, integer, [](Request& r) { return answer(r, fld_onscreen_length(field_of(r))); },
     set_data_length},
    {PR_SHIFT_INCREMENT, integer,
     [](Request& r) { return answer(r, field_of(r).shift ? field_of(r).shift->increment : 0); }, set_shift_increment},
    {PR_HORIZ_SCROLL_BAR, yes_no, get_horizontal_bar, set_horizontal_bar},

    {PR_ARRAY_SIZE, integer, [](Request& r) { return answer(r, field_of(r).element_count()); }, set_array_size},
    {PR_HORIZONTAL, yes_no, [](Request& r) { return answer(r, is_horizontal(field_of(r))); },
     [](Request& r) { return arrange(field_of(r), r.value.integer != 0, spacing_of(field_of(r))); }},
    {PR_SPACING, integer, [](Request& r) { return answer(r, spacing_of(field_of(r))); },
     [](Request& r) { return arrange(field_of(r), is_horizontal(field_of(r)), r.value.integer); }},

    {PR_SCROLLING, yes_no, [](Request& r) { return answer(r, field_of(r).scroll != nullptr); }, set_scrolling},
    {PR_MAX_OCCURRENCES, integer, [](Request& r) { return answer(r, fld_asked_max_occurrences(field_of(r))); },
     set_max_occurrences},
    {PR_NUM_OCCURRENCES, integer, [](Request& r) { return answer(r, fld_num_occurs_of_object(field_of(r))); }},
    {PR_FIRST_OCCURRENCE, integer, [](Request& r) { return answer(r, fld_occurrence_of_element(field_of(r).first())); },
     set_first_occurrence},
    {PR_SCROLL_INCREMENT, integer,
     [](Request& r) { return answer(r, field_of(r).scroll ? field_of(r).scroll->page_step : 0); }, set_page_step},
    {PR_CIRCULAR, yes_no, get_scroll_flag, set_scroll_flag, with(ScrollFlag::circular)},
    {PR_VERT_SCROLL_BAR, yes_no, get_scroll_flag, set_scroll_flag, with(ScrollFlag::inside_bar)},
    {PR_SCROLL_MARKS, yes_no, get_scroll_flag<true>, set_scroll_flag<true>, with(ScrollFlag::no_marks)},
    item_row(PR_ALT_SCROLL_FUNC, ItemCode::scroll_method, text, set_store_function),
    item_row(PR_WRAP_STORE_FUNC, ItemCode::wrap_store, text, set_store_function),
    {PR_WORD_WRAP, yes_no, [](Request& r) { return answer(r, field_of(r).first().bits.has(ElementBit::word_wrap)); },
     set_word_wrap},
};

}  // namespace

void register_array_properties() { register_rows({ObjectKind::field}, rows); }

}  // namespace kov::base_properties
