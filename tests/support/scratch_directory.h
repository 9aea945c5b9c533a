#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "runtime/memory.h"

namespace kov::test {

// A new, empty directory that is the current one for as long as the object lives.
class ScratchDirectory {
public:
    ScratchDirectory() : previous_(std::filesystem::current_path()), reserved_(create_temporary_file().value()) {
        std::filesystem::create_directory(path());
        std::filesystem::current_path(path());
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path(), ignored);
        remove_file(reserved_);
    }

    std::string path() const { return reserved_ + ".d"; }

    // For one made once for a process and never destroyed, such as a fuzz target's: it goes as the process ends.
    void remove_at_exit() const {
        static std::vector<std::string>& reserved = []() -> std::vector<std::string>& {
            std::atexit([] {
                std::error_code ignored;
                for (const std::string& name : immortal<std::vector<std::string>, ScratchDirectory>()) {
                    std::filesystem::remove_all(name + ".d", ignored);
                    std::filesystem::remove(name, ignored);
                }
            });
            return immortal<std::vector<std::string>, ScratchDirectory>();
        }();
        reserved.push_back(reserved_);
    }

    // Makes the directories on the way too.
    static void write(const std::filesystem::path& file, std::string_view contents) {
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
        replace_file(file.string(), contents);
    }

private:
    std::filesystem::path previous_;
    std::string reserved_;
};

}  // namespace kov::test
