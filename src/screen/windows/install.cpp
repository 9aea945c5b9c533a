#include <kov/screens.h>

#include "kpl/functions/rows.h"
#include "screen/windows/window_stack.h"

namespace kov {

void screen_windows_install() {
    install_kpl_functions({
        KPL_FUNCTION(sm_r_window, "(s,i,i)"),
        KPL_FUNCTION(sm_r_form, "(s)"),
        KPL_FUNCTION(sm_r_at_cur, "(s)"),
        KPL_FUNCTION(sm_l_window, "(i,s,i,i)"),
        KPL_FUNCTION(sm_l_form, "(i,s)"),
        KPL_FUNCTION(sm_l_at_cur, "(i,s)"),
        KPL_FUNCTION(sm_close_window, "()"),
        KPL_FUNCTION(sm_close_screen, "()"),
        KPL_FUNCTION(sm_wselect, "(i)"),
        KPL_FUNCTION(sm_n_wselect, "(s)"),
        KPL_FUNCTION(sm_wdeselect, "()"),
        KPL_FUNCTION(sm_wrotate, "(i)"),
        KPL_FUNCTION(sm_wcount, "()"),
        KPL_FUNCTION(sm_sibling, "(i)"),
        KPL_FUNCTION_NO_RESULT(sm_setsibling, "()"),
        KPL_FUNCTION(sm_viewport, "(i,i,i,i,i,i)"),
        KPL_FUNCTION(sm_resize, "(i,i)"),
        KPL_FUNCTION(sm_issv, "(s)"),
        KPL_FUNCTION(sm_load_screen, "(s)"),
        KPL_FUNCTION(sm_unload_screen, "(s)"),
        KPL_FUNCTION(sm_save_screen, "(i,s)"),
        KPL_FUNCTION(sm_l_save_screen, "(i,i,s)"),
        KPL_FUNCTION(sm_cl_unprot, "()"),
        KPL_FUNCTION(sm_c_on, "()"),
        KPL_FUNCTION(sm_c_off, "()"),
        KPL_FUNCTION(sm_cancel, "(i)"),
    });
}

}  // namespace kov
