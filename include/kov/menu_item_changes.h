/* sm_mnitem_change and sm_n_mnitem_change with the location (application, screen, field or any) and the kind of value
 * (i an integer, s a text) in the function's name. A change needs a definite location, so the _any forms always answer
 * MNERR_LOCATION. */
#pragma once

#include <kov/api.h>

#define KOV_ITEM_CHANGES(location)                                                                                    \
    KOV_API int sm_mnitem_change_i_##location(const char* script, const char* menu, int position, int property,       \
                                              int value);                                                             \
    KOV_API int sm_mnitem_change_s_##location(const char* script, const char* menu, int position, int property,       \
                                              const char* value);                                                     \
    KOV_API int sm_n_mnitem_change_i_##location(const char* script, const char* menu, const char* item, int property, \
                                                int value);                                                           \
    KOV_API int sm_n_mnitem_change_s_##location(const char* script, const char* menu, const char* item, int property, \
                                                const char* value);

KOV_ITEM_CHANGES(app)
KOV_ITEM_CHANGES(screen)
KOV_ITEM_CHANGES(field)
KOV_ITEM_CHANGES(any)

#undef KOV_ITEM_CHANGES
