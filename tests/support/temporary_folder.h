// A temporary folder of a test's own: TMP, TEMP and TMPDIR name it while the object lives, so that a test can count
// what the program leaves there.
#pragma once

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/os.h"

namespace kov::test {

// The temporary folder is `path`, made when missing.
class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string path) : path_(std::move(path)) {
        std::filesystem::create_directories(path_);
        for (size_t index = 0; index < variables.size(); ++index) {
            if (const char* const value = std::getenv(variables[index])) saved_[index] = value;
            os::set_environment(variables[index], path_);
        }
    }
    // A variable that was not set is unset again: an empty one would name no folder to those who read it later.
    ~TemporaryFolder() {
        for (size_t index = 0; index < variables.size(); ++index) {
            if (saved_[index]) {
                os::set_environment(variables[index], *saved_[index]);
            } else {
#ifdef _WIN32
                os::set_environment(variables[index], "");  // which removes it there
#else
                unsetenv(variables[index]);
#endif
            }
        }
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // The names of the files in it; folders are the system's (the printing system's caches, for one).
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        return names;
    }

private:
    static constexpr std::array<const char*, 3> variables = {"TMP", "TEMP", "TMPDIR"};
    std::string path_;
    std::array<std::optional<std::string>, variables.size()> saved_;
};

}  // namespace kov::test
