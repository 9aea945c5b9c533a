#pragma once

namespace kov {

// Installs the functions of the language itself (calls, modules, calc, files, shell, trace) for KPL, once.
void kpl_install_library_functions();

}  // namespace kov
