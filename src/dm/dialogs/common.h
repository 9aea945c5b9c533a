// What the connection dialogs share. Fields are those of the current screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kov/dm.h>

#include "runtime/format.h"

namespace kov {

// The argument of dm_handle_connect.
enum class DialogMode { none, connect, close_connection, import_to_repository, set_default_connection };
inline DialogMode dm_dialog_mode = DialogMode::none;

// 0, or why the screen could not be opened.
int dm_open_dialog(const char* screen);

std::string dm_field_text(const char* field, int occurrence = 0);
void dm_set_field_property(const char* field, int property, int value, int occurrence = 0);
void dm_set_choices(const char* field, const std::vector<std::string>& choices);

// Nothing unless a file is chosen. A name longer than 259 characters is refused, and the user told.
std::optional<std::string> dm_choose_file(const char* directory, const char* filter, const char* title, int flags = 0);

// A name that no connection has, such as "dm_odb0_conn".
std::string dm_propose_connection_name(std::string_view engine);

// As the value of a connection option.
std::string dm_quoted(std::string_view text);

template <typename... Arguments>
int dm_run(std::string_view format, const Arguments&... arguments) {
    return dm_dbms_noexp(format_text(format, arguments...).c_str());
}

}  // namespace kov
