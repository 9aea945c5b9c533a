// What a statement's text comes to once it has run: a numeric test, or a number stored into a variable, that runs
// without the general evaluation. Whenever the quick way meets something that it does not cover, the statement runs
// the general way, which reports what is wrong as it always has.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "kpl/calc/numeric_shortcut.h"
#include "kpl/run/frame.h"

namespace kov {

struct Execution;

struct PreparedStatement {
    enum class Form : std::uint8_t {
        general,          // no quicker way
        test,             // the condition of an if, an else if or a while
        assignment,       // "name = expression" into a variable of one occurrence
        parameter_names,  // a list of value parameters without sizes
        variable_value,   // the value of one variable, such as "return n"
    };

    Form form = Form::general;
    char decimal_character = 0;  // that the expressions were read with
    const NumericShortcut* value = nullptr;
    std::string_view target{};  // of an assignment, or the variable whose value it is
    mutable VariableLookup target_lookup{};
    std::vector<std::string_view> names{};  // of the parameters
};

// Learns the statement's quick way from its first run, which has just succeeded in the general way.
void prepare_test(const Execution& run, const char* start);
void prepare_assignment(const Execution& run);

void prepare_variable_value(const Execution& run, const char* start);

// False when the statement must run the general way.
bool run_prepared_test(Execution& run, bool& holds);
bool run_prepared_assignment(Execution& run);
// Gives `value` the integer or real that the variable holds when that is the type asked for.
bool run_prepared_variable_value(Execution& run, calc_value_rec& value);

}  // namespace kov
