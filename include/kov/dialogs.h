/* Messages, questions, the message box and the file box.
 *
 * In a message text "%N" starts a new line, a leading "%B" rings the bell, and a leading "%Mt", optionally followed
 * by a number of seconds in parentheses, shows the text on the status line for a time without waiting. */
#pragma once

#include <kov/api.h>

enum {
#define KOV_CONSTANT(name, value) name = value,
#include <kov/dialogs.def>
};

/* Show a text and wait until the user acknowledges it. sm_qui_msg and sm_quiet_err put the error prefix in front;
 * sm_err_reset and sm_quiet_err make the cursor visible meanwhile. */
KOV_API void sm_emsg(const char* text);
KOV_API void sm_err_reset(const char* text);
KOV_API void sm_qui_msg(const char* text);
KOV_API void sm_quiet_err(const char* text);

/* With `number` 0 these show `text` as sm_emsg, sm_qui_msg and sm_quiet_err do. Otherwise they show the message of
 * that number, with `text` (may be null) as its argument: sm_femsg waits for acknowledgement, the other two leave
 * the message on the status line until the next key. */
KOV_API void sm_femsg(int number, const char* text);
KOV_API void sm_fqui_msg(int number, const char* text);
KOV_API void sm_fquiet_err(int number, const char* text);

/* Shows a text in the message window at a display position (negative: centred) until it is acknowledged.
 * Returns 0, or -1 when the window cannot be opened. */
KOV_API int sm_mwindow(const char* text, int line, int column);

/* Asks a yes/no question; returns 'y' or 'n'. */
KOV_API int sm_query_msg(const char* question);

/* A modal message with the buttons and icon of `style` (SM_MB_ values); returns the SM_ID of the button chosen, or a
 * negative value when the box cannot be shown. `icon` (may be null) names a picture to show for the style's icon. */
KOV_API int sm_message_box(const char* text, const char* title, int style, const char* icon);

/* Lets the user pick a file. Returns 1 with the name in `buffer`, or 0 when none was chosen, either of them combined
 * with FB_BUTTON1 and FB_BUTTON2 for the check boxes that were checked; -1 on failure or when the name is too long.
 * The box tells the user of its own failures (the current directory, memory, its screen). Where the window system's
 * file dialog fails, as it does for a name longer than it takes, the box answers -1 with no message of its own, as it
 * does for a name too long for `buffer`: the caller tells of those, and `buffer` is then not written. */
KOV_API int sm_filebox(char* buffer, int size, const char* directory, const char* filter, const char* title, int flags);
/* The same, storing the name in the KPL variable or the field named `target`: at most 259 characters, and never more
 * than the target holds (-1, and the target is left as it was). */
KOV_API int sm_jfilebox(const char* target, const char* directory, const char* filter, const char* title, int flags);
/* Labels the file box's two check boxes ('&' marks an accelerator); with `exclusive` only one can be checked. */
KOV_API void sm_filebox_checks(const char* first_label, const char* second_label, int exclusive);

/* Last-resort output for errors that cannot go to the status line: the installed printer, else a message box, else
 * the console. */
KOV_API int sm_err_print(const char* text, int newline);
typedef int (*sm_err_printer)(const char* text, int newline);
/* Installs the printer (null removes it); returns the previous one. */
KOV_API sm_err_printer sm_err_print_set_hook(sm_err_printer printer);
