// The report writer's start-up and its answer to the screen manager's report events.
#pragma once

#include "objects/report_hook.h"

namespace kov {

// Opens kovrw5.lib, fills the report-event hook, installs the KPL functions, property names, constants and output
// drivers. 0 when ready; 2 when the library cannot be opened (its message has been shown and nothing is installed).
int rw_init();
// The report-event handler that rw_init stores in rw_event_hook.
int rw_handle_event(ReportEvent event, int value, void* data);

}  // namespace kov
