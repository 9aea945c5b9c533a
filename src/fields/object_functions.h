// Running the application's entry, exit and validation functions of fields, groups and grids.
#pragma once

#include "fields/reference.h"
#include "objects/ids.h"
#include "objects/item_codes.h"

namespace kov {

struct box_rec;

// Finds an object again after application code has run, which may have deleted it or closed its screen.
class ObjectWatch {
public:
    explicit ObjectWatch(object_rec& object) : id_(obj_id_of(object)) {}
    // Whether it still exists and its screen is the current one.
    bool is_at_hand() const;

private:
    ObjectId id_;
};

// K_ flags with the occurrence's VALIDED and MDT added.
int val_occurrence_flags(const reference_rec& reference, int flags);

// Each runs the function that the object's item names, or else the application's default function for such objects,
// and answers its result; 0 when there is none.
int val_run_field_function(const reference_rec& reference, ItemCode item, int flags);
int val_run_group_function(const group_rec& group, ItemCode item, int flags);
int val_run_grid_function(const box_rec& grid, ItemCode item, int row, int flags);

// The field number that a grid's functions receive: the cursor's if it is in the grid, else the first column's.
int val_grid_field_number(const box_rec& grid);

}  // namespace kov
