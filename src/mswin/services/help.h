// The application's help file, shown by WinHelp or by the HTML help control.
#pragma once

#include <string_view>

namespace kov {

struct HelpRequest;

// Makes sm_mw_winhelp_hook the help hook and takes the file from the INI file, unless a help book is set already.
void mw_help_init();
void mw_help_set_file(std::string_view name);

// Whether a name is that of compiled HTML help, perhaps followed by a topic or a window.
bool mw_is_html_help(std::string_view name);

// Help on the current field, else on the current screen.
void mw_help_on_field();

// Opens the run-time's own documentation in the browser.
void mw_help_open_documentation(const HelpRequest& request);

}  // namespace kov
