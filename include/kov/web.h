/* The web properties of screens, widgets and the application (<kov/web.def>), read and written through
 * sm_prop_get and sm_prop_set like every other property. */
#pragma once

#include <kov/api.h>

enum {
#define KOV_WEB_PROPERTY(constant, id, name) constant = (id),
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/web.def>
#undef KOV_CONSTANT
#undef KOV_WEB_PROPERTY
};

/* For the component that serves the screens as web pages: the texts that the application reads as webid and
 * previous_form of PR_APPLICATION. Each keeps a copy; null or an empty text clears it. */
KOV_API void sm_web_set_id(const char* id);
KOV_API void sm_web_set_previous_form(const char* form);
