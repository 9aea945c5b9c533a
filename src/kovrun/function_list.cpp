#include "kovrun/function_list.h"

#include <utility>

#include "kovrun/file_functions.h"
#include "kovrun/ini_functions.h"
#include "kovrun/key_hook.h"
#include "kovrun/system_functions.h"
#include "kpl/functions/rows.h"
#include "runtime/memory.h"

namespace kov {
namespace {

int char_to_int(const char* text) { return text ? static_cast<signed char>(text[0]) : 0; }

const char* int_to_ascii(int code) { return scratch_text(std::string(1, static_cast<char>(code))); }

// The row that an application's first function of each kind replaces.
template <typename... Parameters>
int placeholder(Parameters...) {
    return 0;
}

void install_placeholders() {
    install_functions(HookKind::screen, {hook_row("sdummy", placeholder<char*, int>)});
    install_functions(HookKind::group, {hook_row("gdummy", placeholder<char*, int>)});
    install_functions(HookKind::field, {hook_row("fdummy", placeholder<int, char*, int, int>)});
    install_functions(HookKind::tab_card, {hook_row("cddummy", placeholder<int, int>)});
    install_functions(HookKind::grid, {hook_row("grdummy", placeholder<int, int, int>)});
    install_functions(HookKind::control, {hook_row("cdummy", placeholder<char*>)});
}

}  // namespace

void app_install_function_list() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;

    install_placeholders();
    install_kpl_functions({
        KPL_FUNCTION(char_to_int, "(s)"),
        kpl_function("cp_WinHelp(s)", app_show_help),
        kpl_function("findExecutable(s)", app_find_executable),
        kpl_function("get_current_key()", app_last_key),
        kpl_function("getCurrentDirectory()", app_program_path),
        kpl_function("getEnvVar(s)", app_environment_value),
        kpl_function("getFolderList(s,s)", app_list_folders),
        kpl_function("getIniVar(s,s)", app_read_ini_value),
        kpl_function("getODBCDataSourceNames(s,s)", app_list_data_sources),
        KPL_FUNCTION(int_to_ascii, "(i)"),
        kpl_function("listDirectory(s,s)", app_list_files),
        kpl_function("mkdirs(s)", app_make_directories),
        kpl_function("rpt_CreateProcess(s,s,s)", app_create_process),
        kpl_function("rpt_Sleep(i)", app_sleep),
        kpl_function("setIniVar(s,s,s)", app_write_ini_value),
        kpl_function("getScreenHeight(i)", app_client_height),
        kpl_function("getScreenWidth(i)", app_client_width),
        hook_row("vxa_sleep(i)", app_sleep),
        kpl_function("pdummy(i)", placeholder<int>),
    });
    install_single_hook(HookKind::key_change, hook_row("app_key_change_hook", app_key_change_hook));
}

}  // namespace kov
