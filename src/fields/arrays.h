// Operations on all occurrences of a target. They work on any screen.
#pragma once

#include <span>
#include <string>

#include "fields/reference.h"

namespace kov {

// The protection bits (CPROTECT...) that keep an occurrence from being cleared, inserted or deleted along with others.
extern int fld_clear_protection_mask;

enum class ClearScope {
    synchronised,  // also the arrays that scroll with it, except what is protected from clearing there
    this_array,
};
// Clears every occurrence of a field, variable or group, whatever its protection. 0 or -1.
int fld_clear_ref(const reference_rec& reference, ClearScope scope = ClearScope::this_array);

// Inserts `count` blank occurrences before the reference's (and in the arrays that scroll with it), or deletes from
// there when `count` is negative. Data is never pushed off the end. Answers how many, or -1.
int fld_ioccur_ref(const reference_rec& reference, int count);

// Clears the target and fills its occurrences from the first, with as many texts as it takes. A word-wrapped field
// takes them as paragraphs. 0 or -1.
int fld_put_all(const reference_rec& reference, std::span<const std::string> texts);

// Clears the destination and copies as many occurrences as it takes. 0 or -1.
int fld_copy_array(const reference_rec& destination, const reference_rec& source);

// The last occurrence that holds data.
int fld_num_occurs_of_object(const field_rec& field);

}  // namespace kov
