#include "runtime/message_file.h"

#include "runtime/qz/record_file.h"

namespace kov {

std::optional<std::vector<MessageEntry>> message_file_read(KFILE& stream) {
    std::vector<MessageEntry> entries;
    const bool sound = read_record_file(stream, FileKind::messages, [&](ByteReader& record) {
        entries.push_back({record.u16(), std::string(record.terminated()), std::string(record.terminated())});
        return true;
    });
    if (!sound) return std::nullopt;
    return entries;
}

}  // namespace kov
