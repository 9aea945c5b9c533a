// The database manager's start-up. It shuts down with the screen manager.
#pragma once

#include "kpl/statement_hooks.h"

namespace kov {

// Fills the screen manager's slot through which statements reach the database manager. A null hook changes nothing.
int dm_install_dbi_hook(DbiHook hook);

// Before the screen manager starts: installs the KPL functions and the hooks.
void dm_dbi_init();
// After the built-in engines are registered: installs the "@dm" variables and loads the INI file's engines.
void dm_dbi_init_2();

}  // namespace kov
