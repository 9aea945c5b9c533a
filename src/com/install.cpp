#include <utility>

#include <kov/com.h>
#include <kov/object_interface.h>
#include <kov/properties.h>

#include "com/activex/properties.h"
#include "com/engine/automation.h"
#include "com/interface.h"
#include "com/providers.h"
#include "kpl/functions/rows.h"
#include "kpl/statement_hooks.h"
#include "objects/com_hook.h"
#include "objects/field.h"
#include "objects/properties.h"
#include "screen/dialogue/screen_manager.h"
#include "screen/properties/object_operations.h"

namespace kov {
namespace {

int get_current_provider(prop_request_rec& request) {
    request.value.integer = obj_current_provider();
    return 0;
}

int set_current_provider(prop_request_rec& request) {
    return obj_set_current_provider(request.value.integer) ? 0 : PR_E_ITEM_RANGE;
}

constexpr PropRow application_rows[] = {
    {PR_CURRENT_COMPONENT_SYSTEM, PropType::integer, get_current_provider, set_current_provider},
};
constexpr prop_spec_rec property_specs[] = {{ObjectKind::application, application_rows}};

// Objects that a provider carries go through it; an ActiveX widget is then deleted as any widget.
int delete_provider_object(object_rec& object) {
    const int provider = obj_provider_index_of(object);
    if (provider == no_provider) return PR_E_NO_HANDLER;
    if (object.kind == ObjectKind::field) {
        obj_provider_destroy(object);
        return PR_E_NO_HANDLER;
    }
    const int result = obj_provider_destroy(object);
    return result == PR_E_NOT_APPLICABLE ? PR_E_NOT_APPLICABLE : 0;
}

void shut_com_down() {
    if (!com_request_hook) return;
    com_request_rec record;
    com_request_hook(ComRequest::shut_down, record);
}

void install_functions() {
    install_kpl_functions({
        KPL_FUNCTION_RAW_TEXT(sm_com_obj_create),
        KPL_FUNCTION(sm_c_com_obj_create, "(s)"),
        KPL_FUNCTION(sm_com_attach, "(s)"),
        KPL_FUNCTION(sm_com_obj_destroy, "(i,i)"),
        KPL_FUNCTION(sm_com_delete_id, "(i)"),
        KPL_FUNCTION(sm_com_get_property, "(i,s)"),
        KPL_FUNCTION(sm_com_get_prop, "(i,s)"),
        KPL_FUNCTION(sm_ax_get_prop, "(i,s)"),
        KPL_FUNCTION(sm_com_set_property, "(i,s,s)"),
        KPL_FUNCTION(sm_com_set_prop, "(i,s,s)"),
        KPL_FUNCTION(sm_ax_set_prop, "(i,s,s)"),
        KPL_FUNCTION_RAW_TEXT(sm_com_call),
        KPL_FUNCTION_RAW_TEXT(sm_com_call_method),
        KPL_FUNCTION(sm_ax_call_method, "(i,s)"),
        KPL_FUNCTION(sm_com_set_handler, "(i,s,s)"),
        KPL_FUNCTION(sm_ax_set_handler, "(i,s,s)"),
        KPL_FUNCTION(sm_com_receive_args, "(s)"),
        KPL_FUNCTION(sm_com_return_args, "(s)"),
        KPL_FUNCTION(sm_com_get_dispatch, "(i,s)"),
        KPL_FUNCTION(sm_com_result, "()"),
        KPL_FUNCTION(sm_ax_result, "()"),
        KPL_FUNCTION(sm_com_result_msg, "()"),
        KPL_FUNCTION(sm_com_onerror, "(s)"),
        KPL_FUNCTION(sm_com_load_picture, "(s,i,i)"),
        KPL_FUNCTION_RAW_TEXT(sm_obj_create),
        KPL_FUNCTION(sm_obj_create_server, "(s)"),
        KPL_FUNCTION(sm_obj_create_licensed, "(s,s)"),
        KPL_FUNCTION_RAW_TEXT(sm_obj_call),
        KPL_FUNCTION(sm_obj_get_property, "(i,s)"),
        KPL_FUNCTION(sm_obj_set_property, "(i,s,s)"),
        KPL_FUNCTION(sm_obj_onerror, "(s)"),
        KPL_FUNCTION(sm_receive_args, "(s)"),
        KPL_FUNCTION(sm_return_args, "(s)"),
        KPL_FUNCTION(sm_raise_exception, "(i,s)"),
        KPL_FUNCTION(sm_log, "(s)"),
    });
}

}  // namespace

void com_install() {
    // A session that starts again gets the functions again.
    install_functions();
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    prop_register_tables({}, property_specs);
    obj_add_deleter(delete_provider_object);
    com_receive_args_hook = sm_com_receive_args;
    com_return_args_hook = sm_com_return_args;
    rt_at_shutdown(shut_com_down);
    ax_properties_install();
    com_install_engine();
}

}  // namespace kov
