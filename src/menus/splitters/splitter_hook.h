// The slot through which a presentation interface keeps the splitters' windows.
#pragma once

namespace kov {

struct object_rec;

// The data is the object, a splitter unless said otherwise.
enum class SplitterEvent {
    activate_in_place = 12,  // the address of a screen pointer: the screen in one of its panes to activate instead
    form_created = 200,      // the screen, whose window now exists
    locate_object = 204,     // the window system's own query
    form_geometry = 205,     // the screen, whose window is about to be placed
    read_sizes = 206,        // take the sizes of the panes from the window into the items
    apply_sizes = 207,
    created = 208,
    freed = 209,  // value: non-zero when the whole screen goes, windows and all
};

// The toolbar library calls it through its service table, so it has the table's type.
using SplitterHook = int (*)(int event, int value, void* data);

// Null while no interface can show splitters; screen files that have some are then refused.
extern SplitterHook splitter_hook;
void splitter_hook_install(SplitterHook hook);

// The hook's answer, or 0 while the slot is empty.
inline int call_splitter_hook(SplitterEvent event, int value, object_rec& object) {
    return splitter_hook ? splitter_hook(static_cast<int>(event), value, &object) : 0;
}

}  // namespace kov
