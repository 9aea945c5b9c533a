/* Help screens. */
#pragma once

#include <kov/api.h>

/* Shows a screen as help for the current field. Returns 1 when a value was put into the field, 0 when none was, and
 * -1 when the screen cannot be shown. */
KOV_API int sm_hlp_by_name(const char* screen_name);

/* Turns help mode on: the next click shows help for what it hits, and any key ends the mode. */
KOV_API void sm_set_help(void);
