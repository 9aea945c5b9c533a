// The order in which the program's components start and stop. The program's entry runs these in turn; a test may run
// them to look at the program as it stands before its first screen.
#pragma once

namespace kov {

// Installs every area and brings the interface up. False when the interface cannot start: nothing needs shutting
// down then. The interface may take its own arguments out of argc and argv.
bool app_start_interface(int& argc, char**& argv);

// Opens the system library, the database engines and the report writer. False after a message when the program
// cannot run; app_shutdown is due either way.
bool app_init();

// Installs the application's functions and starts the managers above the engines: local data blocks, the database
// manager's second half, the transaction manager with its dialogs and menus, the web information.
void app_start_managers();

void app_shutdown();

}  // namespace kov
