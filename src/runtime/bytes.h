// Big-endian fields in a string of bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kov {

// Reads fields in order. Reading past the end gives zeros and empty texts and makes ok() false for good.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : rest_(bytes) {}

    bool ok() const { return ok_; }
    bool at_end() const { return rest_.empty(); }
    std::string_view rest() const { return rest_; }

    std::string_view bytes(size_t count) {
        if (count > rest_.size()) {
            ok_ = false;
            rest_ = {};
            return {};
        }
        const std::string_view taken = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return taken;
    }
    void skip(size_t count) { bytes(count); }
    uint8_t u8() { return static_cast<uint8_t>(number(1)); }
    uint16_t u16() { return static_cast<uint16_t>(number(2)); }
    int16_t i16() { return static_cast<int16_t>(number(2)); }
    uint32_t u32() { return number(4); }
    int32_t i32() { return static_cast<int32_t>(number(4)); }
    // A text ended by a zero byte, which is consumed.
    std::string_view terminated() {
        const std::string_view text = bytes(rest_.find('\0'));
        skip(1);
        return text;
    }

private:
    uint32_t number(size_t size) {
        uint32_t value = 0;
        for (const char byte : bytes(size)) value = value << 8 | static_cast<uint8_t>(byte);
        return value;
    }

    std::string_view rest_;
    bool ok_ = true;
};

inline void append_u8(std::string& bytes, uint32_t value) { bytes.push_back(static_cast<char>(value)); }
inline void append_u16(std::string& bytes, uint32_t value) {
    append_u8(bytes, value >> 8);
    append_u8(bytes, value);
}
inline void append_u32(std::string& bytes, uint32_t value) {
    append_u16(bytes, value >> 16);
    append_u16(bytes, value);
}
inline void append_terminated(std::string& bytes, std::string_view text) { bytes.append(text).push_back('\0'); }

// As append_u32, except that the lowest 32-bit number, which marks "no value", is stored as 0.
inline void qz_put_be32(std::string& bytes, int32_t value) {
    append_u32(bytes, value == INT32_MIN ? 0 : static_cast<uint32_t>(value));
}

}  // namespace kov
