// Where printed text goes, since the program has no console: into a window of its own or, while the screen manager is
// not running, into a message box.
#pragma once

#include <string>
#include <string_view>

namespace kov {

// The printer of sm_err_print. It only collects the text.
int mw_output_print(const char* text, int newline);
void mw_output_show_pending();
void mw_output_close();

// With every line end as CR LF.
std::string with_windows_line_ends(std::string_view text);

}  // namespace kov
