/* Copying, moving, removing and testing files. `mode` begins with "b" (bytes) or "t" (text: line ends become the
 * platform's). Results are 0 or -1 unless stated. */
#pragma once

#include <kov/api.h>

KOV_API int sm_file_copy(const char* source, const char* destination, const char* mode);
/* Renames the file or, where that is not possible, copies and removes it. A failure leaves the source as it was. */
KOV_API int sm_file_move(const char* source, const char* destination, const char* mode);
KOV_API int sm_file_remove(const char* path);
/* 1 when `path` is a file that can be read, else 0. */
KOV_API int sm_file_exists(const char* path);
