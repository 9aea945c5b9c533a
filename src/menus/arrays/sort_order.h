// The orders by which the texts of an array can be sorted.
#pragma once

#include <string>
#include <vector>

#include "objects/ids.h"

namespace kov {

// An object's sort_order with the format or the function that it needs.
struct SortOrder {
    int kind = 0;  // PV_DATE_TIME, PV_LEXICOGRAPHIC, PV_NUMERIC or PV_CUSTOM
    std::string argument;
};

// 0 or a PR_E_ code.
int sort_order_of(ObjectId object, SortOrder& order);

// Fills `ascending` with the indexes of the texts in order; equal texts keep theirs. False when the application's
// function answered -1. That function may be inconsistent, and may do anything, another sort included.
bool sort_texts(const std::vector<std::string>& texts, const SortOrder& order, std::vector<int>& ascending);

}  // namespace kov
