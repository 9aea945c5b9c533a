#include "kpl/calc/postfix.h"

#include <algorithm>
#include <utility>

#include <kov/messages.h>

#include "kpl/calc/operators.h"
#include "objects/ids.h"
#include "objects/properties.h"
#include "screen/properties/object_references.h"

namespace kov {
namespace {

bool names_a_target(const calc_ref_rec& record) {
    return !record.name.empty() || record.field_number || record.object_id != 0;
}

ObjectId find_object(const calc_ref_rec& record, ObjectId parent) {
    if (record.field_number) {
        return obj_widget_id_by_number(parent == top_level_id ? top_screen_id : parent, *record.field_number);
    }
    if (parent != top_level_id) return calc_resolve_object_name(parent, record.name);
    const ObjectId screen = obj_screen_id_by_name(record.name, record.subscript_number);
    return screen > 0 ? screen : obj_ldb_id_by_name(record.name);
}

// A signed number counts from the occurrence that the text is evaluated for.
bool subscript_number(Evaluation& evaluation, Operand& operand, int& number) {
    if (!evaluation.convert(operand, CalcType::integer)) return false;
    const std::int64_t sum =
        std::int64_t{operand.value.integer} + (operand.is_signed ? evaluation.place.occurrence : 0);
    number = evaluation.check_only ? 1 : static_cast<int>(std::min<std::int64_t>(sum, calc_ref_rec::open_range_end));
    return number > 0 || (number == 0 && !operand.is_signed) || evaluation.fail(SM_SYNTAX, operand.position);
}

bool apply_subscript(Evaluation& evaluation, const Step& step, bool by_element) {
    Operand& first = evaluation.top();
    const bool all = first.is_empty();
    if (!evaluation.below_top().is_reference() || first.followers.size() > (all ? 0U : 1U)) {
        return evaluation.fail(SM_SYNTAX, step.position);
    }
    int number = 0;
    int range_end = first.followers.empty() ? 0 : calc_ref_rec::open_range_end;
    if (!all && !subscript_number(evaluation, first, number)) return false;
    for (Operand& last : first.followers) {
        if (!last.is_empty() && !subscript_number(evaluation, last, range_end)) return false;
    }
    evaluation.pop();

    calc_ref_rec& record = evaluation.top().record();
    if (record.property_id != 0) {
        if (record.property_index != 0) return evaluation.fail(SM_SYNTAX, step.position);
        record.property_index = all ? calc_ref_rec::all_indexes : number;
    } else {
        if (!names_a_target(record) || record.subscript != Subscript::none) {
            return evaluation.fail(SM_SYNTAX, step.position);
        }
        record.subscript = all ? Subscript::all : Subscript::one;
        record.subscript_number = number;
    }
    record.range_end = range_end;
    if (!by_element) return true;

    record.by_element = true;
    if (record.object_id == 0 || evaluation.check_only) return true;
    record.object_id = obj_id_convert(record.object_id, ItemAddressing::elements);
    return record.object_id > 0 || evaluation.fail(SM_PR_OBJECT, step.position);
}

bool names_a_property(const calc_ref_rec& record) {
    if (record.object_id != 0 || record.field_number) return false;
    return record.name.empty() ? record.property_id != 0 : !record.by_element && record.qualifier == Qualifier::none;
}

}  // namespace

bool become_object(Evaluation& evaluation, Operand& operand, int id_or_error) {
    if (id_or_error < 0) return evaluation.fail(prop_error_message(id_or_error), operand.position);
    operand.value = {.type = CalcType::reference};
    operand.name = {};
    operand.record().object_id = id_or_error;
    return true;
}

bool turn_into_object(Evaluation& evaluation, Operand& operand, int parent_id) {
    if (!operand.is_reference()) return evaluation.fail(SM_MISMATCH, operand.position);
    calc_ref_rec& record = operand.record();
    if (record.object_id != 0 && record.property_id == 0) return true;
    if (record.qualifier != Qualifier::none || (record.name.empty() && !record.field_number)) {
        return evaluation.fail(SM_MISMATCH, operand.position);
    }

    ObjectId id = evaluation.check_only ? 1 : find_object(record, parent_id);
    if (id > 0 && record.by_element && !evaluation.check_only) id = obj_id_convert(id, ItemAddressing::elements);
    if (id < 0) return evaluation.fail(id == PR_E_OBJECT ? SM_FNUM : prop_error_message(id), operand.position);
    record.object_id = id;
    record.name.clear();
    record.field_number.reset();
    return true;
}

namespace calc_step {

bool subscript(Evaluation& evaluation, const Step& step) { return apply_subscript(evaluation, step, false); }
bool element_subscript(Evaluation& evaluation, const Step& step) { return apply_subscript(evaluation, step, true); }

bool range(Evaluation& evaluation, const Step& step) {
    const bool single = evaluation.top().followers.empty() && evaluation.below_top().followers.empty();
    return single ? join(evaluation, step) : evaluation.fail(SM_SYNTAX, step.position);
}

bool substring(Evaluation& evaluation, const Step& step) {
    if (!evaluation.below_top().is_reference()) return evaluation.fail(SM_MISMATCH, step.position);
    calc_ref_rec& record = evaluation.below_top().record();
    Operand& start = evaluation.top();
    const bool has_target = names_a_target(record) || record.property_id != 0;
    if (start.is_empty() || start.followers.size() > 1 || !has_target || record.has_substring()) {
        return evaluation.fail(SM_SYNTAX, evaluation.text.data());
    }

    const auto take = [&](Operand& argument, int least, int& number) {
        if (!evaluation.convert(argument, CalcType::integer)) return false;
        number = argument.value.integer;
        return number >= least || evaluation.fail(SM_SYNTAX, argument.position);
    };
    record.substring_length = calc_ref_rec::to_the_end;
    if (!take(start, 1, record.substring_start)) return false;
    if (!start.followers.empty() && !take(start.followers.front(), 0, record.substring_length)) return false;
    evaluation.pop();
    return true;
}

bool child(Evaluation& evaluation, const Step&) {
    Operand& parent = evaluation.below_top();
    if (!turn_into_object(evaluation, parent, top_level_id)) return false;
    if (!turn_into_object(evaluation, evaluation.top(), parent.record().object_id)) return false;
    parent = std::move(evaluation.top());
    evaluation.pop();
    return true;
}

bool property(Evaluation& evaluation, const Step&) {
    Operand& left = evaluation.below_top();
    Operand& right = evaluation.top();
    if (!right.is_reference() || !names_a_property(right.record())) return evaluation.fail(SM_BADPROP, right.position);
    if (!left.is_reference() || left.record().property_id != 0 || left.record().has_substring()) {
        return evaluation.fail(SM_SYNTAX, left.position);
    }
    if (!turn_into_object(evaluation, left, 0)) return false;

    calc_ref_rec& object = left.record();
    const calc_ref_rec& named = right.record();
    object.substring_start = named.substring_start;
    object.substring_length = named.substring_length;
    object.property_id = named.property_id;
    object.property_index = named.property_index;
    if (named.property_id == 0) {
        object.property_id = evaluation.check_only ? 1 : prop_lookup_name(named.name);
        if (object.property_id <= 0) {
            // The property layer's "no such name" also serves object names, whose message would mislead here.
            const int error = prop_last_error();
            return evaluation.fail(error == PR_E_OBJECT ? SM_BADPROP : prop_error_message(error), right.position);
        }
        object.property_index = named.subscript == Subscript::all ? calc_ref_rec::all_indexes : named.subscript_number;
    }
    evaluation.pop();
    return true;
}

}  // namespace calc_step
}  // namespace kov
