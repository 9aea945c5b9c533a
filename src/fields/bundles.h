// Bundles: named lists of items, each a list of texts, that carry data from one screen to another.
#pragma once

#include <string_view>

namespace kov {

// The outcome of a send or receive statement.
struct BundleResult {
    int message = 0;                 // 0 when it succeeded
    const char* position = nullptr;  // of the error, in the statement's text
};

// [bundle NAME] [append] data VALUE, ...
BundleResult bnd_send_text(std::string_view text);
// [bundle NAME] [item N] [keep] data TARGET, ...
// With `row_by_row` nothing is received yet: the targets are noted for bnd_receive_next.
BundleResult bnd_receive_text(std::string_view text, bool row_by_row = false);
// Fills the noted targets with the next occurrences of their items. Answers how many were taken, 0 when none is left,
// or -1.
int bnd_receive_next(std::string_view bundle_name);

// The message number of the last failure.
int bnd_last_error();

}  // namespace kov
