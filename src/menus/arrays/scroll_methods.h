// The built-in scroll methods. The memory-based one is the export sm_mbscroll.
#pragma once

#include <algorithm>
#include <cstddef>

#include <kov/scroll.h>

namespace kov {

// What a method answers to an operation that it does not know.
constexpr int scroll_not_handled = 1;

// Keeps nothing for blank items and no trailing blanks, which suits the sparse per-occurrence property values.
int scrl_vector_method(scroll_method_call_rec* call, int operation);

// How many of the items that an insertion or a deletion asks for can be honoured.
inline int insertable_count(const scroll_method_call_rec& call) {
    if (call.occurrence < 1 || call.occurrence > call.item_count) return 0;
    return std::max(0, std::min(call.count, call.item_count - call.used_count));
}

inline int deletable_count(const scroll_method_call_rec& call) {
    if (call.occurrence < 1) return 0;
    return std::max(0, std::min(call.count, call.item_count - call.occurrence + 1));
}

// The record is eleven 32-bit words on the 32-bit build, with the state in word 0 and the text in word 8.
static_assert(sizeof(void*) != 4 || sizeof(scroll_method_call_rec) == 11 * 4);
static_assert(offsetof(scroll_method_call_rec, state) == 0);
static_assert(sizeof(void*) != 4 || offsetof(scroll_method_call_rec, item_text) == 8 * 4);
static_assert(sizeof(void*) != 4 || offsetof(scroll_method_call_rec, count) == 9 * 4);

}  // namespace kov
