#pragma once

#include <span>
#include <string>

namespace kov::pack {

struct Outcome {
    int exit_code = 0;
    std::string output;
    std::string errors;
};

// Does what the packer's command line (without the program's name) asks.
Outcome run_command_line(std::span<const std::string> arguments);

}  // namespace kov::pack
