// The system's ODBC driver manager. The program loads it at the first call that needs it, and a call that finds it
// missing would end the program: whatever calls ODBC first asks here.
#pragma once

#include <string_view>

namespace kov::odbc {

inline constexpr std::string_view driver_manager_library = "ODBC32.dll";

// 0 once the driver manager is loaded (it then stays), else the system's error number. A failure is tried again at
// the next call.
int load_driver_manager();

}  // namespace kov::odbc
