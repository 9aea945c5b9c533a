#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kpl/language/statement.h"

namespace kov::test {

// What a program's run shows, for comparing two ways of running it: its notes, its messages and what the trace saw.
struct RunOutcome {
    std::string notes;
    std::vector<std::string> messages;
    std::vector<std::string> traced;
};

// The trace's line for a statement: its line number, then its text.
inline std::string traced_statement(const void* data, int line) {
    return std::to_string(line) + " " + std::string(static_cast<const kpl_statement_rec*>(data)->text);
}

// The second way must show what the first showed; `program` names the case.
inline void expect_same_outcome(const RunOutcome& second, const RunOutcome& first, const std::string& program) {
    EXPECT_EQ(second.notes, first.notes) << program;
    EXPECT_EQ(second.messages, first.messages) << program;
    EXPECT_EQ(second.traced, first.traced) << program;
}

}  // namespace kov::test
