#pragma once

#include "kpl/calc/value.h"
#include "kpl/run/frame.h"

namespace kov {

// Runs the frame's procedure. `result` comes with the procedure's type; after an error, which has been reported, it is
// the integer -1.
void kpl_execute_statements(kpl_frame_rec& frame, calc_value_rec& result);

}  // namespace kov
