#pragma once

#include <algorithm>
#include <string_view>

#include "objects/screen.h"
#include "screen/display/display.h"
#include "screen/display/emphasis.h"

namespace kov {

// One line of a window within the display line being composed. Columns are those of the window's screen, and
// whatever falls outside `first` to `last` is dropped.
struct LineCanvas {
    static constexpr DisplayAttribute keep_attribute = 0;

    screen_rec& window;
    int line;
    int first;
    int last;
    bool emphasized;

    bool shows(int column) const { return column >= first && column <= last; }
    char character_at(int column) const { return display_state.line.text[cell(column)]; }
    DisplayAttribute attribute_at(int column) const { return display_state.line.attributes[cell(column)]; }

    DisplayAttribute mapped(DisplayAttribute attribute, EmphasisUse use = EmphasisUse::text) const {
        return win_map_emphasis_attribute(attribute, emphasized, use);
    }

    LineCanvas narrowed(int from, int to) const {
        return {window, line, std::max(first, from), std::min(last, to), emphasized};
    }

    void put(int column, char character, DisplayAttribute attribute) const {
        if (!shows(column)) return;
        display_state.line.text[cell(column)] = character;
        if (attribute != keep_attribute) display_state.line.attributes[cell(column)] = attribute;
    }

    void put(int column, std::string_view text, DisplayAttribute attribute) const {
        for (const char character : text) put(column++, character, attribute);
    }

    void fill(int from, int to, char character, DisplayAttribute attribute) const {
        for (int column = std::max(from, first); column <= std::min(to, last); ++column)
            put(column, character, attribute);
    }

    void recolour(int from, int to, DisplayAttribute attribute) const {
        for (int column = std::max(from, first); column <= std::min(to, last); ++column) {
            display_state.line.attributes[cell(column)] = attribute;
        }
    }

private:
    size_t cell(int column) const { return static_cast<size_t>(column + window.display_column_offset); }
};

}  // namespace kov
