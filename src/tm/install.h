// The transaction manager's start-up.
#pragma once

namespace kov {

// Registers the properties and the KPL constants. The packer needs them too; only the first call does anything.
void tm_install_properties();

}  // namespace kov
