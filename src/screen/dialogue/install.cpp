#include "screen/dialogue/install.h"

#include <utility>

#include <kov/dialogs.h>
#include <kov/dialogue.h>
#include <kov/file_operations.h>
#include <kov/keys.h>
#include <kov/menu_item_changes.h>
#include <kov/status_line.h>

#include "fields/constants.h"
#include "kpl/functions/rows.h"

namespace kov {
namespace {

constexpr SymbolicConstant constants[] = {
#define KOV_CONSTANT(name, value) {#name, name},
#include <kov/keys.def>
#define KOV_CONSTANT(name, value) {#name, name},
#include <kov/dialogs.def>
};

#define ITEM_CHANGE_ROWS(location)                                    \
    KPL_FUNCTION(sm_mnitem_change_i_##location, "(s,s,i,i,i)"),       \
        KPL_FUNCTION(sm_mnitem_change_s_##location, "(s,s,i,i,s)"),   \
        KPL_FUNCTION(sm_n_mnitem_change_i_##location, "(s,s,s,i,i)"), \
        KPL_FUNCTION(sm_n_mnitem_change_s_##location, "(s,s,s,i,s)")

}  // namespace

void dialogue_install() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;

    ref_register_constants(constants);
    install_kpl_functions({
        KPL_FUNCTION(sm_getkey, "()"),
        KPL_FUNCTION(sm_keyhit, "(i)"),
        KPL_FUNCTION(sm_ungetkey, "(i)"),
        KPL_FUNCTION(sm_isabort, "(i)"),
        KPL_FUNCTION(sm_key_integer, "(s)"),
        KPL_FUNCTION(sm_keyoption, "(i,i,i)"),
        KPL_FUNCTION(sm_keyfilter, "(i)"),

        KPL_FUNCTION(sm_d_msg_line, "(s,i)"),
        KPL_FUNCTION(sm_msg, "(i,i,s)"),
        KPL_FUNCTION(sm_setbkstat, "(s,i)"),
        KPL_FUNCTION(sm_setstatus, "(i)"),
        KPL_FUNCTION(sm_delay_cursor, "(i)"),
        KPL_FUNCTION(sm_c_vis, "(i)"),
        KPL_FUNCTION_NO_RESULT(sm_flush, "()"),
        KPL_FUNCTION(sm_m_flush, "()"),

        KPL_FUNCTION(sm_mwindow, "(s,i,i)"),
        KPL_FUNCTION(sm_query_msg, "(s)"),
        KPL_FUNCTION(sm_message_box, "(s,s,i,s)"),
        KPL_FUNCTION(sm_jfilebox, "(s,s,s,s,i)"),
        KPL_FUNCTION(sm_file_copy, "(s,s,s)"),
        KPL_FUNCTION(sm_file_move, "(s,s,s)"),
        KPL_FUNCTION(sm_file_remove, "(s)"),
        KPL_FUNCTION(sm_file_exists, "(s)"),

        KPL_FUNCTION(sm_jform, "(s)"),
        KPL_FUNCTION(sm_jwindow, "(s)"),
        KPL_FUNCTION(sm_jclose, "()"),
        KPL_FUNCTION(sm_getjctrl, "(i,i)"),
        KPL_FUNCTION(sm_putjctrl, "(i,s,i)"),
        KPL_FUNCTION(sm_bkrect, "(i,i,i,i,i)"),
        KPL_FUNCTION(sm_shrink_to_fit, "()"),

        ITEM_CHANGE_ROWS(app),
        ITEM_CHANGE_ROWS(screen),
        ITEM_CHANGE_ROWS(field),
        ITEM_CHANGE_ROWS(any),
    });
}

}  // namespace kov
