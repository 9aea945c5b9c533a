/* The sections of the status line. Failures answer -1, or null, and change nothing. */
#pragma once

#include <kov/api.h>

enum kov_status_bar_constant {
#define KOV_CONSTANT(name, value) name = value,
#include <kov/status_bar.def>
#undef KOV_CONSTANT
};

/* Saves the layout and starts one that holds only the message area. */
KOV_API int sm_sb_push(void);
/* Goes back to the layout saved last, if any. */
KOV_API void sm_sb_pop(void);
/* Adds a section of an SBS_ kind and answers its index. A position below 1 or beyond the end appends. */
KOV_API int sm_sb_insert(int position, int kind, int width);
/* Answers the index removed. An index that names no section means the last; the message area cannot be deleted. */
KOV_API int sm_sb_delete(int index);
/* Sets the date-time format of a clock or elapsed-time section. */
KOV_API int sm_sb_format(int index, const char* format);
/* The text shown, in a scratch buffer. */
KOV_API const char* sm_sb_gettext(int index);
KOV_API int sm_sb_settext(int index, const char* text);
