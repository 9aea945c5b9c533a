// The transaction properties as properties of the property system: value conversions, who carries which property,
// and when it may be changed.
#include <algorithm>
#include <array>
#include <cstdlib>

#include <kov/dm.h>
#include <kov/dm_data.h>

#include "objects/field.h"
#include "objects/groups.h"
#include "objects/ids.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "tm/before_images.h"
#include "tm/property_rules.h"
#include "tm/state.h"
#include "tm/styles.h"
#include "tm/tree.h"

namespace kov {
namespace {

PropItemCountHook other_areas_item_count = nullptr;

// Counts of properties that are not the transaction manager's are for the hook installed before it.
int item_count(ItemCountQuery query, prop_request_rec& request) {
    const int answer = tm_prop_item_count(query, request);
    return answer >= 0 ? answer : prop_item_count_pass_on(other_areas_item_count, query, request);
}

using enum ValueType;

constexpr ValueName yes_no_names[] = {{"N", 0}, {"Y", 1}, {nullptr, 0}};
constexpr ValueName three_state_names[] = {{"N", 0}, {"Y", 1}, {"", 9999}, {nullptr, 9999}};
constexpr ValueName where_names[] = {{"=", 0},          {"<>", 1},          {"<", 2},       {"<=", 3},
                                     {">", 4},          {">=", 5},          {"in", 6},      {"like", 7},
                                     {"like%", 8},      {"%like%", 9},      {"not in", 10}, {"not like", 11},
                                     {"not like%", 12}, {"not %like%", 13}, {"", -1},       {nullptr, -1}};
constexpr ValueName link_type_names[] = {{"srv", 0}, {"seq", 1}, {nullptr, -1}};
constexpr ValueName join_type_names[] = {{"inner", 0}, {"left", 1}, {"right", 2}, {"full", 3}, {nullptr, 0}};
constexpr ValueName fetch_names[] = {{"-default-", 0},         {"-none-", 4},
                                     {"Up/Down-all modes", 1}, {"Down only-all modes", 2},
                                     {"Up/Down-view mode", 3}, {nullptr, 0}};
constexpr ValueName handling_names[] = {{"Sql", 0}, {"Invoke", 2}, {"Nothing", 3}, {nullptr, -1}};

constexpr TmPropInfo infos[] = {
    // Member widgets
    {DM_COLLEN, text, nullptr, PropGroup::member},
    {DM_COLPRECISION, text, nullptr, PropGroup::member},
    {DM_COLSCALE, text, nullptr, PropGroup::member},
    {DM_COLTYPE, text, nullptr, PropGroup::member},
    {DM_COLUMN, text, nullptr, PropGroup::member},
    {DM_GROUP_BY, text, nullptr, PropGroup::member},
    {DM_HAVING, text, nullptr, PropGroup::member},
    {DM_INCLIFNULL, yes_no, yes_no_names, PropGroup::member},
    {DM_ININSERT, yes_no, yes_no_names, PropGroup::member},
    {DM_INSELECT, yes_no, yes_no_names, PropGroup::member},
    {DM_INSEXPRESSION, text, nullptr, PropGroup::member},
    {DM_INUPDATE, yes_no, yes_no_names, PropGroup::member},
    {DM_MODALITY, text, nullptr, PropGroup::member},
    {DM_SELEXPRESSION, text, nullptr, PropGroup::member},
    {DM_SETVALID, yes_no, yes_no_names, PropGroup::member},
    {DM_UPDEXPRESSION, text, nullptr, PropGroup::member},
    {DM_WHERE, integer, where_names, PropGroup::member},
    {DM_INWHERE, yes_no, yes_no_names, PropGroup::member},
    {DM_VALIDATIONLINK, text, nullptr, PropGroup::member},
    {DM_SELVALIDATE, yes_no, yes_no_names, PropGroup::member},
    {DM_SYNC, integer, three_state_names, PropGroup::member},
    {DM_INUPDWHERE, yes_no, yes_no_names, PropGroup::member},
    {DM_INDELWHERE, yes_no, yes_no_names, PropGroup::member},
    {DM_VERCOL, yes_no, yes_no_names, PropGroup::member},
    {DM_BI_STRING, text, nullptr, PropGroup::member_computed},
    {DM_DI_STRING, text, nullptr, PropGroup::member_computed},
    {DM_NUM_DEL_IMAGES, number, nullptr, PropGroup::member_computed},
    {DM_TV, number, nullptr, PropGroup::member_computed},
    {DM_SV, number, nullptr, PropGroup::member_computed},
    // Links
    {DM_CHTABLE, text, nullptr, PropGroup::link},
    {DM_PTABLE, text, nullptr, PropGroup::link},
    {DM_DELPFIRST, yes_no, yes_no_names, PropGroup::link},
    {DM_INSPFIRST, yes_no, yes_no_names, PropGroup::link},
    {DM_UPDPFIRST, yes_no, yes_no_names, PropGroup::link},
    {DM_LTYPE, integer, link_type_names, PropGroup::link},
    {DM_JTYPE, integer, join_type_names, PropGroup::link},
    {DM_RELATIONS, text, nullptr, PropGroup::link},
    {DM_NUM_RELATIONS, number, nullptr, PropGroup::link_computed},
    {DM_REL_PARENT, text, nullptr, PropGroup::link_computed},
    {DM_REL_CHILD, text, nullptr, PropGroup::link_computed},
    {DM_REL_OP, number, nullptr, PropGroup::link_computed},
    // Screens
    {DM_ROOT, text, nullptr, PropGroup::screen},
    {DM_TRAN_MODEL, text, nullptr, PropGroup::screen},
    {DM_FETCH_DIRECTIONS, integer, fetch_names, PropGroup::screen},
    {DM_DEF_TRAN, text, nullptr, PropGroup::screen_computed},
    // Table views
    {DM_TBLNAME, text, nullptr, PropGroup::table_view},
    {DM_COLUMNS, text, nullptr, PropGroup::table_view},
    {DM_PKEY, text, nullptr, PropGroup::table_view},
    {DM_SORT, text, nullptr, PropGroup::table_view},
    {DM_UPDATABLE, yes_no, yes_no_names, PropGroup::table_view},
    {DM_DISTINCT, yes_no, yes_no_names, PropGroup::table_view},
    {DM_HOOK_FN, text, nullptr, PropGroup::table_view},
    {DM_TRAN_MODEL, text, nullptr, PropGroup::table_view},
    {DM_FETCH_DIRECTIONS, integer, fetch_names, PropGroup::table_view},
    {DM_COUNT_SELECT, yes_no, yes_no_names, PropGroup::table_view},
    {DM_COUNT_WARNING, yes_no, yes_no_names, PropGroup::table_view},
    {DM_COUNT_THRESHOLD, number, nullptr, PropGroup::table_view},
    {DM_COUNT_RESULT, text, nullptr, PropGroup::table_view},
    {DM_SELECT_HANDLING, integer, handling_names, PropGroup::table_view},
    {DM_INSERT_HANDLING, integer, handling_names, PropGroup::table_view},
    {DM_UPDATE_HANDLING, integer, handling_names, PropGroup::table_view},
    {DM_DELETE_HANDLING, integer, handling_names, PropGroup::table_view},
    {DM_SEL_FUNC_NAME, text, nullptr, PropGroup::table_view},
    {DM_INS_FUNC_NAME, text, nullptr, PropGroup::table_view},
    {DM_UPD_FUNC_NAME, text, nullptr, PropGroup::table_view},
    {DM_DEL_FUNC_NAME, text, nullptr, PropGroup::table_view},
    {DM_CONTINUE_FUNC_NAME, text, nullptr, PropGroup::table_view},
    {DM_SAVE_FUNC_NAME, text, nullptr, PropGroup::table_view},
    {DM_REGENERATE_INS_SQL, integer, three_state_names, PropGroup::table_view},
    {DM_REGENERATE_UPD_SQL, integer, three_state_names, PropGroup::table_view},
};

constexpr int many_valued[] = {DM_COLUMNS,    DM_GROUP_BY, DM_PKEY,      DM_RELATIONS,
                               DM_REL_PARENT, DM_REL_OP,   DM_REL_CHILD, DM_SORT};
constexpr int structural[] = {
    DM_COLLEN,        DM_COLPRECISION, DM_COLSCALE,      DM_COLTYPE,    DM_COLUMN,     DM_COLUMNS, DM_DELPFIRST,
    DM_ININSERT,      DM_INSELECT,     DM_INSEXPRESSION, DM_INSPFIRST,  DM_INUPDATE,   DM_LTYPE,   DM_PKEY,
    DM_RELATIONS,     DM_REL_PARENT,   DM_REL_OP,        DM_REL_CHILD,  DM_ROOT,       DM_TBLNAME, DM_UPDATABLE,
    DM_UPDEXPRESSION, DM_UPDPFIRST,    DM_SYNC,          DM_INUPDWHERE, DM_INDELWHERE, DM_VERCOL};

template <std::size_t N>
constexpr bool listed(const int (&list)[N], int number) {
    return std::find(std::begin(list), std::end(list), number) != std::end(list);
}

const TmPropInfo* info_of(int number, PropGroup group) {
    for (const TmPropInfo& info : infos) {
        if (info.number == number && info.group == group) return &info;
    }
    return nullptr;
}

const TmPropInfo* any_info_of(int number) {
    for (const TmPropInfo& info : infos) {
        if (info.number == number) return &info;
    }
    return nullptr;
}

int number_of(const prop_request_rec& request) { return request.property - tm_property_base; }

// The occurrence of the request as an index from 0, or PR_E_INDEX.
int value_index(const prop_request_rec& request, bool many) {
    if (many) return request.index >= 1 ? request.index - 1 : PR_E_INDEX;
    return request.index <= 1 ? 0 : PR_E_INDEX;
}

bool is_link(const object_rec& object) {
    const field_rec* const field = object_cast<field_rec>(&object);
    return field && field->widget_kind == WidgetKind::link;
}

bool is_member_widget(const object_rec& object) {
    const field_rec* const field = object_cast<field_rec>(&object);
    return field && field->widget_kind != WidgetKind::link && field->widget_kind != WidgetKind::activex;
}

bool object_fits(const object_rec& object, PropGroup group) {
    switch (group) {
        case PropGroup::member:
        case PropGroup::member_computed: return is_member_widget(object);
        case PropGroup::link:
        case PropGroup::link_computed: return is_link(object);
        default: return true;
    }
}

bool has_record(const table_view_rec* view) { return view && tv_record_of_object(*view); }

// Count properties of a table view that read as 0 while the property they depend on is off.
bool counting_off(const object_rec& object, int number) {
    const table_view_rec* const view = object_cast<table_view_rec>(&object);
    if (!view || (number != DM_COUNT_WARNING && number != DM_COUNT_THRESHOLD)) return false;
    if (tm_prop_int(*view, DM_COUNT_SELECT) == 0) return true;
    return number == DM_COUNT_THRESHOLD && tm_prop_int(*view, DM_COUNT_WARNING) == 0;
}

int get_stored(prop_request_rec& request) {
    const int number = number_of(request);
    const PropGroup group = static_cast<PropGroup>(request.row->argument);
    if (!object_fits(*request.object, group)) return PR_E_NO_HANDLER;
    const TmPropInfo& info = *info_of(number, group);
    const bool many = listed(many_valued, number);
    const int index = value_index(request, many);
    if (index < 0) return index;
    const std::optional<std::string_view> stored = tm_item_text(*request.object, number, index);
    if (!stored && many && index >= 1) return PR_E_INDEX;
    if (counting_off(*request.object, number)) {
        request.value = PropValue(std::int32_t{0});
        request.value.type = request.row->type;
        return 0;
    }
    if (info.type == text) {
        request.value.text = std::string(stored.value_or(""));
    } else {
        request.value.integer = tm_value_of(info, stored);
    }
    return 0;
}

int set_stored(prop_request_rec& request) {
    const int number = number_of(request);
    const PropGroup group = static_cast<PropGroup>(request.row->argument);
    if (!object_fits(*request.object, group)) return PR_E_NO_HANDLER;
    const TmPropInfo& info = *info_of(number, group);
    const int index = value_index(request, listed(many_valued, number));
    if (index < 0) return index;
    if (!tm_prop_settable(number, request.object)) return PR_E_READ_ONLY;
    const std::optional<std::string> written =
        info.type == text ? std::optional(request.value.text) : tm_text_of(info, request.value.integer);
    if (!written) return PR_E_VALUE;
    if (tm_item_set(*request.object, number, *written, index) != 0) return PR_E_ERROR;
    if (number == DM_MODALITY && tm_apply_class_changes(-1) == 1) {
        tm_apply_widget_style(*static_cast<field_rec*>(request.object), current_mode(), 0);
    }
    return 0;
}

std::vector<PropRow>& rows_of(PropGroup group) {
    static std::array<std::vector<PropRow>, static_cast<std::size_t>(PropGroup::count)> rows;
    return rows[static_cast<std::size_t>(group)];
}

PropType prop_type_of(ValueType type) {
    switch (type) {
        case text: return PropType::text;
        case yes_no: return PropType::yes_no;
        default: return PropType::integer;
    }
}

void make_rows() {
    for (const TmPropInfo& info : infos) {
        const bool computed = info.group == PropGroup::member_computed || info.group == PropGroup::link_computed ||
                              info.group == PropGroup::screen_computed;
        PropRow row{tm_property_base + info.number, prop_type_of(info.type), computed ? tm_computed_get : get_stored,
                    computed ? nullptr : set_stored, static_cast<std::int64_t>(info.group)};
        row.flags.set(PropFlag::multi_valued, listed(many_valued, info.number) || info.number == DM_DI_STRING);
        row.flags.set(PropFlag::per_item, info.number == DM_BI_STRING);
        // A value equal to what an absent entry reads as is still stored: "N" differs from no entry.
        row.flags.set(PropFlag::always_set, !computed);
        rows_of(info.group).push_back(row);
    }
    tm_navigation_rows(rows_of(PropGroup::table_view_navigation));
    tm_application_rows(rows_of(PropGroup::application));
}

constexpr PropName names[] = {
#define KOV_TM_PROPERTY(kpl_name, id, number_name, number) {#kpl_name, id},
#include <kov/tm_properties.def>
#undef KOV_TM_PROPERTY
};

}  // namespace

int tm_value_of(const TmPropInfo& info, std::optional<std::string_view> stored) {
    if (info.names) {
        const ValueName* entry = info.names;
        for (; entry->name; ++entry) {
            if (stored && *stored == entry->name) return entry->value;
        }
        return entry->value;
    }
    return stored ? static_cast<int>(std::strtol(std::string(*stored).c_str(), nullptr, 10)) : 0;
}

std::optional<std::string> tm_text_of(const TmPropInfo& info, int value) {
    if (info.names) {
        for (const ValueName* entry = info.names; entry->name; ++entry) {
            if (entry->value == value) return std::string(entry->name);
        }
        return std::nullopt;
    }
    return value == 0 ? std::string() : std::to_string(value);
}

const TmPropInfo* tm_prop_info(int number) { return any_info_of(number); }

int tm_prop_int(const object_rec& object, int number, int n) {
    const TmPropInfo* const info = any_info_of(number);
    if (!info) return 0;
    return tm_value_of(*info, tm_item_text(object, number, n));
}

bool tm_prop_is_structural(int number) { return listed(structural, number); }
bool tm_prop_is_many_valued(int number) { return listed(many_valued, number); }

bool tm_prop_settable(int number, const object_rec* object) {
    if (number == tm_prop_unreadable || number == tm_prop_widget_kind || number == tm_prop_unsettable) return false;
    if (number == DM_CHTABLE || number == DM_PTABLE) {
        return object && is_link(*object) && object->owner && !screen_has_transaction(*object->owner);
    }
    if (listed(structural, number)) {
        if (!object) return false;
        if (object->kind == ObjectKind::screen) return !screen_has_transaction(*static_cast<const screen_rec*>(object));
        if (const table_view_rec* const view = object_cast<table_view_rec>(object)) return !has_record(view);
        if (is_link(*object)) {
            const auto end_has_record = [&](int end) {
                const std::optional<std::string> name = link_prop_text(*static_cast<const field_rec*>(object), end);
                return name && object->owner && has_record(tv_object_find(*name, *object->owner));
            };
            return !end_has_record(DM_PTABLE) && !end_has_record(DM_CHTABLE);
        }
        if (const field_rec* const field = object_cast<field_rec>(object)) return !has_record(field->table_view);
        return false;
    }
    if (const table_view_rec* const view = object ? object_cast<table_view_rec>(object) : nullptr) {
        if (number == DM_COUNT_THRESHOLD) {
            return tm_prop_int(*view, DM_COUNT_SELECT) != 0 && tm_prop_int(*view, DM_COUNT_WARNING) != 0;
        }
        if (number == DM_COUNT_WARNING) return tm_prop_int(*view, DM_COUNT_SELECT) != 0;
    }
    return true;
}

void tm_properties_install() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    make_rows();
    static const std::array specs{
        prop_spec_rec{ObjectKind::field, rows_of(PropGroup::member)},
        prop_spec_rec{ObjectKind::field, rows_of(PropGroup::member_computed)},
        prop_spec_rec{ObjectKind::field, rows_of(PropGroup::link)},
        prop_spec_rec{ObjectKind::field, rows_of(PropGroup::link_computed)},
        prop_spec_rec{ObjectKind::screen, rows_of(PropGroup::screen)},
        prop_spec_rec{ObjectKind::screen, rows_of(PropGroup::screen_computed)},
        prop_spec_rec{ObjectKind::table_view, rows_of(PropGroup::table_view)},
        prop_spec_rec{ObjectKind::table_view, rows_of(PropGroup::table_view_navigation)},
        prop_spec_rec{ObjectKind::application, rows_of(PropGroup::application)},
    };
    prop_register_tables(names, specs, tm_property_base);
    prop_item_count_hook_install(item_count, other_areas_item_count);
}

}  // namespace kov
