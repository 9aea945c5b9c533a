// The slot through which the report writer hears of what happens to objects, and answers for its own. It is empty
// until the report writer is installed.
#pragma once

#include <string_view>

#include "objects/walks.h"

namespace kov {

struct screen_font_rec;

struct NodeWalk {
    screen_rec* screen;
    const ObjectVisitor* visit;
    int result = 0;
};

struct NodeCreation {
    object_rec* parent;
    const object_rec* model;
    object_rec* result = nullptr;
};

struct NodeSearch {
    std::string_view name;
    const screen_rec* screen;
    object_rec* result = nullptr;
};

struct AreaFont {
    screen_font_rec* font;
    screen_rec* screen;
};

enum class ReportEvent {
    dialogue_started = 1,
    walk_nodes = 10,     // a NodeWalk
    object_freed = 11,   // the object
    screen_saving = 12,  // the mode of writing, the screen
    screen_entry = 13,   // 1 when it begins and 0 when it ends, the screen
    create_node = 14,    // a NodeCreation
    delete_node = 15,    // the node
    find_node = 18,      // a NodeSearch
    shutting_down = 20,
    is_report_screen = 23,   // the screen
    scheme_class = 29,       // a SchemeClass, the object; answers the class to use
    area_font = 30,          // an AreaFont
    is_multiline = 31,       // the field; answers whether it takes the properties of multi-line text
    cell_size_changed = 40,  // the screen
    register_java = 41,      // the Java bridge's service record: register the report writer's native methods
    run_report = 42,         // 0 for rwrun and 1 for runreport, the statement's text
    node_has_items = 43,     // the node
    node_xml_changed = 44,   // the node
    // The screen, which application code closes; answers 1 when a report run still works on it: its records then
    // stay, off the stack, until that run lets it go.
    screen_closed = 45,
    // The current screen is covered by a window opened over it (0) or uncovered again (1), the screen; told whether or
    // not screen functions hear of it.
    screen_exposure = 46,
};

using ReportHook = int (*)(ReportEvent event, int value, void* data);
inline ReportHook rw_event_hook = nullptr;
// The Java bridge's slot for ReportEvent::register_java; the report writer answers -1 while it is empty.
inline int (*rw_java_natives_hook)(void* registration) = nullptr;

// The hook's answer, or 0 while the slot is empty.
inline int call_report_hook(ReportEvent event, int value = 0, void* data = nullptr) {
    return rw_event_hook ? rw_event_hook(event, value, data) : 0;
}

}  // namespace kov
