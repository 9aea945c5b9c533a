#include "kpl/install.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include <kov/characters.h>
#include <kov/fio.h>
#include <kov/kpl.h>
#include <kov/library.h>
#include <kov/messages.h>
#include <kov/system.h>

#include "kpl/functions/dispatcher.h"
#include "kpl/functions/rows.h"
#include "runtime/qz/libraries.h"

namespace kov {
namespace {

void install_runtime_functions() {
    install_kpl_functions({
        KPL_FUNCTION(sm_l_open, "(s)"),
        KPL_FUNCTION(sm_l_open_write, "(s)"),
        KPL_FUNCTION(sm_l_open_syslib, "(s)"),
        KPL_FUNCTION(sm_l_close, "(i)"),
        KPL_FUNCTION(sm_msg_get, "(i)"),
        KPL_FUNCTION(sm_msgfind, "(i)"),
        KPL_FUNCTION(sm_msg_set, "(i,s)"),
        KPL_FUNCTION(sm_msg_hastype, "(i)"),
        KPL_FUNCTION(sm_msg_del, "(i)"),
        KPL_FUNCTION(sm_msgread, "(s,i,i,s)"),
        KPL_FUNCTION(sm_n_msg_read, "(s,i,i,s)"),
        KPL_FUNCTION(sm_d_msg_read, "(s,i,i)"),
        KPL_FUNCTION(sm_isalnum, "(i)"),
        KPL_FUNCTION(sm_isalpha, "(i)"),
        KPL_FUNCTION(sm_iscntrl, "(i)"),
        KPL_FUNCTION(sm_islower, "(i)"),
        KPL_FUNCTION(sm_ispunct, "(i)"),
        KPL_FUNCTION(sm_isupper, "(i)"),
        KPL_FUNCTION(sm_tolower, "(i)"),
        KPL_FUNCTION(sm_toupper, "(i)"),
        KPL_FUNCTION(sm_soption, "(i,s)"),
        KPL_FUNCTION(sm_getenv, "(s)"),
        KPL_FUNCTION(sm_tmpnam, "()"),
        KPL_FUNCTION(sm_fi_path, "(s)"),
        KPL_FUNCTION(sm_launch, "(s)"),
        KPL_FUNCTION(sm_slib_load, "(s)"),
        KPL_FUNCTION(sm_slib_error, "()"),
        KPL_FUNCTION(sm_n_keyinit, "(s)"),
    });
}

void install_language_functions() {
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

// Every source-control function hears of each request; one that answers below 0 refuses a check-out.
int run_source_control(kov_source_control_request request, const lib_member_rec& member) {
    lib_member_rec record = member;
    int answer = 0;
    // A function may install others while the list is walked.
    const std::span<const installed_function_rec> installed = installed_functions(HookKind::source_control);
    const std::vector<installed_function_rec> rows(installed.begin(), installed.end());
    for (const installed_function_rec& row : rows) {
        answer =
            std::min(answer, kpl_call_hook_function(HookFunction(row), HookCall::source_control(request, &record)));
    }
    return answer;
}

}  // namespace

void kpl_install_library_functions() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    lib_source_control = run_source_control;
    install_runtime_functions();
    install_language_functions();
}

}  // namespace kov
