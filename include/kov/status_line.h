/* The message area of the status line, the busy cursor, and bringing the display up to date. */
#pragma once

#include <kov/api.h>

/* Sets the message, which hides every other status text; an empty text removes it. A leading "%B" rings the bell. */
KOV_API void sm_d_msg_line(const char* text, int attribute);
/* Writes over at most `length` columns of the message area, from `column` on. */
KOV_API void sm_msg(int column, int length, const char* text);
/* Sets the text that shows when nothing else does. */
KOV_API void sm_setbkstat(const char* text, int attribute);
/* Shows (non-zero) or removes the busy text. */
KOV_API void sm_setstatus(int busy);
/* Sets the mode of the busy cursor and returns the previous one: 0 off, 1 automatic, 2 show it now, 3 no change of
 * shape, 4 on until further notice; -1 only asks. */
KOV_API int sm_delay_cursor(int mode);
/* Shows (non-zero) or removes the cursor's line and column at the right of the status line. */
KOV_API void sm_c_vis(int on);

/* Brings the whole display up to date. */
KOV_API int sm_flush(void);
/* Brings only the status line up to date. */
KOV_API void sm_m_flush(void);
