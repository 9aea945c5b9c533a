// The families that inquire about fields and change their bits, protection and looks.
#include <algorithm>

#include <kov/fields.h>

#include "fields/api/targets.h"
#include "fields/bit_operations.h"
#include "fields/field_info.h"
#include "objects/screen.h"
#include "objects/walks.h"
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

int sm_o_fldno(int field, int occurrence) { return fldno(by_number(field, occurrence)); }
int sm_n_fldno(const char* name) { return fldno(by_name(name)); }
int sm_e_fldno(const char* name, int element) { return fldno(by_element(name, element)); }
int sm_i_fldno(const char* name, int occurrence) { return fldno(by_name(name, occurrence)); }

int sm_length(int field) { return length(by_number(field)); }
int sm_n_length(const char* name) { return length(by_name(name)); }

int sm_size_of_array(int field) { return size_of_array(by_number(field)); }
int sm_n_size_of_array(const char* name) { return size_of_array(by_name(name)); }

int sm_finquire(int field, int code) { return finquire(by_number(field), code); }
int sm_o_finquire(int field, int occurrence, int code) { return finquire(by_number(field, occurrence), code); }
int sm_n_finquire(const char* name, int code) { return finquire(by_name(name), code); }
int sm_e_finquire(const char* name, int element, int code) { return finquire(by_element(name, element), code); }
int sm_i_finquire(const char* name, int occurrence, int code) { return finquire(by_name(name, occurrence), code); }

int sm_fset(int field, int code, int value) { return fset(by_number(field), code, value); }
int sm_o_fset(int field, int occurrence, int code, int value) {
    return fset(by_number(field, occurrence), code, value);
}
int sm_n_fset(const char* name, int code, int value) { return fset(by_name(name), code, value); }
int sm_e_fset(const char* name, int element, int code, int value) {
    return fset(by_element(name, element), code, value);
}
int sm_i_fset(const char* name, int occurrence, int code, int value) {
    return fset(by_name(name, occurrence), code, value);
}

int sm_ftype(int field, int* precision) { return ftype(by_number(field), precision); }
int sm_n_ftype(const char* name, int* precision) { return ftype(by_name(name), precision); }

int sm_chg_attr(int field, int attribute) { return fset(by_number(field), FD_ATTR, attribute); }
int sm_o_chg_attr(int field, int occurrence, int attribute) {
    return fset(by_number(field, occurrence), FD_ATTR, attribute);
}
int sm_n_chg_attr(const char* name, int attribute) { return fset(by_name(name), FD_ATTR, attribute); }
int sm_e_chg_attr(const char* name, int element, int attribute) {
    return fset(by_element(name, element), FD_ATTR, attribute);
}
int sm_i_chg_attr(const char* name, int occurrence, int attribute) {
    return fset(by_name(name, occurrence), FD_ATTR, attribute);
}

int sm_achg(int field, int attribute) { return fset(by_number(field), FD_SCATTR, attribute); }
int sm_o_achg(int field, int occurrence, int attribute) {
    return fset(by_number(field, occurrence), FD_SCATTR, attribute);
}
int sm_n_achg(const char* name, int attribute) { return fset(by_name(name), FD_SCATTR, attribute); }
int sm_e_achg(const char* name, int element, int attribute) {
    return fset(by_element(name, element), FD_SCATTR, attribute);
}
int sm_i_achg(const char* name, int occurrence, int attribute) {
    return fset(by_name(name, occurrence), FD_SCATTR, attribute);
}

int sm_bitop(int field, int action, int bit) { return bitop(by_number(field), action, bit); }
int sm_o_bitop(int field, int occurrence, int action, int bit) {
    return bitop(by_number(field, occurrence), action, bit);
}
int sm_n_bitop(const char* name, int action, int bit) { return bitop(by_name(name), action, bit); }
int sm_e_bitop(const char* name, int element, int action, int bit) {
    return bitop(by_element(name, element), action, bit);
}
int sm_i_bitop(const char* name, int occurrence, int action, int bit) {
    return bitop(by_name(name, occurrence), action, bit);
}

int sm_t_bitop(int field, int action, int bit) { return array_bitop(by_number(field), action, bit); }
int sm_a_bitop(const char* name, int action, int bit) { return array_bitop(by_name(name), action, bit); }

int sm_protect(int field) { return protect(by_number(field), ALLPROTECT, true); }
int sm_n_protect(const char* name) { return protect(by_name(name), ALLPROTECT, true); }
int sm_e_protect(const char* name, int element) { return protect(by_element(name, element), ALLPROTECT, true); }

int sm_unprotect(int field) { return protect(by_number(field), ALLPROTECT, false); }
int sm_n_unprotect(const char* name) { return protect(by_name(name), ALLPROTECT, false); }
int sm_e_unprotect(const char* name, int element) { return protect(by_element(name, element), ALLPROTECT, false); }

int sm_1protect(int field, int mask) { return protect(by_number(field), mask, true); }
int sm_n_1protect(const char* name, int mask) { return protect(by_name(name), mask, true); }
int sm_e_1protect(const char* name, int element, int mask) { return protect(by_element(name, element), mask, true); }

int sm_1unprotect(int field, int mask) { return protect(by_number(field), mask, false); }
int sm_n_1unprotect(const char* name, int mask) { return protect(by_name(name), mask, false); }
int sm_e_1unprotect(const char* name, int element, int mask) { return protect(by_element(name, element), mask, false); }

int sm_aprotect(int field, int mask) { return protect_array(by_number(field), mask, true); }
int sm_n_aprotect(const char* name, int mask) { return protect_array(by_name(name), mask, true); }

int sm_aunprotect(int field, int mask) { return protect_array(by_number(field), mask, false); }
int sm_n_aunprotect(const char* name, int mask) { return protect_array(by_name(name), mask, false); }

int sm_base_fldno(int field) {
    const field_rec* found = field_of(by_number(field));
    return found ? found->number() : 0;
}

char* sm_name(int field) {
    const field_rec* found = field_of(by_number(field));
    return found ? scratch_text(found->object_name()) : nullptr;
}

int sm_getcurno(void) {
    return current_screen && current_screen->current_element ? current_screen->current_element->field_number : 0;
}

int sm_occur_no(void) { return sm_getcurno() != 0 ? fld_occurrence_of_element(*current_screen->current_element) : 0; }

void sm_cl_all_mdts(void) {
    if (!current_screen) return;
    for (field_rec* field : obj_fields_in_order(*current_screen)) fld_bitop_target(*field, BIT_CLR, N_MDT);
}
