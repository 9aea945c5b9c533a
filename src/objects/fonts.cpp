#include "objects/fonts.h"

#include <algorithm>
#include <optional>

#include "objects/color_map.h"
#include "objects/presentation.h"
#include "objects/report_hook.h"
#include "objects/screen.h"
#include "runtime/bytes.h"
#include "runtime/display_hook.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int tenths_per_point = 10;

// The font item is a byte of these bits, the size as be16, and the face name.
struct Style {
    std::string_view suffix;
    bool screen_font_rec::*member;
    int bit;
};
constexpr Style styles[] = {
    {"bold", &screen_font_rec::bold, 0x1},
    {"italic", &screen_font_rec::italic, 0x2},
    {"underline", &screen_font_rec::underline, 0x4},
};
constexpr std::size_t size_offset = 1;
constexpr std::size_t face_offset = 3;

// Points with an optional fraction, in tenths rounded to the nearest.
std::optional<int> parse_size(std::string_view text) {
    constexpr std::size_t max_digits = 4;
    const std::size_t point = std::min(text.find_first_of(".,"), text.size());
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = text.substr(std::min(point + 1, text.size()));
    if (whole.empty() || whole.size() > max_digits) return std::nullopt;
    if (!std::ranges::all_of(whole, is_digit) || !std::ranges::all_of(fraction, is_digit)) return std::nullopt;
    const auto digit = [&fraction](std::size_t index) { return index < fraction.size() ? fraction[index] - '0' : 0; };
    constexpr int rounds_up = 5;
    return leading_integer(whole) * tenths_per_point + digit(0) + (digit(1) >= rounds_up ? 1 : 0);
}

// Style words are matched in their case: "Arial-Bold" is a face.
bool take_suffix(std::string_view suffix, screen_font_rec& font) {
    for (const Style& style : styles) {
        if (suffix == style.suffix) return font.*style.member = true;
    }
    const std::optional<int> size = parse_size(suffix);
    if (size) font.size = *size;
    return size.has_value();
}

bool is_area(const object_rec& object) {
    const auto* box = object_cast<box_rec>(&object);
    return box && box->has(BoxFlag::full_width);
}

}  // namespace

screen_font_rec scr_font_parse(std::string_view font_text) {
    screen_font_rec font;
    for (std::size_t hyphen; (hyphen = font_text.rfind('-')) != std::string_view::npos;) {
        const std::string_view suffix = font_text.substr(hyphen + 1);
        if (!suffix.empty() && !take_suffix(suffix, font)) break;
        font_text = font_text.substr(0, hyphen);
        if (suffix.empty()) break;  // a hyphen that ends the text only goes
    }
    font.face = font_text;
    return font;
}

std::string scr_font_text(const screen_font_rec& font) {
    const screen_font_rec base = scr_font_parse(font.text);
    std::string text = font.face.empty() ? base.face : font.face;
    if (const int size = font.size != 0 ? font.size : base.size) {
        text += '-' + std::to_string(size / tenths_per_point);
        if (size % tenths_per_point != 0) text += '.' + std::to_string(size % tenths_per_point);
    }
    for (const Style& style : styles) {
        if (font.*style.member || base.*style.member) text.append("-").append(style.suffix);
    }
    return text;
}

screen_font_rec scr_font_of(const object_rec& object) {
    screen_font_rec font;
    if (const auto item = scr_item_scan(object.items, ItemCode::font)) {
        for (const Style& style : styles) font.*style.member = (item->byte(0) & style.bit) != 0;
        font.size = item->be16(size_offset);
        font.face = item->text(face_offset);
    }
    return font;
}

bool scr_font_store(object_rec& object, const screen_font_rec& font) {
    if (font.size < 0 || font.size > UINT16_MAX) return false;
    if (font == screen_font_rec{}) {
        if (object.items.has(ItemCode::font)) {
            scr_item_set(object.items, ItemCode::font, std::nullopt);
            scr_px_flag_set(object, PxSetting::font, {});
        }
        return true;
    }
    int bits = 0;
    for (const Style& style : styles) bits |= font.*style.member ? style.bit : 0;
    std::string data;
    append_u8(data, bits);
    append_u16(data, font.size);
    append_terminated(data, font.face);
    return scr_item_set(object.items, ItemCode::font, data);
}

void scr_font_apply(object_rec& object) {
    screen_font_rec font = scr_font_of(object);
    if (is_area(object)) {
        AreaFont area{&font, object.owner};
        call_report_hook(ReportEvent::area_font, 0, &area);
    }
    if (font == screen_font_rec{}) return;
    if (const MappedFont* mapped = obj_font_lookup(font.face, DeviceClass::display)) font.face = mapped->substitute;
    if (object.owner && object.owner != &object) font.text = scr_px_flag_get(*object.owner, PxSetting::font);
    send_notice(PX_EV_FORWARD_C12, 0, &font);
    scr_px_flag_set(object, PxSetting::font, scr_font_text(font));
}

void scr_font_refresh(screen_rec& screen) {
    obj_walk_screen(screen, [](object_rec& object) {
        scr_font_apply(object);
        return 0;
    });
}

void scr_font_convert_old(object_rec& object) {
    if (object.items.has(ItemCode::font)) return;
    scr_font_store(object, scr_font_parse(scr_px_flag_get(object, PxSetting::font)));
}

}  // namespace kov
