// Installing the commands, the styles and the screen notifications.
#pragma once

namespace kov {

void tm_commands_install();

}  // namespace kov
