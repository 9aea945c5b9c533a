// The checks that a field's own settings make of its text, and the forms they give it.
#pragma once

#include <string>
#include <string_view>

#include "fields/reference.h"

namespace kov {

// Why the occurrence is refused; empty when it passes, and a date or an amount has then been put into its format.
std::string val_apply_edits(const reference_rec& reference);

// The message number that refuses the text's check digit, or 0. Characters other than digits are passed over, except
// that for modulus 11 a final X stands for ten.
int val_check_digit(std::string_view text, int modulus, int minimum_digits);

}  // namespace kov
