#pragma once

namespace kov {

// Makes the field, local-data-block and bundle functions known to KPL, with the constants of this area and of the
// areas below it. Only the first call does anything.
void fields_install();

}  // namespace kov
