#include <kov/status_bar.h>

#include "fields/constants.h"
#include "kpl/functions/rows.h"
#include "menus/menu/manager.h"

namespace kov {
namespace {

constexpr SymbolicConstant constants[] = {
#define KOV_CONSTANT(name, value) {#name, name},
#include <kov/menus.def>
#include <kov/status_bar.def>
#undef KOV_CONSTANT
};

}  // namespace

void menu_install_kpl_names() {
    ref_register_constants(constants);
    install_kpl_functions({
        KPL_FUNCTION(sm_mnscript_load, "(i,s)"),
        KPL_FUNCTION(sm_mnscript_unload, "(i,s)"),
        KPL_FUNCTION(sm_menu_create, "(i,s,s)"),
        KPL_FUNCTION(sm_menu_change, "(i,s,s,i,i,s)"),
        KPL_FUNCTION(sm_menu_get_int, "(i,s,s,i)"),
        KPL_FUNCTION(sm_menu_get_str, "(i,s,s,i)"),
        KPL_FUNCTION(sm_menu_delete, "(i,s,s)"),
        KPL_FUNCTION(sm_mnitem_create, "(i,s,s,i,i,s)"),
        KPL_FUNCTION(sm_mnitem_get_int, "(i,s,s,i,i)"),
        KPL_FUNCTION(sm_mnitem_get_str, "(i,s,s,i,i)"),
        KPL_FUNCTION(sm_mnitem_delete, "(i,s,s,i)"),
        KPL_FUNCTION(sm_n_mnitem_get_int, "(i,s,s,s,i)"),
        KPL_FUNCTION(sm_n_mnitem_get_str, "(i,s,s,s,i)"),
        KPL_FUNCTION(sm_n_mnitem_delete, "(i,s,s,s)"),
        KPL_FUNCTION(sm_menu_install, "(i,i,s,s)"),
        KPL_FUNCTION(sm_menu_remove, "(i)"),
        KPL_FUNCTION(sm_inst_script, "(i)"),
        KPL_FUNCTION(sm_menu_bar_error, "()"),
        KPL_FUNCTION(sm_popup_at_cur, "()"),
        KPL_FUNCTION(sm_keylabel, "(i)"),
        KPL_FUNCTION(sm_optmnu_id, "()"),
        KPL_FUNCTION_NO_RESULT(sm_sb_push, "()"),
        KPL_FUNCTION(sm_sb_pop, "()"),
        KPL_FUNCTION(sm_sb_insert, "(i,i,i)"),
        KPL_FUNCTION(sm_sb_delete, "(i)"),
        KPL_FUNCTION(sm_sb_format, "(i,s)"),
        KPL_FUNCTION(sm_sb_gettext, "(i)"),
        KPL_FUNCTION(sm_sb_settext, "(i,s)"),
    });
}

}  // namespace kov
