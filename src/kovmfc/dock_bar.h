#pragma once

#include <vector>

#include "kovmfc/sites.h"
#include "kovmfc/window.h"

namespace kov::mfc {

class ControlBar;

// One side of the frame: rows of control bars (at the left and right, columns), as thick as they need.
class DockBar : public Window {
public:
    DockBar(HWND frame, Site site);

    int side() const { return side_; }
    bool is_vertical() const { return (side_ & vertical_sides) != 0; }

    // Puts a bar, which may be here already, into the row under the middle of a rectangle of the display; outside
    // the rows, into a new one.
    void insert(ControlBar& bar, const RECT& wanted);
    void remove(const ControlBar& bar);
    // Takes its place off the edge of `rest`.
    void lay_out(RECT& rest);

private:
    struct Seat {
        ControlBar* bar;
        int wanted_start;  // it gives way to its neighbours, and returns when there is room
    };
    struct Row {
        std::vector<Seat> seats;
        int end = 0;  // across the rows, as last laid out
    };

    // Answers the row's thickness.
    int lay_out_row(const Row& row, int start, int length) const;

    int side_;
    std::vector<Row> rows_;
};

// Takes a strip off one side of a rectangle, and answers it.
RECT take_strip(RECT& rest, int side, int thickness);

}  // namespace kov::mfc
