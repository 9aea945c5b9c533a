// Bringing the transaction manager up: its KPL functions, constants and properties, the services of model libraries,
// the hooks it lends to the database manager, and the Transaction menu.
#include "tm/install.h"

#include <kov/dialogs.h>
#include <kov/dm.h>
#include <kov/dm_data.h>
#include <kov/events.h>
#include <kov/fields.h>
#include <kov/kpl.h>
#include <kov/menus.h>
#include <kov/messages.h>
#include <kov/properties.h>
#include <kov/tm.h>

#include "dm/cursor.h"
#include "dm/data/binding.h"
#include "dm/data/targets.h"
#include "dm/dialogs/install.h"
#include "dm/engine.h"
#include "dm/libraries/services.h"
#include "dm/statements/runner.h"
#include "fields/field_info.h"
#include "kpl/functions/registry.h"
#include "kpl/functions/rows.h"
#include "menus/menu/manager.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "runtime/boundary.h"
#include "runtime/text.h"
#include "tm/commands_install.h"
#include "tm/constants.h"
#include "tm/generation_install.h"
#include "tm/properties.h"
#include "tm/property_rules.h"
#include "tm/state.h"

namespace kov {

std::optional<std::string> tm_binding_image(const reference_rec& reference, std::string_view name, int occurrence);
int tp_monitor_text(const char* text);

namespace {

template <typename Function>
kov_function slot(Function* function) {
    return reinterpret_cast<kov_function>(function);
}

cursor_rec* cursor_select(const char* name) { return dm_cursor_select(text_view(name)); }
engine_rec* engine_find(const char* name) { return dm_engine_find(text_view(name)); }
const installed_function_rec* find_installed(int kind, const char* name) {
    return find_installed_row(static_cast<HookKind>(kind), text_view(name));
}
int compare_caseless(const char* one, const char* other, int limit) {
    return rt_compare_caseless(text_view(one), text_view(other), limit);
}

// The services that model libraries reach by slot number. Slots 4 to 6 and 12 belong to SQL generation, which fills
// them when it is installed.
void dm_model_vector_fill() {
    kov_function* const services = dm_model_services().services;
    const auto set = [&](int index, kov_function function) { services[index] = function; };
    set(0, slot(dm_cursor_connection));
    set(1, slot(dm_cursor_consistent));
    set(2, slot(dm_cursor_engine));
    set(3, slot(dm_dbms));
    set(7, slot(dm_get_connection_option));
    set(8, slot(rt_guarded<cursor_select, nullptr>));
    set(9, slot(dm_get_driver_option));
    set(10, slot(rt_guarded<engine_find, nullptr>));
    set(11, slot(dm_is_cursor));
    set(13, slot(sm_bi_compare));
    set(14, slot(sm_bi_copy));
    set(15, slot(rt_guarded<bi_copy_all, -1>));
    set(16, slot(sm_bi_initialize));
    set(17, slot(sm_bi_reinitialize));
    set(18, slot(sm_ffree));
    set(19, slot(sm_fmalloc));
    set(20, slot(sm_fquiet_err));
    set(21, slot(sm_i_get_tv_bi_data));
    set(22, slot(sm_install));
    set(23, slot(sm_kplcall));
    set(24, slot(sm_skplcall));
    set(25, slot(sm_dkplcall));
    set(26, slot(rt_guarded<find_installed, nullptr>));
    set(27, slot(sm_message_box));
    set(28, slot(sm_msg_get));
    set(29, slot(sm_n_getfield));
    set(30, slot(sm_n_intval));
    set(31, slot(sm_n_putfield));
    set(32, slot(rt_guarded<compare_caseless>));
    set(33, slot(sm_o_get_tv_bi_data));
    set(34, slot(sm_prop_get_int));
    set(35, slot(sm_prop_get_str));
    set(36, slot(sm_tm_clear));
    set(37, slot(sm_tm_command_errset));
    set(38, slot(sm_tm_continuation_validity));
    set(39, slot(sm_tm_curinfo_get));
    set(40, slot(sm_tm_curinfo_store));
    set(41, slot(sm_tm_dbi_checker));
    set(42, slot(sm_tm_failure_message));
    set(43, slot(sm_tm_inquire));
    set(44, slot(sm_tm_iset));
    set(45, slot(sm_tm_msg_count_error));
    set(46, slot(sm_tm_msg_error));
    set(47, slot(sm_tm_msg_emsg));
    set(48, slot(sm_tm_old_bi_context));
    set(49, slot(sm_tm_pcopy));
    set(50, slot(sm_tm_pinquire));
    set(51, slot(sm_tm_pset));
    set(52, slot(sm_tm_push_model_event));
    set(53, slot(sm_tp_exec));
    set(54, slot(sm_tm_handling));
    set(55, slot(sm_tm_update_pkey));
    set(56, slot(sm_xa_begin));
    set(57, slot(sm_xa_commit));
    set(58, slot(sm_xa_err_msg));
    set(59, slot(sm_xa_in_tran));
    set(60, slot(sm_xa_mon_err_msg));
    set(61, slot(sm_xa_rollback));
    set(62, slot(tm_named_value_get));
    set(63, slot(tm_named_value_set));
}

}  // namespace

// Follows the cursor into table views: entering an occurrence makes it current across its server view.
int dm_set_ptocc(int field_number, char* data, int occurrence, int flags) {
    (void)data;
    tm_context_rec* const transaction = tm_current();
    if (!(flags & K_ENTRY) || !transaction || !current_screen) return 0;
    field_rec* const field = current_screen->field(field_number);
    if (!field || !field->table_view) return 0;
    if (fld_max_occurrences(*field) <= 1) occurrence = 1;
    tm_table_view_rec* const entered = tv_record_find(*field->table_view);
    if (!entered) return 0;
    for (const std::unique_ptr<tm_table_view_rec>& record : transaction->table_views) {
        if (record.get() == entered || (entered->server_view && record->server_view == entered->server_view)) {
            record->current_occurrence = occurrence;
        }
    }
    return 0;
}

namespace {

// The database manager's route for the property system's item counts: code 25 the most, 26 the current number.
int item_count_request(DbiRequest request, void* data) {
    if (!data) return -1;
    const ItemCountQuery query =
        request == DbiRequest::get_property ? ItemCountQuery::maximum : ItemCountQuery::current;
    return tm_prop_item_count(query, *static_cast<prop_request_rec*>(data));
}

FetchMarks fetch_marks(const field_rec& field) {
    const auto yes = [&](int number) {
        const std::optional<std::string_view> text = tm_item_text(field, number);
        return text && !text->empty() && ((*text)[0] == 'y' || (*text)[0] == 'Y');
    };
    return {.set_valid = yes(DM_SETVALID), .validate = yes(DM_SELVALIDATE)};
}

void install_functions() {
    install_kpl_functions({
        KPL_FUNCTION(sm_tm_errorlog, "(i,i,s)"),
        KPL_FUNCTION(sm_tm_inquire, "(i)"),
        KPL_FUNCTION(sm_tm_iset, "(i,i)"),
        KPL_FUNCTION(sm_tm_pset, "(i,s)"),
        KPL_FUNCTION(sm_tm_dbi_checker, "(i)"),
        KPL_FUNCTION(sm_tm_msg_count_error, "(s,i,i)"),
        KPL_FUNCTION(sm_tm_msg_error, "(s,i)"),
        KPL_FUNCTION(sm_tm_msg_emsg, "(s,i)"),
        KPL_FUNCTION(sm_bi_initialize, "()"),
        KPL_FUNCTION(sm_bi_reinitialize, "()"),
        KPL_FUNCTION(sm_bi_copy, "()"),
        KPL_FUNCTION(dm_dbms, "(s)"),
        KPL_FUNCTION(sm_tm_command_errset, "(s,i)"),
        KPL_FUNCTION(sm_tm_command_emsgset, "(s,i)"),
        KPL_FUNCTION(sm_tm_push_model_event, "(i)"),
        KPL_FUNCTION(sm_tm_pop_model_event, "()"),
        KPL_FUNCTION(sm_tm_clear_model_events, "()"),
        KPL_FUNCTION(sm_tm_failure_message, "(i,s,s)"),
        KPL_FUNCTION(sm_tm_prop_set, "(i,i,s)"),
        KPL_FUNCTION(sm_n_tm_prop_set, "(s,i,s)"),
        KPL_FUNCTION(sm_tm_prop_set_m, "(i,i,i,s)"),
        KPL_FUNCTION(sm_n_tm_prop_set_m, "(s,i,i,s)"),
        KPL_FUNCTION(sm_tm_event, "(s)"),
        KPL_FUNCTION(sm_tm_event_name, "(i)"),
        KPL_FUNCTION(sm_tm_synchronization, "(i)"),
        KPL_FUNCTION(sm_tm_rm_tvlist, "()"),
        KPL_FUNCTION(sm_tm_continuation_validity, "(i)"),
        KPL_FUNCTION(dm_set_tm_clear_fast, "(i)"),
        KPL_FUNCTION(sm_tm_handling, "(i)"),
        KPL_FUNCTION(sm_tm_update_pkey, "()"),
        KPL_FUNCTION(dm_set_tm_protect_elements, "(i)"),
        KPL_FUNCTION(sm_tm_pinquire, "(i)"),
        KPL_FUNCTION(sm_tm_prop_get, "(i,i)"),
        KPL_FUNCTION(sm_n_tm_prop_get, "(s,i)"),
        KPL_FUNCTION(sm_tm_prop_get_m, "(i,i,i)"),
        KPL_FUNCTION(sm_n_tm_prop_get_m, "(s,i,i)"),
        KPL_FUNCTION(sm_bi_compare, "()"),
        KPL_FUNCTION(sm_bi_getval, "(s)"),
        KPL_FUNCTION(sm_i_get_bi_data, "(s,i)"),
        KPL_FUNCTION(sm_o_get_bi_data, "(i,i)"),
        KPL_FUNCTION(sm_i_get_tv_bi_data, "(s,i,s)"),
        KPL_FUNCTION(sm_o_get_tv_bi_data, "(i,i,s)"),
        KPL_FUNCTION(sm_tm_old_bi_context, "(i)"),
        KPL_FUNCTION(sm_tm_set_save_backward, "(i)"),
        KPL_FUNCTION(sm_tp_exec, "(s)"),
        KPL_FUNCTION(sm_xa_begin, "()"),
        KPL_FUNCTION(sm_xa_commit, "()"),
        KPL_FUNCTION(sm_xa_rollback, "()"),
        KPL_FUNCTION(sm_xa_set_timeout, "(i)"),
        KPL_FUNCTION(sm_xa_commit_return, "(i)"),
        KPL_FUNCTION(sm_xa_err_msg, "()"),
        KPL_FUNCTION(sm_xa_mon_err_msg, "()"),
        KPL_FUNCTION(sm_xa_in_tran, "()"),
        KPL_FUNCTION(sm_xa_status, "()"),
    });
    install_functions(HookKind::field, {hook_row("dm_set_ptocc", dm_set_ptocc)});
}

}  // namespace

void tm_install_properties() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    tm_constants_install();
    tm_properties_install();
}

}  // namespace kov

using namespace kov;

int dm_dbi6_init() try {
    dm_model_vector_fill();
    dm_driver_services().tp_monitor_text = slot(rt_guarded<tp_monitor_text>);
    dm_driver_services().xa_in_tran = sm_xa_in_tran;
    install_functions();
    dm_fetch_marks_hook = fetch_marks;
    dm_before_image_hook = tm_binding_image;
    dm_property_hook = item_count_request;
    dbi_install_functions();
    tm_generation_install();
    tm_install_properties();
    tm_commands_install();
    sm_n_mnitem_change(MNL_APPLIC, system_menu_script, system_main_menu, "sm_database", MNI_ACTIVE, 1, nullptr);
    sm_n_mnitem_change(MNL_APPLIC, system_menu_script, system_main_menu, "sm_transaction", MNI_ACTIVE, 1, nullptr);
    return 0;
}
KOV_BOUNDARY(-1)
