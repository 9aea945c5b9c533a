// Inserting, deleting, clearing and validating the occurrences of scrolling arrays.
#pragma once

#include <cstdint>

#include "runtime/flags.h"

namespace kov {

struct scroll_rec;

// Inserts (`count` > 0) or deletes occurrences in every array of the ring, and shows the result. Unless `force` is set,
// the other arrays stay as they are when they are protected from clearing. Answers the number inserted, or the number
// whose deletion was asked; -1 when a scroll method fails.
int scrl_insert_delete_occurrences(scroll_rec& scroll, int occurrence, int count, bool force);

enum class ClearMode : std::uint8_t {
    this_array_only = 0x01,
    protected_too = 0x04,  // of this array; the others keep what the clearing mask protects
};

// Scrolls the ring to its start and clears the occurrences after the shown ones, which are left to the caller.
// Word-wrapped arrays lose their whole text. 0 or -1.
int scrl_clear_occurrences(scroll_rec& scroll, Flags<ClearMode> mode);

// Validates the scrolled-off rows `first` to `last` of a ring of the current screen, array by array: those before the
// shown rows (`first` is 1) when given the ring's first array, the others when given its last. 0, or -1 at the first
// failure.
int val_ring_occurrences(scroll_rec& scroll, int first, int last);

}  // namespace kov
