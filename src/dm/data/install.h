#pragma once

namespace kov {

// Installs the KPL functions of fetching, binding and BLOBs.
void dm_install_data_functions();

}  // namespace kov
