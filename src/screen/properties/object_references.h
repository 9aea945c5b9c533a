#pragma once

#include <string_view>

#include "objects/ids.h"

namespace kov {

// The id of the object that a reference text such as "orders!total" or "@app()" names; PR_E_OBJECT when none.
ObjectId obj_id_parse(std::string_view text);

// The id of the local data block of that name; PR_E_OBJECT when none.
ObjectId obj_ldb_id_by_name(std::string_view name);

}  // namespace kov
