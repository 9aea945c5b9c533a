// The native functions of the application that this program is built for. Another application replaces this list.
#pragma once

namespace kov {

// Installs the functions and the key-change hook, once.
void app_install_function_list();

}  // namespace kov
