#pragma once

#include <string_view>

namespace kov {

// Runs the editor named by SMEDITOR on a file and waits for it. Returns 0, or KOV_FIO_NO_EDITOR.
int edit_file(std::string_view path);

}  // namespace kov
