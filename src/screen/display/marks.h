// Redisplay marks. Nothing is drawn when it changes: it is marked, and either the presentation interface or the
// character display picks the marks up before the next wait for input.
#pragma once

#include <cstdint>

namespace kov {

struct element_rec;
struct field_rec;
struct screen_rec;

// The element's text or attribute must be shown again; its cached attribute is dropped.
void scr_mark_field_changed(element_rec& element);
// Puts the field on its screen's redisplay list after a change of its `changes` or of an element's cached attribute,
// so that the next pass looks at it; each pass looks only at the listed fields unless the whole screen is marked.
// A field that is destroyed must be taken off the list first.
void scr_list_for_redisplay(field_rec& field);
void scr_unlist_for_redisplay(field_rec& field);

// The attribute the element is shown with: its own, adjusted for the cursor, selections and the inactive state.
// Cached until the element is marked changed.
uint32_t scr_refresh_field(element_rec& element);
// Caches an attribute, and marks the element when it differs from the cached one.
void scr_store_field_attribute(element_rec& element, uint32_t attribute);

// A run of a screen's line, clipped to its window.
void scr_mark_dirty(const screen_rec& screen, int line, int column, int length);
// The element, or all elements of the field, with their borders and indicators.
void scr_mark_field_dirty(const element_rec& element);
void scr_mark_object_dirty(const field_rec& field);
// The window's whole visible area, with its shadow.
void win_invalidate(screen_rec& screen);
// Asks for a redraw of the current screen's whole window if it has a border.
void rt_refresh_screen_border();

// Display coordinates; all bounds are inclusive and clipped to the display.
void scr_mark_display_dirty(int line, int column, int length);
void scr_mark_display_rect_dirty(int top, int left, int bottom, int right);
void scr_mark_line_repaint(int line);

// Turns the marks of all open screens into dirty ranges of the character display. With `whole_display` the caller
// repaints everything anyway, and only the work that depends on data is done.
void scr_process_marks(bool whole_display = false);

// A rectangle of screen cells, bounds included.
struct CellRect {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    bool operator==(const CellRect&) const = default;
};

// The part of the display that a window takes.
CellRect win_display_area(const screen_rec& window);

// What an element covers together with its border, indicators and scale labels, and the union of that for a field.
CellRect scr_element_extent(const element_rec& element);
CellRect scr_field_extent(const field_rec& field);

}  // namespace kov
