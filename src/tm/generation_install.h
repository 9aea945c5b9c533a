// Statement generation's part of the transaction manager's start-up.
#pragma once

namespace kov {

// Makes the generation functions and the engine models callable from KPL, and installs the common model, the field
// function "sm_fkeyval" and the services that model libraries reach by number.
void tm_generation_install();

}  // namespace kov
