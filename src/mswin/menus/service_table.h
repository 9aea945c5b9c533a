#pragma once

#include <kov/toolbar_library.h>

namespace kov {

// What the run-time offers the toolbar and splitter library.
extern runtime_service_table mw_service_table;

// Points the table at the shell's context, whose INI file is now known.
void mw_service_table_update_context();

// The table's `find_attribute`.
void* mw_splitter_attribute(void* owner, int attribute);

}  // namespace kov
