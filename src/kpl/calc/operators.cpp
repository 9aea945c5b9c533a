#include "kpl/calc/operators.h"

#include <cmath>
#include <compare>
#include <functional>
#include <iterator>
#include <utility>

#include <kov/messages.h>

#include "kpl/calc/numerals.h"
#include "runtime/text.h"

namespace kov {
namespace {

using enum CalcType;

constexpr CalcTypes bit_pattern = {integer, unpromoted};

// `compute(left, right)` leaves the result in `left`, and returns 0 or a message number.
template <typename Compute>
bool binary(Evaluation& evaluation, const Step& step, CalcTypes wanted, Compute compute) {
    Operand& left = evaluation.below_top();
    Operand& right = evaluation.top();
    if (!evaluation.convert(right, wanted) || !evaluation.convert(left, wanted)) return false;
    const int error = evaluation.check_only ? 0 : compute(left.value, right.value);
    evaluation.pop();
    return error == 0 || evaluation.fail(error, step.position);
}

template <auto member, typename Operation>
bool combine(Evaluation& evaluation, const Step& step, CalcTypes wanted, Operation operation) {
    return binary(evaluation, step, wanted, [&](calc_value_rec& left, const calc_value_rec& right) {
        left.*member = operation(left.*member, right.*member);
        return 0;
    });
}

template <typename Compute>
bool unary(Evaluation& evaluation, CalcTypes wanted, Compute compute) {
    if (!evaluation.convert(evaluation.top(), wanted)) return false;
    compute(evaluation.top());
    return true;
}

int convert_both(calc_value_rec& a, calc_value_rec& b, CalcTypes type) {
    const int error = calc_convert(a, type);
    return error != 0 ? error : calc_convert(b, type);
}

// Brings two scalars to one type. Returns 0 or a message number.
int calc_match_types(calc_value_rec& a, calc_value_rec& b) {
    if (a.type == field_text && b.type == field_text) {
        const CalcTypes kinds = {kind_of_field_text(a), kind_of_field_text(b)};
        return convert_both(a, b, kinds.has(field_text) ? string : kinds.has(real) ? real : integer);
    }
    if (a.type == field_text || b.type == field_text) {
        calc_value_rec& text = a.type == field_text ? a : b;
        const CalcType other = a.type == field_text ? b.type : a.type;
        if (const int error = calc_convert(text, other == integer ? CalcTypes{integer, real} : other)) return error;
    }
    if (a.type == b.type) return 0;
    const CalcTypes types = {a.type, b.type};
    if (types.has(string)) return SM_MISMATCH;
    return convert_both(a, b, types.has(logical) ? logical : real);
}

std::partial_ordering order_of(const calc_value_rec& a, const calc_value_rec& b) {
    if (a.type == real) return a.real <=> b.real;
    if (a.is_text()) return a.text <=> b.text;
    return a.integer <=> b.integer;
}

enum class Comparison { equality, ordering };

template <typename Test>
bool compare(Evaluation& evaluation, const Step& step, Comparison comparison, Test holds) {
    return binary(evaluation, step, any_scalar, [&](calc_value_rec& left, calc_value_rec& right) -> int {
        if (const int error = calc_match_types(left, right)) return error;
        if (comparison == Comparison::ordering && left.type == logical) return SM_MISMATCH;
        left.integer = holds(order_of(left, right));
        left.type = logical;
        return 0;
    });
}

double whole_power(double base, std::int32_t exponent) {
    if (exponent < 0) base = 1 / base;
    double result = 1;
    for (std::int32_t rest = std::abs(exponent); rest != 0; rest /= 2, base *= base) {
        if (rest % 2 != 0) result *= base;
    }
    return result;
}

}  // namespace

CalcError calc_compare_values(const calc_value_rec& a, const calc_value_rec& b, bool& equal) {
    calc_value_rec left = a;
    calc_value_rec right = b;
    int error = calc_convert(right, left.type == field_text ? any_scalar : left.type);
    if (error == 0) error = calc_match_types(left, right);
    equal = error == 0 && std::is_eq(order_of(left, right));
    return {error};
}

namespace calc_step {

bool push_literal(Evaluation& evaluation, const Step& step) {
    calc_value_rec& value = evaluation.push(step.position).value;
    value.type = step.literal.type;
    value.integer = step.literal.integer;
    value.real = step.literal.real;
    if (value.type == string) value.text = step.literal.text;
    return true;
}

bool push_name(Evaluation& evaluation, const Step& step) {
    Operand& operand = evaluation.push(step.position);
    operand.value.type = reference;
    operand.name = step.name;
    operand.lookup = evaluation.replaying ? &step.lookup : nullptr;
    return true;
}

bool add(Evaluation& evaluation, const Step& step) {
    return combine<&calc_value_rec::real>(evaluation, step, real, std::plus());
}
bool subtract(Evaluation& evaluation, const Step& step) {
    return combine<&calc_value_rec::real>(evaluation, step, real, std::minus());
}
bool multiply(Evaluation& evaluation, const Step& step) {
    return combine<&calc_value_rec::real>(evaluation, step, real, std::multiplies());
}

bool divide(Evaluation& evaluation, const Step& step) {
    return binary(evaluation, step, real, [](calc_value_rec& left, const calc_value_rec& right) -> int {
        if (right.real == 0) return SM_DZERO;
        left.real /= right.real;
        return 0;
    });
}

bool power(Evaluation& evaluation, const Step& step) {
    return binary(evaluation, step, real, [](calc_value_rec& left, const calc_value_rec& right) -> int {
        const double base = left.real;
        const double exponent = right.real;
        if ((base < 0 && exponent != std::floor(exponent)) || (base == 0 && exponent <= 0)) return SM_EXPONENT;
        const std::optional<std::int32_t> whole = exact_integer(exponent);
        left.real = whole ? whole_power(base, *whole) : std::pow(base, exponent);
        return 0;
    });
}

bool plus(Evaluation& evaluation, const Step&) {
    return unary(evaluation, real, [](Operand& operand) { operand.is_signed = true; });
}
bool negate(Evaluation& evaluation, const Step&) {
    return unary(evaluation, real, [](Operand& operand) {
        operand.value.real = -operand.value.real;
        operand.is_signed = true;
    });
}

bool equal(Evaluation& evaluation, const Step& step) {
    return compare(evaluation, step, Comparison::equality, [](auto order) { return order == 0; });
}
bool not_equal(Evaluation& evaluation, const Step& step) {
    return compare(evaluation, step, Comparison::equality, [](auto order) { return order != 0; });
}
bool less(Evaluation& evaluation, const Step& step) {
    return compare(evaluation, step, Comparison::ordering, [](auto order) { return order < 0; });
}
bool less_or_equal(Evaluation& evaluation, const Step& step) {
    return compare(evaluation, step, Comparison::ordering, [](auto order) { return order <= 0; });
}
bool greater(Evaluation& evaluation, const Step& step) {
    return compare(evaluation, step, Comparison::ordering, [](auto order) { return order > 0; });
}
bool greater_or_equal(Evaluation& evaluation, const Step& step) {
    return compare(evaluation, step, Comparison::ordering, [](auto order) { return order >= 0; });
}

bool logical_or(Evaluation& evaluation, const Step& step) {
    return combine<&calc_value_rec::integer>(evaluation, step, logical, std::logical_or());
}
bool logical_and(Evaluation& evaluation, const Step& step) {
    return combine<&calc_value_rec::integer>(evaluation, step, logical, std::logical_and());
}
bool logical_not(Evaluation& evaluation, const Step&) {
    return unary(evaluation, logical, [](Operand& operand) { operand.value.integer = operand.value.integer == 0; });
}
bool bitwise_or(Evaluation& evaluation, const Step& step) {
    return combine<&calc_value_rec::integer>(evaluation, step, bit_pattern, std::bit_or());
}
bool bitwise_and(Evaluation& evaluation, const Step& step) {
    return combine<&calc_value_rec::integer>(evaluation, step, bit_pattern, std::bit_and());
}
bool complement(Evaluation& evaluation, const Step&) {
    return unary(evaluation, bit_pattern, [](Operand& operand) { operand.value.integer = ~operand.value.integer; });
}

bool concatenate(Evaluation& evaluation, const Step& step) {
    return binary(evaluation, step, string, [](calc_value_rec& left, const calc_value_rec& right) {
        left.text += right.text;
        left.amount_format.reset();
        return 0;
    });
}

bool join(Evaluation& evaluation, const Step&) {
    std::vector<Operand>& followers = evaluation.below_top().followers;
    std::vector<Operand> further = std::exchange(evaluation.top().followers, {});
    followers.push_back(std::move(evaluation.top()));
    std::ranges::move(further, std::back_inserter(followers));
    evaluation.pop();
    return true;
}

bool expand(Evaluation& evaluation, const Step&) {
    Operand& operand = evaluation.top();
    if (!evaluation.convert(operand, string)) return false;
    if (evaluation.check_only) return true;

    const std::string text = std::move(operand.value.text);
    std::string_view cursor = text;
    Evaluation inner(text, {});
    if (!inner.parse(cursor, ParseGoal::value) || !inner.read(inner.top())) {
        return evaluation.fail(inner.error().message, operand.position);
    }
    operand.value = std::move(inner.top().value);
    return trim(cursor).empty() || evaluation.fail(SM_OUTRANGE, operand.position);
}

}  // namespace calc_step
}  // namespace kov
