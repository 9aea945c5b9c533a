/* The window of stand_in/flushing_window.c, as its test asks it to save. Read by C and C++. */
#pragma once

#define FLUSHING_WINDOW_CLASS "Flushing"
/* Posted to the window: it brings its display up to date, and then saves. */
#define FLUSHING_WINDOW_SAVE (WM_APP + 1)
/* Its title once it has saved. */
#define FLUSHING_WINDOW_SAVED "saved"
