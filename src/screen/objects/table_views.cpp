#include "screen/objects/table_views.h"

#include <memory>

#include "objects/ids.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "screen/objects/ordered_list.h"

namespace kov {

table_view_rec* tv_find_by_name(std::string_view name, const screen_rec& screen) {
    return find_named(screen.table_views, name);
}

table_view_rec* tv_find_for_object(screen_rec& screen, const object_rec& object) {
    if (table_view_rec* const view = tv_find_by_name(object.object_name(), screen)) return view;
    return obj_name_in_use(screen, object.object_name()) ? nullptr : &tv_create(screen, object);
}

table_view_rec& tv_create(screen_rec& screen, const object_rec& object) {
    table_view_rec& view = *screen.table_views.emplace_back(std::make_unique<table_view_rec>(&screen));
    view.items = object.items;
    return view;
}

void tv_free(table_view_rec& view) {
    obj_release_links(view);
    tv_clear_members(view);
    take_from(view.owner->table_views, view);
}

void tv_clear_members(table_view_rec& view) {
    for (field_rec* member : view.members) member->table_view = nullptr;
    view.members.clear();
}

void tv_relink_members(screen_rec& screen) {
    if (screen.table_views.empty()) return;

    for (const auto& view : screen.table_views) view->members.clear();
    for (field_rec* field : obj_fields_in_order(screen)) {
        if (field->table_view) field->table_view->members.push_back(field);
    }
}

}  // namespace kov
