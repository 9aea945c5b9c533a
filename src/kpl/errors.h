// Errors of the running KPL statement.
#pragma once

#include <string>
#include <string_view>

namespace kov {

// The text of a message with the module, procedure, line and statement that are running. `token`, when it is found in
// the statement, marks the position.
std::string kpl_error_text(int message, std::string_view token = {});

// Shows that text and ends the running procedure.
void kpl_report_error(int message, std::string_view token = {});

}  // namespace kov
