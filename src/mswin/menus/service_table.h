#pragma once

#include "kovmfc/kovmfc.h"

namespace kov {

// What the run-time offers the toolbar and splitter library.
extern ServiceTable runtime_service_table;

}  // namespace kov
