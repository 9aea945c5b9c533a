#include "kovrun/startup.h"

#include <kov/dialogue.h>
#include <kov/ldb.h>
#include <kov/library.h>
#include <kov/menus.h>
#include <kov/mouse.h>
#include <kov/mswin.h>
#include <kov/presentation.h>
#include <kov/report.h>
#include <kov/tm.h>

#include "com/activex/host.h"
#include "com/agent/agent.h"
#include "com/dde/install.h"
#include "com/interface.h"
#include "com/mail/mail_object.h"
#include "dm/engine.h"
#include "dm/install.h"
#include "dm/kdb/driver.h"
#include "dm/odbc/driver.h"
#include "java/install.h"
#include "java/web/web_properties.h"
#include "kovrun/function_list.h"
#include "menus/menu/manager.h"
#include "runtime/messages.h"
#include "runtime/run_mode.h"
#include "runtime/setup/setup.h"
#include "rw/startup.h"
#include "screen/dialogue/screen_manager.h"
#include "screen/messages/message_display.h"
#include "widgets/install.h"

namespace kov {
namespace {

bool app_open_system_library() {
    const int result = sm_l_open_syslib(system_library_name);
    if (result >= 0) return true;
    const int message = result == LIB_ERR_NOT_FOUND ? SM_NOFILE : SM_FILEIO;
    msg_show_error(format_text("%s (%s)", sm_msg_get(message), system_library_name));
    return false;
}

bool app_register_engine(const char* name, support_routine routine) {
    const int error = dm_init(name, routine, DM_DEFAULT_CASE, "");
    if (error != 0) dm_report_init_error(error);
    return error == 0;
}

}  // namespace

bool app_start_interface(int& argc, char**& argv) {
    rt_add_area_lifecycle(mail_startup, mail_shutdown);
    web_props_register();
    dde_install();
    sm_px_mw_setup("");
    widgets_install();
    com_install();
    ax_host_install();
    agent_install();
    java_install();
    return sm_px_setup(&argc, &argv) == 0;
}

bool app_init() {
    dm_dbi_init();
    sm_mncrinit6();
    sm_jinitcrt("");
    if (!app_open_system_library()) return false;
    sm_mnscript_load(MNL_APPLIC, system_menu_script);
    sm_mouse_init();
    if (!app_register_engine(odbc_engine_name, odb_support) || !app_register_engine(kdb_engine_name, kdbdrv_support)) {
        return false;
    }
    sm_rw_gui_init();
    return rw_init() == 0;
}

void app_start_managers() {
    app_install_function_list();
    sm_ldb_init();
    dm_dbi_init_2();
    // The transaction manager, with the database dialogs and the Database and Transaction menus.
    dm_dbi6_init();
    web_info_hook_install();
}

void app_shutdown() {
    sm_jresetcrt();
    sm_l_close_all();
}

}  // namespace kov
