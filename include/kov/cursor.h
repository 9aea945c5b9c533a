/* Moving the cursor over the current screen, shifting fields, and reading input into them. */
#pragma once

#include <kov/api.h>

/* What the TAB, BACK, NL and EMOH keys do, without exit processing or validation. */
KOV_API void sm_tab(void);
KOV_API void sm_backtab(void);
KOV_API void sm_nl(void);
KOV_API void sm_last(void);
/* Goes to the first field that can be entered. Returns its number, or 0 when there is none. */
KOV_API int sm_home(void);

/* Put the cursor on the first input position of a field (the last one of a right-justified field), scrolling the
 * occurrence into view. Protection is not looked at. Return 0, or -1 when there is no such field or occurrence.
 * sm_n_gofield and sm_i_gofield also take the name of a group. */
KOV_API int sm_gofield(int field_number);
KOV_API int sm_o_gofield(int field_number, int occurrence);
KOV_API int sm_n_gofield(const char* name);
KOV_API int sm_e_gofield(const char* name, int element);
KOV_API int sm_i_gofield(const char* name, int occurrence);

/* The same with the cursor on a character offset (from 0) of the field's value, which is shifted to show it. */
KOV_API int sm_off_gofield(int field_number, int offset);
KOV_API int sm_o_off_gofield(int field_number, int occurrence, int offset);
KOV_API int sm_n_off_gofield(const char* name, int offset);
KOV_API int sm_e_off_gofield(const char* name, int element, int offset);
KOV_API int sm_i_off_gofield(const char* name, int occurrence, int offset);

/* Shift a field; a positive amount shows later characters. Return the distance actually shifted. */
KOV_API int sm_oshift(int field_number, int amount);
KOV_API int sm_n_oshift(const char* name, int amount);
/* 1 when the field can shift, else 0. */
KOV_API int sm_t_shift(int field_number);
/* The cursor's offset in the current field's value, and in its shown part; -1 without a current field. */
KOV_API int sm_sh_off(void);
KOV_API int sm_disp_off(void);

/* Lets the user work on the current screen until a key is routed back, and returns that key; -1 for a bad mode.
 * The mode is IN_AUTO, IN_MENU, IN_DATA or IN_TOGL. With IN_FORM_CHANGE added, FORM_GONE is returned as soon as
 * another screen is current; with IN_FORM_GONE, once the screen is no longer at or below the current one. */
KOV_API int sm_input(int mode);
/* Asks for (IN_AUTO), sets (IN_MENU, IN_DATA) or toggles (IN_TOGL) the current screen's mode. Returns the previous
 * mode, IN_MENU or IN_DATA; -1 for any other argument or without a screen. */
KOV_API int sm_mnutogl(int how);

/* Rings the terminal's bell. */
KOV_API void sm_bel(void);
/* Redraws the whole display, keeping the cursor where it is. */
KOV_API void sm_rescreen(void);

enum {
#define KOV_CONSTANT(name, value) name = value,
#include <kov/cursor.def>
#undef KOV_CONSTANT
};
