#include "dm/dialogs/database_menu.h"

#include <kov/menus.h>

#include "dm/connection.h"
#include "menus/menu/manager.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr const char* database_menu = "sm_dbi_menu";
constexpr const char* editor_menu_script = "semain";
constexpr const char* editor_open_menu = "sm_se_open_menu";

void set_active(const char* item, bool active) {
    sm_n_mnitem_change(MNL_APPLIC, system_menu_script, database_menu, item, MNI_ACTIVE, active, nullptr);
}

}  // namespace

int dm_connection_count() {
    std::size_t count = 0;
    for (Engine& engine : dm_engines()) count += dm_open_connections(engine).size();
    return static_cast<int>(count);
}

void dm_update_connection_menu(ConnectionEvent event) {
    if (dm_engines().empty() || text_view(dm_engines().front().model_prefix).empty()) return;
    const int count = dm_connection_count();
    if (event == ConnectionEvent::start) {
        set_active("sm_db_connect", true);
        sm_n_mnitem_change(MNL_APPLIC, editor_menu_script, editor_open_menu, "sm_se_op_db", MNI_ACTIVE, 1, nullptr);
        // Connections that exist already count as just made.
        if (count > 0) event = ConnectionEvent::connected;
    }
    // "Set default connection" is left as it is where the count does not decide it.
    if (event == ConnectionEvent::connected) {
        set_active("sm_db_disconnect", true);
        if (count > 1) set_active("sm_db_set_connect", true);
    } else if (count <= 1) {
        set_active("sm_db_disconnect", count == 1);
        set_active("sm_db_set_connect", false);
    } else {
        set_active("sm_db_disconnect", true);
    }
}

void dm_update_trace_menu(bool tracing) {
    set_active("sm_db_trace_on", !tracing);
    set_active("sm_db_trace_off", tracing);
}

}  // namespace kov
