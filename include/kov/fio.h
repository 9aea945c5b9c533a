/* Text files under small integer handles, for KPL and native code. An error is returned and kept for sm_fio_error. */
#pragma once

#include <stdio.h>

#include <kov/api.h>

enum {
    KOV_FIO_BAD_HANDLE = -1,
    KOV_FIO_NOT_OPEN = -2,
    KOV_FIO_END_OF_FILE = -3,
    KOV_FIO_IO_ERROR = -4,
    KOV_FIO_BAD_MODE = -5,
    KOV_FIO_NO_HANDLES = -6,
    KOV_FIO_CANNOT_OPEN = -7,
    KOV_FIO_NO_ARRAY = -8,
    KOV_FIO_TOO_MANY_LINES = -9,
    KOV_FIO_LINE_CUT = -10,
    KOV_FIO_NO_EDITOR = -11,
    KOV_FIO_STORE_FAILED = -12,
    KOV_FIO_FETCH_FAILED = -13
};

/* Returns the lowest free handle, 0 to 63. The modes are r, rb, w, wb, a, ab, r+b, w+b and a+b. */
KOV_API int sm_fio_open(const char* file_name, const char* mode);
/* Frees the handle, even when the close fails. */
KOV_API int sm_fio_close(int handle);
/* Writes the text and a line feed. */
KOV_API int sm_fio_puts(const char* text, int handle);
KOV_API int sm_fio_putc(int character, int handle);
/* The next line without its line feed, valid until the next call; empty at the end or on an error. A line is cut at
 * `length` characters (1 to 255, else 255), and its rest is left for the next read. */
KOV_API char* sm_fio_gets(int handle, int length);
KOV_API int sm_fio_getc(int handle);
KOV_API int sm_fio_rewind(int handle);
KOV_API int sm_fio_error(void);
/* Returns the previous error. */
KOV_API int sm_fio_error_set(int code);
/* The file under a handle, or null. */
KOV_API FILE* sm_fio_handle(int handle);

/* Read a file into, and write it from, an array (one line an occurrence) or a word-wrapped field. */
KOV_API int sm_fio_f2a(const char* file_name, const char* array_name);
KOV_API int sm_fio_a2f(const char* file_name, const char* array_name);
/* Lets the user edit an array in the editor named by SMEDITOR. */
KOV_API int sm_fio_editor(const char* array_name);
