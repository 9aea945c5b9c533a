#pragma once

namespace kov {

// Adds the opcodes of fonts, colours, cursors and the file dialogs, and the steps of start-up and shut-down that
// concern the picture library, the cached objects and the palette. To be called before sm_px_setup.
void mw_gdi_install();

}  // namespace kov
