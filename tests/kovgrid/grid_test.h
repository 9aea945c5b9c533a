#pragma once

#include <gmock/gmock.h>

#include <array>

#include "kovgrid/grid_host.h"
#include "support/windows/desktop.h"
#include "support/windows/picture.h"

namespace kov::test {

using testing::Contains;
using testing::ElementsAre;
using Four = std::array<int, 4>;

inline constexpr DWORD all_selecting = KG_SHOW_SELECTION | KG_SELECT_ALL | KG_SELECT_CELLS | KG_SELECT_ROWS |
                                       KG_SELECT_COLUMNS | KG_SELECT_BY_DRAG | KG_SELECT_BY_SHIFT | KG_SELECT_BY_CTRL;
inline constexpr DWORD labelled = KG_ROW_NUMBERS | KG_COLUMN_LETTERS;

// Column 0 is 40 pixels wide and the others 80; rows are 20 high.
class GridTest : public testing::Test, protected GridHost {
protected:
    explicit GridTest(DWORD style = all_selecting | labelled, int columns = 10, int rows = 50, DWORD style_ex = 0)
        : GridHost(style, columns, rows, style_ex) {
        pump_messages();
    }

    void add_style(DWORD style) { KGTBLSetFlags(grid, KGTBLGetFlags(grid) | style); }

    RECT rect(int row, int column) const {
        RECT found{};
        KGTBLGetCellRect(grid, row, column, &found);
        return found;
    }
    Four edges(int row, int column) const {
        const RECT found = rect(row, column);
        return {found.left, found.top, found.right, found.bottom};
    }
    POINT middle(int row, int column) const { return middle_of(rect(row, column)); }

    std::string text(int row, int column) const {
        char buffer[100];
        KGTBLGetText(grid, row, column, buffer, sizeof buffer);
        return buffer;
    }
    kg_attr_rec attr(int row, int column) const {
        kg_attr_rec found{};
        KGTBLGetAttr(grid, row, column, &found);
        return found;
    }
    void add_attr_flags(int row, int column, DWORD flags) {
        const kg_attr_rec source{.flags = flags};
        KGTBLModifyAttr(grid, row, column, &source, KG_PART_FLAGS, flags);
    }

    // Row, then column.
    std::pair<int, int> current() const { return {KGTBLGetCurrentRow(grid), KGTBLGetCurrentColumn(grid)}; }
    std::vector<Four> selection() const {
        std::vector<Four> ranges;
        for (kg_cell_range range; KGTBLGetSelection(grid, &range, static_cast<int>(ranges.size()) + 1);) {
            ranges.push_back({range.left, range.top, range.right, range.bottom});
        }
        return ranges;
    }

    std::vector<Message> sent(kg_message code) {
        pump_messages();
        std::vector<Message> found = messages;
        std::erase_if(found, [&](const Message& message) { return message.code != static_cast<UINT>(code); });
        return found;
    }
    void answer(int code, LRESULT result) {
        answers[code] = [result](WPARAM, LPARAM) { return result; };
    }

    Picture shown() const {
        UpdateWindow(grid);
        return Picture::of_client(grid);
    }
    bool repainting_changes_nothing() const {
        const Picture before = shown();
        InvalidateRect(grid, nullptr, FALSE);
        return shown() == before;
    }
};

}  // namespace kov::test
