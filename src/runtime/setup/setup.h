// Setup variables. Later sources override earlier ones: the defaults, what the application passes in, the binary
// file SMVARS, the file SMSETUP, the environment and the INI file's presets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kov/system.h>

namespace kov {

namespace setup_variable {
inline constexpr std::string_view base_directory = "ZAVOZI";
inline constexpr std::string_view terminal = "SMTERM";
inline constexpr std::string_view binary_setup = "SMVARS";
inline constexpr std::string_view setup_file = "SMSETUP";
inline constexpr std::string_view path = "SMPATH";
inline constexpr std::string_view user = "SMUSER";
inline constexpr std::string_view libraries = "SMFLIBS";
inline constexpr std::string_view color_map = "SMCOLMAP";
inline constexpr std::string_view units = "SMUNITS";
inline constexpr std::string_view initial_kpl = "SMINITKPL";
inline constexpr std::string_view control_strings = "SMINICTRL";
inline constexpr std::string_view initial_names = "SMININAMES";
inline constexpr std::string_view dictionary = "SMDICNAME";
inline constexpr std::string_view messages = "SMMSGS";
inline constexpr std::string_view keys = "SMKEY";
inline constexpr std::string_view video = "SMVIDEO";
}  // namespace setup_variable

inline constexpr std::string_view system_message_file = "messages.bin";

enum SetupResult : int { setup_read = 0, setup_not_found = -1, setup_bad_value = -6 };

struct SetupOutcome {
    SetupResult result = setup_read;
    std::string_view variable;  // the one to blame for setup_bad_value
};

// Reads all sources afresh. `memory_setup` is what the application passes in: lines of NAME=value, or a binary setup
// file's image. setup_not_found (no setup file) is no failure; a file that is named but unusable is a bad value.
SetupOutcome cfg_read_setup(std::string_view memory_setup = {});
// On from the first read of the setup sources for the rest of the run.
inline bool cfg_setup_has_been_read = false;

// Every alternative of a variable that applies to the terminal, in order. Any name can be asked for, so the integer
// options are read this way too. Works before cfg_read_setup, from the environment and the presets.
std::vector<std::string> cfg_setup_values(std::string_view name);
// The first of them.
std::optional<std::string> cfg_setup_value(std::string_view name);
// Makes a variable unset until the setup is read again.
void cfg_clear_setup_value(std::string_view name);
// Forgets the variables that only start-up needs.
void cfg_release_startup_strings();

// The alternatives, separated by zero bytes and each of the form "(term|term;term)value" or "value", that apply.
std::vector<std::string> cfg_select_for_terminal(std::string_view value, std::string_view terminal);

// The variables that the INI file can preset, by row; row 9 is none.
inline constexpr std::string_view preset_variables[] = {setup_variable::base_directory,
                                                        setup_variable::terminal,
                                                        setup_variable::path,
                                                        setup_variable::binary_setup,
                                                        setup_variable::user,
                                                        setup_variable::libraries,
                                                        setup_variable::dictionary,
                                                        "SMRBHOST",
                                                        "SMRBPORT",
                                                        "",
                                                        "SMRBCONFIG",
                                                        "SMTPKIF"};
// False when the row is no preset.
bool cfg_set_preset(int row, std::string_view value);

// The base directory: the preset, else the environment's, else the program's own when it holds "config", else
// "\corvane".
std::string cfg_zavozi();
// Where the system library and the default message, key and video files are.
std::string cfg_config_directory();

// The application's own, else "kovl5w32.ini".
const std::string& cfg_ini_file_name();
void cfg_set_ini_file_name(std::string_view name);
// That file's path: a plain name is looked for in the current, the base and the config directory, and otherwise left
// to Windows.
std::string cfg_ini_file_path();
// A value of an INI file, by default the run-time's own.
std::string cfg_ini_get_string(std::string_view section, std::string_view key, std::string_view fallback = {},
                               std::string_view file = {});

// The current text of a slot of sm_soption; empty when it is unset. Valid until the slot changes.
const std::string& string_option(kov_string_option slot);
void set_string_option(kov_string_option slot, std::string_view text);

}  // namespace kov
