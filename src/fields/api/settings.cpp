// The families that inquire about fields and change their bits, protection and looks.
#include <algorithm>

#include <kov/fields.h>

#include "fields/api/targets.h"
#include "fields/bit_operations.h"
#include "fields/field_info.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"

namespace kov::family {
namespace {

field_rec* field_of(const Target& target) { return target ? target->field : nullptr; }

int fldno(const Target& target) {
    const field_rec* field = field_of(target);
    const element_rec* shown =
        field && field->owner == current_screen ? fld_shown_element(*field, target->occurrence) : nullptr;
    return shown ? shown->field_number : 0;
}

int length(const Target& target) { return target ? target->length : 0; }
int size_of_array(const Target& target) { return target ? std::max(fld_inquire_ref(*target, FD_ASIZE), 0) : 0; }
int finquire(const Target& target, int code) { return target ? fld_inquire_ref(*target, code) : -1; }
int fset(const Target& target, int code, int value) { return target ? fld_fset_ref(*target, code, value) : -1; }

int ftype(const Target& target, int* precision) {
    if (!target) return -1;
    const FieldType type = fld_ftype_ref(*target);
    if (precision) *precision = type.precision;
    return type.code | (type.has_null_text ? FT_HAS_NULL : 0) | (type.word_wrapped ? FT_WORD_WRAP : 0);
}

int bitop(const Target& target, int action, int bit) { return target ? fld_bitop_ref(*target, action, bit) : -1; }

int array_bitop(const Target& target, int action, int bit) {
    return field_of(target) ? fld_bitop_target(*target->field, action, bit) : -1;
}

int protect(const Target& target, int mask, bool set) {
    return target ? fld_set_occurrence_protection(*target, mask, set) : -1;
}

int protect_array(const Target& target, int mask, bool set) {
    if (!field_of(target)) return -1;
    fld_set_element_protection(*target->field, mask, set);
    return 0;
}

}  // namespace
}  // namespace kov::family

using namespace kov;
using namespace kov::family;

int sm_o_fldno(int field, int occurrence) try { return fldno(by_number(field, occurrence)); }
KOV_BOUNDARY(-1)
int sm_n_fldno(const char* name) try { return fldno(by_name(name)); }
KOV_BOUNDARY(-1)
int sm_e_fldno(const char* name, int element) try { return fldno(by_element(name, element)); }
KOV_BOUNDARY(-1)
int sm_i_fldno(const char* name, int occurrence) try { return fldno(by_name(name, occurrence)); }
KOV_BOUNDARY(-1)

int sm_length(int field) try { return length(by_number(field)); }
KOV_BOUNDARY(-1)
int sm_n_length(const char* name) try { return length(by_name(name)); }
KOV_BOUNDARY(-1)

int sm_size_of_array(int field) try { return size_of_array(by_number(field)); }
KOV_BOUNDARY(-1)
int sm_n_size_of_array(const char* name) try { return size_of_array(by_name(name)); }
KOV_BOUNDARY(-1)

int sm_finquire(int field, int code) try { return finquire(by_number(field), code); }
KOV_BOUNDARY(-1)
int sm_o_finquire(int field, int occurrence, int code) try { return finquire(by_number(field, occurrence), code); }
KOV_BOUNDARY(-1)
int sm_n_finquire(const char* name, int code) try { return finquire(by_name(name), code); }
KOV_BOUNDARY(-1)
int sm_e_finquire(const char* name, int element, int code) try { return finquire(by_element(name, element), code); }
KOV_BOUNDARY(-1)
int sm_i_finquire(const char* name, int occurrence, int code) try { return finquire(by_name(name, occurrence), code); }
KOV_BOUNDARY(-1)

int sm_fset(int field, int code, int value) try { return fset(by_number(field), code, value); }
KOV_BOUNDARY(-1)
int sm_o_fset(int field, int occurrence, int code, int value) try {
    return fset(by_number(field, occurrence), code, value);
}
KOV_BOUNDARY(-1)
int sm_n_fset(const char* name, int code, int value) try { return fset(by_name(name), code, value); }
KOV_BOUNDARY(-1)
int sm_e_fset(const char* name, int element, int code, int value) try {
    return fset(by_element(name, element), code, value);
}
KOV_BOUNDARY(-1)
int sm_i_fset(const char* name, int occurrence, int code, int value) try {
    return fset(by_name(name, occurrence), code, value);
}
KOV_BOUNDARY(-1)

int sm_ftype(int field, int* precision) try { return ftype(by_number(field), precision); }
KOV_BOUNDARY(-1)
int sm_n_ftype(const char* name, int* precision) try { return ftype(by_name(name), precision); }
KOV_BOUNDARY(-1)

int sm_chg_attr(int field, int attribute) try { return fset(by_number(field), FD_ATTR, attribute); }
KOV_BOUNDARY(-1)
int sm_o_chg_attr(int field, int occurrence, int attribute) try {
    return fset(by_number(field, occurrence), FD_ATTR, attribute);
}
KOV_BOUNDARY(-1)
int sm_n_chg_attr(const char* name, int attribute) try { return fset(by_name(name), FD_ATTR, attribute); }
KOV_BOUNDARY(-1)
int sm_e_chg_attr(const char* name, int element, int attribute) try {
    return fset(by_element(name, element), FD_ATTR, attribute);
}
KOV_BOUNDARY(-1)
int sm_i_chg_attr(const char* name, int occurrence, int attribute) try {
    return fset(by_name(name, occurrence), FD_ATTR, attribute);
}
KOV_BOUNDARY(-1)

int sm_achg(int field, int attribute) try { return fset(by_number(field), FD_SCATTR, attribute); }
KOV_BOUNDARY(-1)
int sm_o_achg(int field, int occurrence, int attribute) try {
    return fset(by_number(field, occurrence), FD_SCATTR, attribute);
}
KOV_BOUNDARY(-1)
int sm_n_achg(const char* name, int attribute) try { return fset(by_name(name), FD_SCATTR, attribute); }
KOV_BOUNDARY(-1)
int sm_e_achg(const char* name, int element, int attribute) try {
    return fset(by_element(name, element), FD_SCATTR, attribute);
}
KOV_BOUNDARY(-1)
int sm_i_achg(const char* name, int occurrence, int attribute) try {
    return fset(by_name(name, occurrence), FD_SCATTR, attribute);
}
KOV_BOUNDARY(-1)

int sm_bitop(int field, int action, int bit) try { return bitop(by_number(field), action, bit); }
KOV_BOUNDARY(-1)
int sm_o_bitop(int field, int occurrence, int action, int bit) try {
    return bitop(by_number(field, occurrence), action, bit);
}
KOV_BOUNDARY(-1)
int sm_n_bitop(const char* name, int action, int bit) try { return bitop(by_name(name), action, bit); }
KOV_BOUNDARY(-1)
int sm_e_bitop(const char* name, int element, int action, int bit) try {
    return bitop(by_element(name, element), action, bit);
}
KOV_BOUNDARY(-1)
int sm_i_bitop(const char* name, int occurrence, int action, int bit) try {
    return bitop(by_name(name, occurrence), action, bit);
}
KOV_BOUNDARY(-1)

int sm_t_bitop(int field, int action, int bit) try { return array_bitop(by_number(field), action, bit); }
KOV_BOUNDARY(-1)
int sm_a_bitop(const char* name, int action, int bit) try { return array_bitop(by_name(name), action, bit); }
KOV_BOUNDARY(-1)

int sm_protect(int field) try { return protect(by_number(field), ALLPROTECT, true); }
KOV_BOUNDARY(-1)
int sm_n_protect(const char* name) try { return protect(by_name(name), ALLPROTECT, true); }
KOV_BOUNDARY(-1)
int sm_e_protect(const char* name, int element) try { return protect(by_element(name, element), ALLPROTECT, true); }
KOV_BOUNDARY(-1)

int sm_unprotect(int field) try { return protect(by_number(field), ALLPROTECT, false); }
KOV_BOUNDARY(-1)
int sm_n_unprotect(const char* name) try { return protect(by_name(name), ALLPROTECT, false); }
KOV_BOUNDARY(-1)
int sm_e_unprotect(const char* name, int element) try { return protect(by_element(name, element), ALLPROTECT, false); }
KOV_BOUNDARY(-1)

int sm_1protect(int field, int mask) try { return protect(by_number(field), mask, true); }
KOV_BOUNDARY(-1)
int sm_n_1protect(const char* name, int mask) try { return protect(by_name(name), mask, true); }
KOV_BOUNDARY(-1)
int sm_e_1protect(const char* name, int element, int mask) try {
    return protect(by_element(name, element), mask, true);
}
KOV_BOUNDARY(-1)

int sm_1unprotect(int field, int mask) try { return protect(by_number(field), mask, false); }
KOV_BOUNDARY(-1)
int sm_n_1unprotect(const char* name, int mask) try { return protect(by_name(name), mask, false); }
KOV_BOUNDARY(-1)
int sm_e_1unprotect(const char* name, int element, int mask) try {
    return protect(by_element(name, element), mask, false);
}
KOV_BOUNDARY(-1)

int sm_aprotect(int field, int mask) try { return protect_array(by_number(field), mask, true); }
KOV_BOUNDARY(-1)
int sm_n_aprotect(const char* name, int mask) try { return protect_array(by_name(name), mask, true); }
KOV_BOUNDARY(-1)

int sm_aunprotect(int field, int mask) try { return protect_array(by_number(field), mask, false); }
KOV_BOUNDARY(-1)
int sm_n_aunprotect(const char* name, int mask) try { return protect_array(by_name(name), mask, false); }
KOV_BOUNDARY(-1)

int sm_base_fldno(int field) try {
    const field_rec* found = field_of(by_number(field));
    return found ? found->number() : 0;
}
KOV_BOUNDARY(-1)

char* sm_name(int field) try {
    const field_rec* found = field_of(by_number(field));
    return found ? scratch_text(found->object_name()) : nullptr;
}
KOV_BOUNDARY({})

int sm_getcurno(void) try {
    return current_screen && current_screen->current_element ? current_screen->current_element->field_number : 0;
}
KOV_BOUNDARY(-1)

int sm_occur_no(void) try {
    return sm_getcurno() != 0 ? fld_occurrence_of_element(*current_screen->current_element) : 0;
}
KOV_BOUNDARY(-1)

void sm_cl_all_mdts(void) try {
    if (!current_screen) return;
    for (field_rec* field : obj_fields_in_order(*current_screen)) fld_bitop_target(*field, BIT_CLR, N_MDT);
}
KOV_BOUNDARY_VOID
