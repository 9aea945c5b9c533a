// Single-line and multi-line text fields.
#pragma once

#include "widgets/text/text_control.h"

namespace kov {

// What a text control needs to show the field: all its occurrences, or only its element's. Adds to `style`.
wc_text_create_rec wc_text_create_params(px_field_rec& field, bool multi_line, DWORD& style);

// Adds both kinds, and the opcodes that ask about wrapped lines.
void wc_install_text_fields();

}  // namespace kov
