// TAB and BACK with a request of the caller's choice; sm_tab and sm_backtab use the request of their key.
#pragma once

#include "screen/cursor/field_search.h"

namespace kov {

void inp_tab(SearchFlags request);
void inp_backtab(SearchFlags request);

// Whether a back-tab would only go to the start of the current field.
bool inp_backtab_stays_in_field(SearchFlags request);

}  // namespace kov
