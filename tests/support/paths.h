#pragma once

#include <string>

namespace kov::test {

// The checkout, as far as the tests read it (under Wine, the build's copy of what they read), and this build's
// installation folder (with config/ in it). Both are absolute host paths with forward slashes, which Windows programs
// under Wine can open too.
std::string source_dir();
std::string dist_dir();

}  // namespace kov::test
