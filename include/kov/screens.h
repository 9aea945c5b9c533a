/* Opening, selecting, sizing, keeping, saving and closing screens.
 *
 * The open screens form one stack. Its bottom is the base form; its top is the current screen. Lines and columns count
 * from 0. The functions that open a screen answer 0, or a negative code after they have shown a message: -1 damaged
 * file, -2 not found, -3 failed after a window had been made, -5 a file of the wrong variant or no memory. */
#pragma once

#include <stdio.h>

#include <kov/api.h>

/* Open a screen found by name: as a window at a place (line -1: as the base form), as the base form after closing
 * every screen, or as a window below the cursor. */
KOV_API int sm_r_window(const char* name, int line, int column);
KOV_API int sm_r_form(const char* name);
KOV_API int sm_r_at_cur(const char* name);

/* The same for the image of a screen file in memory, of at most 65520 bytes; -1 also when memory leaves no stream
 * over the image. */
KOV_API int sm_d_window(const char* image, int line, int column);
KOV_API int sm_d_at_cur(const char* image);

/* The same for a member of the open library with that number. */
KOV_API int sm_l_window(int library, const char* name, int line, int column);
KOV_API int sm_l_form(int library, const char* name);
KOV_API int sm_l_at_cur(int library, const char* name);

/* Close any submenu windows and then the top window. sm_close_window leaves the base form open unless the close-mode
 * option allows closing it; sm_close_screen closes it too. 0, or -1 when nothing was closed. */
KOV_API int sm_close_window(void);
KOV_API int sm_close_screen(void);
/* Closes the submenu windows on top. 0, or the number that stay open. */
KOV_API int sm_submenu_close(void);

/* Bring a window to the top, by its number (0 is the base form) or its name. Its number, or -1. */
KOV_API int sm_wselect(int number);
KOV_API int sm_n_wselect(const char* name);
/* Undoes the last selection. 0, or -1 when there is none or the windows have moved since. */
KOV_API int sm_wdeselect(void);
/* Turns the top group of sibling windows by `count` places. The size of the group less one, or -1 without a screen. */
KOV_API int sm_wrotate(int count);
/* The number of windows above the base form, or -1 without a screen. */
KOV_API int sm_wcount(void);

/* Makes the current window a sibling of the one below it, or ends that. */
KOV_API void sm_sibling(int sibling);
/* Asks that the next window opened be a sibling of the current one. Non-zero. */
KOV_API int sm_setsibling(void);

/* Shows `lines` by `columns` cells (0: all) of the current screen, from the offsets on, at a place on the display. */
KOV_API void sm_viewport(int line, int column, int lines, int columns, int line_offset, int column_offset);
/* Sets the size of the character display, 1 to 254 each way. 0, or -1 (always under a window system). */
KOV_API int sm_resize(int lines, int columns);

/* A screen whose name is registered stays in memory when it closes, and the next open takes it from there. */
KOV_API int sm_svscreen(const char* const* names, int count);
KOV_API void sm_unsvscreen(const char* const* names, int count);
KOV_API int sm_issv(const char* name);
/* Registers one name and, under a window system, reads the screen at once. 0; -3 when the name cannot be registered;
   the result of opening it; -1 when it could not close again, and stays open. */
KOV_API int sm_load_screen(const char* name);
KOV_API int sm_unload_screen(const char* name);

/* Write the screen with that object id, and its data, to a file or into a library opened for writing. 0, or the
 * number of a message that tells why not; the old file or member is then unchanged. */
KOV_API int sm_save_screen(int screen_id, const char* file_name);
KOV_API int sm_l_save_screen(int screen_id, int library, const char* member_name);

/* Clears the fields of the current screen that are not protected from clearing. */
KOV_API void sm_cl_unprot(void);

/* Show or hide the text cursor on the current screen. */
KOV_API void sm_c_on(void);
KOV_API void sm_c_off(void);

/* Shuts the screen manager down and ends the program with exit_code: 0 when the user chose to cancel, any other value
 * when the application cannot go on. */
KOV_API void sm_cancel(int exit_code);

/* Finds a file along the search path and opens it for reading. Null when there is none. */
KOV_API FILE* sm_fi_open(const char* file_name);
