// An expression that calls KPL procedures with numbers, such as "fibonacci(n - 1) + fibonacci(n - 2)", run without
// operand records: the calls' integer results are taken as the numbers they are.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "kpl/calc/calc.h"
#include "kpl/calc/numeric_shortcut.h"

namespace kov {

struct Step;
class ArgumentTexts;

// Off, no expression gets a compiled form, as tests do to compare the two ways.
inline bool calc_compiles_expressions = true;

// It makes the same calls, in the same order and with the same arguments, as running the steps does, and gives the
// same value or error. Where it meets anything else (a name that stands for a field, an installed function, a result
// that is no plain integer, a variable that holds a text), the steps take over from where it stands, with the
// operands that they would have had there, so nothing that has run runs again.
class CompiledExpression {
public:
    // Null unless the steps call a procedure, and hold nothing but calls, numbers, names and the numeric
    // shortcut's operators. The steps, which a CalcCache keeps, must outlive the result and stay where they are.
    static std::shared_ptr<const CompiledExpression> of(std::span<const Step> steps);

    // What calc_eval_value was given for the text that the steps were taken from.
    struct Source {
        std::string_view text;  // from the start of the expression to the end of the whole text
        CalcPlace place{};
        CalcCache* cache = nullptr;
    };
    // Gives `value` what calc_eval_value gives for that text and `wanted`. The running frame must not be
    // suspended, nor too deep for an evaluation, nor running for the occurrence -1.
    CalcError run(calc_value_rec& value, CalcTypes wanted, const Source& source) const;

private:
    using Operation = NumericShortcut::Operation;

    // One for each step.
    enum class Code : std::uint8_t {
        push_number,       // a literal
        push_name,         // a name, not read yet
        push_empty,        // what "()" holds
        name_with_number,  // a name, a literal and the operator after them, run as one
        join,              // the argument after a comma
        call,
        operate,
    };
    struct Instruction {
        Code code;
        Operation operation = Operation::literal;  // of `operate`
        bool logical_result = false;               // of `operate`
        bool real_literal = false;                 // of `push_number`
        std::uint8_t taken = 0;                    // of `call`: the operands of its parenthesis
        double literal = 0;                        // of `push_number`
    };
    struct Slot;

    // The number that the steps would bring the operand to; false when they must read it.
    bool read_number(const Slot& slot, double& number) const;
    // The same for the name that the step at `at` pushes.
    bool read_variable(std::size_t at, double& number) const;
    // Adds the argument as the call's step would pass it; false when the step must.
    bool add_argument(const Slot& slot, ArgumentTexts& arguments) const;
    static bool add_real_argument(double number, ArgumentTexts& arguments);
    // The call at `at`, whose callee and the operands of its parenthesis are on top of the stack. The callee's slot
    // then holds the result. False when the expression has ended in `error`, or in `value` by running its steps.
    bool call(Slot* stack, std::size_t& depth, std::size_t at, CalcError& error, calc_value_rec& value,
              CalcTypes wanted, const Source& source) const;
    // Gives `value` the operand that the expression comes to.
    CalcError finish(const Slot& slot, calc_value_rec& value, CalcTypes wanted, const Source& source) const;
    // Runs the steps from `at` on the operands of the stack, the last one `result` when it stands for that. Apart,
    // like the steps' other rarer ways, so that the frame that a recursion passes through stays small.
    [[gnu::noinline]] CalcError resume(std::span<const Slot> stack, std::size_t at, calc_value_rec* result,
                                       calc_value_rec& value, CalcTypes wanted, const Source& source) const;

    std::span<const Step> steps_;
    std::vector<Instruction> instructions_;
};

}  // namespace kov
