#pragma once

#include <gmock/gmock.h>

#include <string>

#include <kov/kpl.h>

#include "fields/globals.h"
#include "kpl/functions/rows.h"
#include "kpl/trace/trace_hook.h"
#include "runtime/messages.h"
#include "support/scratch_directory.h"
#include "support/session_test.h"

namespace kov::test {

// A session in an empty directory, whose KPL can call note(text).
class KplTest : public SessionTest {
protected:
    KplTest() {
        notes.clear();
        install_kpl_functions({kpl_function("note(s)", note)});
    }
    // The modes that a test may set as the editor would.
    ~KplTest() override {
        editor_test_mode = 0;
        tool_modes = {};
    }

    // Runs a text as the entry code of a public module named "test", and returns what it noted.
    std::string run(const std::string& source) {
        notes.clear();
        messages.clear();
        sm_kplunload("test");
        sm_d_kplpublic(source.c_str(), 0, "test");
        return notes;
    }

    // The same for a text that must not show a message.
    std::string output_of(const std::string& source) {
        const std::string output = run(source);
        EXPECT_THAT(messages, testing::IsEmpty()) << source;
        return output;
    }

    // Matches one report of that error.
    static auto reports(int message) { return testing::ElementsAre(testing::StartsWith(sm_msg_get(message))); }

    static void note(const char* text) { notes += (notes.empty() ? "" : " ") + std::string(text ? text : "(null)"); }

    static inline std::string notes;
    ScratchDirectory directory;
};

}  // namespace kov::test
