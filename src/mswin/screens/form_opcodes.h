#pragma once

namespace kov {

// Adds the opcodes by which the interface drives the windows of its forms.
void mw_install_form_opcodes();

}  // namespace kov
