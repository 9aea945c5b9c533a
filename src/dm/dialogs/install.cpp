#include "dm/dialogs/install.h"

#include "dm/dialogs/connect.h"
#include "dm/dialogs/connections.h"
#include "dm/dialogs/database_menu.h"
#include "dm/dialogs/kpl_helpers.h"
#include "dm/dialogs/option_rows.h"

namespace kov {

void dbi_install_functions() {
    dm_install_connect_dialogs();
    dm_install_connections_dialog();
    dm_install_option_rows();
    dm_install_kpl_helpers();
    dm_update_connection_menu(ConnectionEvent::start);
}

}  // namespace kov
