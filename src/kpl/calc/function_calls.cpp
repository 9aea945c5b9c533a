#include "kpl/calc/function_calls.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include <kov/messages.h>

#include "fields/amounts.h"
#include "fields/numbers.h"
#include "fields/reference.h"
#include "kpl/calc/argument_texts.h"
#include "kpl/calc/numerals.h"
#include "kpl/calc/postfix.h"
#include "kpl/calls.h"
#include "kpl/functions/argument_mask.h"
#include "kpl/functions/native_call.h"
#include "kpl/run/call_text.h"
#include "kpl/run/nesting.h"
#include "kpl/run/procedure_call.h"
#include "objects/options.h"
#include "runtime/memory.h"

namespace kov {
namespace {

std::optional<int> as_integer_argument(const calc_value_rec& value) {
    constexpr double limit = 2147483647.49;
    if (value.type == CalcType::real) {
        return std::fabs(value.real) <= limit ? std::optional(static_cast<int>(value.real)) : std::nullopt;
    }
    if (!value.is_text()) return value.integer;
    const std::string digits = val_strip_amount(value.text, value.amount_format ? *value.amount_format : "");
    std::string_view cursor = digits;
    return val_text_to_int(cursor);
}

// A handle that a wide result gave KPL as a real goes back whole, where a word is wide enough for it.
std::optional<std::intptr_t> as_wide_argument(const calc_value_rec& value) {
    constexpr double exact_limit = 9007199254740992.0;  // 2 to the 53rd
    if (sizeof(std::intptr_t) <= sizeof(int) || value.type != CalcType::real) return std::nullopt;
    if (std::fabs(value.real) > exact_limit || std::trunc(value.real) != value.real) return std::nullopt;
    return static_cast<std::intptr_t>(value.real);
}

bool make_argument(Evaluation& evaluation, Operand& operand, bool is_text, NativeArgument& argument) {
    if (is_text && operand.is_plain_name() && operand.name == null_text_argument) {
        argument = static_cast<void*>(nullptr);
        return true;
    }
    if (!evaluation.convert(operand, is_text ? CalcType::string : any_scalar)) return false;
    calc_write_digits(operand.value);
    if (is_text) {
        argument = std::move(operand.value.text);
        return true;
    }
    const std::optional<int> integer = as_integer_argument(operand.value);
    if (integer) {
        argument = *integer;
    } else if (const std::optional<std::intptr_t> word = as_wide_argument(operand.value)) {
        argument = reinterpret_cast<void*>(*word);
    }
    return integer || std::holds_alternative<void*>(argument) || evaluation.fail(SM_SYNTAX, nullptr);
}

bool make_arguments(Evaluation& evaluation, std::uint8_t mask, std::vector<NativeArgument>& arguments) {
    const Operand& name = evaluation.below_top();
    if (mask == no_prototype || mask == raw_text_prototype) {
        arguments.emplace_back(std::string(name.position, evaluation.text.data() + evaluation.text.size()));
        return true;
    }
    if (!lists_arguments(mask)) return evaluation.fail(SM_SYNTAX, name.position);

    const auto given = arguments_of(evaluation.top());
    for (std::size_t i = 0; i < argument_count(mask); ++i) {
        const bool is_text = is_text_argument(mask, i);
        arguments.push_back(is_text ? NativeArgument(std::string()) : NativeArgument(0));
        if (i >= given.size() || given[i].get().is_empty()) continue;
        if (!make_argument(evaluation, given[i], is_text, arguments.back())) return false;
    }
    return true;
}

bool call_native(Evaluation& evaluation, const HookFunction& function, calc_value_rec& result) {
    if (!function.function || function.language != KOV_LANGUAGE_NATIVE) {
        return evaluation.fail(SM_NOFUNC, evaluation.below_top().position);
    }
    std::vector<NativeArgument> arguments;
    if (!make_arguments(evaluation, function.argument_mask, arguments)) return false;

    const FrameSuspension suspension;
    result = kpl_call_with_values(function, HookKind::prototyped, arguments);
    if (result.type == CalcType::string) result.type = CalcType::field_text;
    return true;
}

// A number passes as its digits, as the conversion to a string would write them, and as itself; so does a
// procedure's result that keeps its digits unwritten.
ArgumentNumber number_of(const calc_value_rec& value) {
    std::int32_t whole = value.integer;
    if (value.type == CalcType::real) {
        if (option(DECIMAL_PLACES) != natural_places || !exact_integer(value.real, whole)) return {};
    } else if (value.type != CalcType::integer && value.type != CalcType::logical && !value.digits_of_integer) {
        return {};
    }
    return {.known = true, .value = whole};
}

// Leaves the call's result in `result` as field text, as a procedure's result is passed on. `kept` is the
// procedure that a call site of a lasting text keeps.
bool call_procedure(Evaluation& evaluation, KeptProcedure* kept, std::string_view name, calc_value_rec& result) {
    ArgumentTexts arguments;
    bool converted = true;
    for_each_argument(evaluation.top(), [&](Operand& argument) {
        if (const ArgumentNumber number = number_of(argument.value); converted && number.known) {
            arguments.add(number);
            return;
        }
        converted = converted && (argument.is_empty() || evaluation.convert(argument, CalcType::string));
        if (converted) arguments.add(argument.value.text);
    });
    if (!converted) return false;
    CallResult call = call_kpl_procedure(kept, name, arguments);
    if (!call) return evaluation.fail(call.error, evaluation.below_top().position);
    result = std::move(call.value);
    pass_on(result);
    return true;
}

bool names_existing_target(Evaluation& evaluation, Operand& operand) {
    if (operand.variable()) return true;
    if (!operand.is_plain_name()) {
        if (operand.record().field_number) return true;
        return !evaluation.check_only &&
               ref_from_parse(operand.record(), evaluation.place.occurrence, RefAccess::probe);
    }
    return !evaluation.check_only && ref_name_exists_beyond_call(operand.name);
}

// Runs the call, or takes the substring, that `meaning` gives the callee below the top of the stack.
bool call_as_meant(Evaluation& evaluation, const Step& step, CalledName::Meaning meaning,
                   const installed_function_rec* native, CalledName* kept) {
    Operand& callee = evaluation.below_top();
    if (meaning == CalledName::Meaning::target) return calc_step::substring(evaluation, step);
    // The name may be in the callee's record, which its value replaces once the call is done.
    const std::string_view name = callee.is_plain_name() ? callee.name : callee.record().name;
    if (meaning == CalledName::Meaning::native) {
        HookFunction function(*native);
        function.text = name;
        if (!call_native(evaluation, function, callee.value)) return false;
    } else if (!call_procedure(evaluation, kept ? &kept->procedure : nullptr, name, callee.value)) {
        return false;
    }
    evaluation.pop();
    return true;
}

}  // namespace

CallResult call_kpl_procedure(KeptProcedure* kept, std::string_view name, const ArgumentTexts& arguments) {
    // Reported by the position in the expression alone.
    const CallRequest request{.audience = ErrorAudience::nobody, .argument_numbers = arguments.numbers()};
    if (const int error = arguments.limit_error()) return {.error = error};
    return kept ? kpl_call_procedure(name, arguments.texts(), request, *kept)
                : kpl_call_procedure(name, arguments.texts(), request);
}

void pass_on(calc_value_rec& value) {
    if (value.type == CalcType::integer || value.type == CalcType::logical)
        return value.become_digits_of(value.integer);
    calc_convert(value, CalcType::string);  // a value without a type becomes an empty text
    value.type = CalcType::field_text;
}

std::vector<std::reference_wrapper<Operand>> arguments_of(Operand& first) {
    if (first.is_empty() && first.followers.empty()) return {};
    std::vector<std::reference_wrapper<Operand>> arguments = {std::ref(first)};
    arguments.insert(arguments.end(), first.followers.begin(), first.followers.end());
    return arguments;
}

CalledName::Meaning find_meaning_of_called_name(std::string_view name, VariableLookup* lookup, CalledName* kept,
                                                const installed_function_rec*& native) {
    using Meaning = CalledName::Meaning;
    const kpl_var_rec* const variable = lookup ? lookup->find(name) : kpl_find_variable(name);
    Meaning meaning = Meaning::target;
    native = nullptr;
    if (!variable && !ref_name_exists_beyond_call(name)) {
        const installed_function_rec* const row = find_installed_row(HookKind::control, name);
        const bool is_native = row && row->language != KOV_LANGUAGE_KPL;
        meaning = is_native ? Meaning::native : Meaning::procedure;
        if (is_native) native = row;
    }
    const kpl_frame_rec* const frame = kept ? running_frame() : nullptr;
    if (frame) kept->keep(*frame, name, meaning, native);
    return meaning;
}

bool calc_step::call_or_substring(Evaluation& evaluation, const Step& step) {
    using Meaning = CalledName::Meaning;
    Operand& callee = evaluation.below_top();
    if (!callee.is_reference()) return evaluation.fail(SM_MISMATCH, step.position);
    callee.shape_varies = true;
    if (evaluation.check_only) evaluation.shape_unknown = true;

    const installed_function_rec* native = nullptr;
    if (!evaluation.check_only && callee.is_plain_name() && !callee.name.empty()) {
        CalledName* const kept = evaluation.replaying ? &step.called_name() : nullptr;
        const Meaning meaning = meaning_of_called_name(callee.name, callee.lookup, kept, native);
        return call_as_meant(evaluation, step, meaning, native, kept);
    }

    if (names_existing_target(evaluation, callee)) return substring(evaluation, step);
    if (evaluation.check_only) {
        callee.value = calc_value_rec::of_integer(1);
        evaluation.pop();
        return true;
    }
    const std::string_view name = callee.is_plain_name() ? callee.name : callee.record().name;
    if (name.empty()) return evaluation.fail(SM_FNUM, callee.position);
    const installed_function_rec* const row = find_installed_row(HookKind::control, name);
    const bool is_native = row && row->language != KOV_LANGUAGE_KPL;
    return call_as_meant(evaluation, step, is_native ? Meaning::native : Meaning::procedure, row, nullptr);
}

}  // namespace kov
