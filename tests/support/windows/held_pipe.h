// A pipe of the test's from which a screen's procedure reads a line: until the test writes it, the program does
// nothing else and answers no message, so the test asks only the window system meanwhile.
#pragma once

#include <windows.h>

#include <string>

#include "runtime/non_copyable.h"

namespace kov::test {

class HeldPipe : NonCopyable {
public:
    HeldPipe();
    ~HeldPipe();

    // KPL lines, indented once, that wait for the line.
    std::string read_in_kpl() const;
    // Whether the pipe waits for the program to open it, which it does once for each call.
    [[nodiscard]] bool waits();
    // Whether the program has opened the pipe within wait_until's time: it is held from then on.
    [[nodiscard]] bool held() const { return ended(); }
    // Writes the line; whether the program has taken it.
    [[nodiscard]] bool release();

private:
    bool ended() const;

    std::string name_;
    HANDLE pipe_;
    HANDLE done_;
    // The pipe's operation under way, which the system completes after the call that began it has returned.
    OVERLAPPED operation_{};
};

}  // namespace kov::test
