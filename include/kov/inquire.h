/* The screen manager's options and global values. */
#pragma once

#include <kov/api.h>

enum {
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/inquire.def>
#undef KOV_CONSTANT
};

/* Sets an integer option, unless `value` is NOCHANGE. Answers the previous value, or -1 for an unknown option. */
KOV_API int sm_option(int option, int value);

/* An I_ or SC_ value; -1 for an unknown code. sm_iset answers the previous value. */
KOV_API int sm_inquire(int code);
KOV_API int sm_iset(int code, int value);

/* A P_ text; null for an unknown code or a text that is not set. sm_pset keeps a copy and answers the previous text. */
KOV_API char* sm_pinquire(int code);
KOV_API char* sm_pset(int code, const char* text);
