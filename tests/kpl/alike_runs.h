#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kpl/kpl_test.h"
#include "kpl/language/statement.h"
#include "kpl/variable.h"
#include "objects/options.h"
#include "runtime/scope_guard.h"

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

// A session that runs a program one way or the other, its trace hook keeping what it saw in `traced`.
class AlikeRunsTest : public KplTest {
protected:
    // Runs the program with `way` set to `on` and `record` as the trace hook (null: no trace). Each run begins where
    // the other did: no globals, and the decimal places as they were.
    RunOutcome outcome_with(bool& way, bool on, TraceHook record, const std::string& source) {
        const ScopedValue switched(way, on);
        const ScopedValue hook(trace_hook, record);
        const ScopedValue places(options[DECIMAL_PLACES], options[DECIMAL_PLACES]);
        kpl_forget_global_variables();
        traced.clear();
        std::string notes_made = run(source);
        return {std::move(notes_made), messages, traced};
    }

    static inline std::vector<std::string> traced;
};

}  // namespace kov::test
