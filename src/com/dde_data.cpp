#include "com/dde_data.h"

#include <algorithm>
#include <cstdint>

namespace kov {
namespace {

constexpr bool is_separator(char c) { return c == '\t' || c == '\r' || c == '\n'; }

std::string_view up_to_nul(std::string_view value) { return value.substr(0, value.find('\0')); }

void put_word(std::string& bytes, std::uint16_t word) {
    bytes += static_cast<char>(word & 0xff);
    bytes += static_cast<char>(word >> 8);
}

void set_word(std::string& bytes, std::size_t at, std::uint16_t word) {
    bytes[at] = static_cast<char>(word & 0xff);
    bytes[at + 1] = static_cast<char>(word >> 8);
}

// Record types of the table format.
constexpr std::uint16_t table_record = 16;
constexpr std::uint16_t string_record = 2;
constexpr std::size_t longest_string = 255;
constexpr std::size_t largest_block = 0xffff;
constexpr std::size_t most_rows = 0xffff;  // the header counts them in a word

}  // namespace

std::optional<std::string_view> DdeValueReader::next() {
    if (left_ == 0) return std::nullopt;
    const std::size_t length = data_.size();
    if (length == 0) {
        left_ = 0;
        return std::string_view();
    }
    for (; at_ < length; ++at_) {
        const bool is_last = at_ + 1 == length;
        if (!is_separator(data_[at_]) && !is_last) continue;
        const bool ends_value = is_separator(data_[at_]) || data_[at_] == '\0';
        const std::string_view value = up_to_nul(data_.substr(start_, at_ + (ends_value ? 0 : 1) - start_));
        --left_;
        start_ = at_ + 1;
        if (start_ >= length) left_ = 0;
        while (left_ > 0 && is_separator(data_[start_])) {
            ++start_;
            ++at_;
            if (start_ >= length) left_ = 0;
            if (left_ == 0 || data_[start_] == '\n') break;
        }
        ++at_;
        return value;
    }
    left_ = 0;
    return std::nullopt;
}

std::vector<std::string_view> dde_split_values(std::string_view data, int limit) {
    std::vector<std::string_view> values;
    DdeValueReader reader(data, limit);
    while (const std::optional<std::string_view> value = reader.next()) values.push_back(*value);
    return values;
}

std::string dde_text_of(std::span<const std::string> values) {
    std::size_t size = 1;
    for (const std::string& value : values) size += value.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& value : values) {
        bytes += value;
        bytes += "\r\n";
    }
    bytes += '\0';
    return bytes;
}

std::string dde_xltable_of(std::span<const std::string> all_values) {
    const std::span<const std::string> values = all_values.first(std::min(all_values.size(), most_rows));
    std::string bytes;
    put_word(bytes, table_record);
    put_word(bytes, 4);
    put_word(bytes, static_cast<std::uint16_t>(values.size()));
    put_word(bytes, 1);
    std::size_t block_size_at = 0;
    std::size_t block_size = largest_block;  // so that the first string opens a block
    for (const std::string& value : values) {
        const std::size_t length = std::min(value.size(), longest_string);
        if (block_size + 1 + length > largest_block) {
            put_word(bytes, string_record);
            block_size_at = bytes.size();
            put_word(bytes, 0);
            block_size = 0;
        }
        bytes += static_cast<char>(length);
        bytes.append(value, 0, length);
        block_size += 1 + length;
        set_word(bytes, block_size_at, static_cast<std::uint16_t>(block_size));
    }
    if (values.empty()) {
        put_word(bytes, string_record);
        put_word(bytes, 0);
    }
    return bytes;
}

}  // namespace kov
