// The engines and transaction models that the INI file names. Their libraries stay loaded until the program ends.
#pragma once

namespace kov {

// One that cannot be loaded is reported and passed over.
void dm_dll_load_all();

}  // namespace kov
