#include "kovrun/ini_functions.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include <kov/system.h>

#include "runtime/memory.h"
#include "runtime/text.h"
#include "screen/dialogue/screen_manager.h"
#include "screen/messages/message_display.h"

namespace kov {
namespace {

constexpr const char* ini_file = "VxaLedgerCapture.ini";
constexpr const char* missing_value = "(ERROR)";
constexpr DWORD longest_value = 2048;

std::string read_value(const char* section, const char* key, const std::string& file) {
    char value[longest_value] = "";
    GetPrivateProfileStringA(section, key, missing_value, value, longest_value, file.c_str());
    return value;
}

const std::string& windows_directory() {
    static std::string directory;
    if (directory.empty()) {
        const char* configured = sm_getenv("windir");
        directory = configured ? configured : "C:\\WINDOWS";
        if (!configured) msg_show("Error: windir environment variable not defined. We will use C:\\Windows.");
    }
    return directory;
}

}  // namespace

const char* app_read_ini_value(const char* section, const char* key) {
    std::string value = read_value(section, key, windows_directory() + "/" + ini_file);
    if (value == missing_value) value = read_value(section, key, windows_directory() + "\\system32\\" + ini_file);
    return lent_text(value);
}

int app_write_ini_value(const char* section, const char* key, const char* value) {
    if (!sm_getenv("windir")) {
        msg_show("Error: windir environment variable not defined. Please define it and start again.");
        rt_shutdown_screen_manager();
        std::exit(EXIT_FAILURE);
    }
    return WritePrivateProfileStringA(section, key, value, ini_file);
}

int app_show_help(const char* context) {
    const std::string help_file = read_value("Corvane Help", "HelpFile", ini_file);
    if (help_file.empty() || help_file == missing_value) {
        msg_show("Couldn't get HelpFile from ini file");
        return 0;
    }
    const int number = leading_integer(text_view(context));
    WinHelpA(GetFocus(), help_file.c_str(), number != 0 ? HELP_CONTEXT : HELP_CONTENTS, static_cast<ULONG_PTR>(number));
    return 0;
}

}  // namespace kov
