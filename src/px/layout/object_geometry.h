// Where the windows of a form's objects are now. Every answer is nothing when the window system cannot tell.
#pragma once

#include <optional>

#include "px/opcodes.h"

namespace kov {

// The axis along which an array's elements follow each other.
Axis px_array_axis(const field_rec& field);
// Whether the field has windows that take room on the form: a grid's members and tab cards do not.
bool px_array_takes_room(const px_array_rec* array);

std::optional<PixelSize> px_field_window_size(px_field_rec& field);
// The largest of the field's windows.
std::optional<PixelSize> px_array_element_size(px_array_rec& array);
std::optional<PixelRect> px_field_rect(px_field_rec& field);
// Around all the field's windows.
std::optional<PixelRect> px_array_rect(px_array_rec& array);
std::optional<PixelSize> px_label_window_size(px_label_rec& label);
std::optional<PixelRect> px_label_rect(px_label_rec& label);
std::optional<WidgetGeometry> px_widget_geometry(px_widget_rec& widget);
int px_line_thickness(px_widget_rec& line);

std::optional<PixelRect> px_object_bounds(object_rec& object, bool all_occurrences = true);

// For the notices.
int px_object_bounds_request(ObjectBounds& request);
int px_occurrence_rect(int occurrence, OccurrenceRect& request);

}  // namespace kov
