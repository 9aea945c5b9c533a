// Making a module that is ready to run, with its includes, from each of the places that KPL is kept in.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "kpl/modules/module.h"

namespace kov {

class ItemList;

// A compile error is shown as it is found, and the load fails with SM_NOCOMPILE. Other errors are the caller's to show.
struct LoadResult {
    std::shared_ptr<kpl_module_rec> module{};  // null after an error
    int error = 0;
    std::string culprit{};  // the module at fault, which may be an included one
};

// From a library member or memory-resident file in the stored form, else from a source file on the search path.
LoadResult kpl_load_module(std::string_view name);
LoadResult kpl_load_source(std::string_view name, std::span<const std::string_view> lines);
LoadResult kpl_load_items(std::string_view name, const ItemList& items);

}  // namespace kov
