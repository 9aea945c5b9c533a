// Making a connection: "dmcheng" asks for the engine and a name; then the engine's own prompt, a file box or "dmconn"
// asks for the rest.
#pragma once

namespace kov {

// Without both names it opens "dmcheng", and the dialogue loop takes it from there. 0 unless it fails.
int dm_connect(const char* engine, const char* connection);

void dm_install_connect_dialogs();

}  // namespace kov
