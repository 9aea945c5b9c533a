// Finds the lines and columns of a screen that a shrink leaves empty. Only those of the areas that it vacates are
// examined, so a blank line elsewhere stays.
#pragma once

#include <array>
#include <bitset>
#include <functional>
#include <vector>

#include "screen/display/marks.h"

namespace kov {

// The lines, or the columns.
class AxisUse {
public:
    static constexpr int capacity = 256;

    // Ranges include their ends, and may be empty or reach beyond the capacity.
    void keep(int first, int last) { set(first, last, Use::kept); }
    void forget(int first, int last) { set(first, last, Use::unexamined); }
    // Takes the position for vacant unless it is known to be in use; tells whether it did.
    bool presume_vacant(int position);

    bool is_vacant(int position) const { return position < capacity && uses_[position] == Use::vacant; }
    // Where a position lies once the vacant ones are cut out.
    int moved(int position) const;

private:
    enum class Use : unsigned char { unexamined, vacant, kept };
    void set(int first, int last, Use use);

    std::array<Use, capacity> uses_{};
};

class Vacancy {
public:
    explicit Vacancy(const screen_rec& screen) : screen_(screen) {}

    // Notes which cells are taken now: by boxes, by labels and by the elements that stay.
    void survey(const std::function<bool(const element_rec&)>& stays);
    // Finds the vacant ones among the area's lines and among its columns, by the last survey.
    void examine(const CellRect& area);

    AxisUse lines;
    AxisUse columns;

private:
    void take(const CellRect& area);
    bool is_taken(int line, int column) const;
    void keep_cell(int line, int column);
    void examine_line(int line);
    void examine_column(int column);

    const screen_rec& screen_;
    std::vector<std::bitset<AxisUse::capacity>> taken_;
};

}  // namespace kov
