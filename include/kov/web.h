/* The web properties of screens, widgets and the application (<kov/web.def>), read and written through
 * sm_prop_get and sm_prop_set like every other property. */
#pragma once

enum {
#define KOV_WEB_PROPERTY(constant, id, name) constant = (id),
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/web.def>
#undef KOV_CONSTANT
#undef KOV_WEB_PROPERTY
};
