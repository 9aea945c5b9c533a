#include "dm/install.h"

#include <kov/dm.h>
#include <kov/system.h>

#include "dm/data/install.h"
#include "dm/libraries/loader.h"
#include "dm/statements/runner.h"
#include "dm/status/variables.h"
#include "fields/colon_expansion.h"
#include "kpl/functions/rows.h"
#include "runtime/boundary.h"
#include "runtime/run_mode.h"

namespace kov {
namespace {

int trace_import = 0;

void install_own_functions() {
    install_kpl_functions({
        KPL_FUNCTION(dm_get_trace_import, "()"),
        KPL_FUNCTION(dm_set_trace_import, "(i)"),
        KPL_FUNCTION(dm_cursor_connection, "(s)"),
        KPL_FUNCTION(dm_cursor_consistent, "(s)"),
        KPL_FUNCTION(dm_cursor_engine, "(s)"),
        KPL_FUNCTION(dm_is_engine, "(s)"),
        KPL_FUNCTION(dm_is_connection, "(s)"),
        KPL_FUNCTION(dm_is_cursor, "(s)"),
        KPL_FUNCTION(dm_set_driver_option, "(s,s,i)"),
        KPL_FUNCTION(dm_get_driver_option, "(s,s)"),
        KPL_FUNCTION(dm_set_connection_option, "(s,s,i)"),
        KPL_FUNCTION(dm_get_connection_option, "(s,s)"),
        KPL_FUNCTION_NO_RESULT(dm_set_onevent, "(s)"),
        KPL_FUNCTION(dm_getdbitext, "()"),
    });
    dm_install_data_functions();
}

}  // namespace

int dm_install_dbi_hook(DbiHook hook) {
    if (hook) dbi_hook = hook;
    return 0;
}

void dm_dbi_init() {
    dm_var_clear_all();
    trace_import = sm_getenv("DMTRACEIMPORT") != nullptr;
    install_own_functions();
    rt_startup_flags.set(StartupFlag::database_manager);
    dm_install_dbi_hook(dm_dbi_hook);
    sql_value_hook = dm_format_sql_value;
}

void dm_dbi_init_2() {
    dm_var_install();
    dm_dll_load_all();
}

}  // namespace kov

int dm_get_trace_import() try { return kov::trace_import; }
KOV_BOUNDARY(SM_MALLOC)

int dm_set_trace_import(int on) try { return kov::trace_import = on; }
KOV_BOUNDARY(SM_MALLOC)
