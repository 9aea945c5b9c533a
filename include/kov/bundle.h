/* Bundles carry data from one screen to another. A bundle is a list of items, and an item a list of occurrences; both
 * count from 1. A null or empty name is the unnamed bundle. Unless something else is said, the answer is 0, or -1 when
 * there is no such bundle or item. */
#pragma once

#include <kov/api.h>

/* The KPL statements send and receive, given without their first word. 0 or a message number. */
KOV_API int sm_send(const char* text);
KOV_API int sm_receive(const char* text);

/* Makes an empty bundle in place of any of that name. */
KOV_API int sm_create_bundle(const char* bundle);
KOV_API int sm_free_bundle(const char* bundle);
/* 1 or 0. */
KOV_API int sm_is_bundle(const char* bundle);

/* Adds an empty item; adds an occurrence to an item; says that the bundle is complete. */
KOV_API int sm_append_bundle_item(const char* bundle);
KOV_API int sm_append_bundle_data(const char* bundle, int item, const char* text);
KOV_API int sm_append_bundle_done(const char* bundle);

/* The number of items of a bundle, and of occurrences of an item; -1 when there is no such bundle or item. */
KOV_API int sm_get_bundle_item_count(const char* bundle);
KOV_API int sm_get_bundle_occur_count(const char* bundle, int item);
/* Null when there is no such occurrence. */
KOV_API char* sm_get_bundle_data(const char* bundle, int item, int occurrence);
/* The named bundle that was made before the given one (after none: the newest); null when there is no more. */
KOV_API char* sm_get_next_bundle_name(const char* bundle);
