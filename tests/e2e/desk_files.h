// The files that the order desk was installed with, as its folder holds them before its first start, and whether it
// holds them still.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kov::test {

class DeskFiles {
public:
    // Every file and folder below `folder`, at any depth, and what each file holds.
    static DeskFiles of(const std::filesystem::path& folder);

    // Success while `folder` still holds every file and folder, each file as it was. The desk writes its settings
    // itself as it keeps the frame's place: they need only hold all the other settings they held. What else the folder
    // comes to hold (the desk's database and logs, the documents and folders that the user makes in its file dialogs)
    // is the desk's or the user's. A failure names each path, relative to `folder`. A check that cannot look has not
    // checked: a folder that could not be listed, or a file that could not be read, then or when the files were taken,
    // fails it too.
    [[nodiscard]] ::testing::AssertionResult kept_in(const std::filesystem::path& folder) const;

private:
    struct Entry {
        std::filesystem::path name;        // relative to the desk's folder
        std::optional<std::string> bytes;  // nothing for a folder
    };
    std::vector<Entry> entries_;
    std::string unseen_;  // what could not be listed or read when they were taken, and why
};

}  // namespace kov::test
