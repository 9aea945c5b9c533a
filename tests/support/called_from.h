#pragma once

#include <gtest/gtest.h>

#include <source_location>

namespace kov::test {

// Has the failures of a test step name the line that called it, beside their own. A step takes it as its last
// parameter, defaulted and unnamed, and its callers pass nothing:
//
//     void save_quietly(const char* command, int count, CalledFrom = {});
//
// The line is the one where the call stands; the trace holds while the step runs.
class CalledFrom {
public:
    CalledFrom(std::source_location call = std::source_location::current())
        : trace_(call.file_name(), static_cast<int>(call.line()), "called from here") {}

private:
    ::testing::ScopedTrace trace_;
};

}  // namespace kov::test
