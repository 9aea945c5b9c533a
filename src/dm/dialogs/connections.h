// "dmconold": the dialog that closes a connection or makes one the default.
#pragma once

namespace kov {

// Runs the dialog of a DialogMode. 0, or -1 when it is cancelled.
int dm_handle_connect(int mode);

void dm_install_connections_dialog();

}  // namespace kov
