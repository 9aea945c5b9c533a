// The fonts of objects. An object stores what it changes of its screen's font; the resolved font text, in the form
// face-size-bold-italic-underline, goes to the presentation interface as the setting PxSetting::font.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct object_rec;
struct screen_rec;

struct screen_font_rec {
    bool operator==(const screen_font_rec&) const = default;

    std::string face;  // empty: that of `text`
    int size = 0;      // tenths of a point; 0: that of `text`
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // The font that the members above modify; empty: the application's. PX_EV_FORWARD_C12 asks the window system to
    // replace it by the text of the result.
    std::string text;
};

// Asks the window system for its font families or, with `sizes_of`, for the sizes of that font's face.
struct FontListing {
    const screen_font_rec* sizes_of = nullptr;
    std::vector<screen_font_rec> fonts;  // the answer: each has only its face, or only its size
};

screen_font_rec scr_font_parse(std::string_view font_text);
std::string scr_font_text(const screen_font_rec& font);

// What the object states of its font.
screen_font_rec scr_font_of(const object_rec& object);
// False when the face name or the size is too large.
bool scr_font_store(object_rec& object, const screen_font_rec& font);

// Resolves the object's font into its setting. One that states no font keeps the setting it has.
void scr_font_apply(object_rec& object);
// The same for a screen and everything on it.
void scr_font_refresh(screen_rec& screen);

// Old screen files hold only the setting: makes the object's own font of it.
void scr_font_convert_old(object_rec& object);

}  // namespace kov
