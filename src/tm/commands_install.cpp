#include "tm/commands_install.h"

#include <kov/tm.h>

#include "kpl/functions/registry.h"
#include "kpl/functions/rows.h"
#include "tm/notifications.h"
#include "tm/state.h"
#include "tm/styles.h"

namespace kov {
namespace {

// From KPL a stream and its function would be texts run as addresses: these forms are refused there.
int refused_stream(const char*, const char*, int) { return -1; }

}  // namespace

void tm_commands_install() {
    install_kpl_functions({
        KPL_FUNCTION(sm_tm_command, "(s)"),
        KPL_FUNCTION(sm_tm_clear, "(i)"),
        KPL_FUNCTION(sm_tm_clear_no_select, "(i)"),
        KPL_FUNCTION(dm_enable_styles, "()"),
        KPL_FUNCTION(dm_disable_styles, "()"),
        kpl_function("sm_tm_export_data(s,s,i)", refused_stream),
        kpl_function("sm_tm_import_data(s,s,i)", refused_stream),
        kpl_function("sm_tm_export_screen_data(s,s,i)", refused_stream),
        kpl_function("sm_tm_import_screen_data(s,s,i)", refused_stream),
        KPL_FUNCTION(sm_tm_export_data_fp, "()"),
        KPL_FUNCTION(sm_tm_import_data_fp, "()"),
        KPL_FUNCTION(sm_tm_export_screen_data_fp, "()"),
        KPL_FUNCTION(sm_tm_import_screen_data_fp, "()"),
        KPL_FUNCTION(sm_tm_export_sv_data_fp, "(s)"),
        KPL_FUNCTION(sm_tm_import_sv_data_fp, "(s)"),
        KPL_FUNCTION(sm_tm_export_tv_data_fp, "(s)"),
        KPL_FUNCTION(sm_tm_import_tv_data_fp, "(s)"),
        KPL_FUNCTION(sm_tm_ap_exported, "(i)"),
    });
    tm_apply_mode_styles_hook = tm_apply_mode_styles;
    tm_load_style_file();
    tm_hooks_install(true);
}

}  // namespace kov
