/* The run-time's surroundings: settings, files, programs and shared libraries. */
#pragma once

#include <kov/api.h>

enum kov_string_option {
#define KOV_STRING_OPTION(name, slot, variable) name = slot,
#include <kov/string_options.def>
#undef KOV_STRING_OPTION
    SO_COUNT
};

/* Replaces a string option (null or empty empties it) and answers the old text, cut to 255 characters, in a scratch
   buffer; null for a bad slot. */
KOV_API const char* sm_soption(int slot, const char* text);

/* The value of an environment variable, or null. */
KOV_API const char* sm_getenv(const char* name);
/* Replaces the function behind sm_getenv (null restores the process's environment) and answers the previous one. */
typedef const char* (*sm_getenv_function)(const char* name);
KOV_API sm_getenv_function sm_set_getenv(sm_getenv_function function);

/* The name of a new, empty temporary file, which the caller deletes; null on failure. Valid until the next call. */
KOV_API const char* sm_tmpnam(void);
/* The full path of a file found along the search path, or null. Valid until the next call. */
KOV_API const char* sm_fi_path(const char* name);
/* 0, or -1 when the directory cannot be entered. */
KOV_API int sm_chdir(const char* path);
/* The buffer, or null when the directory cannot be read or does not fit. */
KOV_API char* sm_getcwd(char* buffer, int size);

/* Starts a program from a command line and does not wait for it. 0, or -1 when it cannot be started. */
KOV_API int sm_launch(const char* command);

/* Loads a shared library, or moves a loaded one to the front of the search. 0 or -1. */
KOV_API int sm_slib_load(const char* name);
/* The address of an entry in the loaded libraries, the most recent first, or null. */
KOV_API void* sm_slib_proc(const char* entry);
/* The operating system's error number of the last sm_slib_load; 0 when it succeeded. */
KOV_API int sm_slib_error(void);

/* Replaces all key-translation tables by those of a key file. 0, or -1 when it is not found or cannot be read. */
KOV_API int sm_n_keyinit(const char* name);
