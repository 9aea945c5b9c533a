/* The mouse, and moving and sizing windows from the keyboard. */
#pragma once

#include <kov/api.h>

/* Binds the mouse driver that the video setup names. Returns 0, -1 when there is none, or the driver's refusal. */
KOV_API int sm_mouse_init(void);
/* Sets the pixels per line and per column of the pointer. Returns 0, or -1 when either is not positive. */
KOV_API int sm_mouse_divisors(int lines, int columns);

/* Lets the user move, resize and scroll the top window on a character display. Returns 0, or -1 when refused. */
KOV_API int sm_winsize(void);
