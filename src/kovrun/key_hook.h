#pragma once

namespace kov {

// Sees every key, and goes by the current widget's memos: memo 8 "DETECT_CAPS_LOCK" warns once of Caps Lock; unless
// memo 9 is "Y", quotes and percent signs are dropped; memo 1 "MEDRA" tells the procedure key_intercept of the key.
// Returns the key, or 0 to drop it.
int app_key_change_hook(int key);

// The last key that the hook saw.
int app_last_key();

}  // namespace kov
