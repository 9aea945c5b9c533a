#include "menus/splitters/splitter_file.h"

#include <string>

#include "menus/splitters/splitter.h"
#include "menus/splitters/splitter_hook.h"
#include "objects/screen.h"
#include "runtime/bytes.h"
#include "runtime/qz/blocks.h"

namespace kov {
namespace {

// Both kinds of block hold two bytes and an item list: a splitter's rows and columns, or a pane's row and column.
constexpr int pane_subtag = 1;
constexpr int splitter_subtag = 2;

int write_block(KFILE& stream, int subtag, int row, int column, const ItemList& items) {
    std::string body;
    append_u8(body, static_cast<std::uint32_t>(row));
    append_u8(body, static_cast<std::uint32_t>(column));
    body += scr_item_list(items);
    return qz_write_block(stream, splitter_block_tag, 1, body, subtag);
}

object_rec* object_of_block(screen_rec& screen, int subtag, int row, int column) {
    if (subtag == splitter_subtag) {
        const bool fits = row >= 1 && column >= 1 && row <= max_splitter_side && column <= max_splitter_side;
        return fits ? &splitter_create(screen, row, column) : nullptr;
    }
    const splitter_list_rec* list = attr_find<splitter_list_rec>(screen);
    return list && !list->splitters.empty() ? list->splitters.back()->pane(row, column) : nullptr;
}

}  // namespace

void splitter_begin_screen(screen_rec& screen) {
    if (splitter_hook) attr_get_or_add<splitter_list_rec>(screen);
}

int splitter_read_block(screen_rec& screen, int subtag, std::string_view body) {
    if (!splitter_hook || (subtag != pane_subtag && subtag != splitter_subtag)) return 0;
    ByteReader reader(body);
    const int row = reader.u8();
    const int column = reader.u8();
    object_rec* object = reader.ok() ? object_of_block(screen, subtag, row, column) : nullptr;
    return object && scr_item_list_set(object->items, reader.rest()) ? 0 : -1;
}

int splitter_write_blocks(KFILE& stream, const screen_rec& screen) {
    for (splitter_rec* splitter : splitters_of(screen)) {
        call_splitter_hook(SplitterEvent::read_sizes, 0, *splitter);
        if (write_block(stream, splitter_subtag, splitter->rows, splitter->columns, splitter->items) != 0) return -1;
        for (const std::unique_ptr<pane_rec>& pane : splitter->panes) {
            if (write_block(stream, pane_subtag, pane->row, pane->column, pane->items) != 0) return -1;
        }
    }
    return 0;
}

}  // namespace kov
