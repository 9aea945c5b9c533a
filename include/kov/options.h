/* The indexes of the integer options of sm_option, and the names of their values. */
#pragma once

typedef enum kov_option {
#define KOV_OPTION(name, index, initial) name = (index),
#define KOV_CONSTANT(name, value)
#include <kov/options.def>
#undef KOV_CONSTANT
#undef KOV_OPTION
    KOV_OPTION_COUNT = 93
} kov_option;

enum {
#define KOV_OPTION(name, index, initial)
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/options.def>
#undef KOV_CONSTANT
#undef KOV_OPTION
};
