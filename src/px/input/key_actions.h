#pragma once

namespace kov {

// Acts on the key that the screen manager has just read: carries out a packet, keeps a typed run in its field, and
// has the cursor brought into view. Answers the key that the screen manager is to process instead, 0 for none.
int px_act_on_key(int key);

}  // namespace kov
