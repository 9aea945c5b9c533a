#include "kovrun/system_functions.h"

#include <windows.h>

#include <shellapi.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string>

#include <kov/fields.h>
#include <kov/system.h>

#include "dm/odbc/driver_manager.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/messages/message_display.h"

namespace kov {
namespace {

constexpr SQLSMALLINT longest_source_name = 30;
constexpr SQLSMALLINT longest_source_description = 300;

RECT client_area(int window) {
    RECT area{};
    GetClientRect(static_cast<HWND>(LongToHandle(window)), &area);
    return area;
}

}  // namespace

const char* app_find_executable(const char* document) {
    char program[MAX_PATH] = "";
    FindExecutableA(document ? document : "", nullptr, program);
    return lent_text(program);
}

const char* app_program_path() {
    char path[MAX_PATH + 1] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return scratch_text(path);
}

const char* app_environment_value(const char* name) {
    return scratch_text(text_view(name ? sm_getenv(name) : nullptr));
}

int app_list_data_sources(const char* prefix, const char* target) {
    SQLHENV environment = SQL_NULL_HENV;
    if (odbc::load_driver_manager() != 0 || !SQL_SUCCEEDED(SQLAllocEnv(&environment))) return 1;
    const ScopeExit free_environment([environment] { SQLFreeEnv(environment); });

    for (int occurrence = 0;;) {
        char name[longest_source_name + 1] = "";
        char description[longest_source_description + 1] = "";
        SQLSMALLINT length = 0;
        const SQLRETURN result =
            SQLDataSources(environment, SQL_FETCH_NEXT, reinterpret_cast<SQLCHAR*>(name), sizeof name, &length,
                           reinterpret_cast<SQLCHAR*>(description), sizeof description, &length);
        if (!SQL_SUCCEEDED(result)) return result == SQL_NO_DATA ? 0 : 1;
        if (std::string_view(description).starts_with(text_view(prefix))) sm_i_putfield(target, ++occurrence, name);
    }
}

int app_create_process(const char* command, const char* wait, const char* show) {
    std::string command_line(text_view(command));
    msg_show(command_line);

    const bool hidden = text_view(show) == "HIDE";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = hidden ? STARTF_USESHOWWINDOW : 0;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, hidden ? CREATE_NEW_CONSOLE : 0, nullptr,
                        nullptr, &startup, &process)) {
        const DWORD error = GetLastError();
        msg_show("rpt_CreateProcess failed. Please call support.");
        msg_show("System error " + std::to_string(error));
        return -1;
    }

    const ScopeExit release([&] {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    });
    if (text_view(wait) != "NOWAIT") WaitForSingleObject(process.hProcess, INFINITE);
    return 0;
}

int app_sleep(int milliseconds) {
    Sleep(static_cast<DWORD>(std::max(milliseconds, 0)));
    return 0;
}

double app_client_height(int window) { return client_area(window).bottom; }

double app_client_width(int window) { return client_area(window).right; }

}  // namespace kov
