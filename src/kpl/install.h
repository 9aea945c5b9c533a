#pragma once

namespace kov {

// Installs for KPL, once, the functions of the language itself and those of `runtime`, which knows nothing of KPL.
void kpl_install_library_functions();

}  // namespace kov
