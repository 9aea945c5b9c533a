// Lists such as `total, name(30), lines[10](80) = {"a", "b"}`.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include <kov/messages.h>

#include "fields/scanning.h"
#include "fields/text_edits.h"
#include "kpl/calc/numerals.h"
#include "kpl/language/cursor.h"
#include "kpl/run/handlers.h"
#include "kpl/run/prepared.h"
#include "objects/names.h"

namespace kov {
namespace {

constexpr std::int64_t max_variable_bytes = 0x0FFFFFFF;

// A size that is not given is 0.
struct Declarator {
    std::string_view name{};
    int length = 0;
    int second_size = 0;
    int occurrences = 0;
};

CalcError take_size(Execution& run, int& size) {
    const CalcError bad_size = run.error(SM_SYNTAX);
    calc_value_rec value;
    if (size != 0 || run.evaluate(value, CalcType::integer) || value.integer < 1) return bad_size;
    size = value.integer;
    return {};
}

CalcError kpl_parse_declaration(Execution& run, Declarator& declarator) {
    const std::size_t name_length = ref_name_length(run.text);
    if (name_length == 0) return run.error(SM_NONAME);
    declarator.name = run.text.substr(0, std::min(name_length, max_kpl_name_length));
    run.text.remove_prefix(name_length);

    for (;;) {
        const bool is_length = skip_character(run.text, '(');
        if (!is_length && !skip_character(run.text, '[')) return {};
        CalcError error = take_size(run, is_length ? declarator.length : declarator.occurrences);
        if (!error && is_length && skip_character(run.text, ',')) error = take_size(run, declarator.second_size);
        if (error) return error;
        if (!skip_character(run.text, is_length ? ')' : ']')) return run.error(SM_SYNTAX);
    }
}

CalcError take_initial_value(Execution& run, kpl_var_rec& variable, int occurrence) {
    calc_value_rec value;
    const CalcError error = run.evaluate(value, CalcType::string);
    if (!error) variable.set_text(occurrence, val_unjustify(value.text, false));  // blanks only
    return error;
}

CalcError take_initialiser(Execution& run, kpl_var_rec& variable) {
    if (!skip_character(run.text, '=')) return {};
    if (!skip_character(run.text, '{')) return take_initial_value(run, variable, 1);
    for (int occurrence = 1; !skip_character(run.text, '}'); ++occurrence) {
        if (run.text.empty() || occurrence > variable.occurrences()) return run.error(SM_FNUM);
        if (const CalcError error = take_initial_value(run, variable, occurrence)) return error;
        skip_character(run.text, ',');
    }
    return {};
}

CalcError kpl_declare_var(Execution& run, const Declarator& declarator, VariableScope& scope) {
    const int length = declarator.length != 0 ? declarator.length : kpl_var_rec::max_length;
    const int occurrences = std::max(declarator.occurrences, 1);
    if (length > kpl_var_rec::max_length) return {SM_BIGVAR, declarator.name.data()};
    if (std::int64_t{length} * occurrences > max_variable_bytes) return {SM_MALLOC, declarator.name.data()};

    kpl_var_rec& variable = run.frame.declare(scope, declarator.name, length, occurrences);
    // A global's name means it from now on, even to calls that its initial value makes.
    if (&scope == &global_variables()) ++name_meanings_changed;
    return take_initialiser(run, variable);
}

template <typename Action>
CalcError for_each_declarator(Execution& run, Action action) {
    while (!run.text.empty()) {
        Declarator declarator;
        if (const CalcError error = kpl_parse_declaration(run, declarator)) return error;
        if (const CalcError error = action(declarator)) return error;
        skip_character(run.text, ',');
    }
    return {};
}

CalcError declare_all(Execution& run, VariableScope& scope) {
    return for_each_declarator(run, [&](const Declarator& declarator) {
        if (declarator.second_size != 0) return CalcError{SM_SYNTAX, declarator.name.data()};
        return kpl_declare_var(run, declarator, scope);
    });
}

// A list of names alone needs no evaluation, so each run binds the same names.
std::shared_ptr<const PreparedStatement> read_plain_list(std::string_view text) {
    PreparedStatement list{.form = PreparedStatement::Form::parameter_names};
    if (text.find_first_of("([={") != std::string_view::npos) return std::make_shared<const PreparedStatement>();
    while (!text.empty()) {
        const std::size_t length = ref_name_length(text);
        if (length == 0) return std::make_shared<const PreparedStatement>();
        list.names.push_back(text.substr(0, std::min(length, max_kpl_name_length)));
        text.remove_prefix(length);
        skip_character(text, ',');
    }
    const std::unordered_set<std::string_view> distinct(list.names.begin(), list.names.end());
    list.distinct_names = distinct.size() == list.names.size();
    return std::make_shared<const PreparedStatement>(std::move(list));
}

// Gives the locals' shape after `list` has been declared into the locals of a frame that had none.
const LocalsShape* shape_after(const PreparedStatement& list, const LocalsShape* shape) {
    if (!shape) return nullptr;
    if (list.shape_before != shape) {
        list.shape_before = shape;
        for (const std::string_view name : list.names) shape = shape ? shape->with(name) : nullptr;
        list.shape_after = shape;
    }
    return list.shape_after;
}

// With `use_existing`, a name that has been declared receives its arguments as it is.
CalcError kpl_bind_params(Execution& run, bool use_existing) {
    kpl_frame_rec& frame = run.frame;
    std::span<const std::string> arguments = frame.arguments;
    const auto fill = [&](kpl_var_rec& variable, int first, int count) {
        for (int i = 0; i < count && !arguments.empty(); ++i, arguments = arguments.subspan(1)) {
            const std::size_t index = frame.arguments.size() - arguments.size();
            const bool is_number = index < frame.argument_numbers.size() && frame.argument_numbers[index].known;
            if (is_number && first + i == 1) {
                variable.set_first_integer(frame.argument_numbers[index].value);  // whose digits are the text
            } else if (argument_text_unwritten(frame.arguments, frame.argument_numbers, index)) {
                variable.set_text(first + i, IntegerText(frame.argument_numbers[index].value));
            } else {
                variable.set_text(first + i, arguments.front());
            }
        }
    };

    if (!use_existing && run.cache) {
        const kpl_statement_rec& statement = run.statement();
        if (!statement.prepared) statement.prepared = read_plain_list(run.text);
        const PreparedStatement& list = *statement.prepared;
        if (list.form == PreparedStatement::Form::parameter_names && list.distinct_names && frame.locals.size() == 0) {
            // What declaring them one by one does, with the stamps moved on once.
            run.text = {};
            for (const std::string_view name : list.names) {
                fill(frame.locals.add(name, kpl_var_rec::max_length, 1), 1, 1);
            }
            frame.locals_shape = shape_after(list, frame.locals_shape);
            frame.variables_stamp = ++kpl_frame_rec::last_stamp;
            return {};
        }
        if (list.form == PreparedStatement::Form::parameter_names) {
            run.text = {};
            for (const std::string_view name : list.names) {
                // What kpl_declare_var does for a name without sizes or initial value, which cannot fail.
                fill(frame.declare(frame.locals, name, kpl_var_rec::max_length, 1), 1, 1);
            }
            return {};
        }
    }

    return for_each_declarator(run, [&](const Declarator& declarator) {
        const std::string_view name = declarator.name;
        kpl_var_rec* variable = frame.is_module_entry ? frame.find_variable(name) : frame.locals.find(name);
        if (!use_existing || !variable) {
            if (declarator.second_size != 0) return CalcError{SM_FNUM, name.data()};
            if (const CalcError error = kpl_declare_var(run, declarator, frame.locals)) return error;
            variable = frame.locals.find(name);
        } else if (declarator.occurrences != 0) {
            fill(*variable, declarator.occurrences, 1);
            return CalcError();
        }
        fill(*variable, 1, variable->occurrences());
        return CalcError();
    });
}

}  // namespace

namespace statement {

CalcError vars(Execution& run) {
    return declare_all(run, run.frame.is_module_entry ? run.frame.module_variables : run.frame.locals);
}
CalcError global(Execution& run) { return declare_all(run, global_variables()); }
CalcError parms(Execution& run) { return kpl_bind_params(run, true); }
CalcError value_parameters(Execution& run) { return kpl_bind_params(run, false); }

}  // namespace statement
}  // namespace kov
