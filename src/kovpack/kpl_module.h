#pragma once

#include <string_view>

#include "kovpack/source.h"
#include "objects/item_list.h"

namespace kov::pack {

// Makes a text of a screen source the module of an object: its lines, and the index that saves compiling them.
void store_kpl_module(ItemList& items, const Value& source);

}  // namespace kov::pack
