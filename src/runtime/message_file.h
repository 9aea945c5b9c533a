// Message files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/qz/stream.h"

namespace kov {

inline constexpr int highest_message_number = 0xFFFF;

struct MessageEntry {
    int number = 0;
    std::string name;  // may be empty
    std::string text;
};

// Nothing when the stream is no message file, or is damaged or cut short.
std::optional<std::vector<MessageEntry>> message_file_read(KFILE& stream);

}  // namespace kov
