#pragma once

#include "kovmfc/kovmfc.h"

namespace kov {

// What the run-time offers the toolbar and splitter library.
extern ServiceTable runtime_service_table;

// Tells the table the program's instance and its frame window.
void mw_service_table_update_context();

// The table's `find_attribute`.
void* mw_splitter_attribute(void* owner, HostAttribute attribute);

}  // namespace kov
