#pragma once

#include <string_view>
#include <vector>

namespace kov {

struct object_rec;
struct screen_rec;

// Each splitter of the screen, followed by those of its panes that hold no splitter.
std::vector<object_rec*> splitter_objects(const screen_rec& screen);

// The first splitter or pane of that name: on one screen, or on the open screens from the top down. Null for none.
object_rec* splitter_find(const screen_rec& screen, std::string_view name);
object_rec* splitter_find_open(std::string_view name);

}  // namespace kov
