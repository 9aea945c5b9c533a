#pragma once

#include <cstdint>
#include <string>

#include "runtime/bytes.h"

namespace kov {

// The picture formats store their numbers low byte first.
inline std::uint16_t read_le16(ByteReader& reader) {
    const unsigned low = reader.u8();
    return static_cast<std::uint16_t>(low | reader.u8() << 8);
}

inline std::uint32_t read_le32(ByteReader& reader) {
    const std::uint32_t low = read_le16(reader);
    return low | std::uint32_t{read_le16(reader)} << 16;
}

inline void append_le16(std::string& bytes, std::uint32_t value) {
    append_u8(bytes, value);
    append_u8(bytes, value >> 8);
}

inline void append_le32(std::string& bytes, std::uint32_t value) {
    append_le16(bytes, value);
    append_le16(bytes, value >> 16);
}

}  // namespace kov
