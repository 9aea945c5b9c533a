#include "kpl/calc/builtins.h"

#include <algorithm>
#include <utility>

#include <kov/messages.h>

#include "fields/dates.h"
#include "fields/field_info.h"
#include "fields/reference.h"
#include "kpl/calc/function_calls.h"
#include "kpl/calc/postfix.h"
#include "menus/splitters/splitter_search.h"
#include "objects/ids.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "screen/properties/object_references.h"

namespace kov {
namespace {

constexpr std::string_view application_name = "@kov";

bool has_one_argument(Evaluation& evaluation) {
    const std::vector<Operand>& further = evaluation.top().followers;
    return further.empty() || evaluation.fail(SM_SYNTAX, further.front().position);
}

bool convert_argument(Evaluation& evaluation, CalcTypes wanted) {
    return has_one_argument(evaluation) && evaluation.convert(evaluation.top(), wanted);
}

bool add_occurrences(Evaluation& evaluation, Operand& argument, double& total) {
    reference_rec target;
    if (!evaluation.resolve(argument, target)) return false;
    const int first = target.whole ? 1 : target.occurrence;
    const int named_last = target.whole ? calc_ref_rec::open_range_end : std::max(first, target.last_occurrence);
    const int last = std::min(named_last, std::max(first, ref_num_occurrences(target)));
    for (int occurrence = first; occurrence <= last; ++occurrence) {
        if (occurrence != target.occurrence && !ref_seek_occurrence(target, occurrence)) {
            return evaluation.fail(SM_FNUM, argument.position);
        }
        total += ref_to_double(target);
    }
    return true;
}

bool sum(Evaluation& evaluation, Operand& result) {
    double total = 0;
    for (Operand& argument : arguments_of(evaluation.top())) {
        if (argument.is_reference() && !evaluation.check_only) {
            if (!add_occurrences(evaluation, argument, total)) return false;
        } else {
            if (argument.value.type == CalcType::string) return evaluation.fail(SM_MISMATCH, argument.position);
            if (!evaluation.convert(argument, CalcType::real)) return false;
            total += argument.value.real;
        }
    }
    result.value = calc_value_rec::of_real(total);
    return true;
}

bool length(Evaluation& evaluation, Operand& result) {
    std::size_t total = 0;
    for (Operand& argument : arguments_of(evaluation.top())) {
        if (!evaluation.convert(argument, CalcType::string)) return false;
        total += argument.value.text.size();
    }
    result.value = calc_value_rec::of_integer(static_cast<std::int32_t>(total));
    return true;
}

bool id(Evaluation& evaluation, Operand& result) {
    if (!convert_argument(evaluation, CalcType::integer)) return false;
    ObjectId object = evaluation.top().value.integer;
    if (object > 0 && !evaluation.check_only) object = obj_id_convert(object);
    if (object <= 0) return evaluation.fail(SM_PR_OBJECT, evaluation.top().position);
    return become_object(evaluation, result, object);
}

bool bytearray(Evaluation& evaluation, Operand& result) {
    if (!convert_argument(evaluation, CalcType::string)) return false;
    result.value = calc_value_rec::of_string(std::move(evaluation.top().value.text));
    result.value.byte_array = true;
    return true;
}

CalcType type_of_external_object(ObjectId id) {
    const object_rec* object = id > 0 ? obj_from_id(id) : nullptr;
    if (!object) return CalcType::none;
    if (object->kind == ObjectKind::external_object) return CalcType::java_object;
    const bool external = object->kind == ObjectKind::dispatch_interface || object->kind == ObjectKind::com_object;
    return external ? CalcType::com_object : CalcType::none;
}

bool obj(Evaluation& evaluation, Operand& result) {
    if (!convert_argument(evaluation, CalcType::integer)) return false;
    const ObjectId object = evaluation.top().value.integer;
    result.value = {.type = evaluation.check_only ? CalcType::com_object : type_of_external_object(object),
                    .integer = object};
    return !result.is_empty() || evaluation.fail(SM_PR_OBJECT, evaluation.top().position);
}

std::optional<int> day_number(std::string_view format, std::string_view text) {
    const std::optional<DateTime> date = val_date_parse(format.empty() ? sm_msg_get(SM_CALC_DATE) : format, text);
    const int day = date ? val_date_to_day_number(*date) : -1;
    return day >= 0 ? std::optional(day) : std::nullopt;
}

bool date(Evaluation& evaluation, Operand& result) {
    if (!convert_argument(evaluation, {CalcType::reference, CalcType::string})) return false;
    Operand& argument = evaluation.top();
    std::optional<int> day;
    if (evaluation.check_only) {
        day = 1;
    } else if (argument.is_reference()) {
        reference_rec source;
        if (!evaluation.resolve(argument, source)) return false;
        day = day_number(fld_date_format(source), ref_get_text(source));
    } else {
        day = calc_date_literal(argument.value.text);
    }
    if (!day) return evaluation.fail(SM_INVDATE, argument.position);
    result.value = calc_value_rec::of_integer(*day);
    return true;
}

bool property(Evaluation& evaluation, Operand& result) {
    if (!convert_argument(evaluation, CalcType::string)) return false;
    const int property_id = evaluation.check_only ? 1 : prop_lookup_name(evaluation.top().value.text);
    if (property_id <= 0) return evaluation.fail(SM_BADPROP, evaluation.top().position);
    result.value = {.type = CalcType::reference};
    result.name = {};
    result.record().property_id = property_id;
    return true;
}

bool is_top_level(ObjectId parent) { return parent == 0 || parent == application_id; }
ObjectId screen_or_current(ObjectId parent) { return parent != 0 ? parent : top_screen_id; }

// A variable is no object, but it hides the objects of its name: PR_E_OBJECT_ID ends a search.
ObjectId find_variable(ObjectId parent, std::string_view name) {
    return parent == 0 && kpl_find_variable(name) ? PR_E_OBJECT_ID : PR_E_OBJECT;
}
ObjectId find_global(ObjectId parent, std::string_view name) {
    return is_top_level(parent) && kpl_find_global(name) ? PR_E_OBJECT_ID : PR_E_OBJECT;
}
ObjectId find_widget(ObjectId parent, std::string_view name) {
    const ObjectId widget = obj_widget_id_by_name(screen_or_current(parent), name);
    return widget > 0 ? widget : PR_E_OBJECT;
}
ObjectId find_open_screen(ObjectId parent, std::string_view name) {
    return is_top_level(parent) ? obj_screen_id_by_name(name) : PR_E_OBJECT;
}
ObjectId find_ldb(ObjectId parent, std::string_view name) {
    return is_top_level(parent) ? obj_ldb_id_by_name(name) : PR_E_OBJECT;
}
ObjectId find_application(ObjectId parent, std::string_view name) {
    return parent == 0 && (name.empty() || name == application_name) ? application_id : PR_E_OBJECT;
}
ObjectId find_pane(ObjectId parent, std::string_view name) {
    const screen_rec* screen = is_top_level(parent) ? nullptr : object_cast<screen_rec>(obj_from_id(parent));
    object_rec* pane = screen ? splitter_find(*screen, name) : splitter_find_open(name);
    return pane ? obj_id_of(*pane) : PR_E_OBJECT;
}
ObjectId find_field_number(ObjectId parent, int number) {
    return obj_widget_id_by_number(screen_or_current(parent), number);
}
ObjectId find_screen_number(ObjectId parent, int number) {
    return is_top_level(parent) ? obj_screen_id_by_number(number) : PR_E_OBJECT;
}

// A plain name is offered to those that find by name, in this order.
constexpr calc_builtin_rec calc_builtin_table[] = {
    {.name = "sum", .compute = sum},
    {.name = "length", .compute = length},
    {.name = "id", .compute = id},
    {.name = "bytearray", .compute = bytearray},
    {.name = "obj", .compute = obj},
    {.name = "date", .compute = date},
    {.name = "property", .compute = property},
    {.name = "kplvar", .find_by_name = find_variable},
    {.name = "widget", .find_by_name = find_widget},
    {.name = "global", .find_by_name = find_global},
    {.name = "screen", .find_by_name = find_open_screen},
    {.name = "ldb", .find_by_name = find_ldb},
    {.name = "app", .find_by_name = find_application, .argument_optional = true},
    {.name = "pane", .find_by_name = find_pane},
    {.name = "field_num", .find_by_number = find_field_number},
    {.name = "screen_num", .find_by_number = find_screen_number},
};

// Takes the argument off the stack.
bool find_with_argument(Evaluation& evaluation, const calc_builtin_rec& builtin, ObjectId parent, ObjectId& found) {
    const calc_value_rec& argument = evaluation.top().value;
    const bool omitted = builtin.argument_optional && arguments_of(evaluation.top()).empty();
    if (!omitted && !convert_argument(evaluation, builtin.find_by_number ? CalcType::integer : CalcType::string)) {
        return false;
    }
    found = evaluation.check_only    ? 1
            : builtin.find_by_number ? builtin.find_by_number(parent, argument.integer)
                                     : builtin.find_by_name(parent, argument.text);
    evaluation.pop();
    return true;
}

}  // namespace

const calc_builtin_rec* calc_builtin_lookup(std::string_view name) {
    if (!name.starts_with('@')) return nullptr;
    const calc_builtin_rec* found = std::ranges::find(calc_builtin_table, name.substr(1), &calc_builtin_rec::name);
    return found != std::end(calc_builtin_table) ? found : nullptr;
}

std::optional<int> calc_date_literal(std::string_view text) { return day_number({}, text); }

int calc_resolve_object_name(int parent_id, std::string_view name) {
    for (const calc_builtin_rec& builtin : calc_builtin_table) {
        const ObjectId id = builtin.find_by_name ? builtin.find_by_name(parent_id, name) : PR_E_OBJECT;
        if (id != PR_E_OBJECT) return id;
    }
    return PR_E_OBJECT;
}

bool calc_step::builtin(Evaluation& evaluation, const Step& step) {
    const calc_builtin_rec& builtin = *calc_builtin_lookup(step.name);
    if (builtin.compute) {
        if (!builtin.compute(evaluation, evaluation.below_top())) return false;
        evaluation.pop();
        return true;
    }
    ObjectId found = 0;
    return find_with_argument(evaluation, builtin, 0, found) && become_object(evaluation, evaluation.top(), found);
}

bool calc_step::builtin_of_parent(Evaluation& evaluation, const Step& step) {
    evaluation.below_top() = std::move(evaluation.top());  // The argument takes the place of the built-in's name.
    evaluation.pop();
    Operand& parent = evaluation.below_top();
    ObjectId found = 0;
    return turn_into_object(evaluation, parent, 0) &&
           find_with_argument(evaluation, *calc_builtin_lookup(step.name), parent.record().object_id, found) &&
           become_object(evaluation, parent, found);
}

}  // namespace kov
