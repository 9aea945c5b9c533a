#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "kovgrid/looks.h"

namespace kov::grid {

struct kg_cell_rec {
    std::string text;
    SharedLook look;
};

// The cells that were given a text or a look of their own. No index is negative.
class kg_cell_matrix {
public:
    // Null when the cell is not stored.
    const kg_cell_rec* find(int row, int column) const {
        if (row >= std::ssize(rows_) || column >= std::ssize(rows_[row])) return nullptr;
        return rows_[row][column].look ? &rows_[row][column] : nullptr;
    }

    void store(int row, int column, kg_cell_rec cell) { grown_to(grown_to(rows_, row), column) = std::move(cell); }

    void insert_rows(int index, int count) { insert(rows_, index, count); }
    void erase_rows(int index, int count) { erase(rows_, index, count); }
    void insert_columns(int index, int count) {
        for (auto& row : rows_) insert(row, index, count);
    }
    void erase_columns(int index, int count) {
        for (auto& row : rows_) erase(row, index, count);
    }

private:
    template <typename Item>
    static Item& grown_to(std::vector<Item>& items, int index) {
        if (index >= std::ssize(items)) items.resize(static_cast<size_t>(index) + 1);
        return items[index];
    }
    template <typename Item>
    static void insert(std::vector<Item>& items, int index, int count) {
        if (index < std::ssize(items)) items.insert(items.begin() + index, static_cast<size_t>(count), Item());
    }
    template <typename Item>
    static void erase(std::vector<Item>& items, int index, int count) {
        const auto size = static_cast<int>(items.size());
        items.erase(items.begin() + std::min(index, size), items.begin() + std::min(index + count, size));
    }

    std::vector<std::vector<kg_cell_rec>> rows_;
};

}  // namespace kov::grid
