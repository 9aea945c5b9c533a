#include "dm/status/variables.h"

#include <algorithm>
#include <array>

#include "fields/at_variables.h"
#include "kpl/variable.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

using enum DmVariable;

constexpr int number_length = 11;
constexpr int message_length = kpl_var_rec::max_length;
constexpr int cursor_name_length = 31;

struct Declaration {
    DmVariable variable;
    std::string_view name;
    int length;
    std::string_view initial_value{};
    int engine_rec::*occurrences = nullptr;  // null: one
};

constexpr Declaration declarations[] = {
    {temporary, "@dmtmp", 1},
    {engine_error_code, "@dmengerrcode", 13, "0", &engine_rec::error_occurrences},
    {engine_error_detail, "@dmengerrdesc", number_length, "-1", &engine_rec::error_occurrences},
    {engine_error_text, "@dmengerrmsg", message_length, "", &engine_rec::error_occurrences},
    {engine_return, "@dmengreturn", number_length, "0"},
    {engine_warning_code, "@dmengwarncode", number_length, "", &engine_rec::warning_occurrences},
    {engine_warning_text, "@dmengwarnmsg", message_length, "", &engine_rec::warning_occurrences},
    {return_code, "@dmretcode", number_length, "0"},
    {return_message, "@dmretmsg", message_length},
    {row_count, "@dmrowcount", number_length, "0"},
    {serial, "@dmserial", number_length, "0"},
    {warning_code, "@dmwarncode", number_length, "0"},
    {warning_message, "@dmwarnmsg", message_length},
    {error_sqlstate, "@dmerrsqlstate", DM_SQLSTATE_SIZE, dm_no_sqlstate, &engine_rec::error_sqlstate_occurrences},
    {warning_sqlstate, "@dmwarnsqlstate", DM_SQLSTATE_SIZE, dm_no_sqlstate, &engine_rec::warning_sqlstate_occurrences},
    {tm_initialized, "@sm_tm_initialized", 1, "0"},
    {tm_occurrence, "@tm_occ", 10, "0"},
    {tm_occurrence_type, "@tm_occ_type", 10, "0"},
    {tm_parent_occurrence, "@tm_pocc", 10, "0"},
    {tm_save_cursor, "@tm_save_cursor", cursor_name_length},
    {tm_select_cursor, "@tm_sel_cursor", cursor_name_length},
};

struct Values {
    std::array<std::string, dm_var_occurrences> texts;
    int registered_occurrences = 0;
};

Values& values_of(DmVariable variable) {
    return immortal<std::array<Values, std::size(declarations)>>()[static_cast<std::size_t>(variable)];
}

constexpr int first_occurrence = -1;  // the callers' way of writing 1

std::string* find_text(DmVariable variable, int occurrence) {
    if (occurrence == first_occurrence) occurrence = 1;
    if (occurrence < 1 || occurrence > dm_var_occurrences) return nullptr;
    return &values_of(variable).texts[static_cast<std::size_t>(occurrence) - 1];
}

void dm_var_refresh(DmVariable variable, kpl_var_rec* storage) {
    if (!storage) return dm_var_clear(variable);
    for (int occurrence = 1; occurrence <= storage->occurrences(); ++occurrence) {
        storage->set_text(occurrence, *find_text(variable, occurrence));
    }
}

void register_variable(const Declaration& declaration, int occurrences) {
    values_of(declaration.variable).registered_occurrences = occurrences;
    ref_register_at_variable(declaration.name, declaration.length, occurrences,
                             [&declaration](kpl_var_rec* storage) { dm_var_refresh(declaration.variable, storage); });
}

}  // namespace

bool dm_var_set_int(DmVariable variable, int occurrence, int value) {
    return dm_var_set_str(variable, occurrence, std::to_string(value));
}

bool dm_var_set_str(DmVariable variable, int occurrence, std::string_view text) {
    std::string* const kept = find_text(variable, occurrence);
    if (kept) *kept = text;
    return kept != nullptr;
}

int dm_var_get_int(DmVariable variable, int occurrence) {
    return leading_integer(dm_var_get_str(variable, occurrence));
}

std::string dm_var_get_str(DmVariable variable, int occurrence) {
    const std::string* const kept = find_text(variable, occurrence);
    return kept ? *kept : std::string();
}

void dm_var_clear(DmVariable variable) {
    for (std::string& text : values_of(variable).texts) text.clear();
}

void dm_var_clear_all() {
    for (const Declaration& declaration : declarations) dm_var_clear(declaration.variable);
}

DmVariableValues dm_var_values() {
    DmVariableValues values;
    for (const Declaration& declaration : declarations) values.push_back(values_of(declaration.variable).texts);
    return values;
}

void dm_var_put_back(const DmVariableValues& values) {
    for (std::size_t n = 0; n < values.size() && n < std::size(declarations); ++n) {
        values_of(declarations[n].variable).texts = values[n];
    }
}

void dm_var_install() {
    for (const Declaration& declaration : declarations) {
        dm_var_set_str(declaration.variable, 1, declaration.initial_value);
        if (!declaration.occurrences) register_variable(declaration, 1);
    }
}

void dm_var_fit_engine(const engine_rec& engine) {
    for (const Declaration& declaration : declarations) {
        if (!declaration.occurrences) continue;
        const int wanted = std::min(engine.*declaration.occurrences, dm_var_occurrences);
        if (wanted > values_of(declaration.variable).registered_occurrences) register_variable(declaration, wanted);
    }
}

void dm_var_reset_first() {
    for (const Declaration& declaration : declarations) {
        if (declaration.occurrences && !declaration.initial_value.empty()) {
            dm_var_set_str(declaration.variable, 1, declaration.initial_value);
        }
    }
}

}  // namespace kov
