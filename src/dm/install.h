// The database manager's start-up. It shuts down with the screen manager.
#pragma once

namespace kov {

// Before the screen manager starts: installs the KPL functions and the hooks.
void dm_dbi_init();
// After the built-in engines are registered: installs the "@dm" variables and loads the INI file's engines.
void dm_dbi_init_2();

}  // namespace kov
