// The N_ bits of fields and occurrences.
#pragma once

#include "fields/reference.h"

namespace kov {

// N_VALIDED, N_MDT, N_SELECTED and the protections belong to the occurrence; the other bits to the whole field.
// BIT_TST answers 1 or 0, the other actions 0; -1 for an unknown action or bit, or a target that is no field.
int fld_bitop_ref(const reference_rec& reference, int action, int bit);
// The same for every occurrence. BIT_TST answers 1 when any of them has the bit.
int fld_bitop_target(field_rec& field, int action, int bit);

// Sets or clears protection bits (EPROTECT...) of the field as a whole, or of one occurrence.
void fld_set_element_protection(field_rec& field, int bits, bool set);
int fld_set_occurrence_protection(const reference_rec& reference, int bits, bool set);

// The selection mark alone, with no regard to a group's rule.
bool scr_is_occurrence_selected(const field_rec& field, int occurrence);
int scr_set_occurrence_selected(field_rec& field, int occurrence, bool selected);

}  // namespace kov
