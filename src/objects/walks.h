#pragma once

#include <functional>
#include <vector>

namespace kov {

struct field_rec;
struct object_rec;
struct screen_rec;

// Answers non-zero to stop the walk, which then answers the same. It must not add or remove objects.
using ObjectVisitor = std::function<int(object_rec&)>;

// The screen itself, then its groups, synchronisation groups, fields (by field number), labels, boxes and table
// views, then the objects of the walk extensions and the report nodes.
int obj_walk_screen(screen_rec& screen, const ObjectVisitor& visit);

// Everything `obj_walk_screen` meets except the screen itself.
int obj_walk_widgets(screen_rec& screen, const ObjectVisitor& visit);

// The screen's fields by field number.
std::vector<field_rec*> obj_fields_in_order(const screen_rec& screen);

// Walkers for the objects that other areas keep on a screen (splitters and panes).
using ScreenWalker = int (*)(screen_rec& screen, const ObjectVisitor& visit);
void obj_add_walk_extension(ScreenWalker walker);

}  // namespace kov
