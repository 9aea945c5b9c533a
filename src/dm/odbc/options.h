// The options of dm_set_driver_option and dm_set_connection_option. An unknown name or a bad value answers
// DM_DRIVER_FAILED and changes nothing.
#pragma once

#include <string_view>

#include <kov/dm_driver.h>

namespace kov::odbc {

int set_driver_option(engine_rec& engine, std::string_view name, int value);
int get_driver_option(const engine_rec& engine, std::string_view name, int& value);

// Of the engine's current connection.
int set_connection_option(engine_rec& engine, std::string_view name, int value);
int get_connection_option(const engine_rec& engine, std::string_view name, int& value);

}  // namespace kov::odbc
