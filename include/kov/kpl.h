/* Running KPL from native code. A call text is a procedure's name followed by its arguments; it is colon-expanded. */
#pragma once

#include <kov/api.h>

/* The procedure's integer result; 0 for a double procedure; -1 when the call failed, as it does for a string one. */
KOV_API int sm_kplcall(const char* call_text);
/* A string procedure's result in a block for sm_ffree; null when the call failed or the result is no text. */
KOV_API char* sm_skplcall(const char* call_text);
/* The procedure's result as a double; -1.0 when the call failed. */
KOV_API double sm_dkplcall(const char* call_text);

/* Keep the named modules (separated by blanks) in memory. A loaded module is called by its own name; the procedures of
 * a public one are called by theirs, and its entry code runs at once. They return 0 or -1. */
KOV_API int sm_kplload(const char* names);
KOV_API int sm_kplpublic(const char* names);
/* Makes a public module of the text of a field or variable: one line an occurrence, or a word-wrapped text. */
KOV_API int sm_n_kplpublic(const char* source_name, const char* module_name);
/* Makes a public module of a text in memory; a length below 1 means up to its NUL. */
KOV_API int sm_d_kplpublic(const char* text, int length, const char* module_name);
/* Releases loaded and public modules; one that is running goes when its last call ends. 0 or a message number. */
KOV_API int sm_kplunload(const char* names);

/* With 0, suspends the running KPL call: its variables and procedures are out of sight, and errors are not laid at its
 * door. With 1, resumes it. Returns the previous state, 0 when no KPL runs. */
KOV_API int sm_set_inkpl(int in_kpl);

/* Runs assignments such as "%8.2 total = price * count; flag = 1" for a field and occurrence (0 for none).
 * Returns 0, or -1 without a message. */
KOV_API int sm_calc(int field_number, int occurrence, const char* text);

/* Runs an operating-system command and returns its result. On a character display, `wait` asks for a key afterwards. */
KOV_API int sm_shell(const char* command, int wait);

/* Sets what is traced and where it goes, or writes a dump. Returns 0 or the message number of the first problem. */
KOV_API int sm_trace(const char* options);
