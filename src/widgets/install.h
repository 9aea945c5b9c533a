#pragma once

namespace kov {

// Adds the native controls to the Windows layer. To be called before sm_px_setup.
void widgets_install();

}  // namespace kov
