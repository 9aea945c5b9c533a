#include "widgets/text/wrap_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace kov {
namespace {

// Characters of one pixel each.
class WrappedText {
public:
    // Lines of `width` pixels and, unless given, a few characters more.
    WrappedText(std::string initial, int width, std::optional<int> characters = std::nullopt)
        : text(std::move(initial)), width_(width), characters_per_line_(characters.value_or(width + 4)) {
        characters_.widths.fill(1);
        characters_.tab = 4;
    }

    void edit(int start, int end, std::string_view inserted) {
        text.replace(start, end - start, inserted);
        table_.note_edit(start, end, static_cast<int>(inserted.size()));
    }

    void update() {
        const auto read = [&](int offset, int count) { return ++reads, text.substr(offset, count); };
        if (table_.is_stale())
            table_.update({&characters_, width_, characters_per_line_}, read, static_cast<int>(text.size()));
    }

    std::vector<std::string> lines() {
        update();
        std::vector<std::string> result;
        for (int line = 0; line <= table_.last_line(); ++line)
            result.push_back(text.substr(table_.start_of(line), table_.length_of(line)));
        return result;
    }

    std::string text;
    int reads = 0;

private:
    int width_;
    int characters_per_line_;
    CharacterWidths characters_;
    WrapTable table_;
};

TEST(WrapTable, BreaksAfterBlanksAndCutsWhatHasNone) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(WrappedText("", 5).lines(), Lines{""});
    EXPECT_EQ(WrappedText("one two   three", 7).lines(), (Lines{"one two   ", "three"}));
    EXPECT_EQ(WrappedText("a\n\nb\n", 5).lines(), (Lines{"a\n", "\n", "b\n", ""}));
    // As the field breaks them: a carriage return alone ends a line, and one with a line feed after it is one end.
    EXPECT_EQ(WrappedText("a\rb\r\nc\r", 5).lines(), (Lines{"a\r", "b\r\n", "c\r", ""}));
    // The field keeps a carriage return and a line feed in one column, also in the last that a line has, and their
    // pair takes no room: the line ends with both.
    EXPECT_EQ(WrappedText("ab c\r\nd", 40, 5).lines(), (Lines{"ab c\r\n", "d"}));
    EXPECT_EQ(WrappedText("ab c\r\nd", 4).lines(), (Lines{"ab c\r\n", "d"}));
    EXPECT_EQ(WrappedText("a overlong", 5).lines(), (Lines{"a ", "overl", "ong"}));
    EXPECT_EQ(WrappedText("a\tbc d", 5).lines(), (Lines{"a\t", "bc d"}));
    EXPECT_EQ(WrappedText("ab", 0).lines(), (Lines{"a", "b"}));
}

TEST(WrapTable, EditsInAnyOrderGiveWhatWrappingAnewGives) {
    std::mt19937 random(1);
    const auto below = [&](std::size_t limit) { return static_cast<int>(random() % limit); };
    WrappedText edited("", 9);
    for (int round = 0; round < 3000; ++round) {
        for (int edits = 1 + below(3); edits > 0; --edits) {
            std::string inserted;
            for (int count = below(7); count > 0; --count) inserted += "aaaaaaaa   \t\n\r"[below(14)];
            const int start = below(edited.text.size() + 1);
            edited.edit(start, start + below(std::min<std::size_t>(edited.text.size() - start + 1, 7)), inserted);
        }
        ASSERT_EQ(edited.lines(), WrappedText(edited.text, 9).lines()) << "round " << round;
    }
}

TEST(WrapTable, AKeystrokeInALongTextMeasuresOnlyNearbyLines) {
    std::string text;
    while (text.size() < 1'000'000) text += "some words that make a paragraph of a few lines on the screen\n";
    WrappedText edited(text, 20);
    edited.update();
    edited.reads = 0;
    edited.edit(500'000, 500'000, "x");
    edited.update();
    EXPECT_LT(edited.reads, 10);
}

}  // namespace
}  // namespace kov
