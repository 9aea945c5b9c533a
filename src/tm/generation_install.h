// Statement generation's part of the transaction manager's start-up.
#pragma once

namespace kov {

// Makes the generation functions and the engine models callable from KPL, and installs the common model and the
// services that model libraries reach by number.
void tm_generation_install();

}  // namespace kov
