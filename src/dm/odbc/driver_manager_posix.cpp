#include "dm/odbc/driver_manager.h"

namespace kov::odbc {

// The host's driver manager is linked to be loaded with the program.
int load_driver_manager() { return 0; }

}  // namespace kov::odbc
