// Code that waits for an answer holds the screens: it goes on with them once it is answered.
#pragma once

namespace kov {

// Held for the length of a scope, by a dialog, a menu or a call to another program that waits for its answer while
// it takes in messages; holds nest. Meanwhile nothing from outside the program (another program's conversation)
// opens a screen, brings one up or runs a command, which would take the place of the screens held or be read by the
// dialog as one of its keys.
class [[nodiscard]] ScreenHold {
public:
    ScreenHold() { ++held_; }
    ScreenHold(const ScreenHold&) = delete;
    ScreenHold& operator=(const ScreenHold&) = delete;
    ~ScreenHold() { --held_; }

    // Whether something holds the screens.
    static bool any() { return held_ > 0; }

private:
    static inline int held_ = 0;
};

}  // namespace kov
