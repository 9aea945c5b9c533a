#include <kov/cursor.h>

#include "fields/constants.h"
#include "kpl/functions/rows.h"
#include "screen/input/input_loop.h"

namespace kov {

void cursor_install_kpl() {
    static constexpr SymbolicConstant constants[] = {
#define KOV_CONSTANT(name, value) {#name, name},
#include <kov/cursor.def>
#undef KOV_CONSTANT
    };
    ref_register_constants(constants);

    install_kpl_functions({
        KPL_FUNCTION(sm_tab, "()"),
        KPL_FUNCTION(sm_backtab, "()"),
        KPL_FUNCTION(sm_nl, "()"),
        KPL_FUNCTION(sm_home, "()"),
        KPL_FUNCTION(sm_last, "()"),
        KPL_FUNCTION(sm_gofield, "(i)"),
        KPL_FUNCTION(sm_o_gofield, "(i,i)"),
        KPL_FUNCTION(sm_n_gofield, "(s)"),
        KPL_FUNCTION(sm_e_gofield, "(s,i)"),
        KPL_FUNCTION(sm_i_gofield, "(s,i)"),
        KPL_FUNCTION(sm_off_gofield, "(i,i)"),
        KPL_FUNCTION(sm_o_off_gofield, "(i,i,i)"),
        KPL_FUNCTION(sm_n_off_gofield, "(s,i)"),
        KPL_FUNCTION(sm_e_off_gofield, "(s,i,i)"),
        KPL_FUNCTION(sm_i_off_gofield, "(s,i,i)"),
        KPL_FUNCTION(sm_oshift, "(i,i)"),
        KPL_FUNCTION(sm_n_oshift, "(s,i)"),
        KPL_FUNCTION(sm_t_shift, "(i)"),
        KPL_FUNCTION(sm_sh_off, "()"),
        KPL_FUNCTION(sm_disp_off, "()"),
        KPL_FUNCTION(sm_input, "(i)"),
        KPL_FUNCTION(sm_bel, "()"),
        KPL_FUNCTION(sm_rescreen, "()"),
    });
}

}  // namespace kov
