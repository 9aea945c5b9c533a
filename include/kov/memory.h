/* Memory that passes between the run-time and an application's libraries. */
#pragma once

#include <stddef.h>

#include <kov/api.h>

/* A zero-filled block; null for size 0 or when memory runs out. */
KOV_API void* sm_fmalloc(size_t size);
/* Frees a block of sm_fmalloc or sm_strdup. Null is ignored. */
KOV_API void sm_ffree(void* block);
/* A copy in a new block; null stays null. */
KOV_API char* sm_strdup(const char* text);
