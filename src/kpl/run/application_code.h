// Whether the application's own code runs, for the keys and commands that come from outside meanwhile.
#pragma once

#include <utility>

namespace kov {

// While it lives, code of the application runs: a KPL procedure, a function that the application installed, or a
// control string, for an event or a key. Code may take in messages (a dialog, a wait, a loop that reads keys of its
// own), and what reads keys there would take another program's command for one of them: such a command waits until
// the code has ended. Scopes nest.
class [[nodiscard]] ApplicationCodeRuns {
public:
    ApplicationCodeRuns() { ++depth_; }
    ApplicationCodeRuns(const ApplicationCodeRuns&) = delete;
    ApplicationCodeRuns& operator=(const ApplicationCodeRuns&) = delete;
    ~ApplicationCodeRuns() { --depth_; }

    // False also while the code waits in a dialogue loop for its next key.
    static bool now() { return depth_ > 0; }

private:
    friend class DialogueWait;
    static inline int depth_ = 0;
};

// While it lives, a dialogue loop waits for its next key (also the loop that lets the user act on the open windows
// while a report runs): the code that led to the loop waits with it, and what comes from outside meanwhile is the
// loop's to run.
class [[nodiscard]] DialogueWait {
public:
    DialogueWait() : outer_(std::exchange(ApplicationCodeRuns::depth_, 0)) {}
    DialogueWait(const DialogueWait&) = delete;
    DialogueWait& operator=(const DialogueWait&) = delete;
    ~DialogueWait() { ApplicationCodeRuns::depth_ = outer_; }

private:
    int outer_;
};

}  // namespace kov
