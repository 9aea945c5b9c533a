#include "dm/dialogs/database_menu.h"

#include <kov/menus.h>

#include "dm/connection.h"
#include "menus/menu/manager.h"
#include "runtime/text.h"

namespace kov {
namespace {

void set_active(const char* item, bool active) {
    sm_n_mnitem_change(MNL_APPLIC, system_menu_script, "sm_dbi_menu", item, MNI_ACTIVE, active, nullptr);
}

}  // namespace

int dm_connection_count() {
    std::size_t count = 0;
    for (Engine& engine : dm_engines()) count += dm_open_connections(engine).size();
    return static_cast<int>(count);
}

void dm_update_connection_menu() {
    if (dm_engines().empty() || text_view(dm_engines().front().model_prefix).empty()) return;
    const int count = dm_connection_count();
    set_active("sm_db_connect", true);
    set_active("sm_db_disconnect", count > 0);
    set_active("sm_db_set_connect", count > 1);
}

void dm_update_trace_menu(bool tracing) {
    set_active("sm_db_trace_on", !tracing);
    set_active("sm_db_trace_off", tracing);
}

}  // namespace kov
