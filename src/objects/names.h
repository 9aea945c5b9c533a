// Finding the objects of a screen by name, in constant time. Names are compared exactly. The index behind these
// functions notices by itself when objects are added, removed or renamed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kov {

struct field_rec;
struct group_rec;
struct object_rec;
struct screen_rec;

// Moves on whenever a plain name may come to mean something else beyond the variables of a call and the objects of
// a screen: a global variable declared, symbolic constants registered, local data block entries changed.
inline std::uint64_t name_meanings_changed = 0;

// The objects whose names the searches below compare; it changes when one is added or removed.
std::size_t obj_count_named_kinds(const screen_rec& screen);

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
