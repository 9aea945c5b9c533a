// The inside of calc. There is no syntax tree: the parser turns a text into steps on a stack of operands and runs each
// step at once, because what follows can depend on its outcome. Where nothing did, the steps are kept in a cache and
// are all that runs the next time. Every function here that returns bool has recorded an error when it is false.
#pragma once

#include <cstdint>
#include <forward_list>
#include <optional>
#include <string_view>
#include <vector>

#include "kpl/calc/calc.h"
#include "kpl/calc/numerals.h"
#include "kpl/calc/numeric_shortcut.h"
#include "kpl/functions/registry.h"
#include "kpl/run/called_name.h"
#include "kpl/run/frame.h"
#include "kpl/run/nesting.h"

namespace kov {

struct reference_rec;

// What calc_convert does for the arithmetic's own conversions, which are most of them: an integer, or field text of
// its digits, to a real, and a real without a fraction to an integer. False, changing nothing, for any other.
inline bool convert_number(calc_value_rec& value, CalcTypes wanted) {
    if (wanted == CalcType::real) {
        const bool whole =
            value.type == CalcType::integer || (value.type == CalcType::field_text && value.digits_of_integer);
        if (!whole) return false;
        value.real = value.integer;
        value.type = CalcType::real;
        value.digits_of_integer = false;
        return true;
    }
    std::int32_t integer = 0;
    const bool real = value.type == CalcType::real;
    if (wanted != CalcType::integer || !real || !exact_integer(value.real, integer)) return false;
    value.integer = integer;
    value.type = CalcType::integer;
    return true;
}

struct Operand {
    explicit Operand(const char* where) : position(where) {}

    bool is_reference() const { return value.type == CalcType::reference; }
    // An empty argument or subscript, or the missing end of a range.
    bool is_empty() const { return value.type == CalcType::none; }
    bool is_plain_name() const { return is_reference() && !value.reference; }

    // The record of a reference, which for a plain name is made on first use.
    calc_ref_rec& record();
    // The local or module variable that a plain name stands for, or null.
    kpl_var_rec* variable() const;

    calc_value_rec value;
    const char* position;
    std::string_view name{};  // while it is a plain name
    VariableLookup* lookup = nullptr;
    bool is_signed = false;
    bool shape_varies = false;         // name(...) is a substring on one run and a call on another
    std::vector<Operand> followers{};  // the further arguments of its parenthesis, or the end of its range
};

class Evaluation;
struct Step;
using StepAction = bool (*)(Evaluation& evaluation, const Step& step);

struct Step {
    StepAction action = nullptr;
    const char* position = nullptr;
    std::string_view name{};
    calc_value_rec literal{};
    mutable VariableLookup lookup{};

    // What the name of a call stands for, kept from one run of the step to the next; made at its first use.
    CalledName& called_name() const { return called ? *called : first_called_name(); }
    CalledName& first_called_name() const;
    mutable std::unique_ptr<CalledName> called{};
};

// The steps of the expressions of one text, which must outlive the cache and stay where it is.
class CalcCache {
public:
    struct Program {
        const char* start = nullptr;
        const char* end = nullptr;
        char decimal_character = 0;  // it decides where a number ends
        std::optional<NumericShortcut> shortcut{};
        std::vector<Step> steps{};
    };

    const Program* find(const char* start, char decimal_character) const {
        for (const Program& program : programs_) {
            if (program.start == start && program.decimal_character == decimal_character) return &program;
        }
        return nullptr;
    }
    void add(Program program) {
        if (!find(program.start, program.decimal_character)) programs_.push_front(std::move(program));
    }

private:
    std::forward_list<Program> programs_;
};

enum class ParseGoal {
    value,      // ends at a top-level comma, semicolon or closing bracket
    reference,  // also ends at any top-level operator
};

// One call of an entry point.
class Evaluation {
public:
    Evaluation(std::string_view whole_text, CalcPlace where, CalcCache* cache = nullptr);
    Evaluation(const Evaluation&) = delete;
    Evaluation& operator=(const Evaluation&) = delete;
    ~Evaluation() { stack_.clear(); }

    // Leaves the expression at the cursor on the stack, as one operand that may not have been read yet.
    bool parse(std::string_view& cursor, ParseGoal goal, Flags<CalcOption> options = {});

    // Reads a reference, and leaves any other operand alone.
    bool read(Operand& operand) { return !operand.is_reference() || read_reference(operand); }
    // Reads a reference unless one is wanted, and brings the value to one of the wanted types.
    bool convert(Operand& operand, CalcTypes wanted) {
        if (wanted.has(operand.value.type)) return true;
        return (!check_only && convert_number(operand.value, wanted)) || convert_other(operand, wanted);
    }
    bool resolve(Operand& operand, reference_rec& target);

    // Keeps the first error. Always false.
    bool fail(int message, const char* position);
    CalcError error() const { return error_; }

    // A push invalidates references to operands.
    Operand& push(const char* position) { return stack_.emplace_back(position); }
    Operand& top() { return stack_.back(); }
    Operand& below_top() { return stack_[stack_.size() - 2]; }
    void pop() { stack_.pop_back(); }
    std::size_t depth() const { return stack_.size(); }

    const std::string_view text;
    const CalcPlace place;
    bool check_only = false;  // nothing is read, called or computed
    // A check has met a name with arguments, which is a call or a substring as the name stands for when it runs. What
    // follows may be read otherwise then.
    bool shape_unknown = false;
    bool replaying = false;  // the steps come from the cache, so they outlive their operands

private:
    bool read_reference(Operand& operand);
    bool convert_other(Operand& operand, CalcTypes wanted);
    // Takes a variable that holds an integer as that integer, when only a number is wanted. False otherwise.
    bool read_integer_variable(Operand& operand, CalcTypes wanted);

    Nesting nesting_;
    CalcCache* cache_;
    std::vector<Operand>& stack_;
    CalcError error_;
};

// The types that calc_eval_value brings its value to, for the types asked for.
inline CalcTypes value_types(CalcTypes wanted) {
    if (wanted.empty() || wanted.has(CalcType::field_text)) wanted.set(any_scalar);
    return wanted;
}
// What calc_eval_value makes of the operand on top of the stack once the expression has run: the value as one of
// the `wanted` types, which value_types gave.
CalcError finish_value(Evaluation& evaluation, calc_value_rec& value, CalcTypes wanted);

// Brings a value that is not a reference to one of the wanted types. Returns 0 or a message number.
int calc_convert(calc_value_rec& value, CalcTypes wanted);

// Writes the text of field text that keeps the digits of an integer unwritten, which then no longer says so.
void calc_write_digits(calc_value_rec& value);

}  // namespace kov
