// The host of ActiveX controls on screens, where the platform has them.
#pragma once

namespace kov {

// Gives widgets of the ActiveX kind their host window, and the engine its way to their controls. Once, before the
// shell starts.
void ax_host_install();

}  // namespace kov
