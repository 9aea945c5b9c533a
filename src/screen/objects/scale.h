// Scale widgets. Their values are integers scaled by the precision: "12.5" with precision 2 is 1250.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kov {

struct element_rec;
struct field_rec;

constexpr int max_scale_precision = 9;
constexpr int32_t max_scale_value = 999'999'999;

struct ScaleItem {
    uint32_t words[2] = {};  // kept as they were read
    int precision = 0;       // decimal places
    int height = 0;          // of a vertical scale, in lines
};

// The field's scale settings. An item that still holds its precision as text is converted on the way.
ScaleItem scr_widget_scale_item(field_rec& field);
void scr_widget_set_scale_item(field_rec& field, const ScaleItem& item);

int scr_widget_scale_precision(field_rec& field);

// The lines that an element takes: the height of a vertical scale, else 1.
int scr_widget_scale_flag(field_rec& field);

int32_t scr_scale_minimum(field_rec& field);
int32_t scr_scale_maximum(field_rec& field);

// The value of one cell of the track.
int32_t scr_scale_step(field_rec& field);

// The columns needed to show any value of the range.
int scr_scale_value_width(field_rec& field);

// Gives the field that length.
void scr_widget_apply_scale(field_rec& field);

// The element's value within the range; the minimum when it is blank.
int32_t scr_scale_value(const element_rec& element);
void scr_scale_set_value(element_rec& element, int64_t value);

// The cell of the track that holds the thumb, counted from the left or from the top.
int scr_scale_thumb_position(const element_rec& element);

int32_t scr_scale_text_to_value(std::string_view text, int precision);
std::string scr_scale_value_to_text(int32_t value, int precision);

}  // namespace kov
