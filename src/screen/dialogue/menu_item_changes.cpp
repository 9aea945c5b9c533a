#include <kov/menu_item_changes.h>
#include <kov/menus.h>

#include "runtime/boundary.h"

#define DEFINE_ITEM_CHANGES(name, location)                                                                          \
    int sm_mnitem_change_i_##name(const char* script, const char* menu, int position, int property, int value) try { \
        return sm_mnitem_change(location, script, menu, position, property, value, nullptr);                         \
    }                                                                                                                \
    KOV_BOUNDARY(MNERR_MALLOC)                                                                                       \
    int sm_mnitem_change_s_##name(const char* script, const char* menu, int position, int property,                  \
                                  const char* value) try {                                                           \
        return sm_mnitem_change(location, script, menu, position, property, 0, value);                               \
    }                                                                                                                \
    KOV_BOUNDARY(MNERR_MALLOC)                                                                                       \
    int sm_n_mnitem_change_i_##name(const char* script, const char* menu, const char* item, int property,            \
                                    int value) try {                                                                 \
        return sm_n_mnitem_change(location, script, menu, item, property, value, nullptr);                           \
    }                                                                                                                \
    KOV_BOUNDARY(MNERR_MALLOC)                                                                                       \
    int sm_n_mnitem_change_s_##name(const char* script, const char* menu, const char* item, int property,            \
                                    const char* value) try {                                                         \
        return sm_n_mnitem_change(location, script, menu, item, property, 0, value);                                 \
    }                                                                                                                \
    KOV_BOUNDARY(MNERR_MALLOC)

DEFINE_ITEM_CHANGES(app, MNL_APPLIC)
DEFINE_ITEM_CHANGES(screen, MNL_SCREEN)
DEFINE_ITEM_CHANGES(field, MNL_FIELD)
DEFINE_ITEM_CHANGES(any, MNL_ANY)
