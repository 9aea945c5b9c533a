// The families that count, clear, move and select occurrences.
#include <kov/fields.h>

#include "fields/api/targets.h"
#include "fields/field_info.h"
#include "fields/selection_groups.h"
#include "runtime/boundary.h"

namespace kov::family {
namespace {

int max_occur(const Target& target) {
    if (!target) return 0;
    return target->is_field() ? fld_asked_max_occurrences(*target->field) : ref_max_occurrences(*target);
}
int num_occurs(const Target& target) { return target ? ref_num_occurrences(*target) : -1; }
// Deleting a negative number of occurrences is refused rather than taken as an insertion.
int doccur(const Target& target, int count) { return count < 0 ? -1 : ioccur(target, -count); }

int copyarray(const Target& destination, const Target& source) {
    return destination && source ? fld_copy_array(*destination, *source) : -1;
}

int set_selected(const Target& target, int occurrence, bool selected) {
    if (target && target->group) return fld_group_select_item(*target->group, occurrence, selected);
    return target && target->field
               ? fld_group_select(*target->field, occurrence != 0 ? occurrence : target->occurrence, selected)
               : -1;
}

}  // namespace

int clear_array(const Target& target, ClearScope scope) { return target ? fld_clear_ref(*target, scope) : -1; }
int ioccur(const Target& target, int count) { return target ? fld_ioccur_ref(*target, count) : -1; }

}  // namespace kov::family

using namespace kov;
using namespace kov::family;

int sm_max_occur(int field) try { return max_occur(by_number(field)); }
KOV_BOUNDARY(-1)
int sm_n_max_occur(const char* name) try { return max_occur(by_name(name)); }
KOV_BOUNDARY(-1)

int sm_num_occurs(int field) try { return num_occurs(by_number(field)); }
KOV_BOUNDARY(-1)
int sm_n_num_occurs(const char* name) try { return num_occurs(by_name(name)); }
KOV_BOUNDARY(-1)

int sm_clear_array(int field) try { return clear_array(by_number(field), ClearScope::synchronised); }
KOV_BOUNDARY(-1)
int sm_n_clear_array(const char* name) try { return clear_array(by_name(name), ClearScope::synchronised); }
KOV_BOUNDARY(-1)

int sm_1clear_array(int field) try { return clear_array(by_number(field), ClearScope::this_array); }
KOV_BOUNDARY(-1)
int sm_n_1clear_array(const char* name) try { return clear_array(by_name(name), ClearScope::this_array); }
KOV_BOUNDARY(-1)

int sm_o_ioccur(int field, int occurrence, int count) try { return ioccur(by_number(field, occurrence), count); }
KOV_BOUNDARY(-1)
int sm_i_ioccur(const char* name, int occurrence, int count) try { return ioccur(by_name(name, occurrence), count); }
KOV_BOUNDARY(-1)

int sm_o_doccur(int field, int occurrence, int count) try { return doccur(by_number(field, occurrence), count); }
KOV_BOUNDARY(-1)
int sm_i_doccur(const char* name, int occurrence, int count) try { return doccur(by_name(name, occurrence), count); }
KOV_BOUNDARY(-1)

int sm_copyarray(int destination, int source) try { return copyarray(by_number(destination), by_number(source)); }
KOV_BOUNDARY(-1)
int sm_n_copyarray(const char* destination, const char* source) try {
    return copyarray(by_name(destination), by_name(source));
}
KOV_BOUNDARY(-1)

int sm_select(const char* name, int occurrence) try { return set_selected(by_name(name), occurrence, true); }
KOV_BOUNDARY(-1)
int sm_deselect(const char* name, int occurrence) try { return set_selected(by_name(name), occurrence, false); }
KOV_BOUNDARY(-1)

int sm_isselected(const char* name, int occurrence) try {
    const Target target = by_name(name);
    if (target && target->group) return fld_group_is_item_selected(*target->group, occurrence);
    return sm_i_bitop(name, occurrence, BIT_TST, N_SELECTED);
}
KOV_BOUNDARY(-1)

int sm_gp_inquire(const char* group, int code) try {
    const Target target = by_name(group);
    return target && target->group ? fld_inquire_ref(*target, code) : -1;
}
KOV_BOUNDARY(-1)
