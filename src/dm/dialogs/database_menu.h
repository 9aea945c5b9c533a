// The items of the system menu's database menu. A missing item is passed over.
#pragma once

namespace kov {

// Of all engines.
int dm_connection_count();

// Activates the items that suit the number of connections.
void dm_update_connection_menu();
void dm_update_trace_menu(bool tracing);

}  // namespace kov
