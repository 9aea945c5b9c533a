// The read-only transaction properties of widgets, links and screens, and the application's settings.
#include <array>

#include <kov/dm.h>
#include <kov/dm_data.h>

#include "objects/field.h"
#include "objects/groups.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "tm/before_images.h"
#include "tm/property_rules.h"
#include "tm/relations.h"
#include "tm/state.h"
#include "tm/tree.h"

namespace kov {
namespace {

struct Settings {
    int ansi_joins = 0;
    int ansi_outer_joins = 0;
    int apply_class_changes = 0;
    int regenerate_insert = 0;
    int regenerate_update = 0;
    int clear_fast = 9999;
    int protect_elements = 0;
};
Settings settings;

// Takes 0 or 1; -1 and anything else only read.
int switch_setting(int& setting, int value) {
    if (value == 0 || value == 1) setting = value;
    return setting;
}

int primary_key_update(int value) {
    if (value == 0 || value == 1) tm_settings.primary_key_update = value == 1;
    return sm_tm_update_pkey();
}

struct AppSetting {
    int number;
    int minimum;
    int (*accessor)(int value);
};

const std::array app_settings{
    AppSetting{DM_CONN_POOL_SIZE, 0, dm_set_conn_pool_size},
    AppSetting{DM_MAX_FETCHES, 1, dm_set_max_fetches},
    AppSetting{DM_MAX_ROWS_PER_FETCH, 1, dm_set_max_rows_per_fetch},
    AppSetting{DM_TM_CLEAR_FAST, 0, dm_set_tm_clear_fast},
    AppSetting{DM_REGENERATE_INS_SQL, 0, tm_regenerate_insert_sql},
    AppSetting{DM_REGENERATE_UPD_SQL, 0, tm_regenerate_update_sql},
    AppSetting{DM_PRIMARY_KEY_UPDATE, 0, primary_key_update},
    AppSetting{DM_TM_PROTECT_ELEMENTS, 0, dm_set_tm_protect_elements},
    AppSetting{DM_TM_APPLY_CLASS_CHANGES, 0, tm_apply_class_changes},
    AppSetting{DM_TM_ANSI_JOINS, 0, tm_ansi_joins},
    AppSetting{DM_TM_ANSI_OUTER_JOINS, 0, tm_ansi_outer_joins},
};

const AppSetting* app_setting_of(int number) {
    for (const AppSetting& setting : app_settings) {
        if (setting.number == number) return &setting;
    }
    return nullptr;
}

int number_of(const prop_request_rec& request) { return request.property - tm_property_base; }

int object_id(object_rec* object, const prop_request_rec& request) {
    return object ? obj_id_of(*object, request.addressing) : 0;
}

int member_get(prop_request_rec& request) {
    field_rec& widget = *static_cast<field_rec*>(request.object);
    if (widget.widget_kind == WidgetKind::link || widget.widget_kind == WidgetKind::activex) return PR_E_NO_HANDLER;
    table_view_rec* const view = widget.table_view;
    tm_table_view_rec* const record = view ? tv_record_of_object(*view) : nullptr;
    switch (number_of(request)) {
        case DM_BI_STRING:
        case DM_DI_STRING: {
            const bool deleted = number_of(request) == DM_DI_STRING;
            if (deleted ? request.index < 1 : request.index > 1) return PR_E_INDEX;
            if (!record) return PR_E_ERROR;
            const int occurrence = deleted ? -request.index : std::max(request.item, 1);
            std::optional<std::string> value = bi_value_lookup(widget, occurrence, record->name);
            if (!value && deleted) return PR_E_INDEX;
            if (!value) return PR_E_ERROR;
            request.value.text = std::move(*value);
            return 0;
        }
        case DM_NUM_DEL_IMAGES:
            if (!record || record->images.deleted_count < 0) return PR_E_ERROR;
            request.value.integer = record->images.deleted_count;
            return 0;
        case DM_TV: request.value.integer = object_id(view, request); return 0;
        case DM_SV: {
            if (!view) {
                request.value.integer = 0;
                return 0;
            }
            if (!record || !record->transaction) return PR_E_ERROR;
            const std::string& root = record->transaction->root_name;
            request.value.integer = view->owner ? object_id(tv_object_find(root, *view->owner), request) : 0;
            return 0;
        }
        default: return PR_E_NO_HANDLER;
    }
}

int link_get(prop_request_rec& request) {
    const field_rec& link = *static_cast<field_rec*>(request.object);
    if (link.widget_kind != WidgetKind::link) return PR_E_NO_HANDLER;
    const int number = number_of(request);
    if (number == DM_NUM_RELATIONS) {
        if (request.index > 1) return PR_E_INDEX;
        request.value.integer = tm_item_count(link, DM_RELATIONS);
        return 0;
    }
    if (request.index < 1) return PR_E_INDEX;
    const std::optional<std::string> relation = link_prop_text(link, DM_RELATIONS, request.index - 1);
    if (!relation) return PR_E_INDEX;
    const int position = number == DM_REL_PARENT ? 0 : number == DM_REL_CHILD ? 1 : 2;
    const std::optional<std::string> token = link_relation_token(*relation, position);
    if (number == DM_REL_OP) {
        request.value.integer = !token || token->empty() ? -1
                                : (*token)[0] == 'j'     ? PV_REL_OP_JOIN
                                : (*token)[0] == 'l'     ? PV_REL_OP_LOOKUP
                                                         : -1;
    } else {
        request.value.text = token.value_or("");
    }
    return 0;
}

int app_get(prop_request_rec& request) {
    const int number = number_of(request);
    if (const AppSetting* const setting = app_setting_of(number)) {
        if (request.index > 1) return PR_E_INDEX;
        request.value.integer = setting->accessor(-1);
        return 0;
    }
    if (request.setting) return PR_E_READ_ONLY;
    tm_context_rec* const transaction = tm_current();
    screen_rec* const screen = transaction ? tm_screen_of(*transaction) : nullptr;
    table_view_rec* const root = screen ? tv_object_find(transaction->root_name, *screen) : nullptr;
    if (!root) return PR_E_ERROR;
    return tm_navigation_answer(request, *root);
}

int app_set(prop_request_rec& request) {
    const AppSetting* const setting = app_setting_of(number_of(request));
    if (!setting) return PR_E_READ_ONLY;
    if (request.index > 1) return PR_E_INDEX;
    const int value = request.value.integer;
    if (value < setting->minimum) return PR_E_VALUE;
    return setting->accessor(value) == value ? 0 : PR_E_ERROR;
}

}  // namespace

int tm_computed_get(prop_request_rec& request) {
    switch (request.object->kind) {
        case ObjectKind::field:
            return static_cast<PropGroup>(request.row->argument) == PropGroup::member_computed ? member_get(request)
                                                                                               : link_get(request);
        case ObjectKind::screen:
            if (request.index > 1) return PR_E_INDEX;
            request.value.text = tm_default_transaction_name(*static_cast<screen_rec*>(request.object));
            return 0;
        default: return PR_E_NO_HANDLER;
    }
}

void tm_application_rows(std::vector<PropRow>& rows) {
    for (const AppSetting& setting : app_settings) {
        rows.push_back({tm_property_base + setting.number, PropType::integer, app_get, app_set});
    }
    for (const int number : {DM_SV, DM_NUM_SVS_BELOW, DM_SV_BELOW, DM_NUM_TVS_BELOW, DM_TV_BELOW,
                             DM_NUM_FIELDS_BELOW_SV, DM_FIELD_BELOW_SV}) {
        PropRow row{tm_property_base + number, PropType::integer, app_get, nullptr};
        row.flags.set(PropFlag::multi_valued, tm_navigation_is_iterated(number));
        rows.push_back(row);
    }
}

int tm_ansi_joins(int value) { return switch_setting(settings.ansi_joins, value); }
int tm_ansi_outer_joins(int value) { return switch_setting(settings.ansi_outer_joins, value); }
int tm_apply_class_changes(int value) { return switch_setting(settings.apply_class_changes, value); }
int tm_regenerate_insert_sql(int value) { return switch_setting(settings.regenerate_insert, value); }
int tm_regenerate_update_sql(int value) { return switch_setting(settings.regenerate_update, value); }

}  // namespace kov

using namespace kov;

int dm_set_tm_clear_fast(int value) try {
    if (value == 0 || value == 1 || value == 9999) settings.clear_fast = value;
    return settings.clear_fast;
}
KOV_BOUNDARY(-1)

int dm_set_tm_protect_elements(int value) try { return switch_setting(settings.protect_elements, value); }
KOV_BOUNDARY(-1)
