// Where the lines of a word-wrapped text begin, for a given font and width.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

// The widths of a font's characters, in pixels.
struct CharacterWidths {
    // How far the character at `x` advances the pen.
    int advance(char character, int x) const {
        return character == '\t' && tab > 0 ? tab - x % tab : widths[static_cast<unsigned char>(character)];
    }
    int extent(std::string_view text) const;
    // The boundary between characters that is nearest to `x`.
    int index_at(std::string_view text, int x) const;

    std::array<int, 256> widths{};
    int tab = 0;  // between tab stops; 0: a tab is a character like any other
};

// The text itself stays with its owner. Edits are only noted, and the next `update` measures the lines near them.
class WrapTable {
public:
    struct Layout {
        const CharacterWidths* characters = nullptr;
        int width = 0;
        int max_line_length = 1;
    };
    // Up to `count` characters from an offset.
    using Reader = std::function<std::string(int offset, int count)>;

    // The lines whose text or start changed; `last` is beyond all lines when those after it have moved.
    struct ChangedLines {
        int first = 0;
        int last = 0;
    };

    // The characters from `start` up to `end` gave way to `inserted` others.
    void note_edit(int start, int end, int inserted);
    void note_all_changed();

    bool is_stale() const { return untouched_.has_value(); }

    // Measures nothing, for a control without room for a character: the whole text counts as one line.
    void hold_in_one_line(int length);

    // Brings a stale table up to date with a text that now has `length` characters.
    ChangedLines update(const Layout& layout, const Reader& read, int length);

    // There is always a line, and a text that ends with a line feed has an empty one after it.
    int last_line() const { return static_cast<int>(starts_.size()) - 2; }
    int length() const { return starts_.back(); }
    // Line `last_line() + 1` starts at the end of the text.
    int start_of(int line) const { return starts_[line]; }
    int length_of(int line) const { return starts_[line + 1] - starts_[line]; }
    // The last line for an offset at or beyond the end.
    int line_of(int offset) const;

private:
    // What all the noted edits have left alone, at either end of the text.
    struct Untouched {
        int head = 0;
        int tail = 0;
    };

    std::vector<int> starts_{0, 0};
    std::optional<Untouched> untouched_ = Untouched{};
    int noted_length_ = 0;
};

}  // namespace kov
