#include "fields/by_object_id.h"

#include "fields/api/targets.h"
#include "objects/field.h"
#include "objects/ids.h"

namespace kov {

std::optional<reference_rec> ref_from_object_id(ObjectOccurrence target) {
    const obj_id_node_rec node = obj_id_lookup(target.object_id);
    const auto reference = ref_from_object(node.object);
    if (!reference || !reference->is_field() || node.addressing == ItemAddressing::occurrences) {
        return ref_from_object(node.object, target.occurrence);
    }
    return ref_resolve_on_screen(*reference->screen(), reference->field->number(), target.occurrence);
}

std::optional<std::string> fld_get_by_object_id(ObjectOccurrence target) {
    const auto reference = ref_from_object_id(target);
    return reference ? std::optional(ref_get_text(*reference)) : std::nullopt;
}

int fld_intval_by_object_id(ObjectOccurrence target) { return family::intval(ref_from_object_id(target)); }
double fld_dblval_by_object_id(ObjectOccurrence target) { return family::dblval(ref_from_object_id(target)); }
bool fld_is_null_by_object_id(ObjectOccurrence target) { return family::null(ref_from_object_id(target)) > 0; }
bool fld_is_yes_by_object_id(ObjectOccurrence target) {
    return family::fld_is_yes_resolved(ref_from_object_id(target));
}
bool fld_is_no_by_object_id(ObjectOccurrence target) { return family::fld_is_no_resolved(ref_from_object_id(target)); }

int fld_put_by_object_id(ObjectOccurrence target, std::string_view text) {
    return family::putfield(ref_from_object_id(target), std::string(text).c_str());
}
int fld_itofield_by_object_id(ObjectOccurrence target, int value) {
    return family::ltofield(ref_from_object_id(target), value);
}
int fld_dtofield_by_object_id(ObjectOccurrence target, double value, std::string_view format) {
    return family::dtofield(ref_from_object_id(target), value, std::string(format).c_str());
}
int fld_amt_format_by_object_id(ObjectOccurrence target, std::string_view text) {
    return family::amt_format(ref_from_object_id(target), std::string(text).c_str());
}
int fld_clear_array_by_object_id(ObjectOccurrence target, ClearScope scope) {
    return family::clear_array(ref_from_object_id(target), scope);
}
int fld_ioccur_by_object_id(ObjectOccurrence target, int count) {
    return family::ioccur(ref_from_object_id(target), count);
}
int fld_fval_by_object_id(ObjectOccurrence target) { return family::fval(ref_from_object_id(target)); }

}  // namespace kov
