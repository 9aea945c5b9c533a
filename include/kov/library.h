/* Library files: screens, KPL modules, menus and other files gathered in one. */
#pragma once

#include <kov/api.h>

enum kov_library_error {
    LIB_ERR_IO = -1,       /* it cannot be read or written */
    LIB_ERR_NOT_OPEN = -2, /* no open library has that number */
    LIB_ERR_NOT_FOUND = -3,
    LIB_ERR_DAMAGED = -6
};

/* What each source-control function (hook kind KOV_HOOK_SOURCE_CONTROL) is called with, and the member concerned. */
enum kov_source_control_request {
    LIB_CHECK_OUT = 1,       /* a member is about to be written; an answer below 0 refuses the writing */
    LIB_CHECK_IN = 2,        /* the member has been written */
    LIB_CANCEL_CHECK_OUT = 3 /* the writing was abandoned: the member is as it was */
};
typedef struct lib_member_rec {
    const char* library; /* the library file's full path */
    const char* member;
} lib_member_rec;

/* Opens a library, found along the search path, and answers its number or an error, which has been reported. A library
   that is already open gives its number again. Libraries are searched newest first. */
KOV_API int sm_l_open(const char* name);
/* As sm_l_open, and members may be saved into it. */
KOV_API int sm_l_open_write(const char* name);
/* As sm_l_open, but it is searched after all the application's libraries. */
KOV_API int sm_l_open_syslib(const char* name);
/* 0 or LIB_ERR_NOT_OPEN. */
KOV_API int sm_l_close(int library);
KOV_API void sm_l_close_all(void);
