// The Windows side of a field's element. Each kind of widget derives its own record, whose members are its private
// state and whose overrides are its branches of the field opcodes and of the common subclass procedure.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "mswin/gdi/gdi_cache.h"
#include "mswin/pictures/picture.h"
#include "mswin/window_records.h"
#include "px/fields/field.h"
#include "px/opcodes.h"
#include "widgets/fields/widget_colors.h"

namespace kov {

struct WindowSpec {
    const char* class_name = nullptr;  // null: no window is made
    DWORD style = 0;                   // WS_CHILD and WS_CLIPSIBLINGS are added
    DWORD extended_style = 0;
    PixelSize size;
    std::shared_ptr<void> parameter;  // of WM_CREATE
};

// Lives from PX_OP_FIELD_CREATE to PX_OP_FIELD_FREE, and has its window from PX_OP_FIELD_OPEN to PX_OP_FIELD_CLOSE.
// Results are those of the opcodes. The base makes no window, and suits any control that only shows a caption.
struct wc_control_rec : mw_window_rec {
    ~wc_control_rec() override;
    std::optional<ControlColors> control_colors() const override;

    element_rec& element() const { return field->element(); }
    screen_rec& screen() const { return *field->field().owner; }
    HWND form_window() const;
    bool has_3d_form() const;
    // Takes the colours from the interface.
    void load_colors();

    // ---- The window

    // Fills in the class and the style; the size is the field's and may be changed.
    virtual void describe(WindowSpec&) {}
    // Finishes a new window, or brings an old one up to date.
    virtual void attach(bool /*creating*/) {}
    // At the window's WM_NCDESTROY.
    virtual void release() {}
    // By default: describes, creates, attaches, subclasses and shows the window; and destroys it.
    virtual void open();
    virtual void close();

    // ---- Size and place

    virtual std::optional<PixelSize> size() const;
    virtual std::optional<PixelPoint> position() const;  // in the form's contents
    virtual int move(PixelPoint point);
    virtual int resize(const FieldResize& request);
    virtual int show(bool hidden);
    // What a button, or a widget with a picture, needs for a text of that size. By default its picture's size.
    virtual PixelSize natural_size(int columns, int rows, const FontMetrics& metrics);

    // ---- Contents

    virtual int set_text(const FieldText& change);  // by default the caption
    // Makes the field's text the caption. Without an offset the field's own mnemonic is marked.
    virtual void set_caption(std::optional<int> mnemonic_offset = std::nullopt);
    virtual void set_mark(int /*occurrence*/, bool /*selected*/) {}
    virtual void align(bool /*right*/) {}
    // Takes the colours anew and repaints; occurrence 0 is all of them.
    virtual void refresh(int occurrence);
    virtual int show_default(bool /*is_default*/) { return px_no_object; }
    virtual void enable(bool enabled);

    // ---- Windows that show several occurrences

    virtual void insert_occurrences(int /*count*/, const FieldOccurrenceText&) {}  // negative: deletes
    virtual void update_batch(bool /*begin*/) {}
    virtual int visible_range(FieldRange&) const { return px_no_object; }
    virtual int row_height() const { return px_no_object; }
    virtual void scroll_to(int /*top*/) {}
    virtual int keep_scroll() { return px_not_applicable; }
    // Not called while the left button is down or a text is selected.
    virtual int set_first_column(int /*column*/) { return px_not_applicable; }
    // For the packets that follow the user's scrolling: both count from 0, and nothing means that it does not scroll
    // so.
    virtual std::optional<int> top_occurrence() const { return std::nullopt; }
    virtual std::optional<int> first_column() const { return std::nullopt; }
    virtual void report_scrolled(int top);

    // ---- Selection and caret. The defaults work on `text_window` if that is one of our text controls.

    virtual HWND text_window() const { return window; }
    virtual bool get_selection(SelectionRequest& selection) const;
    virtual void set_selection(const SelectionRequest& selection);
    virtual void clear_selection();
    virtual void select_all();
    bool has_selection() const;

    // The steps of PX_OP_CARET_MOVE: the window that takes the focus (null: none can); whether another window counts as
    // this control's having the focus; and moving the cursor, which answers the window that shows a caret, or null.
    virtual HWND focus_window(CaretRequest&) { return window; }
    virtual bool holds_focus(HWND /*focused*/) const { return false; }
    virtual HWND place_cursor(const CaretRequest& request);
    // In the client coordinates of `text_window`.
    virtual RECT caret_rect() const;

    // ---- Messages of the window and of its subclassed inner windows

    // Sees each one first; an answer ends it.
    virtual std::optional<LRESULT> filter_message(const WindowMessage&) { return std::nullopt; }

    Picture picture;
    WidgetColors colors;
    Font font;
};

// Null while the field has no record, or the window is no field's.
inline wc_control_rec* wc_control_of(const px_field_rec* field) { return window_data<wc_control_rec>(field); }
wc_control_rec* wc_control_of(HWND window);

// The table of widget classes. A kind without a row gets the base record; px_widget_kind::none is that of tab cards.
using ControlFactory = std::unique_ptr<wc_control_rec> (*)();
void wc_register_class(px_widget_kind kind, ControlFactory factory);
template <typename Control>
void wc_register_class(px_widget_kind kind) {
    wc_register_class(kind, []() -> std::unique_ptr<wc_control_rec> { return std::make_unique<Control>(); });
}

// PX_OP_FIELD_CREATE: gives the field its record, with the picture and the colours.
wc_control_rec& wc_control_create(px_field_rec& field);

// Sets the caption, and with `creating` first the font.
void mw_control_text_refresh(wc_control_rec& control, bool creating);
void wc_control_set_font(const wc_control_rec& control, HWND window);

// The width of a field of that many average characters, as a window is made for it.
int wc_cells_width(int columns, const FontMetrics& metrics);

// The widest line of the field's text in its font.
int wc_field_text_extent(const px_field_rec& field, std::optional<std::string_view> text = std::nullopt);

// Add the opcodes of field windows, and those that measure them.
void wc_install_field_windows();
void wc_install_sizing();

}  // namespace kov
