#include "rw/viewer/char_presenter.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <kov/inquire.h>
#include <kov/screens.h>

#include "objects/box.h"
#include "objects/label.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/viewer/viewer.h"
#include "screen/objects/boxes.h"
#include "screen/objects/labels.h"
#include "screen/windows/viewport.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr int first_columns = 80;
constexpr int first_lines = 68;
constexpr uint32_t page_attribute = 0x701;

struct PageSize {
    int columns = first_columns;
    int lines = first_lines;
};

// Where a page's records land: the cell and the margins, in cells.
struct PageCells {
    int char_width = 0;
    int line_height = 0;
    int left = 0;
    int top = 0;
};

// The terminal's box characters: five meeting points, then the frame's top-left, top, top-right, left, right,
// bottom-left, bottom and bottom-right.
char line_character(std::string_view characters, int32_t kind) {
    size_t index = 8;  // the left piece, for every vertical kind
    switch (kind) {
        case rw_line_kind::horizontal: index = 6; break;
        case rw_line_kind::top_left: index = 5; break;
        case rw_line_kind::top_right: index = 7; break;
        case rw_line_kind::bottom_left: index = 10; break;
        case rw_line_kind::bottom_right: index = 12; break;
        default: break;
    }
    if (index < characters.size()) return characters[index];
    return kind == rw_line_kind::horizontal ? '-' : kind == rw_line_kind::vertical ? '|' : '+';
}

void clear_page(screen_rec& screen) {
    while (!screen.labels.empty()) scr_label_free(*screen.labels.back());
    while (!screen.boxes.empty()) scr_box_free(*screen.boxes.back());
}

void put_label(screen_rec& screen, int line, int column, std::string_view text) {
    if (line < 0 || line >= max_screen_size || column < 0 || column >= max_screen_size || text.empty()) return;
    const int length = std::min<int>(static_cast<int>(text.size()), max_screen_size - column);
    scr_label_create(screen, line, column, length, page_attribute, text.substr(0, length));
}

// An empty box from the template screen, or nothing when the library has none.
void put_box(screen_rec& screen, int line, int column, int height, int width) {
    const ScreenHandle handle = screen.handle;
    box_rec* copy = nullptr;
    {
        const ScopedValue internal(scr_internal_open, 1);
        if (sm_r_at_cur(rw_viewer_template_screen) != 0) return;
        if (current_screen && current_screen != &screen) {
            if (box_rec* model = scr_box_by_name("box_template", *current_screen)) copy = &scr_box_copy(screen, *model);
            sm_close_window();
        }
    }
    if (!copy || !is_current_screen(handle)) return;
    scr_box_move(*copy, line, column);
    scr_box_resize(*copy, height + 1, width + 1);
}

struct Drawer {
    screen_rec& screen;
    PageSize& size;
    PageCells cells;

    void text(const rw_metafile_object& object) {
        const rw_output_item& item = *object.item;
        const rw_text_data* data = item.text();
        if (!data || data->style < 0) return;
        const int column = item.x / 100 + item.column_shift + 1 + cells.left;
        if (column >= size.columns) return;
        const int length = std::clamp(item.printed_width, 0, size.columns - column);
        const int line = object.band_y / cells.line_height + cells.top + 1;
        std::string shown = data->text.substr(0, static_cast<size_t>(length));
        shown.resize(static_cast<size_t>(length), ' ');
        put_label(screen, line, column, shown);
    }

    void line(const rw_metafile_object& object) {
        const rw_output_item& item = *object.item;
        const rw_line_data* data = item.line();
        if (!data) return;
        const int column = item.x / 100 + item.column_shift + 1 + cells.left;
        if (column >= size.columns) return;
        const char* characters = sm_pinquire(P_LINE_CHARS);
        const std::string_view pieces = characters ? characters : "";
        const int length = std::clamp(item.width / 100, 1, std::max(size.columns - column, 1));
        const int line = object.band_y / cells.line_height + cells.top + 1;
        const char piece = line_character(pieces, data->kind);
        put_label(screen, line, column,
                  std::string(data->kind == rw_line_kind::horizontal ? static_cast<size_t>(length) : 1, piece));
    }

    void picture(const rw_metafile_object& object) {
        rw_output_item& item = *object.item;
        if (rw_file_data* file = item.file()) file->chart.remove();
        const int column = item.x / 100 + item.column_shift + 2 + cells.left;
        const int line = object.band_y / cells.line_height + cells.top + 2;
        if (column >= size.columns || line >= size.lines) return;
        const int width = std::clamp(item.width / 100, 1, std::max(size.columns - column, 1));
        const int height = std::clamp(item.height / 100, 1, std::max(size.lines - line, 1));
        put_box(screen, line, column, height, width);
    }
};

// The cells of the metafile's current page; none when it gives no cell size.
bool page_cells(const rw_metafile_reader& metafile, PageCells& cells) {
    cells = {metafile.info(MetaInfo::char_width), metafile.info(MetaInfo::line_height), 0, 0};
    if (cells.char_width <= 0 || cells.line_height <= 0) return false;
    cells.left = metafile.info(MetaInfo::left) / cells.char_width;
    cells.top = metafile.info(MetaInfo::top) / cells.line_height;
    return true;
}

int draw_record(Drawer& drawer, MetaRecord type, const rw_metafile_object* object) {
    if (!object || !object->item) return 0;
    switch (type) {
        case MetaRecord::text: drawer.text(*object); break;
        case MetaRecord::line: drawer.line(*object); break;
        case MetaRecord::picture:
        case MetaRecord::file: drawer.picture(*object); break;
        default: break;
    }
    return 0;
}

int show_page(rw_metafile_reader& metafile, PageSize* size) {
    if (!current_screen) return 0;
    screen_rec& screen = *current_screen;
    clear_page(screen);
    if (!size) return 0;
    PageCells cells;
    if (!page_cells(metafile, cells)) return 0;
    size->columns = metafile.info(MetaInfo::page_width) / cells.char_width;
    size->lines = metafile.info(MetaInfo::page_height) / cells.line_height;
    scr_set_size_of(screen, std::clamp(size->lines + 2, 1, max_screen_size),
                    std::clamp(size->columns + 2, 1, max_screen_size));
    Drawer drawer{screen, *size, cells};
    metafile.page_walk([&](MetaRecord type, const rw_metafile_page*, rw_metafile_object* object) {
        return draw_record(drawer, type, object);
    });
    return 0;
}

// Draws what follows the present position of the metafile onto the page on show, which keeps its size.
int show_rest(rw_metafile_reader& metafile, PageSize* size) {
    PageCells cells;
    if (!current_screen || !size || !page_cells(metafile, cells)) return 0;
    Drawer drawer{*current_screen, *size, cells};
    metafile.scan([&](MetaRecord type, const rw_metafile_page*, rw_metafile_object* object) {
        return draw_record(drawer, type, object);
    });
    return 0;
}

}  // namespace

int rw_char_presenter(ViewOp op, void* metafile, void* state) {
    auto* reader = static_cast<rw_metafile_reader*>(metafile);
    switch (op) {
        case ViewOp::open: {
            if (!state) return 0;
            if (current_screen) scr_set_size_of(*current_screen, first_lines, first_columns);
            *static_cast<void**>(state) = new PageSize;
            return 0;
        }
        case ViewOp::show_page:
            // No document: nothing of the last page stays.
            if (!reader && current_screen) clear_page(*current_screen);
            return reader ? show_page(*reader, static_cast<PageSize*>(state)) : 0;
        case ViewOp::show_rest: return reader ? show_rest(*reader, static_cast<PageSize*>(state)) : 0;
        case ViewOp::close: {
            if (!state) return 0;
            void*& word = *static_cast<void**>(state);
            delete static_cast<PageSize*>(word);
            word = nullptr;
            return 0;
        }
        default: return 0;
    }
}

}  // namespace kov
