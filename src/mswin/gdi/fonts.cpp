#include "mswin/gdi/fonts.h"

#include <algorithm>
#include <map>
#include <vector>

#include "mswin/ini.h"
#include "objects/fonts.h"
#include "px/fields/field.h"
#include "px/forms/form.h"
#include "px/setup.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int points_per_inch = 72;
constexpr int tenths_per_point = 10;

constexpr std::pair<std::string_view, int> stock_fonts[] = {
    {"DEFAULT_GUI_FONT", DEFAULT_GUI_FONT}, {"ANSI_FIXED_FONT", ANSI_FIXED_FONT},     {"ANSI_VAR_FONT", ANSI_VAR_FONT},
    {"OEM_FIXED_FONT", OEM_FIXED_FONT},     {"SYSTEM_FIXED_FONT", SYSTEM_FIXED_FONT}, {"SYSTEM_FONT", SYSTEM_FONT},
};

struct FontState {
    // Asking Windows about a face is slow, and every widget of every screen names its font.
    std::map<std::string, std::optional<LOGFONTA>, std::less<>> descriptions;
    Font default_font;
    std::string default_text;
};

FontState& state() { return immortal<FontState>(); }

struct InstalledFont {
    LOGFONTA description;
    TEXTMETRICA metrics;
    DWORD type;
};

int CALLBACK collect_font(const LOGFONTA* description, const TEXTMETRICA* metrics, DWORD type, LPARAM fonts) try {
    reinterpret_cast<std::vector<InstalledFont>*>(fonts)->push_back({*description, *metrics, type});
    return TRUE;
}
KOV_BOUNDARY(0)

// The fonts of a face or, for null, one of each family.
std::vector<InstalledFont> installed_fonts(const char* face) {
    std::vector<InstalledFont> fonts;
    EnumFontFamiliesA(mw_display_ic(), face, collect_font, reinterpret_cast<LPARAM>(&fonts));
    return fonts;
}

int pixels_per_inch() { return GetDeviceCaps(mw_display_ic(), LOGPIXELSY); }

BYTE choose_character_set(const std::vector<InstalledFont>& fonts) {
    if (const BYTE first = fonts.front().description.lfCharSet; first != ANSI_CHARSET) return first;

    CHARSETINFO system{};
    TranslateCharsetInfo(static_cast<DWORD*>(UlongToPtr(GetACP())), &system, TCI_SRCCODEPAGE);
    const bool is_offered = std::ranges::any_of(
        fonts, [&system](const InstalledFont& font) { return font.description.lfCharSet == system.ciCharset; });
    return is_offered ? static_cast<BYTE>(system.ciCharset) : ANSI_CHARSET;
}

std::string with_alias_resolved(std::string_view text) {
    return std::string(mw_stock_font(text) ? text : px_alias_lookup(text, px_globals().font_aliases));
}

std::string ini_font_text(const char* fallback) {
    const std::string text = mw_ini_get(ini_fonts, "ApplicationFont");
    return text.empty() ? mw_ini_get(ini_fonts, "SystemFont", fallback) : text;
}

// The font that font records modify when they name none.
const std::string& mw_app_font_text() {
    static const std::string text = with_alias_resolved(ini_font_text("SYSTEM_FONT"));
    return text;
}

std::optional<LOGFONTA> describe_face(const screen_font_rec& font) {
    LOGFONTA description{};
    // A bold or larger label of an application whose font is a stock one names that as its face.
    const std::optional<int> stock_object = mw_stock_font(font.face);
    if (stock_object && scr_font_text(font) != font.face) {
        const HGDIOBJ base = font.face == mw_app_font_text() ? mw_default_font().get() : GetStockObject(*stock_object);
        return GetObjectA(base, sizeof description, &description) ? std::optional(description) : std::nullopt;
    }

    if (copy_text(description.lfFaceName, font.face) == 0) return std::nullopt;
    const std::vector<InstalledFont> fonts = installed_fonts(description.lfFaceName);
    if (fonts.empty()) return std::nullopt;
    description.lfCharSet = choose_character_set(fonts);
    description.lfQuality = PROOF_QUALITY;
    return description;
}

std::optional<LOGFONTA> describe(const screen_font_rec& font) {
    std::optional<LOGFONTA> description = describe_face(font);
    if (!description) return std::nullopt;
    if (font.size > 0) description->lfHeight = -(pixels_per_inch() * (font.size / tenths_per_point) / points_per_inch);
    description->lfWidth = 0;
    description->lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    description->lfItalic = font.italic;
    description->lfUnderline = font.underline;
    return description;
}

Font own_font_or(std::string_view text, const px_form_rec* form) {
    if (Font font = mw_font_named(text)) return font;
    return form ? mw_object_font(*form) : mw_default_font();
}

std::vector<screen_font_rec> font_families() {
    std::vector<screen_font_rec> families;
    for (const InstalledFont& font : installed_fonts(nullptr)) {
        if (!(font.type & DEVICE_FONTTYPE)) families.emplace_back().face = font.description.lfFaceName;
    }
    return families;
}

// A scalable face has every size, and lists none.
std::vector<screen_font_rec> font_sizes(const std::string& face) {
    std::vector<screen_font_rec> sizes;
    for (const InstalledFont& font : installed_fonts(face.c_str())) {
        if (!(font.type & RASTER_FONTTYPE)) return {};
        screen_font_rec size;
        size.size = tenths_per_point *
                    MulDiv(font.metrics.tmHeight - font.metrics.tmInternalLeading, points_per_inch, pixels_per_inch());
        if (std::ranges::find(sizes, size) == sizes.end()) sizes.push_back(size);
    }
    return sizes;
}

}  // namespace

std::optional<LOGFONTA> mw_font_from_spec(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto& descriptions = state().descriptions;
    auto known = descriptions.find(text);
    if (known == descriptions.end()) known = descriptions.emplace(text, describe(scr_font_parse(text))).first;
    return known->second;
}

Font mw_font_named(std::string_view text) {
    const std::optional<LOGFONTA> description = mw_font_from_spec(text);
    return description ? mw_font_acquire(*description) : Font();
}

std::optional<int> mw_stock_font(std::string_view name) {
    for (const auto& [stock_name, stock_object] : stock_fonts) {
        if (equals_caseless(name, stock_name)) return stock_object;
    }
    return std::nullopt;
}

Font mw_configured_font(std::string_view text) {
    const std::optional<int> stock_object = mw_stock_font(text);
    return stock_object ? mw_stock_font_acquire(*stock_object) : mw_font_named(with_alias_resolved(text));
}

void mw_set_default_font(std::string_view text) {
    const std::string wanted = text.empty() ? ini_font_text("DEFAULT_GUI_FONT") : std::string(text);
    const Font font = mw_configured_font(wanted);
    state().default_font = font ? font : mw_stock_font_acquire(DEFAULT_GUI_FONT);
    state().default_text = with_alias_resolved(wanted);
    state().descriptions.clear();
}

const Font& mw_default_font() {
    if (!state().default_font) mw_set_default_font({});
    return state().default_font;
}

const std::string& mw_default_font_text() {
    mw_default_font();
    return state().default_text;
}

Font mw_object_font(const px_form_rec& form) { return own_font_or(form.memo.font, nullptr); }
Font mw_object_font(const px_array_rec& array) { return own_font_or(array.memo.font, array.form); }
Font mw_object_font(const px_field_rec& field) { return mw_object_font(*field.array); }
Font mw_object_font(const px_label_rec& label) { return own_font_or(label.memo.font, label.form); }
Font mw_object_font(const px_widget_rec& widget) { return own_font_or(widget.memo.font, widget.form); }

int mw_font_enumerate(FontListing& listing) {
    if (!listing.sizes_of) {
        listing.fonts = font_families();
    } else {
        const std::string& text = listing.sizes_of->text;
        const std::string face = scr_font_parse(text.empty() ? mw_app_font_text() : text).face;
        if (face.empty()) return px_failed;
        listing.fonts = font_sizes(face);
    }
    return static_cast<int>(listing.fonts.size());
}

void mw_font_normalise(int map_alias, screen_font_rec& font) {
    const bool from_application = font.text.empty();
    if (from_application) {
        font.text = mw_app_font_text();
    } else if (map_alias) {
        font.text = with_alias_resolved(font.text);
    }

    const std::string result = scr_font_text(font);
    const bool is_application_font = from_application && result == font.text;
    font = scr_font_parse(result);
    if (!is_application_font) font.text = result;
}

}  // namespace kov
