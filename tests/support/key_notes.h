// A control function for tests that notes which key is in action each time it runs.
#pragma once

#include <vector>

#include "kpl/functions/registry.h"
#include "screen/keys/key_reader.h"

namespace kov::test {

// Installs the control function "note_key", which notes the key in action (0 for none) each time it runs and answers
// `answer`. The keys it noted, emptied now.
inline std::vector<int>& install_key_notes(int answer) {
    static std::vector<int> seen;
    static int answered = 0;
    seen.clear();
    answered = answer;
    const auto note_key = +[](const char*) {
        seen.push_back(KeyInAction::now());
        return answered;
    };
    install_functions(HookKind::control, {hook_row("note_key", note_key)});
    return seen;
}

}  // namespace kov::test
