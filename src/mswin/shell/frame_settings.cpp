// The frame's status line, title and fonts, as the INI file and the application's properties give them.
#include <algorithm>
#include <cmath>
#include <sstream>

#include <kov/properties.h>

#include "mswin/context.h"
#include "mswin/gdi/colors.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/palette.h"
#include "mswin/gdi/text.h"
#include "mswin/ini.h"
#include "mswin/services/help.h"
#include "mswin/shell/frame.h"
#include "mswin/shell/mdi_client.h"
#include "mswin/shell_hooks.h"
#include "pictures/color_model.h"
#include "px/forms/form.h"
#include "px/forms/sync.h"
#include "px/opcodes.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr const char* status_section = "Corvane StatusLine";

std::string& status_font() { return immortal<std::string, struct StatusFont>(); }

// An empty value takes the other colour; one that is no colour gives black.
COLORREF read_color(const char* key, COLORREF when_empty, const char* fallback = "") {
    const std::string text = mw_ini_get(status_section, key, fallback);
    return text.empty() ? when_empty : mw_color_of_text(text).value_or(0);
}

void read_colors(StatusBarSettings& settings) {
    const COLORREF background = read_color("BackColor", 0, mw_palette_in_use() ? "192/192/192" : "128/128/128");
    const auto shade = [&](const char* key, Shade derived) {
        return mw_color_to_palette_index(read_color(key, mw_color_contrast(background, derived)));
    };
    settings.background = mw_color_to_palette_index(background);
    settings.highlight = shade("HighLightColor", Shade::lighter);
    settings.shadow = shade("ShadowColor", Shade::darker);
    settings.text = shade("TextColor", Shade::contrasting);
}

// A height that names no number starts from this size in the interface's unit.
constexpr std::string_view height_without_number = "65535 ";
// The status bar answers its height in a 16-bit word: a larger one must not wrap round to a small one.
constexpr int most_height = 0xFFFF;

bool begins_number(std::string_view text) {
    return !text.empty() &&
           (is_digit(text.front()) || text.front() == '.' || text.front() == '+' || text.front() == '-');
}

int read_height() {
    const std::string text = mw_ini_get(status_section, "Height", "DEFAULT");
    const std::string_view given = trim(text);
    if (equals_caseless(given, "DEFAULT")) return StatusBarSettings::automatic_height;
    UnitConversion height{.measure = px_parse_size(begins_number(given)
                                                       ? std::string(given)
                                                       : std::string(height_without_number) + std::string(given))};
    height.measure.value = std::round(height.measure.value);
    if (height.measure.unit == Unit::pixels)
        height.pixels = static_cast<int>(std::min<float>(height.measure.value, most_height));
    else if (height.measure.unit == Unit::unset ||
             px_send(PX_OP_UNITS_TO_PIXELS, static_cast<int>(Axis::vertical), height) != px_ok) {
        return StatusBarSettings::automatic_height;
    }
    return height.pixels < 0 ? StatusBarSettings::automatic_height : std::min(height.pixels, most_height);
}

unsigned read_flags() {
    Flags<StatusBarFlag> flags = StatusBarFlag::system_colors;
    std::istringstream words(to_upper(mw_ini_get(status_section, "Flags")));
    for (std::string word; words >> word;) {
        if (word == "STATUSBARCOLORS") flags.clear(StatusBarFlag::system_colors);
        if (word == "PURECOLORS" && !mw_palette_in_use()) flags.set(StatusBarFlag::pure_colors);
        if (word == "ETCHEDIN") flags.set(StatusBarFlag::etched_in);
    }
    return flags.bits();
}

void set_application_font(std::string_view text) {
    mw_set_default_font(text);
    for (const screen_rec* screen = stack_top; screen; screen = screen->below) {
        if (px_form_rec* form = px_form_of_object(screen))
            px_form_changed(*form, {FormChange::font, FormChange::layout});
    }
}

void set_property(const FrameProperty& property) {
    switch (property.property) {
        case PR_TITLE:
            mw_context().frame_title = property.text;
            mw_window_set_text(mw_context().frame_wnd, property.text);
            mw_frame_title_refresh();
            break;
        case PR_HELP_FILE: mw_help_set_file(property.text); break;
        case PR_APPLICATION_FONT: set_application_font(property.text); break;
        default: status_font() = property.text; mw_hooks.status_bar_set_font(property.text);
    }
}

const std::string& text_of(int property) {
    switch (property) {
        case PR_TITLE: return mw_context().frame_title;
        case PR_HELP_FILE: return mw_context().help_file;
        case PR_APPLICATION_FONT: return mw_default_font_text();
        default: return status_font();
    }
}

}  // namespace

void mw_create_status_line() {
    StatusBarSettings settings;
    read_colors(settings);
    settings.height = read_height();
    settings.shadow_width = leading_integer(mw_ini_get(status_section, "ShadowWidth", "2"));
    settings.flags = read_flags();
    settings.font = status_font() = mw_ini_get(status_section, "Font", "SYSTEM_FIXED_FONT");
    mw_context().status_wnd = mw_hooks.status_bar_create(mw_context().frame_wnd, settings);
    mw_hooks.status_bar_fit_client();
}

void mw_frame_property(bool setting, FrameProperty& property) {
    if (setting) {
        set_property(property);
    } else {
        property.text = text_of(property.property);
    }
    property.answered = true;
}

}  // namespace kov
