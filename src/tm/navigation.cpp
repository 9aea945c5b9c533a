// The read-only navigation properties of a table view: its members, children, server views and keys, found through
// the walks. Items read in order cost one step each: the sequence of an iterated property is kept until a read goes
// back or asks another table view.
#include <algorithm>
#include <array>
#include <limits>

#include "objects/field.h"
#include "objects/groups.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "tm/before_images.h"
#include "tm/property_rules.h"
#include "tm/relations.h"
#include "tm/state.h"
#include "tm/table_view.h"
#include "tm/tree.h"

namespace kov {
namespace {

constexpr int iterated[] = {DM_FIELD_IN_TV,    DM_CHTABLE, DM_SV_BELOW,   DM_TV_BELOW,
                            DM_FIELD_BELOW_SV, DM_TV,      DM_FIELD_IN_SV};
constexpr int keyed[] = {DM_KEY_FIELD_IN_TV, DM_KEY_CONSTANT_IN_TV};

template <std::size_t N>
constexpr bool listed(const int (&list)[N], int number) {
    return std::find(std::begin(list), std::end(list), number) != std::end(list);
}

struct CacheSlot {
    const table_view_rec* view = nullptr;
    ScreenHandle screen = no_screen_handle;
    int last = 0;  // the occurrence last answered
    std::vector<object_rec*> items;
};
std::array<CacheSlot, std::size(iterated)> cache;

CacheSlot& slot_of(int number) {
    return cache[static_cast<std::size_t>(std::find(std::begin(iterated), std::end(iterated), number) -
                                          std::begin(iterated))];
}

std::vector<object_rec*> walk_views(int (*walk)(TvWalkList&, std::string_view, field_rec*), const std::string& from) {
    TvWalkList list;
    std::vector<object_rec*> views;
    if (walk(list, from, nullptr) != 0) return views;
    for (const tv_walk_node& node : list.nodes()) {
        if (table_view_rec* const view = tv_object_find(node.name)) views.push_back(view);
    }
    return views;
}

std::vector<object_rec*> members_of(const std::vector<object_rec*>& views) {
    std::vector<object_rec*> members;
    for (object_rec* const view : views) {
        for (field_rec* const member : static_cast<table_view_rec*>(view)->members) members.push_back(member);
    }
    return members;
}

std::vector<object_rec*> below(const std::string& from, bool fields) {
    std::vector<object_rec*> all;
    for (object_rec* const head : walk_views(tv_walk_server_views, from)) {
        std::vector<object_rec*> views = walk_views(tv_walk_server_view_members, std::string(head->object_name()));
        if (fields) views = members_of(views);
        all.insert(all.end(), views.begin(), views.end());
    }
    return all;
}

// The whole sequence of an iterated property, on the table view's screen.
std::vector<object_rec*> sequence(int number, table_view_rec& view, tm_table_view_rec& record) {
    const std::string name(view.object_name());
    switch (number) {
        case DM_FIELD_IN_TV: return {view.members.begin(), view.members.end()};
        case DM_CHTABLE: {
            std::vector<object_rec*> children;
            for (const auto& other : record.transaction->table_views) {
                if (other->parent == &record && other->object) children.push_back(other->object);
            }
            return children;
        }
        case DM_TV: return walk_views(tv_walk_server_view_members, name);
        case DM_FIELD_IN_SV: return members_of(walk_views(tv_walk_server_view_members, name));
        case DM_SV_BELOW: return walk_views(tv_walk_server_views, name);
        case DM_TV_BELOW: return below(name, false);
        case DM_FIELD_BELOW_SV: return below(name, true);
        default: return {};
    }
}

int object_id(object_rec* object, ObjectKind kind, const prop_request_rec& request) {
    (void)kind;
    return object ? obj_id_of(*object, request.addressing) : 0;
}

// The source of key column n: its widget, or the text that the link's join relations supply.
std::optional<std::string> key_source(const table_view_rec& view, tm_table_view_rec& record, int n) {
    const std::optional<std::string> column = tv_prop_text(view, DM_PKEY, n);
    if (!column) return std::nullopt;
    if (const tv_column_rec* const entry = tv_column_find(ColumnMatch::column, *column, record.select_list)) {
        return entry->widget;
    }
    tm_table_view_rec* related = nullptr;
    return tv_join_source(record.link, *column, &related);
}

int answer_iterated(prop_request_rec& request, int number, table_view_rec& view, tm_table_view_rec& record) {
    const int n = request.index;
    if (n < 1) return PR_E_INDEX;
    CacheSlot& slot = slot_of(number);
    const ScreenHandle screen = view.owner ? view.owner->handle : no_screen_handle;
    if (slot.view != &view || slot.screen != screen || n < slot.last || slot.items.empty()) {
        slot = {&view, screen, 0, sequence(number, view, record)};
    }
    if (static_cast<std::size_t>(n) > slot.items.size()) {
        slot = {};
        return PR_E_INDEX;
    }
    slot.last = n;
    request.value.integer = object_id(slot.items[static_cast<std::size_t>(n) - 1], ObjectKind::table_view, request);
    return 0;
}

int navigation_get(prop_request_rec& request) {
    return tm_navigation_answer(request, *static_cast<table_view_rec*>(request.object));
}

}  // namespace

bool tm_navigation_is_iterated(int number) {
    return listed(iterated, number) || listed(keyed, number) || number == DM_BI_STATUS;
}

int tm_navigation_answer(prop_request_rec& request, table_view_rec& view) {
    if (request.setting) return PR_E_READ_ONLY;
    const int number = request.property - tm_property_base;
    const bool takes_occurrence = tm_navigation_is_iterated(number);
    if (!takes_occurrence && request.index > 1) return PR_E_INDEX;
    if (number == DM_NUM_SORTS) {
        request.value.integer = tv_prop_count(view, DM_SORT);
        return 0;
    }
    tm_table_view_rec* const record = tv_record_of_object(view);
    if (!record || !record->transaction) return PR_E_ERROR;
    if (takes_occurrence && request.index < 1) return PR_E_INDEX;
    screen_rec* const screen = view.owner;
    if (!screen) return PR_E_ERROR;
    const CurrentScreenScope on_its_screen(*screen);
    const auto count_of = [&](int iterated_number) {
        request.value.integer = static_cast<int>(sequence(iterated_number, view, *record).size());
        return 0;
    };
    const auto key_structure_missing = [&] {
        return record->select_list.empty() || record->select_mode == SelectMode::view_only;
    };
    switch (number) {
        case DM_NUM_COLUMNS: request.value.integer = tv_prop_count(view, DM_COLUMNS); return 0;
        case DM_NUM_FIELDS_IN_TV: return count_of(DM_FIELD_IN_TV);
        case DM_PTABLE:
            request.value.integer =
                object_id(record->parent ? record->parent->object : nullptr, ObjectKind::table_view, request);
            return 0;
        case DM_PARENT_LINK: request.value.integer = object_id(record->link, ObjectKind::field, request); return 0;
        case DM_NUM_CHILDREN: return count_of(DM_CHTABLE);
        case DM_SV:
            request.value.integer =
                object_id(tv_object_find(record->transaction->root_name, *screen), ObjectKind::table_view, request);
            return 0;
        case DM_NUM_KEY_COLUMNS:
            if (key_structure_missing()) return PR_E_NO_KEYSTRUCT;
            request.value.integer = tv_prop_count(view, DM_PKEY);
            return 0;
        case DM_KEY_FIELD_IN_TV:
        case DM_KEY_CONSTANT_IN_TV: {
            if (key_structure_missing()) return PR_E_NO_KEYSTRUCT;
            if (!tv_prop_text(view, DM_PKEY, request.index - 1)) return PR_E_INDEX;
            const std::optional<std::string> source = key_source(view, *record, request.index - 1);
            const bool constant = source && tm_is_literal(*source);
            if (number == DM_KEY_CONSTANT_IN_TV) {
                request.value.text = constant ? *source : std::string();
                return 0;
            }
            if (!source) return PR_E_ERROR;
            if (constant) {
                request.value.integer = 0;
                return 0;
            }
            const int field_number = tm_field_number(*source);
            field_rec* const field = screen->field(field_number);
            if (!field) return PR_E_ERROR;
            request.value.integer = object_id(field, ObjectKind::field, request);
            return 0;
        }
        case DM_NUM_TVS: return count_of(DM_TV);
        case DM_NUM_FIELDS_IN_SV: return count_of(DM_FIELD_IN_SV);
        case DM_NUM_SVS_BELOW: return count_of(DM_SV_BELOW);
        case DM_NUM_TVS_BELOW: return count_of(DM_TV_BELOW);
        case DM_NUM_FIELDS_BELOW_SV: return count_of(DM_FIELD_BELOW_SV);
        case DM_BI_STATUS: {
            const int flags = tv_occurrence_flags(&view, record, request.index);
            request.value.integer = flags < 0 ? -1 : flags;
            return 0;
        }
        case DM_SOURCE_OCC: request.value.integer = record->parenting_occurrence; return 0;
        default:
            if (listed(iterated, number)) return answer_iterated(request, number, view, *record);
            return PR_E_NO_HANDLER;
    }
}

void tm_navigation_rows(std::vector<PropRow>& rows) {
    constexpr std::pair<int, PropType> numbers[] = {
        {DM_NUM_COLUMNS, PropType::integer},
        {DM_NUM_FIELDS_IN_TV, PropType::integer},
        {DM_FIELD_IN_TV, PropType::integer},
        {DM_PTABLE, PropType::integer},
        {DM_PARENT_LINK, PropType::integer},
        {DM_NUM_CHILDREN, PropType::integer},
        {DM_CHTABLE, PropType::integer},
        {DM_SV, PropType::integer},
        {DM_NUM_KEY_COLUMNS, PropType::integer},
        {DM_KEY_FIELD_IN_TV, PropType::integer},
        {DM_KEY_CONSTANT_IN_TV, PropType::text},
        {DM_NUM_TVS, PropType::integer},
        {DM_TV, PropType::integer},
        {DM_NUM_FIELDS_IN_SV, PropType::integer},
        {DM_FIELD_IN_SV, PropType::integer},
        {DM_NUM_SVS_BELOW, PropType::integer},
        {DM_SV_BELOW, PropType::integer},
        {DM_NUM_TVS_BELOW, PropType::integer},
        {DM_TV_BELOW, PropType::integer},
        {DM_NUM_FIELDS_BELOW_SV, PropType::integer},
        {DM_FIELD_BELOW_SV, PropType::integer},
        {DM_NUM_SORTS, PropType::integer},
        {DM_BI_STATUS, PropType::integer},
        {DM_SOURCE_OCC, PropType::integer},
    };
    for (const auto& [number, type] : numbers) {
        PropRow row{tm_property_base + number, type, navigation_get, nullptr};
        row.flags.set(PropFlag::multi_valued, tm_navigation_is_iterated(number));
        rows.push_back(row);
    }
}

void tm_nav_cache_forget(const table_view_rec* view) {
    for (CacheSlot& slot : cache) {
        if (!view || slot.view == view) slot = {};
    }
}

int tm_prop_item_count(ItemCountQuery query, prop_request_rec& request) {
    if (query != ItemCountQuery::maximum && query != ItemCountQuery::current) return -1;
    const int number = request.property - tm_property_base;
    const TmPropInfo* const info = tm_prop_info(number);
    const bool navigation = number >= 250 && number <= 279;
    if (!info && !navigation && number != DM_CHTABLE) return -1;
    if (!request.object) return -1;
    const bool on_table_view = request.object->kind == ObjectKind::table_view;
    const bool many = tm_prop_is_many_valued(number) || number == DM_DI_STRING || listed(keyed, number) ||
                      (listed(iterated, number) && ((number != DM_CHTABLE && number != DM_TV) || on_table_view));
    if (query == ItemCountQuery::maximum) {
        if (number == DM_BI_STATUS) {
            const int most = on_table_view ? tv_occurrence_extent(static_cast<table_view_rec*>(request.object), 4) : 0;
            return std::max(most, 0);
        }
        return many ? std::numeric_limits<std::int32_t>::max() : 1;
    }
    // The current count, through the matching count property.
    const auto count_through = [&](int count_number) {
        PropValue value;
        const ObjectId id = obj_id_of(*request.object, request.addressing);
        return prop_fetch({id, tm_property_base + count_number, request.item, 0}, value) == 0 ? value.integer : 0;
    };
    switch (number) {
        case DM_DI_STRING: return count_through(DM_NUM_DEL_IMAGES);
        case DM_COLUMNS: return count_through(DM_NUM_COLUMNS);
        case DM_PKEY:
        case DM_KEY_FIELD_IN_TV:
        case DM_KEY_CONSTANT_IN_TV: return count_through(DM_NUM_KEY_COLUMNS);
        case DM_RELATIONS:
        case DM_REL_PARENT:
        case DM_REL_CHILD:
        case DM_REL_OP: return count_through(DM_NUM_RELATIONS);
        case DM_SORT: return count_through(DM_NUM_SORTS);
        case DM_FIELD_IN_TV: return count_through(DM_NUM_FIELDS_IN_TV);
        case DM_SV_BELOW: return count_through(DM_NUM_SVS_BELOW);
        case DM_TV_BELOW: return count_through(DM_NUM_TVS_BELOW);
        case DM_FIELD_IN_SV: return count_through(DM_NUM_FIELDS_IN_SV);
        case DM_FIELD_BELOW_SV: return count_through(DM_NUM_FIELDS_BELOW_SV);
        case DM_CHTABLE: return on_table_view ? count_through(DM_NUM_CHILDREN) : -1;
        case DM_TV: return on_table_view ? count_through(DM_NUM_TVS) : -1;
        case DM_BI_STATUS: {
            if (!on_table_view) return 0;
            const auto* const view = static_cast<table_view_rec*>(request.object);
            if (tv_occurrence_flags(view, tv_record_of_object(*view), 1) < 0) return 0;
            return std::max(
                {tv_occurrence_extent(view, 1), tv_occurrence_extent(view, 2), tv_occurrence_extent(view, 3), 0});
        }
        default: return -1;
    }
}

}  // namespace kov
