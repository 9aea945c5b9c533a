/* The presentation interface: the layer that shows screens in windows. */
#pragma once

#include <kov/api.h>

/* Starts the interface on the window system that has been installed, which may replace the arguments.
   Returns 0, -1 without a window system, or the window system's refusal. */
KOV_API int sm_px_setup(int* argc, char*** argv);

/* The pixel position of a cell of the current screen in its window. Returns 0, or -1 outside the screen. */
KOV_API int sm_translatecoords(int column, int line, int* x, int* y);

/* Makes a screen record current without selecting its window; null goes back to the one before. */
KOV_API void sm_fake_wselect(void* screen);

/* Shows the documentation for a topic, "book!topic" or "topic". Returns the window system's answer. */
KOV_API int sm_doc_help_hook(const char* topic);

/* Has the current screen laid out anew. Returns 0, or -2 when it has no window. */
KOV_API int sm_adjust_area(void);

/* Has the current screen's window shrunk to its contents. Returns 0. */
KOV_API int sm_win_shrink(void);

/* Makes an option menu or combo box read its choices again. Returns 0; -1 for another kind of field; -2 when its
   choices do not come from a screen that is read once. */
KOV_API int sm_upd_select(int field_number);
KOV_API int sm_n_upd_select(const char* name);
KOV_API int sm_e_upd_select(const char* name, int element);
