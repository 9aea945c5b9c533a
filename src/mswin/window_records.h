// From a window to the object of the interface that it shows, and back.
#pragma once

#include <windows.h>

#include <optional>

#include <kov/mswin.h>

#include "px/dispatch.h"

namespace kov {

struct object_rec;
struct px_field_rec;
struct px_form_rec;
struct px_label_rec;
struct px_widget_rec;
struct screen_rec;

// Control ids. Those of field controls are positive, and below that of the first screen window.
inline constexpr int first_screen_window_id = 0xF800;
inline constexpr int status_bar_id = 0xE8FE;
inline constexpr int grid_window_id = -3;

struct WindowMessage {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

// A press of a mouse button as the window system stamped it: when it was pressed, and where on the screen.
struct MousePress {
    DWORD time = 0;
    POINT place{};
};

struct ControlColors {
    HBRUSH brush = nullptr;  // null leaves the background to Windows
    COLORREF background = 0;
    COLORREF text = 0;
};

// Base of the `wdata` of every form, field, label and widget record. `form` is always set; of the other three, the one
// that the record belongs to.
struct mw_window_rec : WindowData {
    // What the screen window answers when the control asks for its colours.
    virtual std::optional<ControlColors> control_colors() const { return std::nullopt; }
    // Whether the window's WM_ERASEBKGND and WM_PRINTCLIENT draw all that its own painting draws in its client area,
    // and do so for the windows within it that have no record of their own. A screen window drawn whole with it
    // printed in then spares it its first painting of the same picture.
    virtual bool prints_as_it_paints() const { return false; }

    bool is_screen() const { return !field && !label && !widget; }
    // Null once the screen has closed.
    object_rec* object() const;

    HWND window = nullptr;
    HWND inner_window = nullptr;  // of a widget whose control lies inside another window
    px_form_rec* form = nullptr;
    px_field_rec* field = nullptr;
    px_label_rec* label = nullptr;
    px_widget_rec* widget = nullptr;
    sm_mw_drawing_function drawing_function = nullptr;  // of an owner-drawn button or label
};

enum class WindowProperty { record, previous_procedure, edit_state };

// Whoever sets a property removes it before the window, or what it points to, is gone.
void mw_window_prop_set(HWND window, WindowProperty property, void* value);
void* mw_window_prop_get(HWND window, WindowProperty property);
void mw_window_prop_remove(HWND window, WindowProperty property);
// For start-up and shut-down.
void mw_window_props_add_atoms();
void mw_window_props_delete_atoms();

inline void mw_window_attach(HWND window, mw_window_rec& record) {
    mw_window_prop_set(window, WindowProperty::record, &record);
}

// The record attached to a window; null for any other window.
inline mw_window_rec* mw_window_identify(HWND window) {
    return static_cast<mw_window_rec*>(mw_window_prop_get(window, WindowProperty::record));
}

// The screen of a screen window, or null.
screen_rec* mw_window_screen(HWND window);

// The window of a screen, field, label or box, or null. `index` is a field's element, from 0 (the first when out of
// range); for a box, anything but 0 asks for its inner control.
HWND mw_object_window(const object_rec& object, int index = 0);

}  // namespace kov
