#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "runtime/messages.h"
#include "runtime/qz/libraries.h"
#include "support/scratch_directory.h"

namespace kov::test {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;

// A hand-written identification block.
inline std::string ident_of(FileKind kind) { return "QZ\0\x0C\0\0\x07\x58"s + static_cast<char>(kind) + "\0\x01\0"s; }
inline const std::string end_block = "\xFF\0\0\x06\0\0"s;

inline std::string contents_of(Stream stream) {
    return stream ? qz_contents(*stream).value_or("unreadable") : "not found";
}

// Runs in a directory of its own, and collects what is reported.
class RuntimeTest : public testing::Test, protected ScratchDirectory {
protected:
    RuntimeTest() {
        reports.clear();
        rt_reporter = [](Report, std::string_view text) { reports.emplace_back(text); };
    }
    ~RuntimeTest() override {
        sm_l_close_all();
        rt_reporter = nullptr;
    }

    static inline std::vector<std::string> reports;
};

}  // namespace kov::test
