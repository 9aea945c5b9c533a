// A dialog that waits for its answer holds the screens: the code that opened it goes on with them once it is answered.
#pragma once

namespace kov {

// Held for the length of a scope; holds nest. Meanwhile nothing from outside the program (another program's
// conversation) opens a screen or runs a command, which would take the place of the screens held or be read by the
// dialog as one of its keys.
class [[nodiscard]] DialogHold {
public:
    DialogHold() { ++held_; }
    DialogHold(const DialogHold&) = delete;
    DialogHold& operator=(const DialogHold&) = delete;
    ~DialogHold() { --held_; }

    // Whether a dialog is up.
    static bool any() { return held_ > 0; }

private:
    static inline int held_ = 0;
};

}  // namespace kov
