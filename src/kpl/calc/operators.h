// The steps that compute. Each replaces its operands, on top of the stack, by its result.
#pragma once

#include "kpl/calc/evaluation.h"

namespace kov::calc_step {

bool push_literal(Evaluation& evaluation, const Step& step);
bool push_name(Evaluation& evaluation, const Step& step);

bool add(Evaluation& evaluation, const Step& step);
bool subtract(Evaluation& evaluation, const Step& step);
bool multiply(Evaluation& evaluation, const Step& step);
bool divide(Evaluation& evaluation, const Step& step);
bool power(Evaluation& evaluation, const Step& step);
bool plus(Evaluation& evaluation, const Step& step);
bool negate(Evaluation& evaluation, const Step& step);

bool equal(Evaluation& evaluation, const Step& step);
bool not_equal(Evaluation& evaluation, const Step& step);
bool less(Evaluation& evaluation, const Step& step);
bool less_or_equal(Evaluation& evaluation, const Step& step);
bool greater(Evaluation& evaluation, const Step& step);
bool greater_or_equal(Evaluation& evaluation, const Step& step);

// Both operands are always evaluated.
bool logical_or(Evaluation& evaluation, const Step& step);
bool logical_and(Evaluation& evaluation, const Step& step);
bool logical_not(Evaluation& evaluation, const Step& step);
bool bitwise_or(Evaluation& evaluation, const Step& step);
bool bitwise_and(Evaluation& evaluation, const Step& step);
bool complement(Evaluation& evaluation, const Step& step);

bool concatenate(Evaluation& evaluation, const Step& step);
// Makes the top operand a follower of the one below it.
bool join(Evaluation& evaluation, const Step& step);
// Evaluates the operand's text as an expression.
bool expand(Evaluation& evaluation, const Step& step);

}  // namespace kov::calc_step
