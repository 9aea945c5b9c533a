// All that the toolbar and splitter library knows of its host: a table of services, and a few plain records.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace kov {

// The host's own records. The library only hands them back.
struct KFILE;
struct object_rec;
struct picture_rec;
struct px_form_rec;
struct screen_rec;

namespace mfc {
class SmSplitterWnd;
struct toolbar_state_rec;
}  // namespace mfc

struct SplitterWidget;

struct PaneElement {
    SplitterWidget* owner = nullptr;
};

// The host keeps it from sm_PxMwSplitterCreateExt until the last of sm_PxMwSplitterDestroy and ...DestroyExt.
struct SplitterWidget {
    mfc::SmSplitterWnd* splitter = nullptr;  // the library's to set and clear
    object_rec* object = nullptr;
    screen_rec* screen = nullptr;
    px_form_rec* form = nullptr;
    HWND form_window = nullptr;
    int rows = 0;
    int columns = 0;
    PaneElement* panes = nullptr;       // row after row
    PaneElement* outer_pane = nullptr;  // when it lies in a pane of another splitter of the same screen
};

// What `find_attribute` answers for each.
enum class HostAttribute {
    editor_state = 6,  // of a screen: whatever the editor's callbacks take
    rectangle = 23,    // of an object: a RECT in its form's pixels
    splitter = 30,     // of a screen: its top SplitterWidget
    pane = 31,         // of a screen: the PaneElement that shows it
};

enum class PaneSizeItem { row_height = 117, column_width = 118 };

struct HostSize {
    float value = 0;
    int unit = 0;
};

struct HostContext {
    static constexpr std::uint32_t activating = 0x1000;  // windows are being enabled again
    static constexpr std::uint32_t destroying = 0x2000;  // a screen window is being destroyed

    HINSTANCE instance = nullptr;
    HWND frame = nullptr;
    std::uint32_t (*flags)() = nullptr;
};

// Every host lays it out so, slots that the library leaves alone included.
struct ServiceTable {
    int (*close_screen)() = nullptr;
    void (*free_reported)(void* block) = nullptr;
    void* (*allocate_or_report)(std::size_t size) = nullptr;
    void (*free)(void* block) = nullptr;
    void* (*allocate)(std::size_t size) = nullptr;
    // The owner is a screen_rec or an object_rec, as the attribute says. Null when it has none.
    void* (*find_attribute)(void* owner, HostAttribute attribute) = nullptr;
    bool (*has_presentation_flag)(const object_rec* object, int flag) = nullptr;
    const char* (*get_size_item)(const object_rec* splitter, PaneSizeItem item, int index) = nullptr;
    int (*put_field)(const char* name, int occurrence, const char* text) = nullptr;
    int (*input)(int mode) = nullptr;

    int (*stream_error)(const KFILE& stream) = nullptr;
    int (*read_byte)(KFILE& stream) = nullptr;
    int (*read_u16)(KFILE& stream) = nullptr;
    int (*read_i16)(KFILE& stream) = nullptr;
    int (*write_byte)(KFILE& stream, int value) = nullptr;
    int (*write_u16)(KFILE& stream, int value) = nullptr;
    int (*read)(KFILE& stream, void* buffer, int size) = nullptr;
    int (*write)(KFILE& stream, const char* bytes, int size) = nullptr;

    int (*change_item)(int location, const char* script, const char* menu, const char* item, int property, int number,
                       const char* text) = nullptr;
    int (*create_item)(int location, const char* script, const char* menu, const char* item, int type,
                       const char* name) = nullptr;
    int (*delete_item)(int location, const char* script, const char* menu, const char* item) = nullptr;
    int (*get_int)(int object, int property) = nullptr;
    int (*get_item_int)(int object, int item, int property) = nullptr;
    char* (*get_item_text)(int object, int item, int property) = nullptr;
    int (*object_id)(const char* reference) = nullptr;
    int (*set_item_int)(int object, int item, int property, int value) = nullptr;
    int (*open_at_cursor)(const char* screen) = nullptr;
    void (*set_size_item)(object_rec* splitter, PaneSizeItem item, int index, const char* text) = nullptr;
    void (*shrink_to_fit)() = nullptr;

    screen_rec* const* top_screen = nullptr;
    bool* opening_system_screen = nullptr;
    bool (*in_tool_mode)() = nullptr;
    // The screen in one of its panes that is activated in place of a split screen; null for none.
    screen_rec* (*active_pane_screen)(const screen_rec* screen) = nullptr;
    int (*const* display_hook)(unsigned notice, int argument, void* data) = nullptr;
    bool (*has_report_writer)() = nullptr;

    bool (*screens_in_one_group)(const screen_rec& one, const screen_rec& other) = nullptr;
    screen_rec* (*current_screen)() = nullptr;
    bool (*screen_is_hidden)(const screen_rec& screen) = nullptr;
    const char* (*output_text)(const char* text) = nullptr;                            // valid until the next call
    int (*size_to_pixels)(px_form_rec* form, HostSize size, bool vertical) = nullptr;  // -1 when it cannot
    void (*install_widget_handler)() = nullptr;
    px_form_rec* (*form_of_screen)(const screen_rec* screen) = nullptr;
    SIZE (*cell_size)(const px_form_rec* form) = nullptr;
    void (*reset_focus)(px_form_rec* form) = nullptr;
    HostSize (*parse_size)(const char* text) = nullptr;
    void (*queue_goto_screen)(const screen_rec& screen) = nullptr;
    void (*queue_key)(int key) = nullptr;
    void (*request_geometry)(px_form_rec* form) = nullptr;

    void (*destroy_screen_window)(px_form_rec* form) = nullptr;
    void (*release_picture)(picture_rec* picture, HWND window) = nullptr;
    SIZE (*picture_size)(const picture_rec& picture) = nullptr;
    screen_rec* (*window_screen)(HWND window) = nullptr;
    bool (*in_mdi_client)(HWND window) = nullptr;
    picture_rec* (*load_picture)(const char* name) = nullptr;  // a private copy in the button colours
    void (*draw_picture)(HDC dc, HWND window, const RECT& target, const picture_rec& picture) = nullptr;

    const HostContext* context = nullptr;
    mfc::toolbar_state_rec* library = nullptr;  // the library's
    INT_PTR tooltips_on = 1;
    INT_PTR live_toolbars = 0;  // the library's
    // Each applies when it is not 0. After a change, call sm_PxMfcUpdateTooltips.
    INT_PTR tooltip_style = 0;
    INT_PTR tooltip_initial_delay = 0;
    INT_PTR tooltip_autopop_delay = 0;
};

inline constexpr std::size_t service_table_slots = 62;
static_assert(sizeof(ServiceTable) == service_table_slots * sizeof(void*));

}  // namespace kov
