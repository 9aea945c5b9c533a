#include <kov/cursor.h>

#include "fields/selection_groups.h"
#include "objects/ids.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/scope_guard.h"
#include "screen/cursor/current_field.h"
#include "screen/objects/groups.h"

namespace kov {

int inp_gofield_by_object_id(int object_id, int item, int occurrence) {
    const auto [object, addressing] = obj_id_lookup(object_id);
    if (!object || object->owner != current_screen) return -1;
    const ScopedValue screen_values_first(options[ENTEXT_OPTION], 1);

    const bool names_element = addressing == ItemAddressing::elements;
    if (occurrence == 0 && !names_element) occurrence = item;
    if (const auto* group = object_cast<group_rec>(object)) {
        const int wanted = occurrence != 0 ? occurrence : fld_group_selected_member(*group);
        const FieldOccurrence member = scr_group_to_field(group->number, wanted);
        return sm_o_gofield(member.field_number, member.occurrence);
    }

    const auto* field = object_cast<field_rec>(object);
    if (!field) return -1;
    if (!names_element || item == 0 || occurrence != 0) return sm_o_gofield(field->number(), occurrence);
    return item >= 1 && item <= field->element_count() ? inp_goto_element(field->elements[item - 1]) : -1;
}

int inp_off_gofield_by_object_id(int object_id, int item, int occurrence, int offset) {
    const int result = inp_gofield_by_object_id(object_id, item, occurrence);
    return result != 0 ? result : sm_off_gofield(current_screen->current_element->field_number, offset);
}

}  // namespace kov
