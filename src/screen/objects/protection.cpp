#include "screen/objects/protection.h"

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/screens.h>

#include "fields/arrays.h"
#include "fields/put.h"
#include "fields/selection_groups.h"
#include "menus/arrays/items.h"
#include "menus/arrays/occurrences.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/tabs/tab.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "runtime/boundary.h"
#include "runtime/scope_guard.h"
#include "screen/cursor/current_field.h"

namespace kov {
namespace {

int masked(Flags<Protection> protection, bool cannot_be_seen, int mask) {
    if (cannot_be_seen) protection.set(Protection::tab);
    return protection.bits() & mask;
}

// These are cleared by deselecting them, or not at all.
bool is_chosen_not_typed(const field_rec& field) {
    return field.widget_kind >= WidgetKind::toggle_button && field.widget_kind <= WidgetKind::list_box;
}

void clear_unprotected(field_rec& field) {
    inp_reset_cursor_offset(field.first());
    if (field.scroll) scrl_clear_occurrences(*field.scroll, {});

    for (element_rec& element : field.elements) {
        reference_rec occurrence = ref_from_element(element);
        occurrence.whole = occurrence.is_word_wrapped();
        if (inp_object_protection(element, fld_clear_protection_mask) == 0) fld_put_ref(occurrence, {});
        if (occurrence.whole) break;
    }
}

}  // namespace

int inp_object_protection(const element_rec& element, int mask) {
    const field_rec& field = *element.field;
    const element_rec& holder = element.bits.has(ElementBit::word_wrap) ? field.first() : element;
    return masked(holder.bits.protection(), field.is_hidden(), mask);
}

int inp_field_protection(screen_rec* screen, int field_number, int occurrence, int mask) {
    const element_rec* const element = screen ? screen->element(field_number) : nullptr;
    if (!element) return 0;
    if (occurrence == 0 || element->bits.has(ElementBit::word_wrap)) return inp_object_protection(*element, mask);

    field_rec& field = *element->field;
    if (const element_rec* shown = scrl_element_showing(field, occurrence)) return inp_object_protection(*shown, mask);

    const std::optional<reference_rec> stored = occurrence > 0 ? ref_from_field(field, occurrence) : std::nullopt;
    if (!stored) return 0;
    return masked(ref_fetch(*stored).bits.protection(), field.is_hidden() || tab_widget_hidden(field), mask);
}

int inp_field_protection(int field_number, int occurrence, int mask) {
    return inp_field_protection(current_screen, field_number, occurrence, mask);
}

int inp_object_id_protection(int object_id, int occurrence, int mask) {
    const obj_id_node_rec node = obj_id_lookup(object_id);
    const field_rec* const field = object_cast<field_rec>(node.object);
    if (!field) return 0;
    // An id that counts elements names the element itself, whatever occurrence it shows.
    if (node.addressing == ItemAddressing::elements && occurrence > 0) {
        if (occurrence > field->element_count()) return 0;
        return inp_field_protection(field->owner, field->elements[occurrence - 1].field_number, 0, mask);
    }
    return inp_field_protection(field->owner, field->number(), occurrence, mask);
}

int inp_last_clear_protected_occurrence(scroll_rec& scroll) {
    const field_rec& field = *scroll.field;
    int occurrence = scrl_last_used_occurrence(scroll);
    if (scroll.is_wrapped()) return inp_object_protection(field.first(), CPROTECT) ? occurrence : 0;

    while (occurrence > 0 && !inp_field_protection(field.owner, field.number(), occurrence, CPROTECT)) {
        --occurrence;
    }
    return occurrence;
}

void scr_cl_unprot_quiet() {
    const ScopedValue ignore_protection(fld_clear_protection_mask, 0);
    sm_cl_unprot();
}

}  // namespace kov

using namespace kov;

void sm_cl_unprot() try {
    if (!current_screen) return;

    const element_rec* const current = current_screen->current_element;
    if (current && !current->field->group && !inp_object_protection(*current, EPROTECT)) {
        sm_gofield(current->field_number);
    }
    for (field_rec* field : obj_fields_in_order(*current_screen)) {
        if (!is_chosen_not_typed(*field)) clear_unprotected(*field);
    }
    fld_clear_selections();
}
KOV_BOUNDARY_VOID
