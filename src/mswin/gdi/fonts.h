// From font texts such as "Arial-10-bold" to fonts, and which font applies to an object.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "mswin/gdi/gdi_cache.h"

namespace kov {

struct FontListing;
struct px_array_rec;
struct px_field_rec;
struct px_form_rec;
struct px_label_rec;
struct px_widget_rec;
struct screen_font_rec;

// Nothing when the text is empty or its face is not installed. Tenths of a point are dropped.
std::optional<LOGFONTA> mw_font_from_spec(std::string_view text);
// The same, acquired; empty in place of nothing.
Font mw_font_named(std::string_view text);

// The stock object that a name such as "SYSTEM_FONT" stands for, in any case.
std::optional<int> mw_stock_font(std::string_view name);
// For the fonts that the INI file names: a stock font, else the text's alias or the text itself. May be empty.
Font mw_configured_font(std::string_view text);

// The font of everything that names none. It is the INI file's until another text is set (an empty one goes back to
// it). A text that names no font gives the stock DEFAULT_GUI_FONT. Never empty.
const Font& mw_default_font();
const std::string& mw_default_font_text();
void mw_set_default_font(std::string_view text);

// The object's own font, else its form's, else the default font. Never empty.
Font mw_object_font(const px_form_rec& form);
Font mw_object_font(const px_array_rec& array);
Font mw_object_font(const px_field_rec& field);
Font mw_object_font(const px_label_rec& label);
Font mw_object_font(const px_widget_rec& widget);

template <typename Record>
FontMetrics mw_font_metrics(const Record& record) {
    return mw_object_font(record).metrics();
}

// Returns the number of fonts listed; px_failed when sizes are asked of a font without a face.
int mw_font_enumerate(FontListing& listing);
// Completes a record from the font that it modifies, and makes its text that of the result; the text stays empty when
// the result is the application's font.
void mw_font_normalise(int map_alias, screen_font_rec& font);

}  // namespace kov
