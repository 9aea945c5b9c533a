#pragma once

namespace kov {

// Installs the connection dialogs and the KPL helpers, and brings the database menu up to date. Call it once the
// engines are registered and the system menu is loaded.
void dbi_install_functions();

}  // namespace kov
