/* Why an application's function is being called. */
#pragma once

enum {
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/events.def>
#undef KOV_CONSTANT
};
