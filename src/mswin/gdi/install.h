#pragma once

namespace kov {

class HandlerTable;

// The opcodes of fonts, colours, cursors and the file dialogs.
void mw_gdi_add_handlers(HandlerTable& table);

// Loads the picture library, and makes sm_filetypes and sm_mw_PrintScreen known to KPL.
void mw_gdi_start();
// Frees the cached objects, the palette and the picture library.
void mw_gdi_shut_down();

}  // namespace kov
