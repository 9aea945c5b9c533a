#pragma once

namespace kov {

// Installs km_gotop, km_system, km_goform and the other control functions that every application has.
void app_install_built_in_controls();

}  // namespace kov
