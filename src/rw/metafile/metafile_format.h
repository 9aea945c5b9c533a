// The report metafile's bytes: "RW" 06 03, then records {type, length, body}, all numbers little-endian. A page is a
// page-start record, objects and band ends, and a page end; each page start holds the offset of the next page.
// docs/file-formats.md gives the layout of every record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace kov {

inline constexpr std::string_view rw_metafile_magic{"RW\x06\x03", 4};
inline constexpr int rw_metafile_page_body = 36;
inline constexpr int rw_metafile_object_header = 28;
inline constexpr int rw_metafile_picture_header = 10;
inline constexpr int32_t rw_metafile_max_length = 32767;  // a record's length is a signed 16-bit field

// A picture block's rows of 24 bits a pixel hold blue, green and red, as the window system writes a picture it holds;
// a picture kept in rows has red, green and blue. Whether the block's rows are so, and the swap between the two.
inline bool rw_metafile_rows_swapped(int32_t bits, int32_t colours) { return bits == 24 && colours <= 0; }
inline std::string rw_metafile_swap_red_blue(std::string rows) {
    for (size_t at = 0; at + 2 < rows.size(); at += 3) std::swap(rows[at], rows[at + 2]);
    return rows;
}

inline void put_le16(std::string& bytes, int32_t value) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}
inline void put_le32(std::string& bytes, int64_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Reads a record body; values past its end read as 0 and texts as empty.
class LeCursor {
public:
    explicit LeCursor(std::string_view body) : rest_(body) {}
    int32_t i16() {
        if (rest_.size() < 2) return skip_all(), 0;
        const auto low = static_cast<uint8_t>(rest_[0]);
        const auto high = static_cast<int8_t>(rest_[1]);
        rest_.remove_prefix(2);
        return static_cast<int32_t>(high) * 256 + low;
    }
    int32_t u16() { return i16() & 0xFFFF; }
    int32_t i32() {
        if (rest_.size() < 4) return skip_all(), 0;
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(rest_[i]);
        rest_.remove_prefix(4);
        return static_cast<int32_t>(value);
    }
    std::string_view bytes(size_t count) {
        if (count > rest_.size()) return skip_all(), std::string_view{};
        const std::string_view taken = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return taken;
    }
    bool ok() const { return ok_; }
    bool at_end() const { return rest_.empty(); }

private:
    void skip_all() {
        rest_ = {};
        ok_ = false;
    }
    std::string_view rest_;
    bool ok_ = true;
};

}  // namespace kov
