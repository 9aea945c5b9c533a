// Keys typed into the grid's window.
#pragma once

#include "kovgrid/grid.h"

namespace kov::grid {

enum class Move { left, right, up, down, tab, back_tab, page_up, page_down };

// The move that a key stands for, taking the Shift key into account for Tab.
std::optional<Move> move_of(WPARAM virtual_key, bool shift);
// Moves the current cell. An open editor keeps its text and goes along.
void move_current_cell(Grid& grid, Move move);

// False for a key that is not the grid's.
bool on_key_down(Grid& grid, WPARAM virtual_key);
void on_character(Grid& grid, WPARAM character, LPARAM key_data);

}  // namespace kov::grid
