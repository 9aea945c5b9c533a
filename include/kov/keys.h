/* Key codes, their names and options, and reading keys. */
#pragma once

#include <kov/api.h>

enum {
#define KOV_CONSTANT(name, value) name = value,
#include <kov/keys.def>
};

/* The next key; waits as long as it takes, running timers meanwhile. */
KOV_API int sm_getkey(void);
/* 1 when a key arrives within `tenths` of a second (-1: no limit), else 0. The key stays to be read. */
KOV_API int sm_keyhit(int tenths);
/* Pushes a key back; the last one pushed is read first. Returns the key. */
KOV_API int sm_ungetkey(int key);
/* Sets the abort flag (-1 ABORT is not accepted, 0 none pending, 1 pending; -2 only reads); returns the old one. */
KOV_API int sm_isabort(int value);

/* The code of a key name such as "XMIT", "pf3" or "Ctrl-Shift-PF2"; -1 when it names no key. */
KOV_API int sm_key_integer(const char* name);
/* Sets a key's KEY_ROUTING, KEY_GROUP or KEY_XLATE; returns the old value, or -1 when the key has no such option. */
KOV_API int sm_keyoption(int key, int kind, int value);
/* Switches the playback, filter and record hooks on or off (negative: only reads); returns the old setting. */
KOV_API int sm_keyfilter(int on);
