#pragma once

#include <string_view>

#include "objects/ids.h"
#include "objects/properties.h"

namespace kov {

// The id of the object that a reference text such as "orders!total" or "@app()" names; PR_E_OBJECT when none.
ObjectId obj_id_parse(std::string_view text);
// The same with the number of the subscript in `item` (0 without one), whose kind the id's addressing gives.
PropAddress obj_address_parse(std::string_view text);

// The id of the local data block of that name; PR_E_OBJECT when none.
ObjectId obj_ldb_id_by_name(std::string_view name);

}  // namespace kov
