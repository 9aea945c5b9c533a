// The steps of the screen manager's start-up that need no higher area, in the order in which it takes them.
#pragma once

#include <string_view>

namespace kov {

// Names the setup variable that is at fault through the reporter, and ends the program with exit code 2.
[[noreturn]] void rt_fatal_startup_error(int code, std::string_view variable);

// Keeps `path` as the start-up path list and reads the setup variables; a bad one is fatal.
void rt_read_startup_setup(std::string_view path, std::string_view memory_setup = {});
// Sets SO_PATH and opens the libraries of SMFLIBS. 0, or the last failure's code minus 2.
int rt_open_startup_libraries();
// Fills the slots of sm_soption from their setup variables.
void rt_fill_string_options();

// Each of these is fatal when its file is missing or damaged.
void rt_load_message_classes();
void rt_load_video_file();
void rt_load_key_file();

}  // namespace kov
