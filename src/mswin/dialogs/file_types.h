#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct FileType {
    std::string description;
    std::string pattern;

    bool operator==(const FileType&) const = default;
};

// The list that the application has set with sm_filetypes, else one that suits the pattern. Never empty.
std::vector<FileType> mw_file_types(std::string_view pattern);

// Of the first type, when its pattern names one.
std::string mw_file_dialog_default_ext(const std::vector<FileType>& types);

}  // namespace kov
