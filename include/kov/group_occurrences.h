/* The occurrences of a group are numbered across all its member fields. These convert between the two numberings. */
#pragma once

#include <kov/api.h>

/* The number of the field that shows an occurrence of a group of the current screen, or 0. `field_occurrence`, unless
 * null, receives the occurrence within that field. */
KOV_API int sm_i_gtof(const char* group_name, int group_occurrence, int* field_occurrence);

/* The name of the group that a field belongs to, or null. `group_occurrence`, unless null, receives the number in the
 * group of the given occurrence (0: the one the field shows). */
KOV_API const char* sm_ftog(int field_number, int* group_occurrence);
KOV_API const char* sm_o_ftog(int field_number, int occurrence, int* group_occurrence);
KOV_API const char* sm_n_ftog(const char* name, int* group_occurrence);
KOV_API const char* sm_e_ftog(const char* name, int element, int* group_occurrence);
KOV_API const char* sm_i_ftog(const char* name, int occurrence, int* group_occurrence);
