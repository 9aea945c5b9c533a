#include "kovmfc/dock_bar.h"

#include <algorithm>

#include "kovmfc/control_bar.h"

namespace kov::mfc {
namespace {

RECT transposed(const RECT& rect) { return {rect.top, rect.left, rect.bottom, rect.right}; }

}  // namespace

RECT take_strip(RECT& rest, int side, int thickness) {
    const LONG taken = std::clamp(side & vertical_sides ? width_of(rest) : height_of(rest), 0, std::max(thickness, 0));
    RECT strip = rest;
    switch (side) {
        case PV_TOOLBAR_TOP: strip.bottom = rest.top += taken; break;
        case PV_TOOLBAR_BOTTOM: strip.top = rest.bottom -= taken; break;
        case PV_TOOLBAR_LEFT: strip.right = rest.left += taken; break;
        default: strip.left = rest.right -= taken; break;
    }
    return strip;
}

DockBar::DockBar(HWND frame, Site site) : side_(site.bit) {
    create_plain(frame, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, site.dock_bar_id);
}

void DockBar::insert(ControlBar& bar, const RECT& wanted) {
    const RECT inside = mapped(wanted, nullptr, handle());
    const RECT place = is_vertical() ? transposed(inside) : inside;
    const int middle = (place.top + place.bottom) / 2;

    for (Row& row : rows_) std::erase_if(row.seats, [&](const Seat& seat) { return seat.bar == &bar; });
    auto row = std::ranges::find_if(rows_, [&](const Row& other) { return middle < other.end; });
    if (middle < 0) {
        row = rows_.emplace(rows_.begin());
    } else if (row == rows_.end()) {
        row = rows_.emplace(row);
    }
    const auto next = std::ranges::lower_bound(row->seats, place.left, {}, &Seat::wanted_start);
    row->seats.insert(next, {&bar, std::max<int>(place.left, 0)});
    std::erase_if(rows_, [](const Row& other) { return other.seats.empty(); });
}

void DockBar::remove(const ControlBar& bar) {
    for (Row& row : rows_) std::erase_if(row.seats, [&](const Seat& seat) { return seat.bar == &bar; });
    std::erase_if(rows_, [](const Row& row) { return row.seats.empty(); });
}

int DockBar::lay_out_row(const Row& row, int start, int length) const {
    std::vector<std::pair<Seat, SIZE>> shown;
    int needed = 0;
    for (const Seat& seat : row.seats) {
        if (!seat.bar->is_shown()) continue;
        const SIZE size = seat.bar->fit();
        shown.emplace_back(seat, is_vertical() ? SIZE{size.cy, size.cx} : size);
        needed += shown.back().second.cx;
    }
    int thickness = 0;
    int free_from = 0;
    for (const auto& [seat, size] : shown) {
        const RECT place = rect_at({std::max(free_from, std::min(seat.wanted_start, length - needed)), start}, size);
        place_window(seat.bar->handle(), is_vertical() ? transposed(place) : place);
        free_from = place.right;
        needed -= size.cx;
        thickness = std::max<int>(thickness, size.cy);
    }
    return thickness;
}

void DockBar::lay_out(RECT& rest) {
    int thickness = 0;
    for (Row& row : rows_) {
        thickness += lay_out_row(row, thickness, is_vertical() ? height_of(rest) : width_of(rest));
        row.end = thickness;
    }
    place_window(handle(), take_strip(rest, side_, thickness));
}

}  // namespace kov::mfc
