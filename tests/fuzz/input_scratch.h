#pragma once

#include <stdlib.h>

#include <array>
#include <optional>
#include <string>

#include "support/scratch_directory.h"

namespace kov::test {

// A folder of one input's own, removed after it. It is the current folder and the temporary folder while it
// lives, so that whatever the input has the program write, under a name the input gives or a temporary one, lands
// there rather than beside the target, and no input finds what an earlier one left.
class InputScratch : public ScratchDirectory {
public:
    InputScratch() {
        for (size_t index = 0; index < variables.size(); ++index) {
            if (const char* const value = getenv(variables[index])) saved_[index] = value;
            setenv(variables[index], path().c_str(), 1);
        }
    }
    ~InputScratch() {
        for (size_t index = 0; index < variables.size(); ++index) {
            saved_[index] ? setenv(variables[index], saved_[index]->c_str(), 1) : unsetenv(variables[index]);
        }
    }

private:
    static constexpr std::array variables = {"TMP", "TEMP", "TMPDIR"};
    std::array<std::optional<std::string>, variables.size()> saved_;
};

}  // namespace kov::test
