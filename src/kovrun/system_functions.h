// What the application's KPL asks of Windows.
#pragma once

namespace kov {

// The program that opens a document; empty when there is none.
const char* app_find_executable(const char* document);
// The full path of this program.
const char* app_program_path();
// At most 255 characters; empty when the variable is not set.
const char* app_environment_value(const char* name);

// Writes the names of the ODBC data sources whose description begins with `prefix` into the occurrences of `target`.
// Returns 0, or 1 after an error.
int app_list_data_sources(const char* prefix, const char* target);

// Shows a command line and runs it, hidden when `show` is "HIDE", and to its end unless `wait` is "NOWAIT".
// Returns 0, or -1 after a message.
int app_create_process(const char* command, const char* wait, const char* show);
int app_sleep(int milliseconds);

// The size of a window's client area, in pixels; 0 for a bad handle.
double app_client_height(int window);
double app_client_width(int window);

}  // namespace kov
