#pragma once

namespace kov {

// The SYSMN key: offers the window commands of the current screen and pushes back the keys of the choice.
// Returns 0, or the non-zero result of opening the menu.
int inp_system_menu();

}  // namespace kov
