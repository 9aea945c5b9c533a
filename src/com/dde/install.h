// Data exchange with other programs. Installed before the window system is set up, so that it starts before OLE.
#pragma once

namespace kov {

void dde_install();

}  // namespace kov
