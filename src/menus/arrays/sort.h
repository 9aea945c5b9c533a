// Sorting the rows of synchronised arrays by one of them. The exported forms are in <kov/scroll.h>.
#pragma once

#include <span>

#include "objects/ids.h"

namespace kov {

struct field_rec;

// The data of `DatabaseEvent::rows_sorting`, which is sent before each array is rewritten, with the direction in the
// place of the field number and the row count in that of the occurrence.
struct sort_descriptor_rec {
    const field_rec* field;
    std::span<const int> ascending;  // the old rows, from 0, in ascending order
};

// Sorts by the object's sort_order. 0 or a PR_E_ code; unless an array cannot be written, a failure changes nothing.
int obj_sort_by_order(ObjectId object, bool ascending);

}  // namespace kov
