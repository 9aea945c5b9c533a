#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "objects/box.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "objects/label.h"
#include "objects/object.h"
#include "runtime/flags.h"

namespace kov {

struct kpl_module_rec;
struct NameIndex;
struct screen_rec;

inline constexpr int max_screen_size = 254;  // lines or columns

// Names a screen for one stay on the window stack. Handles are never reused.
using ScreenHandle = std::int32_t;
inline constexpr ScreenHandle no_screen_handle = -1;

enum class ScreenFlag : std::uint32_t {
    base_form = 0x1,
    menu_mode = 0x2,
    submenu = 0x4,
    zoom_window = 0x8,
    sibling = 0x10,  // belongs with the window below
    zoom_open = 0x20,
    emphasis = 0x40,
    no_indicators = 0x80,
    just_entered = 0x100,
    entered = 0x200,  // the entry function has run and the exit function has not
    clear_area = 0x400,
    cursor_hidden = 0x800,
    no_empty_test = 0x1000,
    local_data_block = 0x2000,
    ldb_active = 0x4000,
    display_only = 0x8000,
    not_resizable = 0x10000,
    dialog = 0x20000,
    no_title = 0x40000,
    ldb_read_only = 0x80000,
    fields_changed = 0x100000,  // every field is to be looked at again, not only those on the redisplay list
    redraw_all = 0x200000,
    cursor_moved = 0x400000,
    old_report_layout = 0x800000,  // a report screen laid out as older versions did
    entry_pending = 0x1000000,     // the fields are to be refilled from the local data blocks
    newly_read = 0x2000000,
    window_hidden = 0x4000000,  // by the property "hidden"
    internal = 0x8000000,       // a window of the screen manager's own, which runs no application code
    report_default = 0x10000000,
    has_tab_controls = 0x20000000,
    nested_tab_controls = 0x40000000,
    needs_regrid = 0x80000000,  // a field was placed in pixels, and its cells must follow
};

enum class ScreenStyle : std::uint8_t {
    border_style_mask = 0x0f,
    system_menu = 0x10,
    groups_linked = 0x40,
    border = 0x80,
};

// Binds a logical key to a command.
struct control_string_rec {
    std::int32_t key = 0;
    std::optional<std::string> label;
    std::string command;
};

// The position for which entry processing last ran.
struct EnteredState {
    std::int32_t field_number = 0;
    group_rec* group = nullptr;
    std::int32_t occurrence = 0;
    box_rec* grid = nullptr;
    field_rec* tab_card = nullptr;
    std::int32_t grid_row = 0;

    bool operator==(const EnteredState&) const = default;
};

// An occurrence of a push button; field number 0 when there is none.
struct ButtonOccurrence {
    std::int32_t field_number = 0;
    std::int32_t occurrence = 0;
};

// Every change of the window stack's links, which find_screen's kept answers hold until.
void scr_stack_changed();

// A link of the window stack: its base, or a screen's link to the one above it. Whatever writes one changes the
// stack, and says so by that alone.
class StackLink {
public:
    constexpr StackLink() = default;
    StackLink(const StackLink& other) = default;
    StackLink& operator=(const StackLink& other) { return *this = other.screen_; }
    StackLink& operator=(screen_rec* screen) {
        screen_ = screen;
        scr_stack_changed();
        return *this;
    }

    operator screen_rec*() const { return screen_; }
    screen_rec* operator->() const { return screen_; }

private:
    screen_rec* screen_ = nullptr;
};

// A form, a window or a local data block, and the owner of everything on it.
struct screen_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::screen;
    static constexpr std::uint8_t unplaced = 255;

    screen_rec() : object_rec(object_kind, this) {}

    bool has(Flags<ScreenFlag> any) const { return flags.has(any); }
    int border_style() const { return (style & ScreenStyle::border_style_mask).bits(); }

    int field_count() const { return static_cast<int>(elements.size()); }
    // Null when the screen has no such field number or group number. Both count from 1.
    element_rec* element(int field_number) const {
        return field_number >= 1 && field_number <= field_count() ? elements[field_number - 1] : nullptr;
    }
    field_rec* field(int field_number) const {
        const element_rec* found = element(field_number);
        return found ? found->field : nullptr;
    }
    group_rec* group(int number) const {
        return number >= 1 && number <= static_cast<int>(groups.size()) ? groups[number - 1].get() : nullptr;
    }

    std::string name;  // the name it was opened under; empty for a nameless memory image
    std::uint8_t first_visible_line = unplaced;
    std::uint8_t first_visible_column = unplaced;
    std::uint8_t last_visible_line = unplaced;
    std::uint8_t last_visible_column = unplaced;
    std::uint8_t lines = 0;
    std::uint8_t columns = 0;
    std::uint8_t cursor_line = 0;
    std::uint8_t cursor_column = 0;
    std::int16_t display_line_offset = unplaced;  // screen line L is shown on display line L + offset
    std::int16_t display_column_offset = unplaced;

    Flags<ScreenFlag> flags;
    Flags<ScreenStyle> style;
    DisplayAttribute attribute = 0;         // of the interior
    DisplayAttribute window_attribute = 0;  // of the border and the title
    std::uint8_t add_in_byte = 0;

    std::vector<std::unique_ptr<field_rec>> fields;  // in no particular order
    std::vector<element_rec*> elements;              // by field number
    std::vector<std::unique_ptr<group_rec>> groups;  // by group number
    std::vector<std::unique_ptr<label_rec>> labels;  // by line, then column
    std::vector<std::unique_ptr<box_rec>> boxes;     // by top, then left, the enclosing one first
    std::vector<std::unique_ptr<sync_group_rec>> sync_groups;
    std::vector<std::unique_ptr<table_view_rec>> table_views;
    // The fields whose marks the next redisplay picks up, so that it visits only those. A destroyed field leaves it.
    std::vector<field_rec*> redisplay_list;
    mutable std::shared_ptr<NameIndex> name_index;  // a cache that objects/names.h keeps up to date by itself

    element_rec* current_element = nullptr;
    group_rec* current_group = nullptr;
    EnteredState entered;
    ButtonOccurrence default_button;
    ButtonOccurrence cancel_button;
    field_rec* focused_button = nullptr;  // carries the default-button mark while it holds the cursor
    std::int32_t focused_button_occurrence = 0;

    std::vector<control_string_rec> control_strings;
    std::shared_ptr<kpl_module_rec> kpl_module;  // while loaded
    std::optional<std::string> string_global;

    ScreenHandle handle = 0;
    ScreenHandle owner_handle = no_screen_handle;
    screen_rec* below = nullptr;
    StackLink above;
    // While the screen waits off the stack to be freed, because memory ran out as it had to go: the next one waiting.
    screen_rec* next_set_aside = nullptr;
    // The database hook heard the screen entered, and has not heard it left since.
    bool entry_told = false;
    // The module ran for an opening of the kept screen that memory running out cut short: it stays with the screen for
    // the next try, and does not run again.
    bool module_ran_for_next_try = false;
};

// The window stack, linked through `below` and `above`. `current_screen` is the screen that the data calls address:
// the top of the stack, unless a caller has pointed it elsewhere for a while.
inline StackLink base_screen;
inline screen_rec* stack_top = nullptr;
inline screen_rec* current_screen = nullptr;

ScreenHandle next_screen_handle();

// The screen of that handle if it is still on the window stack, else null.
screen_rec* find_screen(ScreenHandle handle);

// Whether the screen of that handle is (still) the current one.
inline bool is_current_screen(ScreenHandle handle) { return current_screen && current_screen->handle == handle; }

// Makes a screen current until the scope ends. If the screen that was current was the top of the stack, or has been
// closed by then, whatever is on top now becomes current.
class [[nodiscard]] CurrentScreenScope {
public:
    explicit CurrentScreenScope(screen_rec& screen);
    CurrentScreenScope(const CurrentScreenScope&) = delete;
    CurrentScreenScope& operator=(const CurrentScreenScope&) = delete;
    ~CurrentScreenScope();

private:
    screen_rec* previous_;
    std::optional<ScreenHandle> stacked_handle_;  // of `previous_`, if it was on the stack
    bool was_top_;
};

// `scr_item_text` of the current screen; null without one.
const char* scr_current_item_text(ItemCode code);

}  // namespace kov
