#include "kpl/install.h"

#include <utility>

#include <kov/fio.h>
#include <kov/kpl.h>

#include "kpl/functions/rows.h"

namespace kov {

void kpl_install_library_functions() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    install_kpl_functions({
        KPL_FUNCTION(sm_calc, "(i,i,s)"),
        KPL_FUNCTION(sm_kplcall, "(s)"),
        KPL_FUNCTION_OWNED_TEXT(sm_skplcall, "(s)"),
        KPL_FUNCTION(sm_dkplcall, "(s)"),
        KPL_FUNCTION(sm_kplpublic, "(s)"),
        KPL_FUNCTION(sm_n_kplpublic, "(s,s)"),
        KPL_FUNCTION(sm_kplunload, "(s)"),
        KPL_FUNCTION(sm_slib_install, "(s,i,i)"),
        KPL_FUNCTION(sm_shell, "(s,i)"),
        KPL_FUNCTION(sm_trace, "(s)"),
        KPL_FUNCTION(sm_fio_open, "(s,s)"),
        KPL_FUNCTION(sm_fio_close, "(i)"),
        KPL_FUNCTION(sm_fio_puts, "(s,i)"),
        KPL_FUNCTION(sm_fio_putc, "(i,i)"),
        KPL_FUNCTION(sm_fio_gets, "(i,i)"),
        KPL_FUNCTION(sm_fio_getc, "(i)"),
        KPL_FUNCTION(sm_fio_rewind, "(i)"),
        KPL_FUNCTION(sm_fio_error, "()"),
        KPL_FUNCTION(sm_fio_error_set, "(i)"),
        KPL_FUNCTION(sm_fio_f2a, "(s,s)"),
        KPL_FUNCTION(sm_fio_a2f, "(s,s)"),
        KPL_FUNCTION(sm_fio_editor, "(s)"),
    });
}

}  // namespace kov
