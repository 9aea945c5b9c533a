#include "dm/status/bound_variables.h"

#include <algorithm>

#include "dm/data/targets.h"
#include "dm/engine.h"
#include "dm/status/diagnostics.h"
#include "dm/status/handlers.h"
#include "dm/status/variables.h"
#include "fields/put.h"
#include "fields/scanning.h"

namespace kov {
namespace {

constexpr std::size_t max_name_length = 30;

// The run-time's own questions reach none of them.
std::optional<reference_rec> resolve(const std::string& name) {
    return name.empty() || dm_asking_own_questions() ? std::nullopt : ref_resolve(name);
}

// The names are bound in turn; a variable for which none is left becomes unbound.
int bind_names(std::string_view text, std::initializer_list<BoundVariable*> variables, int* limit = nullptr) {
    for (BoundVariable* const variable : variables) variable->bind(ref_scan_word(text).substr(0, max_name_length));
    if (const BoundVariable& first = **variables.begin(); limit && first.is_bound()) {
        *limit = std::clamp(first.occurrences(), 1, dm_var_occurrences);
        dm_var_fit_engine(*dm_current_engine);
    }
    dm_status_clear();
    return 0;
}

}  // namespace

bool BoundVariable::resolves() const { return resolve(name_).has_value(); }

void BoundVariable::put(std::string_view text) const {
    if (const auto target = resolve(name_)) fld_put_ref(*target, text);
}

void BoundVariable::put(int occurrence, std::string_view text) const {
    std::optional<reference_rec> target = resolve(name_);
    if (!target) return;
    // A word-wrapped field holds one text, however many lines it has.
    if (target->is_word_wrapped() ? occurrence == 1 : ref_seek_occurrence(*target, occurrence))
        fld_put_ref(*target, text);
}

void BoundVariable::fill(std::string_view text) const {
    const int count = std::min(occurrences(), dm_var_occurrences);
    for (int occurrence = 1; occurrence <= count; ++occurrence) put(occurrence, text);
}

void BoundVariable::clear() const {
    if (const auto target = resolve(name_)) dm_clear_target(*target);
}

int BoundVariable::occurrences() const {
    const auto target = resolve(name_);
    return target ? ref_max_occurrences(*target) : 0;
}

BoundVariables& dm_bound_variables() { return immortal<BoundVariables>(); }

int dm_error_statement(std::string_view text) {
    BoundVariables& bound = dm_bound_variables();
    const int result =
        bind_names(text, {&bound.error_code, &bound.error_message}, &dm_current_engine->error_occurrences);
    if (dm_dbi4_compatible()) dm_continue_on_errors(bound.error_code.is_bound());
    return result;
}

int dm_warn_statement(std::string_view text) {
    BoundVariables& bound = dm_bound_variables();
    return bind_names(text, {&bound.warning_code, &bound.warning_message}, &dm_current_engine->warning_occurrences);
}

int dm_retvar_statement(std::string_view text) {
    return bind_names(text, {&dm_bound_variables().return_code, &dm_bound_variables().return_message});
}

int dm_return_statement(std::string_view text) { return bind_names(text, {&dm_bound_variables().return_value}); }
int dm_count_statement(std::string_view text) { return bind_names(text, {&dm_bound_variables().row_count}); }
int dm_serial_statement(std::string_view text) { return bind_names(text, {&dm_bound_variables().serial}); }

}  // namespace kov
