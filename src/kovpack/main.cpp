#include <cstdio>
#include <vector>

#include "kovpack/command_line.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const kov::pack::Outcome outcome = kov::pack::run_command_line(arguments);
    std::fputs(outcome.output.c_str(), stdout);
    std::fputs(outcome.errors.c_str(), stderr);
    return outcome.exit_code;
}
