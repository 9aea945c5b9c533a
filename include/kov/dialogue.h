/* Starting and ending the screen manager, the top-level dialogue, and control strings. */
#pragma once

#include <kov/api.h>

/* Starts the screen manager; `path` is searched for files before SMPATH. A failure ends the program. Returns 0. */
KOV_API int sm_jinitcrt(const char* path);
/* Closes every screen, shuts the screen manager down and resets the display. */
KOV_API void sm_jresetcrt(void);
/* Loads the public KPL modules that SMINITKPL lists, once. Returns 0, or the last failure's code less 2. */
KOV_API int sm_load_init_kpl(void);
/* Opens the first screen (may be null) and runs the dialogue until the application is closed. Returns 0. */
KOV_API int sm_jtop(const char* first_screen);

/* An open text is a screen name, optionally after "(line,column,lines,columns,line offset,column offset)".
 * These three return 0 when done, 1 when refused because the screen manager is busy, and negative on failure. */

/* Opens a screen as the new base form. */
KOV_API int sm_jform(const char* open_text);
/* Opens a window. A leading "&" is ignored; "&&" opens, or returns to, a sibling of the current window. */
KOV_API int sm_jwindow(const char* open_text);
/* Closes the current window, or goes back to the previous form, as the CLWIN key does. */
KOV_API int sm_jclose(void);

/* The control string bound to a key in the application's table (`application` non-zero) or the current screen's;
 * null when there is none. The text is valid until that table changes. */
KOV_API const char* sm_getjctrl(int key, int application);
/* Binds a control string to a key; an empty or null one removes the binding. Returns 0, or -5 when it is too long. */
KOV_API int sm_putjctrl(int key, const char* command, int application);

/* Hand the character terminal back to the operating system, and take it over again. */
KOV_API void sm_leave(void);
KOV_API void sm_return(void);

/* Paints a background attribute over a rectangle of the current screen. Returns 0, 1 when the rectangle was clipped,
 * -1 when it starts outside the screen, 2 while the screen manager is busy. */
KOV_API int sm_bkrect(int line, int column, int lines, int columns, int attribute);
/* Removes the current screen's empty fields and array rows, and the lines and columns that this leaves empty. */
KOV_API void sm_shrink_to_fit(void);
