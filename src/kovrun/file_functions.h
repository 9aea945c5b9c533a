// Directories, for the application's KPL.
#pragma once

namespace kov {

// These write paths into the occurrences of `target`, from the first on, and return 0.

// The directory's text followed directly by each sub-folder's name, ".." among them.
int app_list_folders(const char* directory, const char* target);
// The files that are not hidden.
int app_list_files(const char* directory, const char* target);

// Creates every directory of a path whose parts are separated by '/'. Returns 0, or -1 after a message.
int app_make_directories(const char* path);

}  // namespace kov
