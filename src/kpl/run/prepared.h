// What a statement's text comes to once it has run: a numeric test, or a number stored into a variable, that runs
// without the general evaluation. Whenever the quick way meets something that it does not cover, the statement runs
// the general way, which reports what is wrong as it always has.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "fields/numbers.h"
#include "kpl/calc/compiled_expression.h"
#include "kpl/calc/numerals.h"
#include "kpl/calc/numeric_shortcut.h"
#include "kpl/run/execution.h"
#include "kpl/run/frame.h"
#include "kpl/run/nesting.h"
#include "objects/options.h"
#include "runtime/messages.h"

namespace kov {

struct PreparedStatement {
    enum class Form : std::uint8_t {
        general,          // no quicker way
        test,             // the condition of an if, an else if or a while
        assignment,       // "name = expression" into a variable of one occurrence
        parameter_names,  // a list of value parameters without sizes
        variable_value,   // the value of one variable, such as "return n"
        expression,       // an expression that calls procedures, such as "return f(n - 1) + f(n - 2)"
    };

    Form form = Form::general;
    char decimal_character = 0;  // that the expressions were read with
    const NumericShortcut* value = nullptr;
    std::shared_ptr<const CompiledExpression> expression{};
    std::string_view target{};  // of an assignment, or the variable whose value it is
    mutable VariableLookup target_lookup{};
    std::vector<std::string_view> names{};  // of the parameters
    bool distinct_names = false;
    // The locals' shape after binding the parameters in a frame that had none, beside the shape it had then.
    mutable const LocalsShape* shape_before = nullptr;
    mutable const LocalsShape* shape_after = nullptr;
};

// Learns the statement's quick way from its first run, which has just succeeded in the general way.
void prepare_test(const Execution& run, const char* start);
void prepare_assignment(const Execution& run);

void prepare_variable_value(const Execution& run, const char* start);

// The statement's prepared form of that kind, when the decimal character is still the one it was read with.
inline const PreparedStatement* prepared_form(Execution& run, const kpl_statement_rec& statement,
                                              PreparedStatement::Form form) {
    const PreparedStatement* const prepared = statement.prepared.get();
    if (!prepared || prepared->form != form) return nullptr;
    if (run.decimal_character == 0) run.decimal_character = rt_decimal_char();
    return prepared->decimal_character == run.decimal_character ? prepared : nullptr;
}

// Whether the frame's statements may take their prepared forms at all; the general way reports these.
inline bool takes_prepared_forms(const Execution& run) {
    return run.place().occurrence != -1 && Nesting::depth() < Nesting::limit;
}

// The prepared form of the statement that is running, when it may take it now.
inline const PreparedStatement* usable_prepared_form(Execution& run, PreparedStatement::Form form) {
    if (!run.cache || run.frame.suspended || !takes_prepared_forms(run)) return nullptr;
    return prepared_form(run, run.statement(), form);
}
// The same of any kind.
inline const PreparedStatement* usable_prepared_form(Execution& run) {
    const PreparedStatement* const prepared = run.statement().prepared.get();
    return prepared ? usable_prepared_form(run, prepared->form) : nullptr;
}

// These are false when the statement must run the general way. They take a prepared form that is usable now.
[[gnu::always_inline]] inline bool run_test(Execution& run, const PreparedStatement* prepared, bool& holds) {
    double result = 0;
    if (!prepared || !prepared->value->run(&run.frame, result)) return false;
    holds = result != 0;
    return true;
}
[[gnu::always_inline]] inline bool run_assignment(Execution& run, const PreparedStatement* prepared) {
    if (!prepared || prepared->value->result_type() != CalcType::real) return false;
    kpl_var_rec* const variable = prepared->target_lookup.find(run.frame, prepared->target);
    if (!variable || variable->occurrences() != 1 || option(DECIMAL_PLACES) != natural_places) return false;
    double result = 0;
    std::int32_t whole = 0;
    if (!prepared->value->run(&run.frame, result) || !exact_integer(result, whole)) return false;
    variable->set_first_integer(whole);  // which writes what storing the real would write
    return true;
}

// The same for the statement that is running.
inline bool run_prepared_test(Execution& run, bool& holds) {
    if (!run_test(run, usable_prepared_form(run, PreparedStatement::Form::test), holds)) return false;
    run.quick = true;
    return true;
}
inline bool run_prepared_assignment(Execution& run) {
    if (!run_assignment(run, usable_prepared_form(run, PreparedStatement::Form::assignment))) return false;
    run.quick = true;
    return true;
}
// These take the prepared form of the statement that is running, which usable_prepared_form gave for any kind.
// Gives `value` the integer or real that the variable holds when that is the type asked for.
bool run_prepared_variable_value(Execution& run, const PreparedStatement* prepared, calc_value_rec& value);
// Gives `value` what the statement's expression, which is all of its text, gives as one of the `wanted` types, and
// `error` what evaluating it reports. False, doing nothing, when it must be evaluated the general way.
inline bool run_prepared_expression(Execution& run, const PreparedStatement* prepared, calc_value_rec& value,
                                    CalcTypes wanted, CalcError& error) {
    if (!prepared || prepared->form != PreparedStatement::Form::expression) return false;
    error = prepared->expression->run(value, wanted, {.text = run.text, .place = run.place(), .cache = run.cache});
    return true;
}

}  // namespace kov
