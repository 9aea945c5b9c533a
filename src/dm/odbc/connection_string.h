// Connection strings: "KEY=value" pairs between semicolons. A value in braces may hold anything, with "}" doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kov::odbc {

// With its semicolon; empty for an empty value.
std::string connection_pair(std::string_view key, std::string_view value);

struct ConnectionPair {
    std::string_view written;
    std::string_view key;
    std::string value;
};

std::vector<ConnectionPair> split_connection_string(std::string_view text);

}  // namespace kov::odbc
