// The steps that refine a reference: subscripts, substrings, children and properties.
#pragma once

#include "kpl/calc/evaluation.h"

namespace kov {

// Turns a reference into one that holds the id of the object that it names under `parent_id`.
bool turn_into_object(Evaluation& evaluation, Operand& operand, int parent_id);

// Reports a negative property code, or makes the operand a reference to the object.
bool become_object(Evaluation& evaluation, Operand& operand, int id_or_error);

namespace calc_step {

bool subscript(Evaluation& evaluation, const Step& step);
bool element_subscript(Evaluation& evaluation, const Step& step);
bool range(Evaluation& evaluation, const Step& step);
bool substring(Evaluation& evaluation, const Step& step);
bool child(Evaluation& evaluation, const Step& step);
bool property(Evaluation& evaluation, const Step& step);

}  // namespace calc_step
}  // namespace kov
