#include "kpl/calc/compiled_expression.h"

#include <kov/install.h>

#include "fields/numbers.h"
#include "kpl/calc/argument_texts.h"
#include "kpl/calc/evaluation.h"
#include "kpl/calc/function_calls.h"
#include "kpl/calc/numerals.h"
#include "kpl/calc/operators.h"
#include "objects/options.h"

namespace kov {
namespace {

// Deeper expressions run their steps. It keeps the frame that a recursion passes through small.
constexpr std::size_t max_depth = 8;

// An operand as the steps leave it, which they decide before the expression runs.
struct Shape {
    CalcType type;         // real, logical, or none for what "()" holds
    bool name = false;     // pushed by name and not read yet
    bool follows = false;  // an argument after a comma, joined to the operand before it
    bool has_followers = false;
};

// The first operand of the group on top, which holds it and the arguments that follow it.
std::size_t group_start(const std::vector<Shape>& shapes) {
    std::size_t start = shapes.size() - 1;
    while (start > 0 && shapes[start].follows) --start;
    return start;
}

bool is_plain(const Shape& shape) { return !shape.follows && !shape.has_followers; }

}  // namespace

struct CompiledExpression::Slot {
    enum class Kind : std::uint8_t {
        pushed,     // by its step, and not read yet
        real,       // `number`
        logical,    // `number`, 1 or 0
        result,     // a call's, the integer `number` as field text of its digits
        passed_on,  // a call's that is no plain integer, as the steps have it
    };

    Kind kind;
    bool follows;        // an argument after a comma, joined to the operand before it
    std::uint32_t step;  // that pushed the operand, or its leftmost part: its position, and what a name reads
    double number;
};

std::shared_ptr<const CompiledExpression> CompiledExpression::of(std::span<const Step> steps) {
    auto compiled = std::make_shared<CompiledExpression>();
    compiled->instructions_.reserve(steps.size());
    std::vector<Shape> shapes;
    shapes.reserve(max_depth + 1);
    bool calls = false;
    for (const Step& step : steps) {
        Instruction made{.code = Code::operate};
        if (step.action == calc_step::push_name) {
            made.code = Code::push_name;
            shapes.push_back({.type = CalcType::real, .name = true});
        } else if (step.action == calc_step::push_literal) {
            const calc_value_rec& literal = step.literal;
            if (literal.type == CalcType::none) {
                made.code = Code::push_empty;
            } else if (literal.type == CalcType::integer || literal.type == CalcType::real) {
                made = {.code = Code::push_number,
                        .real_literal = literal.type == CalcType::real,
                        .literal = literal.type == CalcType::real ? literal.real : literal.integer};
            } else {
                return nullptr;
            }
            shapes.push_back({.type = literal.type == CalcType::none ? CalcType::none : CalcType::real});
        } else if (step.action == calc_step::join) {
            if (shapes.size() < 2 || !is_plain(shapes.back()) || shapes.back().type != CalcType::real) return nullptr;
            shapes.back().follows = true;
            Shape& first = shapes[group_start(shapes)];
            if (first.type != CalcType::real) return nullptr;
            first.has_followers = true;
            made.code = Code::join;
        } else if (step.action == calc_step::call_or_substring) {
            if (shapes.size() < 2) return nullptr;
            const std::size_t start = group_start(shapes);
            const bool empty = shapes[start].type == CalcType::none;
            if (start == 0 || (empty && shapes[start].has_followers)) return nullptr;
            for (std::size_t i = start; i < shapes.size() && !empty; ++i) {
                if (shapes[i].type != CalcType::real) return nullptr;
            }
            Shape& callee = shapes[start - 1];
            if (!callee.name || !is_plain(callee)) return nullptr;
            made = {.code = Code::call, .taken = static_cast<std::uint8_t>(shapes.size() - start)};
            shapes.resize(start);
            callee = {.type = CalcType::real};
            calls = true;
        } else {
            const NumericShortcut::Operator* const taken = NumericShortcut::operator_of(step);
            if (!taken || shapes.size() < 2) return nullptr;
            const Shape& left = shapes.end()[-2];
            const Shape& right = shapes.back();
            if (!is_plain(left) || !is_plain(right) || left.type != taken->operands || right.type != taken->operands) {
                return nullptr;
            }
            made.operation = taken->operation;
            made.logical_result = taken->result == CalcType::logical;
            shapes.pop_back();
            shapes.back() = {.type = taken->result};
        }
        if (shapes.size() > max_depth) return nullptr;
        compiled->instructions_.push_back(made);
    }
    const bool one_value = shapes.size() == 1 && is_plain(shapes.front()) && !shapes.front().name;
    if (!calls || !one_value) return nullptr;
    // "n - 1", which most arguments are, in one.
    std::vector<Instruction>& made = compiled->instructions_;
    for (std::size_t i = 0; i + 2 < made.size(); ++i) {
        if (made[i].code == Code::push_name && made[i + 1].code == Code::push_number &&
            made[i + 2].code == Code::operate) {
            made[i].code = Code::name_with_number;
        }
    }
    compiled->steps_ = steps;
    return compiled;
}

CalcError CompiledExpression::run(calc_value_rec& value, CalcTypes wanted, const Source& source) const {
    wanted = value_types(wanted);
    Slot stack[max_depth];
    std::size_t depth = 0;
    for (std::size_t at = 0; at < instructions_.size(); ++at) {
        const Instruction& instruction = instructions_[at];
        switch (instruction.code) {
            case Code::push_number:
            case Code::push_name:
            case Code::push_empty:
                stack[depth++] = {.kind = Slot::Kind::pushed, .follows = false, .step = static_cast<std::uint32_t>(at)};
                break;
            case Code::name_with_number: {
                double number = 0;
                if (!read_variable(at, number)) return resume({stack, depth}, at, nullptr, value, wanted, source);
                const Instruction& operate = instructions_[at + 2];
                stack[depth++] = {
                    .kind = operate.logical_result ? Slot::Kind::logical : Slot::Kind::real,
                    .follows = false,
                    .step = static_cast<std::uint32_t>(at),
                    .number = NumericShortcut::apply(operate.operation, number, instructions_[at + 1].literal)};
                at += 2;
                break;
            }
            case Code::join: stack[depth - 1].follows = true; break;
            case Code::operate: {
                Slot& left = stack[depth - 2];
                double left_number = 0;
                double right_number = 0;
                // The steps read the right operand first.
                if (!read_number(stack[depth - 1], right_number) || !read_number(left, left_number)) {
                    return resume({stack, depth}, at, nullptr, value, wanted, source);
                }
                left = {.kind = instruction.logical_result ? Slot::Kind::logical : Slot::Kind::real,
                        .follows = false,
                        .step = left.step,
                        .number = NumericShortcut::apply(instruction.operation, left_number, right_number)};
                --depth;
                break;
            }
            case Code::call: {
                CalcError error;
                if (!call(stack, depth, at, error, value, wanted, source)) return error;
                break;
            }
        }
    }
    return finish(stack[0], value, wanted, source);
}

bool CompiledExpression::read_number(const Slot& slot, double& number) const {
    if (slot.kind != Slot::Kind::pushed) {
        number = slot.number;
        return true;
    }
    if (instructions_[slot.step].code != Code::push_number) return read_variable(slot.step, number);
    number = instructions_[slot.step].literal;
    return true;
}

bool CompiledExpression::read_variable(std::size_t at, double& number) const {
    // What the steps read for a name when only a number is wanted.
    const Step& step = steps_[at];
    const kpl_var_rec* const variable = step.lookup.find(step.name);
    std::int32_t whole = 0;
    if (!variable || variable->occurrences() != 1 || !variable->first_integer(whole)) return false;
    number = whole;
    return true;
}

bool CompiledExpression::add_argument(const Slot& slot, ArgumentTexts& arguments) const {
    std::int32_t whole = 0;
    switch (slot.kind) {
        case Slot::Kind::pushed: {
            const Instruction& pushed = instructions_[slot.step];
            if (pushed.code == Code::push_name) {
                // A name passes its text.
                const Step& step = steps_[slot.step];
                const kpl_var_rec* const variable = step.lookup.find(step.name);
                if (!variable || variable->occurrences() != 1) return false;
                arguments.add(variable->text(1));
                return true;
            }
            if (pushed.real_literal) return add_real_argument(pushed.literal, arguments);
            arguments.add(ArgumentNumber{.known = true, .value = static_cast<std::int32_t>(pushed.literal)});
            return true;
        }
        case Slot::Kind::real: return add_real_argument(slot.number, arguments);
        case Slot::Kind::logical:
        case Slot::Kind::result: whole = static_cast<std::int32_t>(slot.number); break;
        case Slot::Kind::passed_on: return false;
    }
    arguments.add(ArgumentNumber{.known = true, .value = whole});
    return true;
}

// A real passes as its digits when it has no fraction; its text is the steps' to write.
bool CompiledExpression::add_real_argument(double number, ArgumentTexts& arguments) {
    std::int32_t whole = 0;
    if (option(DECIMAL_PLACES) != natural_places || !exact_integer(number, whole)) return false;
    arguments.add(ArgumentNumber{.known = true, .value = whole});
    return true;
}

bool CompiledExpression::call(Slot* stack, std::size_t& depth, std::size_t at, CalcError& error, calc_value_rec& value,
                              CalcTypes wanted, const Source& source) const {
    const Instruction& instruction = instructions_[at];
    Slot* const first = stack + depth - instruction.taken;
    Slot& callee = first[-1];
    const Step& name_step = steps_[callee.step];
    const std::string_view name = name_step.name;
    const Step& step = steps_[at];
    const auto run_step = [&] {
        error = resume({stack, depth}, at, nullptr, value, wanted, source);
        return false;
    };
    CalledName& kept = step.called_name();
    const installed_function_rec* native = nullptr;
    const CalledName::Meaning meaning = meaning_of_called_name(name, &name_step.lookup, &kept, native);
    if (meaning != CalledName::Meaning::procedure) return run_step();

    bool passed = true;
    CallResult called = [&] {
        const Nesting nesting;  // as inside an evaluation
        ArgumentTexts arguments;
        const bool none = instructions_[first->step].code == Code::push_empty;
        for (const Slot* argument = first; argument != stack + depth && !none && passed; ++argument) {
            passed = add_argument(*argument, arguments);
        }
        return passed ? call_kpl_procedure(&kept.procedure, name, arguments) : CallResult();
    }();
    if (!passed) return run_step();
    if (!called) {
        error = {called.error, name_step.position};
        return false;
    }
    depth -= instruction.taken;
    const calc_value_rec& result = called.value;
    const bool whole = result.type == CalcType::integer || result.type == CalcType::logical;
    if (whole && result.integer >= -max_plain_integer && result.integer <= max_plain_integer) {
        // What pass_on makes of it.
        callee.kind = Slot::Kind::result;
        callee.number = result.integer;
        return true;
    }
    callee.kind = Slot::Kind::passed_on;
    pass_on(called.value);
    error = resume({stack, depth}, at + 1, &called.value, value, wanted, source);
    return false;
}

CalcError CompiledExpression::finish(const Slot& slot, calc_value_rec& value, CalcTypes wanted,
                                     const Source& source) const {
    std::int32_t whole = 0;
    switch (slot.kind) {
        case Slot::Kind::real:
            if (wanted.has(CalcType::real)) {
                value.become_number(CalcType::real, 0, slot.number);
                return {};
            }
            if (wanted.has(CalcType::integer) && exact_integer(slot.number, whole)) {
                value.become_number(CalcType::integer, whole, 0);
                return {};
            }
            break;
        case Slot::Kind::logical:
            if (wanted.has(CalcType::logical)) {
                value = {.type = CalcType::logical, .integer = slot.number != 0};
                return {};
            }
            break;
        case Slot::Kind::result:
            if (wanted.has(CalcType::integer)) {
                value.become_number(CalcType::integer, static_cast<std::int32_t>(slot.number), 0);
                return {};
            }
            if (wanted.has(CalcType::real)) {
                value.become_number(CalcType::real, 0, slot.number);
                return {};
            }
            break;
        default: break;
    }
    return resume({&slot, 1}, steps_.size(), nullptr, value, wanted, source);
}

CalcError CompiledExpression::resume(std::span<const Slot> stack, std::size_t at, calc_value_rec* result,
                                     calc_value_rec& value, CalcTypes wanted, const Source& source) const {
    Evaluation evaluation(source.text, source.place, source.cache);
    evaluation.replaying = true;
    for (const Slot& slot : stack) {
        const Step& step = steps_[slot.step];
        if (slot.kind == Slot::Kind::pushed) {
            step.action(evaluation, step);
        } else {
            calc_value_rec& made = evaluation.push(step.position).value;
            switch (slot.kind) {
                case Slot::Kind::real: made = calc_value_rec::of_real(slot.number); break;
                case Slot::Kind::logical: made = {.type = CalcType::logical, .integer = slot.number != 0}; break;
                case Slot::Kind::result: made.become_digits_of(static_cast<std::int32_t>(slot.number)); break;
                default: made = std::move(*result); break;
            }
        }
        if (slot.follows) {
            Operand follower = std::move(evaluation.top());
            evaluation.pop();
            evaluation.top().followers.push_back(std::move(follower));
        }
    }
    for (; at < steps_.size(); ++at) {
        if (!steps_[at].action(evaluation, steps_[at])) return evaluation.error();
    }
    return finish_value(evaluation, value, wanted);
}

}  // namespace kov
