// The calls by which, on Windows, a new file takes the place of another. The program always uses the system's own; a
// test puts its own in their place to make them fail as the system may, and puts the system's back.
#pragma once

#include <string>

namespace kov::os {

struct ReplaceCalls {
    // Gives `replacement` the name of `replaced`, which goes to the name `backup` first. On failure any of the three
    // names may be left without a file.
    bool (*replace)(const std::string& replaced, const std::string& replacement, const std::string& backup);
    // Gives `from` the name `to`, replacing what has it.
    bool (*move)(const std::string& from, const std::string& to);
};

// The calls in use: the system's until a test replaces them.
ReplaceCalls& replace_calls_in_use();

}  // namespace kov::os
