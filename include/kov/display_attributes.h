/* Colours and video attributes of fields, labels and windows. */
#pragma once

enum {
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/display_attributes.def>
#undef KOV_CONSTANT
};
