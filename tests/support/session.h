#pragma once

#include <string>
#include <utility>
#include <vector>

#include <kov/install.h>

#include "support/scripted_terminal.h"

namespace kov::test {

struct SentNotice {
    unsigned code;
    int argument;
    bool operator==(const SentNotice&) const = default;
};

// The whole screen manager, started on a scripted terminal with this build's config folder, the menu manager and the
// system library. It is shut down with the object. Tests derive from SessionTest; fuzz targets and benchmarks make one.
class Session {
public:
    enum class Display {
        characters,  // the terminal shows the screens, unless the test has set a display hook of its own beforehand
        notices,     // a display hook records what it is told, passes keys on and otherwise answers 0
    };

    explicit Session(Display display = Display::characters);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // From now on messages are really shown, and wait for their key, instead of being collected.
    void show_messages();
    // The newest of `messages`; empty when there is none.
    std::string last_message() const { return messages.empty() ? std::string() : messages.back(); }

    ScriptedTerminal terminal;
    std::vector<std::string> messages;  // of sm_emsg and all its relatives, without the error prefix
    std::vector<SentNotice> notices;

private:
    // The lists of installed functions as the start left them, given back at the end.
    std::vector<std::pair<int, std::vector<installed_function_rec>>> installed_lists_;
};

}  // namespace kov::test
