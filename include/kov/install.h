/* Installing an application's native functions: named functions that screens and KPL call, and single hooks. */
#pragma once

#include <kov/api.h>

/* Any function; it is called with the arguments of its kind, or with those of its prototype. */
typedef void (*kov_function)(void);

typedef struct installed_function_rec {
    /* The name, followed for a prototyped function by its arguments ("sm_fio_open(s,s)": s or c a text, i an integer,
     * at most six). For a timer, the unit of its interval: "m" minutes, "s" seconds, anything else tenths of a second.
     * The text is not copied and must stay valid while the row is installed. */
    const char* name;
    kov_function function;
    unsigned char language;      /* KOV_LANGUAGE_... */
    unsigned char flags;         /* KOV_FUNC_... */
    unsigned char interval;      /* timers and the keyboard timeout only */
    unsigned char argument_mask; /* filled in by sm_install */
} installed_function_rec;

enum { KOV_LANGUAGE_NATIVE = 0, KOV_LANGUAGE_KPL = 255 };

enum {
    KOV_FUNC_POINTER_RESULT = 0x01, /* an integer as wide as a pointer, such as a handle, which KPL keeps whole */
    KOV_FUNC_NOT_IN_TEST_MODE = 0x02,
    KOV_FUNC_TEXT_RESULT = 0x04,
    KOV_FUNC_PROTOTYPED = 0x08,
    KOV_FUNC_DOUBLE_RESULT = 0x10,
    KOV_FUNC_NO_RESULT = 0x20,
    KOV_FUNC_EXPANDED = 0x40, /* the call text is already colon-expanded */
    KOV_FUNC_REVERSED = 0x80  /* the function takes the prototype's arguments last one first */
};

enum {
#define KOV_HOOK_KIND(constant, name, number, label) constant = number,
#include <kov/hook_kinds.def>
#undef KOV_HOOK_KIND
    KOV_HOOK_FIRST_LIST = 15,
    KOV_HOOK_LAST_LIST = 99
};

/* The count that makes sm_install answer without changing anything. */
enum { KOV_INSTALL_QUERY = -1 };

/* For a list kind, appends *count rows, stores the new total in *count and returns the list, which stays valid until
 * the kind changes again. A call that appends nothing (count null or 0) drops every row whose flags are 0.
 * For a single hook, returns a copy of the previous row (valid until the next call; null when there was none), stores
 * 1 or 0 in *count and installs rows[0]; *count 0, no row, or a row without name and function removes the hook.
 * An unknown kind returns null. When memory runs out nothing changes, *count is -1 and the result null. */
KOV_API installed_function_rec* sm_install(int kind, const installed_function_rec* rows, int* count);

enum { KOV_SLIB_REVERSED = 0, KOV_SLIB_AS_WRITTEN = 1 };
enum {
    KOV_SLIB_INTEGER = 0,
    KOV_SLIB_STRING = 1,
    KOV_SLIB_DOUBLE = 2,
    KOV_SLIB_NO_RESULT = 3,
    KOV_SLIB_POINTER = 4 /* an integer as wide as a pointer, such as a handle, which KPL keeps whole */
};

/* Makes a function of a loaded shared library callable from KPL under its prototype.
 * Returns 0, -1 when no loaded library has it, -2 for a bad argument, -3 when it cannot be installed. */
KOV_API int sm_slib_install(const char* prototype, int order, int result_type);
