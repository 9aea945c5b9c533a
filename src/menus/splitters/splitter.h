// Splitters divide a screen's window into panes, each of which shows another screen or a nested splitter.
#pragma once

#include <memory>
#include <vector>

#include "objects/object.h"

namespace kov {

struct splitter_rec;

inline constexpr int max_splitter_side = 16;  // rows or columns

struct pane_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::pane;
    explicit pane_rec(screen_rec* screen = nullptr) : object_rec(object_kind, screen) {}

    splitter_rec* splitter = nullptr;
    int row = 0;  // from 0
    int column = 0;
    // The content: at most one of the two.
    screen_rec* shown_screen = nullptr;
    splitter_rec* nested = nullptr;
};

struct splitter_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::splitter;
    explicit splitter_rec(screen_rec* screen = nullptr) : object_rec(object_kind, screen) {}

    // Null outside the splitter.
    pane_rec* pane(int row, int column) const {
        if (row < 0 || row >= rows || column < 0 || column >= columns) return nullptr;
        return panes[static_cast<std::size_t>(row * columns + column)].get();
    }

    int rows = 0;
    int columns = 0;
    pane_rec* parent_pane = nullptr;               // when it is nested
    std::vector<std::unique_ptr<pane_rec>> panes;  // row by row
};

// On a screen that has splitters: all of them, nested or not, in file order. The first is the top one.
struct splitter_list_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::splitter;
    std::vector<std::unique_ptr<splitter_rec>> splitters;
};

// On a screen that is shown in a pane.
struct pane_link_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::pane_link;
    pane_rec* pane = nullptr;
};

// Appends a splitter with empty panes to the screen's.
splitter_rec& splitter_create(screen_rec& screen, int rows, int columns);

// Empty for a screen without splitters.
std::vector<splitter_rec*> splitters_of(const screen_rec& screen);

// The name of what the pane is to hold, if that is of the given kind; else empty.
std::string_view pane_content_name(const pane_rec& pane, ObjectKind kind);

// What a pane is to hold when its screen opens: the screen (`ObjectKind::screen`) or the splitter of that name. False
// when the name is too long.
bool pane_set_content(pane_rec& pane, ObjectKind kind, std::string_view name);

}  // namespace kov
