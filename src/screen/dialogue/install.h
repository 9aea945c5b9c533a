#pragma once

namespace kov {

// Makes the functions and constants of keys, messages, dialogs and the top-level dialogue known to KPL, once.
void dialogue_install();

}  // namespace kov
