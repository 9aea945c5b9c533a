#include "kpl/run/held_target.h"

#include "fields/put.h"
#include "objects/field.h"
#include "objects/groups.h"

namespace kov {

HeldTarget::HeldTarget(const reference_rec& reference) : reference_(reference) {
    if (reference.kind == RefKind::field) owner_ = obj_id_of(*reference.field);
    if (reference.kind == RefKind::group) owner_ = obj_id_of(*reference.group);
}

void HeldTarget::store(const calc_value_rec& value) const {
    const reference_rec* const target = get();
    if (!target) return;
    if (value.is_text()) {
        fld_put_ref(*target, value.text);
    } else if (value.type == CalcType::real) {
        fld_put_ref_double(*target, value.real);
    } else {
        fld_put_ref_int(*target, value.integer);
    }
}

}  // namespace kov
