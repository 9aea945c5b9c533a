/* The file dialogs' list of file types, and printing the display. Windows only. */
#pragma once

#include <kov/api.h>

/* Adds a file type, such as "Text (*.txt)" with "*.txt", to the list that the file dialogs offer. One text alone serves
 * as both; none clears the list, and the dialogs then make their own from the pattern they are given. Returns 0. */
KOV_API int sm_filetypes(const char* description, const char* pattern);

enum {
    SM_MW_PRINT_SCREEN = 0, /* the inside of the current screen's window */
    SM_MW_PRINT_CLIENT = 1, /* the area in which the screens' windows lie */
    SM_MW_PRINT_WINDOW = 2, /* the current screen's window with its border and caption */
    SM_MW_PRINT_FRAME = 3   /* the whole application window */
};

/* Prints one page with what the display shows: on the printer that the user chooses when `dialog` is non-zero, else on
 * the default printer. */
KOV_API void sm_mw_PrintScreen(int what, int dialog);
