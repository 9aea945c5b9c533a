// Fonts kept by handle, for callers that build fonts before any object holds them, such as the report writer.
// Each font belongs to an owner key, so that all fonts of a closed screen can go at once.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "objects/fonts.h"

namespace kov {

using FontHandle = int;

enum class FontAttribute : int { face = 1, text = 2, size = 3, bold = 4, italic = 5, underline = 6 };

struct FontAttributeValue {
    FontAttribute attribute{};
    int value = 0;          // size in tenths of a point, or 0/1 for a style
    std::string text = {};  // face name or font text
};

// A new font with the next handle; handles are never reused.
FontHandle scr_font_new(int owner = 0);
// Non-zero when the handle is unknown.
int scr_font_free(FontHandle font);
void scr_font_free_owner(int owner);

// Non-zero when the handle or the attribute is unknown. Texts go to `text`, numbers to `value`.
int scr_font_get(FontHandle font, FontAttribute attribute, int& value, std::string& text);
// Non-zero, changing nothing, when the handle or the attribute is unknown or the value does not fit.
int scr_font_set(FontHandle font, FontAttribute attribute, int value, std::string_view text = {});
// Each pair in turn; the first failure ends the walk and is the answer.
int scr_font_set_attrs(FontHandle font, std::span<const FontAttributeValue> pairs);
int scr_font_get_attrs(FontHandle font, std::span<FontAttributeValue> pairs);

// Null when the handle is unknown.
const screen_font_rec* scr_font_record(FontHandle font);

}  // namespace kov
