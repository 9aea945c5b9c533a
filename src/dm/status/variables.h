// The "@" variables in which the database and transaction managers report to the application.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <kov/dm_driver.h>

namespace kov {

enum class DmVariable {
    temporary,
    engine_error_code,
    engine_error_detail,
    engine_error_text,
    engine_return,
    engine_warning_code,
    engine_warning_text,
    return_code,
    return_message,
    row_count,
    serial,
    warning_code,
    warning_message,
    error_sqlstate,
    warning_sqlstate,
    tm_initialized,
    tm_occurrence,
    tm_occurrence_type,
    tm_parent_occurrence,
    tm_save_cursor,
    tm_select_cursor,
};

inline constexpr int dm_var_occurrences = 20;
inline constexpr std::string_view dm_no_sqlstate = "00000";

// Occurrences count from 1, and -1 stands for 1. Writing one that does not exist answers false; reading it gives
// nothing.
bool dm_var_set_int(DmVariable variable, int occurrence, int value);
bool dm_var_set_str(DmVariable variable, int occurrence, std::string_view text);
int dm_var_get_int(DmVariable variable, int occurrence = 1);
std::string dm_var_get_str(DmVariable variable, int occurrence = 1);
void dm_var_clear(DmVariable variable);
void dm_var_clear_all();

// The values of every variable, as they stand; and putting them back, around a statement of the system's own that
// must leave what the application's last statement reported.
using DmVariableValues = std::vector<std::array<std::string, dm_var_occurrences>>;
DmVariableValues dm_var_values();
void dm_var_put_back(const DmVariableValues& values);

// Registers the variables of one occurrence, and gives all their first values.
void dm_var_install();
// Registers those that have an occurrence for each error or warning, where the engine needs more than they have.
void dm_var_fit_engine(const engine_rec& engine);
// The first occurrence of the error code, the detail and the SQLSTATEs says "no error".
void dm_var_reset_first();

}  // namespace kov
