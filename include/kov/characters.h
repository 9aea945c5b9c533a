/* Character classes of the Windows ANSI code page. Only the low byte of a character counts. */
#pragma once

#include <kov/api.h>

KOV_API int sm_isalnum(int character);
KOV_API int sm_isalpha(int character);
KOV_API int sm_iscntrl(int character);
KOV_API int sm_islower(int character);
KOV_API int sm_ispunct(int character);
KOV_API int sm_isupper(int character);
KOV_API int sm_tolower(int character);
KOV_API int sm_toupper(int character);

enum kov_xlate_table { XLATE_INPUT = 0, XLATE_OUTPUT = 1 };

/* Replaces a 256-byte translation table (null: none) and answers the previous one. The table is not copied. */
KOV_API const unsigned char* sm_xlate_table(int which, const unsigned char* table);
