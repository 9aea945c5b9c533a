// The application's own INI file, in the Windows directory.
#pragma once

namespace kov {

// The value, of at most 2047 characters, from the Windows directory's copy or else that in system32; "(ERROR)" when
// neither has the key.
const char* app_read_ini_value(const char* section, const char* key);
// Non-zero on success. Ends the program when the environment does not name the Windows directory.
int app_write_ini_value(const char* section, const char* key, const char* value);

// Opens the help file that the INI file names, at a context number or, for 0, at its contents. Returns 0.
int app_show_help(const char* context);

}  // namespace kov
