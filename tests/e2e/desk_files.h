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
    // is the desk's or the user's. A failure names each path, relative to `folder`.
    [[nodiscard]] ::testing::AssertionResult kept_in(const std::filesystem::path& folder) const;

private:
    struct Entry {
        std::filesystem::path name;        // relative to the desk's folder
        std::optional<std::string> bytes;  // nothing for a folder
    };
    std::vector<Entry> entries_;
};

}  // namespace kov::test
