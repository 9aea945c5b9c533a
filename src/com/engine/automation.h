// The automation engine, where the platform has COM. It fills the request hook once the shell has started OLE.
#pragma once

namespace kov {

// Offers the engine's start-up to the shell; nothing where there is no COM.
void com_install_engine();

}  // namespace kov
