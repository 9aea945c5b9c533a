// Fonts kept by handle, for callers that build fonts before any object holds them, such as the report writer.
// A font made for an owner key (a screen's) is in use by that owner's objects until the owner's fonts go at once; a
// font without an owner belongs to its caller alone.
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

inline constexpr int no_font_owner = 0;

// A new font with the next handle; handles are never reused.
FontHandle scr_font_new(int owner = no_font_owner);
// Frees a font that has no owner. Non-zero, freeing nothing, when the handle is unknown or its font is in use.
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
