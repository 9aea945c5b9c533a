// Starting and shutting down the screen manager, in the order in which its areas depend on each other.
#pragma once

#include <string_view>

namespace kov {

// Holds the run-time's own screens and menus.
inline constexpr const char* system_library_name = "kovrun5.lib";

// Needs a terminal (rt_platform_hook). A failure is reported with the name of its setup variable and ends the program.
void rt_init_screen_manager(std::string_view path);
// Does nothing unless the screen manager runs, so that every way out of the program may call it.
void rt_shutdown_screen_manager();
bool rt_screen_manager_running();

// An area above the screen manager that starts and stops with it: `start` runs at each start-up once the property
// system is installed, `stop` at each shut-down before any screen closes. Added once; the first added starts first
// and stops last.
void rt_add_area_lifecycle(void (*start)(), void (*stop)());

// How an area above the screen manager hears of the shut-down. Actions run once, after the last screen has closed,
// the last one added first.
void rt_at_shutdown(void (*action)());

}  // namespace kov
