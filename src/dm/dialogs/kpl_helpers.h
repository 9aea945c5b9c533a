// Small services for KPL: tracing statements, a file box, the editor, and reading and writing lines.
#pragma once

namespace kov {

void dm_install_kpl_helpers();

}  // namespace kov
