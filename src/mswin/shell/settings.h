// What the INI file says about the process and about the presentation interface.
#pragma once

#include <string>
#include <string_view>

#include "px/opcodes.h"

namespace kov {

// Names the application, and its INI file, after `name`.
void mw_set_names(std::string_view name);

// Takes "-ini NAME" out of the arguments and sets the names from it, or else from the program's name, provided that
// such an INI file is given by an absolute path or lies in the Windows directory.
void mw_find_ini_file(ProgramArguments& arguments);

// The setup presets, the frame's title, the look, and the "Environment" section.
void mw_read_options();

// Each name between two percent signs gives way to its environment variable, and "%%" to one percent sign.
std::string mw_expand_environment(std::string_view text);

// Adds the opcodes by which the interface reads its settings and aliases.
void mw_install_settings();

}  // namespace kov
