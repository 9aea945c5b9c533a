// The access families for a field that is named by an object id. Results are those of the sm_ function of the same
// name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fields/arrays.h"

namespace kov {

struct ObjectOccurrence {
    int object_id = 0;
    int occurrence = 0;
};

std::optional<reference_rec> ref_from_object_id(ObjectOccurrence target);

std::optional<std::string> fld_get_by_object_id(ObjectOccurrence target);
int fld_intval_by_object_id(ObjectOccurrence target);
double fld_dblval_by_object_id(ObjectOccurrence target);
bool fld_is_null_by_object_id(ObjectOccurrence target);
bool fld_is_yes_by_object_id(ObjectOccurrence target);
bool fld_is_no_by_object_id(ObjectOccurrence target);

int fld_put_by_object_id(ObjectOccurrence target, std::string_view text);
int fld_itofield_by_object_id(ObjectOccurrence target, int value);
int fld_dtofield_by_object_id(ObjectOccurrence target, double value, std::string_view format);
int fld_amt_format_by_object_id(ObjectOccurrence target, std::string_view text);
int fld_clear_array_by_object_id(ObjectOccurrence target, ClearScope scope);
int fld_ioccur_by_object_id(ObjectOccurrence target, int count);
int fld_fval_by_object_id(ObjectOccurrence target);

}  // namespace kov
