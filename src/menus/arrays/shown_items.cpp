#include "menus/arrays/shown_items.h"

#include "fields/edit_mask.h"
#include "fields/field_info.h"
#include "fields/text_edits.h"
#include "menus/arrays/items.h"
#include "menus/wrap/wrap.h"
#include "objects/colors.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "screen/display/marks.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

int occurrence_of(const element_rec& element) { return element.field->scroll->first_shown + element.index(); }

bool has_inactive_state(WidgetKind kind) {
    return kind == WidgetKind::dynamic_label || (kind >= WidgetKind::push_button && kind <= WidgetKind::check_box);
}

void announce_load(element_rec& element, const ScrollItem& item) {
    if (item.own_attribute != element.own_attribute) {
        const DisplayAttribute old = element.own_attribute ? element.own_attribute : obj_field_display_attr(element);
        send_notice(PX_EV_FIELD_DISPLAY_ATTR, 0,
                    {.element = &element, .old_attribute = static_cast<int>(old), .occurrence_only = true});
    }
    send_notice(PX_EV_FIELD_TEXT, 0, {.element = &element});
    send_notice(PX_EV_FIELD_ATTR, selection_change,
                {.element = &element, .was_set = element.bits.has(ElementBit::selected)});
    if (has_inactive_state(element.field->widget_kind)) send_notice(PX_EV_FIELD_STATE, 0, &element);
}

}  // namespace

void scrl_store_element(element_rec& element) {
    scroll_rec* scroll = element.field->scroll;
    if (!scroll || scroll->is_wrapped() || scroll->storing) return;
    const ScopedValue storing(scroll->storing, true);

    const int occurrence = occurrence_of(element);
    ScrollItem stored;
    const bool exists = scrl_item_fetch(*scroll, occurrence, stored);

    ScrollItem shown{val_mask_strip_ref(*element.field, element.data), stored.bits, element.own_attribute};
    shown.text.resize(stored.text.size(), ' ');
    shown.bits.take(element.bits, item_bits);
    ref_apply_case_edit(element.bits, shown.text);
    if (exists && shown == stored) return;

    if (shown.text != stored.text) {
        call_database_hook(DatabaseEvent::text_changing, static_cast<int>(shown.text.size()), element.field_number,
                           occurrence, &element);
    }
    scrl_store_and_note(*scroll, occurrence, shown);
}

int scrl_store_shown_items(scroll_rec& scroll) {
    if (scroll.is_wrapped()) return 0;
    const int count = std::clamp(scroll.item_count - scroll.first_shown + 1, 0, scroll.rows());
    for (size_t row = 0; row < static_cast<size_t>(count); ++row) scrl_store_element(scroll.field->elements[row]);
    return count;
}

void scrl_store_ring(scroll_rec& scroll) {
    for (scroll_rec* member : scrl_ring(scroll)) scrl_store_shown_items(*member);
}

void scrl_load_element(element_rec& element) {
    field_rec& field = *element.field;
    if (!field.scroll) return;
    if (field.scroll->is_wrapped()) {
        if (element.is_first()) scrl_wrap_show_lines(*field.scroll);
        return;
    }

    ScrollItem item;
    if (!scrl_item_fetch(*field.scroll, occurrence_of(element), item)) return;
    if (display_hook) {
        const ScopedValue stale(field.scroll->storing, true);
        announce_load(element, item);
    }
    element.own_attribute = item.own_attribute;
    element.data = val_mask_merge(field, item.text);
    element.data.resize(static_cast<size_t>(field.data_length()), ' ');
    ref_apply_case_edit(element.bits, element.data);
    element.bits.take(item.bits, item_bits);
    scr_mark_field_changed(element);
}

void scrl_load_shown_items(field_rec& field) {
    for (element_rec& element : field.elements) scrl_load_element(element);
}

void scrl_load_ring(scroll_rec& scroll) {
    const StaleElements stale(scroll);
    for (scroll_rec* member : scrl_ring(scroll)) scrl_load_shown_items(*member->field);
}

StaleElements::StaleElements(scroll_rec& scroll) {
    for (scroll_rec* member : scrl_ring(scroll)) {
        if (!std::exchange(member->storing, true)) marked_.push_back(member);
    }
}

StaleElements::~StaleElements() {
    for (scroll_rec* member : marked_) member->storing = false;
}

}  // namespace kov
