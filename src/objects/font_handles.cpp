#include "objects/font_handles.h"

#include <map>

#include "runtime/memory.h"

namespace kov {
namespace {

constexpr int font_not_found = -1;
constexpr int bad_font_attribute = -2;
constexpr int font_in_use = -3;
constexpr int most_tenths = 99999;
constexpr std::size_t longest_face = 255;

struct HandleFont {
    int owner = no_font_owner;
    screen_font_rec font;
};

struct FontTable {
    FontHandle next = 1;
    std::map<FontHandle, HandleFont> fonts;
};

FontTable& table() { return immortal<FontTable>(); }

screen_font_rec* find(FontHandle handle) {
    const auto found = table().fonts.find(handle);
    return found != table().fonts.end() ? &found->second.font : nullptr;
}

bool screen_font_rec::*style_of(FontAttribute attribute) {
    switch (attribute) {
        case FontAttribute::bold: return &screen_font_rec::bold;
        case FontAttribute::italic: return &screen_font_rec::italic;
        case FontAttribute::underline: return &screen_font_rec::underline;
        default: return nullptr;
    }
}

}  // namespace

FontHandle scr_font_new(int owner) {
    const FontHandle handle = table().next++;
    table().fonts.emplace(handle, HandleFont{owner, {}});
    return handle;
}

int scr_font_free(FontHandle font) {
    const auto found = table().fonts.find(font);
    if (found == table().fonts.end()) return font_not_found;
    if (found->second.owner != no_font_owner) return font_in_use;
    table().fonts.erase(found);
    return 0;
}

void scr_font_free_owner(int owner) {
    std::erase_if(table().fonts, [owner](const auto& entry) { return entry.second.owner == owner; });
}

const screen_font_rec* scr_font_record(FontHandle font) { return find(font); }

int scr_font_get(FontHandle handle, FontAttribute attribute, int& value, std::string& text) {
    const screen_font_rec* const font = find(handle);
    if (!font) return font_not_found;
    if (bool screen_font_rec::*const style = style_of(attribute)) {
        value = font->*style;
        return 0;
    }
    switch (attribute) {
        case FontAttribute::face: text = font->face; return 0;
        case FontAttribute::text: text = scr_font_text(*font); return 0;
        case FontAttribute::size: value = font->size; return 0;
        default: return bad_font_attribute;
    }
}

int scr_font_set(FontHandle handle, FontAttribute attribute, int value, std::string_view text) {
    screen_font_rec* const font = find(handle);
    if (!font) return font_not_found;
    if (bool screen_font_rec::*const style = style_of(attribute)) {
        font->*style = value != 0;
        return 0;
    }
    switch (attribute) {
        case FontAttribute::face:
            if (text.size() > longest_face) return bad_font_attribute;
            font->face = text;
            return 0;
        case FontAttribute::text: {
            if (text.size() > longest_face) return bad_font_attribute;
            *font = scr_font_parse(text);
            return 0;
        }
        case FontAttribute::size:
            if (value < 0 || value > most_tenths) return bad_font_attribute;
            font->size = value;
            return 0;
        default: return bad_font_attribute;
    }
}

int scr_font_set_attrs(FontHandle font, std::span<const FontAttributeValue> pairs) {
    for (const FontAttributeValue& pair : pairs) {
        if (const int error = scr_font_set(font, pair.attribute, pair.value, pair.text)) return error;
    }
    return find(font) ? 0 : font_not_found;
}

int scr_font_get_attrs(FontHandle font, std::span<FontAttributeValue> pairs) {
    for (FontAttributeValue& pair : pairs) {
        if (const int error = scr_font_get(font, pair.attribute, pair.value, pair.text)) return error;
    }
    return find(font) ? 0 : font_not_found;
}

}  // namespace kov
