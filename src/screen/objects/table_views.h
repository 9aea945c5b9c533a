// A table view names the fields of a screen that stand for one database table. The screen owns its table views.
#pragma once

#include <string_view>

namespace kov {

struct field_rec;
struct object_rec;
struct screen_rec;
struct table_view_rec;

table_view_rec* tv_find_by_name(std::string_view name, const screen_rec& screen);

// The table view that has the object's name, made after the object when there is none. Null when another kind of
// object has that name.
table_view_rec* tv_find_for_object(screen_rec& screen, const object_rec& object);

// A new last table view with a copy of the object's items.
table_view_rec& tv_create(screen_rec& screen, const object_rec& object);

void tv_free(table_view_rec& view);

void tv_clear_members(table_view_rec& view);

// Lists the members of every table view in the order of their field numbers.
void tv_relink_members(screen_rec& screen);

}  // namespace kov
