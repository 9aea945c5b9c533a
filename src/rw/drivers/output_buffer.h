// Bytes that a document driver gathers before they go to its stream, so that an item costs a few stores rather than
// a call into the stream.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kov {

class rw_output_buffer {
public:
    // Room for `count` more bytes: write them through the pointer, then hand the end of what was written to
    // `commit`. The pointer is good until the next call.
    char* room(size_t count) {
        if (used_ + count > bytes_.size()) [[unlikely]]
            grow(count);
        return bytes_.data() + used_;
    }
    void commit(const char* end) { used_ = static_cast<size_t>(end - bytes_.data()); }

    void append(std::string_view text);

    std::string_view view() const { return {bytes_.data(), used_}; }
    size_t size() const { return used_; }
    void clear() { used_ = 0; }

private:
    static constexpr size_t initial_size = 4096;

    [[gnu::noinline]] void grow(size_t count) {
        bytes_.resize(std::max(bytes_.size() * 2, used_ + count + initial_size));
    }

    std::string bytes_;
    size_t used_ = 0;
};

// Writes the number in decimal at `at`, which has room for 20 characters; answers the end. Most numbers of a page,
// its positions in points and its column spans, are below 10,000: they take their digits in pairs from a table.
inline char* rw_put_number(char* at, int64_t value) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    if (value < 0 || value >= 10000) return std::to_chars(at, at + 20, value).ptr;
    const auto number = static_cast<unsigned>(value);
    const auto put_pair = [&](unsigned pair) { std::memcpy(at, pairs + 2 * pair, 2), at += 2; };
    if (number < 10) {
        *at++ = static_cast<char>('0' + number);
    } else if (number < 100) {
        put_pair(number);
    } else if (number < 1000) {
        *at++ = static_cast<char>('0' + number / 100);
        put_pair(number % 100);
    } else {
        put_pair(number / 100);
        put_pair(number % 100);
    }
    return at;
}

// Copies the text to `at` and answers the end. Most texts are a few bytes: two overlapping copies of fixed size
// take them without a call.
inline char* rw_put_text(char* at, std::string_view text) {
    const char* from = text.data();
    const size_t size = text.size();
    if (size >= 8 && size <= 16) {
        std::memcpy(at, from, 8);
        std::memcpy(at + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
        std::memcpy(at, from, 4);
        std::memcpy(at + size - 4, from + size - 4, 4);
    } else if (size > 0 && size < 4) {
        at[0] = from[0];
        at[size / 2] = from[size / 2];
        at[size - 1] = from[size - 1];
    } else if (size > 16) {
        std::memcpy(at, from, size);
    }
    return at + size;
}

inline void rw_output_buffer::append(std::string_view text) { commit(rw_put_text(room(text.size()), text)); }

}  // namespace kov
