/* Exchanging the values of fields with other programs, as a table: a tab after each column and a line for each
   occurrence. `names` lists text fields, lists, grids and groups, separated by blanks or commas. `first` and `last`
   are occurrences, from 1; a `last` of 0 is open. A word-wrapped field must be named alone, and they then count its
   characters: a paste replaces them or, with an open range, is inserted at `first`. All return 0 or one of: */
#pragma once

#include <kov/api.h>

enum {
    KOV_CLIP_FAILED = -1,   /* the clipboard cannot be read or written, or there is nothing to copy */
    KOV_CLIP_TOO_MANY = -2, /* more than 200 fields */
    KOV_CLIP_BAD_ARGUMENT = -109
};

KOV_API int sm_n_PxMwCopyToClipboard(const char* names);
KOV_API int sm_i_PxMwCopyToClipboard(const char* names, int first);
KOV_API int sm_ii_PxMwCopyToClipboard(const char* names, int first, int last);

KOV_API int sm_n_PxMwPasteFromClipboard(const char* names);
KOV_API int sm_i_PxMwPasteFromClipboard(const char* names, int first);
KOV_API int sm_ii_PxMwPasteFromClipboard(const char* names, int first, int last);
