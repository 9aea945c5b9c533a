// The report writer's two GUI slots. The engine never calls the window system itself: whatever it needs of the GUI
// goes through these, filled at start-up by the Windows half. An empty slot means there is no GUI.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

enum class GuiOp : int {
    resolution_x = 1,  // data: double*, pixels per twip
    resolution_y = 2,
    text_extent = 3,      // arg: const FontHandle*; data: rw_text_extent_rec*
    picture_load = 4,     // data: rw_picture_arg* {object, entry}
    picture_write = 5,    // data: rw_picture_arg* {FILE*, entry}
    picture_read = 6,     // data: rw_picture_arg* {FILE*, entry}
    picture_bmp = 7,      // data: rw_picture_arg* {const char* name, entry}
    picture_grey = 8,     // data: rw_picture_arg* {FILE*, entry}
    picture_release = 9,  // data: rw_picture_rec*
    print_dialog = 10,    // data: rw_print_request_rec*
    picture_geometry = 11,
    presenter_closed = 12,
    resource_library = 13,
    page_setup = 14,
    register_drivers = 15,
    editor_menus = 16,
    picture_raw = 17,  // data: rw_picture_rec*
};

enum class ViewOp : int {
    open = 0,
    show_page = 1,
    close = 2,
    show_rest = 3,
    actual_size = 4,
    whole_page = 5,
    is_whole_page = 6,
};

using rw_gui_hook_fn = int (*)(GuiOp op, void* arg, void* data);
using rw_view_hook_fn = int (*)(ViewOp op, void* metafile, void* state);

inline rw_gui_hook_fn rw_gui_hook = nullptr;
inline rw_view_hook_fn rw_view_hook = nullptr;

inline int rw_call_gui(GuiOp op, void* arg = nullptr, void* data = nullptr) {
    return rw_gui_hook ? rw_gui_hook(op, arg, data) : 0;
}

struct rw_text_extent_rec {
    const char* text = nullptr;  // not necessarily terminated
    int32_t length = 0;
    int32_t width = 0;   // in: the caller's estimate; out: twips
    int32_t height = 0;  // out: twips
};

namespace rw_picture_flag {
inline constexpr int32_t windows = 0x1;  // data is the GUI's own picture, not raw rows
inline constexpr int32_t release = 0x2;  // the record owns that picture and releases it through GUI op 9
}  // namespace rw_picture_flag

// A decoded picture. Rows are `row_bytes` wide with no padding; the palette has 4 bytes an entry (red, green,
// blue, unused).
//
// A picture the GUI holds has one owner, the record flagged `release`, which gives it back through GUI op 9 when it
// goes: moving the record hands the picture over, and records are never copied. A record flagged `windows` alone
// only borrows the picture for as long as its owner keeps it, and releases nothing.
struct rw_picture_rec {
    rw_picture_rec() = default;
    rw_picture_rec(rw_picture_rec&& other) noexcept;
    rw_picture_rec& operator=(rw_picture_rec&& other) noexcept;
    rw_picture_rec(const rw_picture_rec&) = delete;
    rw_picture_rec& operator=(const rw_picture_rec&) = delete;
    ~rw_picture_rec();

    int32_t row_bytes = 0;
    int32_t height = 0;
    int32_t width = 0;
    int32_t colours = 0;
    int32_t bits = 0;
    std::string palette;          // empty for none
    std::string rows;             // empty for none, or while the GUI holds the picture
    void* gui_picture = nullptr;  // with rw_picture_flag::windows
    int32_t flags = 0;
};

struct rw_picture_entry {
    std::string file;
    rw_picture_rec* picture = nullptr;
};

// The two-word argument of GUI ops 4 to 8: the object, stream or file name, and the entry.
struct rw_picture_arg {
    void* first = nullptr;
    rw_picture_entry* entry = nullptr;
};

namespace rw_print_flag {
inline constexpr int32_t setup = 0x2;
inline constexpr int32_t release = 0x4;
inline constexpr int32_t all_pages = 0x8;
inline constexpr int32_t defaults = 0x10;
inline constexpr int32_t to_file = 0x20;
// Makes `settings` a copy of its own of the printer settings it names (none on failure), for a print that keeps what
// was chosen for it while later dialogs change the kept ones; it releases the copy as any other.
inline constexpr int32_t copy = 0x40;
}  // namespace rw_print_flag

struct rw_print_request_rec {
    int32_t flags = 0;
    std::string driver;  // out
    int32_t from_page = 0;
    int32_t to_page = 0;
    int32_t max_page = 0;
    int32_t orientation = -1;
    int32_t duplex = -1;
    std::string paper;
    void* settings = nullptr;  // the Windows printer settings, owned by the Windows half
};

}  // namespace kov
