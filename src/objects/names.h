// Finding the objects of a screen by name, in constant time. Names are compared exactly. The index behind these
// functions notices by itself when objects are added, removed or renamed.
#pragma once

#include <string>
#include <string_view>

namespace kov {

struct field_rec;
struct group_rec;
struct object_rec;
struct screen_rec;

// Any object; where several share the name, a field comes first.
object_rec* obj_find_by_name(const screen_rec& screen, std::string_view name);
field_rec* fld_find_record_by_name(const screen_rec& screen, std::string_view name);
group_rec* obj_find_group(const screen_rec& screen, std::string_view name);

inline bool obj_name_in_use(const screen_rec& screen, std::string_view name) {
    return obj_find_by_name(screen, name) != nullptr;
}

// `base` followed by the first of 1, 2, ... that makes a name not used on the screen.
std::string obj_unique_name(const screen_rec& screen, std::string_view base);

}  // namespace kov
