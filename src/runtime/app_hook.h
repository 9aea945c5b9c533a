// The application's own hook, through which the run-time asks it for what only it knows.
#pragma once

namespace kov {

enum class AppRequest : int { ini_file_name = 1, web_control_key = 2, java_natives = 3 };

// 0 answers success. For ini_file_name, `data` is a const char** to fill.
inline int (*app_hook)(AppRequest request, int argument, void* data) = nullptr;

}  // namespace kov
