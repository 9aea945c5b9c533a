#pragma once

namespace kov {

// The answer of a key handler to the input loop. Handlers take the key by reference and may replace it.
enum class KeyResult {
    consumed = -2,  // dropped without comment
    refused = -1,   // dropped with the bell
    unhandled = 0,  // the next handler is asked
    handled = 1,    // the key's routing decides whether it is also returned
    returned = 2,   // sm_input returns the key
};

}  // namespace kov
