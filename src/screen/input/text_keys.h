// The keys of text fields.
#pragma once

#include "screen/input/key_result.h"

namespace kov {

KeyResult inp_text_field_key(int& key);
KeyResult inp_wordwrap_field_key(int& key);

// A help or item-selection key. A field that is given a value is left forward, as if it had been filled by typing.
KeyResult inp_help_field_key(int& key);

// Leaves the current field forward as `key` would; an `automatic` move validates the occurrence first.
KeyResult inp_field_forward(int& key, bool automatic);

}  // namespace kov
