#include <windows.h>

#include <string>

#include "dm/odbc/driver_manager.h"

namespace kov::odbc {

int load_driver_manager() {
    static bool is_loaded = false;
    if (!is_loaded) is_loaded = LoadLibraryA(std::string(driver_manager_library).c_str()) != nullptr;
    return is_loaded ? 0 : static_cast<int>(GetLastError());
}

}  // namespace kov::odbc
