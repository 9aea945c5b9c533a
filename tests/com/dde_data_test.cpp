#include "com/dde_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kov::test {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;

std::vector<std::string> split(std::string_view data, int limit) {
    std::vector<std::string> values;
    for (std::string_view value : dde_split_values(data, limit)) values.emplace_back(value);
    return values;
}

TEST(DdeData, IncomingTextIsSplitAtTabsAndLineEnds) {
    struct Case {
        std::string data;
        int limit;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"1\t\t2\r\n3", 2, {"1", "2"}},
        {"a\r\nb\r\n\0"s, 3, {"a", "b", ""}},
        {"a\r\n\r\nb", 5, {"a", "", "b"}},  // the last byte is data, and an empty line a value
        {"ab", 1, {"ab"}},
        {"ab\0"s, 4, {"ab"}},
        {"", 2, {""}},
        {"a\0b\tc"s, 3, {"a", "c"}},  // a value ends at a NUL
        {"a\r\n", 3, {"a"}},
        {"x", 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.data, c.limit), c.values) << c.data;
}

TEST(DdeData, OccurrencesGoOutAsLinesAndAsATable) {
    const std::vector<std::string> values = {"ab", "c"};
    EXPECT_EQ(dde_text_of(values), "ab\r\nc\r\n\0"s);
    EXPECT_EQ(dde_xltable_of(values),
              "\x10\0\x04\0\x02\0\x01\0\x02\0\x05\0\x02"
              "ab\x01"
              "c"s);
}

TEST(DdeData, LongTextsAreCutAndLargeTablesTakeFurtherStringBlocks) {
    const std::vector<std::string> values(300, std::string(300, 'x'));
    const std::string table = dde_xltable_of(values);
    // 300 strings, each cut to 255 bytes after its length byte: a block's size word holds 255 of them, the second
    // block the other 45.
    ASSERT_EQ(table.size(), 8u + 4 + 255 * 256 + 4 + 45 * 256);
    EXPECT_EQ(table.substr(4, 2), "\x2c\x01"s);  // 300 rows
    EXPECT_EQ(table.substr(8, 4), "\x02\0\x00\xff"s);
    EXPECT_EQ(static_cast<unsigned char>(table[12]), 255);
    EXPECT_EQ(table.substr(12 + 255 * 256, 4), "\x02\0\x00\x2d"s);
}

// The table's row count is a 16-bit word: a longer column gives as many strings as the table says it has.
TEST(DdeData, ATableOfMoreRowsThanItsCountCanHoldGivesTheRowsThatItCounts) {
    const auto word = [](const std::string& bytes, std::size_t at) {
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    };
    for (const std::size_t rows : {std::size_t{0xffff}, std::size_t{70'000}}) {
        const std::string table = dde_xltable_of(std::vector<std::string>(rows, "v"));
        std::size_t strings = 0;
        for (std::size_t block = 8; block + 4 <= table.size(); block += 4 + word(table, block + 2)) {
            ASSERT_EQ(word(table, block), 2);
            for (std::size_t at = block + 4; at < block + 4 + word(table, block + 2); at += 1 + table[at]) ++strings;
        }
        EXPECT_EQ(word(table, 4), 0xffff) << rows;
        EXPECT_EQ(strings, 0xffffu) << rows;
    }
}

}  // namespace
}  // namespace kov::test
