// The engine's answers to the output's questions while it breaks pages.
#pragma once

namespace kov {

void rw_page_engine_install();

}  // namespace kov
