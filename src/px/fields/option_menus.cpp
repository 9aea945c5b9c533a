#include "px/fields/option_menus.h"

#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/presentation.h>

#include "menus/choices/option_menu.h"
#include "px/fields/field.h"
#include "px/input/queue.h"
#include "px/opcodes.h"
#include "runtime/boundary.h"

namespace kov {

void px_optmenu_request(px_field_rec& field, bool open) {
    const screen_rec& screen = *field.field().owner;
    if (!open) return px_pkt_close_optmenu(screen, field.element().field_number);
    if (field.array->flags.has(ArrayFlag::list_requested)) return;
    field.array->flags.set(ArrayFlag::list_requested);
    px_pkt_goto_field(screen, field.element().field_number, 0, -1);
    px_inq_put(OPTDN);
}

void px_optmenu_opened(px_field_rec& field) {
    if (px_optmenu_is_open(field)) return;
    field.array->flags.set(ArrayFlag::list_open);
    px_inq_put(ACTIVATE);
}

int px_optmenu_pending_key(const px_field_rec& field) {
    return field.array->flags.has(ArrayFlag::list_requested) && !px_optmenu_is_open(field) ? EXIT : 0;
}

bool px_optmenu_is_open(const px_field_rec& field) { return field.array->flags.has(ArrayFlag::list_open); }

const std::vector<std::string>* px_optmenu_items(px_array_rec& array, bool eager) {
    const option_menu_list* list = menu_opt_build_list(*array.field, eager);
    if (!list || (array.flags.has(ArrayFlag::list_filled) && list->choices == array.listed_choices)) return nullptr;
    array.flags.set(ArrayFlag::list_filled);
    array.listed_choices = list->choices;
    return &array.listed_choices;
}

int px_optmenu_open(bool open, element_rec& element) {
    px_field_rec* record = px_field_rec_of_field(&element);
    if (!record) return 0;
    Flags<ArrayFlag>& flags = record->array->flags;
    flags.set(ArrayFlag::list_requested, open);
    if (open) flags.clear(ArrayFlag::list_open);
    const int answer = px_send(PX_OP_COMBO_DROP_DOWN, open, record);
    if (answer == 0) flags.clear(ArrayFlag::list_requested);
    return answer;
}

int px_optmenu_select(int choice, element_rec& element) {
    px_field_rec* record = px_field_rec_of_field(&element);
    return record ? px_send(PX_OP_COMBO_SELECT, choice - 1, record) : px_no_object;
}

void px_optmenu_mark_open(element_rec& element) {
    if (px_array_rec* array = px_array_of(*element.field)) array->flags.set(ArrayFlag::list_open);
}

int px_optmenu_closed(element_rec& element) {
    px_field_rec* record = px_field_rec_of_field(&element);
    if (!record) return 0;
    // Only a list that the screen manager is reading keys for needs ending.
    const bool being_read = element.field->owner == current_screen && current_screen->current_element == &element;
    const int key = being_read ? px_optmenu_pending_key(*record) : 0;
    record->array->flags.clear(ArrayFlag::list_requested);
    return key;
}

}  // namespace kov

using namespace kov;

int sm_upd_select(int field_number) try {
    field_rec* field = current_screen ? current_screen->field(field_number) : nullptr;
    px_array_rec* array = field ? px_array_of(*field) : nullptr;
    if (!array || (field->widget_kind != WidgetKind::option_menu && field->widget_kind != WidgetKind::combo_box))
        return -1;
    const option_menu_list* list = attr_find<option_menu_list>(*field);
    if (!list || list->source != ChoiceSource::screen_once) return -2;
    array->flags.clear(ArrayFlag::list_filled);
    menu_opt_free_list(*field, true);
    menu_opt_build_list(*field, true);
    return 0;
}
KOV_BOUNDARY(-1)

int sm_e_upd_select(const char* name, int element) try { return sm_upd_select(sm_e_fldno(name, element)); }
KOV_BOUNDARY(-1)
int sm_n_upd_select(const char* name) try { return sm_e_upd_select(name, 1); }
KOV_BOUNDARY(-1)
