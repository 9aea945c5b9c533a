#include "runtime/platform_hook.h"

#include <algorithm>
#include <limits>

#include "runtime/boundary.h"
#include "runtime/messages.h"
#include "runtime/os.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {

uint32_t rt_tick_count() { return rt_clock_hook ? rt_clock_hook() : os::tick_count(); }

void rt_sleep(int tenths) {
    constexpr int milliseconds_per_tenth = 100;
    int milliseconds =
        std::clamp(tenths, 0, std::numeric_limits<int>::max() / milliseconds_per_tenth) * milliseconds_per_tenth;
    if (rt_platform_hook) {
        platform_request(PlatformRequest::sleep, 0, &milliseconds);
    } else {
        os::sleep(milliseconds);
    }
}

CommandRun rt_run_command(std::string_view command) {
    if (!rt_platform_hook) return {};
    std::string terminated(command);
    os::set_last_error(0);
    const int code = platform_request(PlatformRequest::run_command, 0, terminated.data());
    return {.started = code != command_not_started || os::last_error() == 0, .exit_code = code};
}

int rt_system_command(std::string_view command) { return rt_run_command(command).exit_code; }

std::string command_for_file(std::string_view command, std::string_view file_name) {
    const bool quoted_in_command = command.find("\"%s\"") != std::string_view::npos;
    const bool needs_quotes = file_name.find_first_of(" \t&|<>^(),;=") != std::string_view::npos && !quoted_in_command;
    const std::string name = needs_quotes ? format_text("\"%s\"", file_name) : std::string(file_name);
    if (command.find("%s") != std::string_view::npos) return replace_all(command, "%s", name);
    return format_text("%s %s", command, name);
}

bool rt_local_print(std::string_view text) {
    const std::string& command = string_option(SO_LPRINT);
    if (command.empty()) {
        report(Report::plain, msg_format(SM_LPRINT, text));
        return true;
    }
    return rt_run_command(command_for_file(command, text)).started;
}

}  // namespace kov

int sm_launch(const char* command) try { return command && kov::os::launch(command) ? 0 : -1; }
KOV_BOUNDARY(-1)
