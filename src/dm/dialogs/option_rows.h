// The pair of arrays in which a dialog lists an engine's connection options and their values.
#pragma once

#include <optional>
#include <string>

namespace kov {

struct Connection;
struct Engine;

void dm_list_options(const Engine& engine, bool editable);
// Leaves out the password.
void dm_show_option_values(const Connection* connection);
// The options that have a value, as DECLARE CONNECTION takes them. Nothing, after a message, when one is wrong.
std::optional<std::string> dm_entered_options();

// Lets the user choose a file for the option that the cursor was last on, if that takes one.
void dm_browse_option();

void dm_install_option_rows();

}  // namespace kov
