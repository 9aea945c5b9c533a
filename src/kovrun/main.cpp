// The program's entry.
#include <windows.h>

#include <cstdlib>
#include <string>

#include <kov/dialogue.h>
#include <kov/mswin.h>

#include "kovrun/startup.h"
#include "runtime/run_mode.h"
#include "runtime/setup/setup.h"

namespace kov {
namespace {

std::string first_screen(int argc, char** argv) {
    const std::string& configured = string_option(SO_FIRST_SCREEN);
    return configured.empty() && argc > 1 ? argv[1] : configured;
}

int app_main(int argc, char** argv) {
    if (!app_start_interface(argc, argv)) return exit_code_failure;
    const bool started = app_init();
    if (started) {
        app_start_managers();
        const std::string screen = first_screen(argc, argv);
        sm_load_init_kpl();
        sm_jtop(screen.c_str());
    }
    app_shutdown();
    return started ? EXIT_SUCCESS : exit_code_failure;
}

}  // namespace
}  // namespace kov

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
    sm_mw_save_main_args(instance, previous, command_line, show);
    return kov::app_main(__argc, __argv);
}
