#include "fields/object_functions.h"

#include <kov/events.h>

#include "kpl/functions/dispatcher.h"
#include "menus/grids/grid.h"
#include "objects/screen.h"

namespace kov {
namespace {

bool has_default(const object_rec& object, HookKind slot) {
    return single_hook(slot) && !object.owner->has(ScreenFlag::internal);
}

int run_own_or_default(std::string_view function, HookKind default_slot, HookCall call) {
    if (!function.empty()) return run_hook(function, std::move(call));
    return run_single_hook(default_slot, std::move(call)).value_or(0);
}

}  // namespace

bool ObjectWatch::is_at_hand() const {
    const object_rec* object = obj_from_id(id_);
    return object && object->owner == current_screen;
}

int val_occurrence_flags(const reference_rec& reference, int flags) {
    const ElementBits bits = ref_fetch(reference).bits;
    return flags | (bits.has(ElementBit::validated) ? VALIDED : 0) | (bits.has(ElementBit::modified) ? MDT : 0);
}

int val_run_field_function(const reference_rec& reference, ItemCode item, int flags) {
    const std::string_view function = reference.field->items.text(item);
    if (function.empty() && !has_default(*reference.field, HookKind::default_field)) return 0;
    return run_own_or_default(function, HookKind::default_field,
                              HookCall::field(reference.element()->field_number, ref_get_text(reference),
                                              reference.occurrence, val_occurrence_flags(reference, flags)));
}

int val_run_group_function(const group_rec& group, ItemCode item, int flags) {
    const std::string_view function = group.items.text(item);
    if (function.empty() && !has_default(group, HookKind::default_group)) return 0;
    return run_own_or_default(function, HookKind::default_group, HookCall::group(group.object_name(), flags));
}

int val_run_grid_function(const box_rec& grid, ItemCode item, int row, int flags) {
    const std::string_view function = grid.items.text(item);
    return function.empty() ? 0 : run_hook(function, HookCall::grid(val_grid_field_number(grid), row, flags));
}

int val_grid_field_number(const box_rec& grid) {
    const element_rec* cursor = grid.owner->current_element;
    if (cursor && cursor->field->grid == &grid) return cursor->field_number;
    const field_rec* first = grid_get_member(grid, 1);
    return first ? first->number() : 0;
}

}  // namespace kov
