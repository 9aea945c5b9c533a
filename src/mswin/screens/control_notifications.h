#pragma once

#include "mswin/window_records.h"

namespace kov {

// Turns the WM_COMMAND notification of a field's control into what the user did to the field. True when it was taken.
bool mw_control_notification(mw_window_rec& control, int code);

}  // namespace kov
