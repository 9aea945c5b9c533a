#include "tm/generation_install.h"

#include <kov/tm_generation.h>

#include "dm/libraries/services.h"
#include "kpl/functions/registry.h"
#include "kpl/functions/rows.h"
#include "tm/events.h"
#include "tm/notifications.h"

namespace kov {

void tm_generation_install() {
    install_kpl_functions({
        KPL_FUNCTION(dm_gen_sql_info, "(i,s)"),
        KPL_FUNCTION(dm_exec_sql, "(i,s)"),
        KPL_FUNCTION(dm_free_sql_info, "(i)"),
        KPL_FUNCTION(dm_gen_set_select_suffix, "(s)"),
        KPL_FUNCTION(dm_gen_change_select_list, "(s,s,s,i)"),
        KPL_FUNCTION(dm_gen_change_execute_using, "(s,s,s,i,i,i)"),
        KPL_FUNCTION(dm_gen_change_select_from, "(s,s,s,i)"),
        KPL_FUNCTION(dm_gen_change_select_where, "(s,s,i)"),
        KPL_FUNCTION(dm_gen_change_select_group_by, "(s,s,i)"),
        KPL_FUNCTION(dm_gen_change_select_having, "(s,s,i)"),
        KPL_FUNCTION(dm_gen_change_select_order_by, "(s,s,i,i)"),
        KPL_FUNCTION(dm_gen_change_select_suffix, "(s,s)"),
        KPL_FUNCTION(dm_gen_get_tv_alias, "(s)"),
        KPL_FUNCTION(dm_set_regenerate_sql, "(i)"),
        KPL_FUNCTION(dm_set_selective_insert, "(i)"),
        KPL_FUNCTION(dm_set_selective_update, "(i)"),
        KPL_FUNCTION(dm_set_empty_is_null, "(i)"),
        KPL_FUNCTION(sm_tm_set_max_bind_name_len, "(i)"),
        KPL_FUNCTION(dm_val_relative, "()"),
        KPL_FUNCTION(dm_odb1, "(i)"),
        KPL_FUNCTION(dm_kdb1, "(i)"),
    });
    dm_common_model_function = dm_common_model;
    install_functions(HookKind::field, {hook_row("sm_fkeyval", sm_fkeyval)});
    // Leaving a field with a validation link looks its key up. Only a lookup that failed refuses the field: an empty
    // or incomplete key is no objection, since its other parts may still be typed.
    tm_field_validation_hook = [](int field, int occurrence, int flags) {
        return sm_fkeyval(field, nullptr, occurrence, flags) < 0 ? -1 : 0;
    };

    // The services that model libraries reach by number.
    kov_function* const services = dm_model_services().services;
    services[4] = reinterpret_cast<kov_function>(dm_exec_sql);
    services[5] = reinterpret_cast<kov_function>(dm_free_sql_info);
    services[6] = reinterpret_cast<kov_function>(dm_gen_sql_info);
    services[12] = reinterpret_cast<kov_function>(dm_val_relative);
}

}  // namespace kov
