/* The properties of chart widgets, for the sm_prop_ functions. Those of a series take its number as their index. */
#pragma once

#include <kov/properties.h>

enum {
#define KOV_PROPERTY(name, id) name = id,
#define KOV_CONSTANT(name, value) name = value,
#include <kov/chart.def>
#undef KOV_CONSTANT
#undef KOV_PROPERTY
};
