#include "objects/walks.h"

#include <algorithm>

#include "objects/report_hook.h"
#include "objects/screen.h"
#include "runtime/memory.h"

namespace kov {
namespace {

std::vector<ScreenWalker>& extensions() { return immortal<std::vector<ScreenWalker>>(); }

template <typename Objects>
int visit_each(const Objects& objects, const ObjectVisitor& visit) {
    for (const auto& object : objects) {
        if (const int answer = object ? visit(*object) : 0) return answer;
    }
    return 0;
}

}  // namespace

std::vector<field_rec*> obj_fields_in_order(const screen_rec& screen) {
    std::vector<field_rec*> fields;
    fields.reserve(screen.fields.size());
    for (const element_rec* element : screen.elements) {
        if (element && element->is_first()) fields.push_back(element->field);
    }
    return fields;
}

int obj_walk_screen(screen_rec& screen, const ObjectVisitor& visit) {
    const int answer = visit(screen);
    return answer != 0 ? answer : obj_walk_widgets(screen, visit);
}

int obj_walk_widgets(screen_rec& screen, const ObjectVisitor& visit) {
    if (const int answer = visit_each(screen.groups, visit)) return answer;
    if (const int answer = visit_each(screen.sync_groups, visit)) return answer;
    if (const int answer = visit_each(obj_fields_in_order(screen), visit)) return answer;
    if (const int answer = visit_each(screen.labels, visit)) return answer;
    if (const int answer = visit_each(screen.boxes, visit)) return answer;
    if (const int answer = visit_each(screen.table_views, visit)) return answer;
    for (const ScreenWalker walker : extensions()) {
        if (const int answer = walker(screen, visit)) return answer;
    }
    NodeWalk nodes{&screen, &visit};
    call_report_hook(ReportEvent::walk_nodes, 0, &nodes);
    return nodes.result;
}

void obj_add_walk_extension(ScreenWalker walker) {
    if (std::ranges::count(extensions(), walker) == 0) extensions().push_back(walker);
}

}  // namespace kov
