// The items of the system menu's database menu, and the database item of the editor's open menu. A missing item is
// passed over.
#pragma once

namespace kov {

// Of all engines.
int dm_connection_count();

// What has just happened to the connections.
enum class ConnectionEvent { start, connected, closed };

// Activates the items that suit the event and the number of connections. Nothing changes unless the newest engine
// has a transaction model.
void dm_update_connection_menu(ConnectionEvent event);
void dm_update_trace_menu(bool tracing);

}  // namespace kov
