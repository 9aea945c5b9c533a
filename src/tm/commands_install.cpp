#include "tm/commands_install.h"

#include <kov/tm.h>

#include "kpl/functions/registry.h"
#include "kpl/functions/rows.h"
#include "tm/notifications.h"
#include "tm/state.h"
#include "tm/styles.h"

namespace kov {

void tm_commands_install() {
    install_kpl_functions({
        KPL_FUNCTION(sm_tm_command, "(s)"),
        KPL_FUNCTION(sm_tm_clear, "(i)"),
        KPL_FUNCTION(sm_tm_clear_no_select, "(i)"),
        KPL_FUNCTION(dm_enable_styles, "()"),
        KPL_FUNCTION(dm_disable_styles, "()"),
    });
    tm_apply_mode_styles_hook = tm_apply_mode_styles;
    tm_load_style_file();
    tm_hooks_install(true);
}

}  // namespace kov
