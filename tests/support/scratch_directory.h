#pragma once

#include <filesystem>
#include <string>

#include "runtime/files.h"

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
