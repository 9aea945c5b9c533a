#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kpl/calc/value.h"
#include "kpl/run/frame.h"

namespace kov {

struct Step;

// A quicker way through an expression that only counts and compares, which is what loops spend their time on. It has
// no effects, so whenever it meets anything but a variable with a plain integer it gives up, and the steps are run.
class NumericShortcut {
public:
    enum class Operation : std::uint8_t {
        literal,
        variable,
        add,
        subtract,
        multiply,
        equal,
        not_equal,
        less,
        less_or_equal,
        greater,
        greater_or_equal,
        logical_and,
        logical_or,
    };

    // Nothing when the steps do more than that.
    static std::optional<NumericShortcut> of(std::span<const Step> steps);

    // Gives `result` the real or logical that the steps would. False, leaving it alone, when it gives up.
    bool run(calc_value_rec& result) const;
    // The same as a number: the real, or 1 or 0 for a logical, with the variables of the frame that is running.
    bool run(double& result) const { return run(running_frame(), result); }
    // The same with those of `frame`, which is running and not suspended; null for none. It is what a loop's
    // conditions spend their time on.
    [[gnu::always_inline]] bool run(kpl_frame_rec* frame, double& result) const {
        if (!variable_with_literal_ || !frame) return run_instructions(frame, result);
        const Instruction& name = instructions_.front();
        const kpl_var_rec* const found = name.lookup.find(*frame, name.name);
        std::int32_t number = 0;
        if (!found || found->occurrences() != 1 || !found->first_integer(number)) return false;
        result = apply(instructions_.back().operation, number, instructions_[1].literal);
        return true;
    }
    // CalcType::real or CalcType::logical.
    CalcType result_type() const { return result_type_; }

    // An operator's step that the shortcut takes: both operands are of one type, real or logical, which is also
    // what the steps would have brought them to. A logical is 1 or 0.
    struct Operator {
        Operation operation;
        CalcType operands;
        CalcType result;
    };
    // Null for a step of any other kind.
    static const Operator* operator_of(const Step& step);

    // What the steps of that operator give for two numbers.
    static double apply(Operation operation, double left, double right) {
        switch (operation) {
            case Operation::add: return left + right;
            case Operation::subtract: return left - right;
            case Operation::multiply: return left * right;
            case Operation::equal: return left == right;
            case Operation::not_equal: return left != right;
            case Operation::less: return left < right;
            case Operation::less_or_equal: return left <= right;
            case Operation::greater: return left > right;
            case Operation::greater_or_equal: return left >= right;
            case Operation::logical_and: return left != 0 && right != 0;
            default: return left != 0 || right != 0;
        }
    }

private:
    struct Instruction {
        Operation operation;
        double literal = 0;
        std::string_view name{};
        mutable VariableLookup lookup{};
    };

    bool run_instructions(kpl_frame_rec* frame, double& result) const;

    std::vector<Instruction> instructions_;
    CalcType result_type_ = CalcType::none;
    bool variable_with_literal_ = false;  // such as "i <= 100" or "n - 1", which most are
};

}  // namespace kov
