#include "kovgrid/looks.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace kov::grid {
namespace {

constexpr int widest_margin = INT16_MAX;

std::string_view face_of(const kg_attr_rec& attr) { return attr.face_name ? attr.face_name : ""; }

// A join without its range is none.
kg_attr_rec made_sound(kg_attr_rec attr) {
    if (!attr.join) attr.flags &= ~KG_ATTR_JOINED;
    attr.margin = std::clamp(attr.margin, -widest_margin, widest_margin);
    return attr;
}

auto identity_of(const kg_attr_rec& attr) {
    const kg_cell_range join = attr.flags & KG_ATTR_JOINED ? *attr.join : kg_cell_range{};
    return std::tuple(attr.flags, attr.text_color, attr.background_color, face_of(attr), attr.size, attr.bold,
                      attr.italic, attr.strike_out, attr.underline, attr.font, attr.margin,
                      attr.flags & KG_ATTR_TEXT_LIMIT ? attr.text_limit : 0, join.left, join.top, join.right,
                      join.bottom);
}

void copy_flags(kg_attr_rec& target, const kg_attr_rec& source, DWORD mask) {
    target.flags = (target.flags & ~mask) | (source.flags & mask);
}

}  // namespace

Owned<HFONT> make_font(const kg_attr_rec& attr, int units_per_inch) {
    const std::string_view face = face_of(attr).empty() ? "System" : face_of(attr);
    LOGFONTA font{};
    font.lfHeight = static_cast<LONG>(-(int64_t{attr.size} * units_per_inch / tenth_points_per_inch));
    font.lfWeight = attr.bold > 0 ? FW_BOLD : FW_NORMAL;
    font.lfItalic = attr.italic != 0;
    font.lfUnderline = attr.underline != 0;
    font.lfStrikeOut = attr.strike_out != 0;
    font.lfCharSet = face.starts_with("Wingdings") ? SYMBOL_CHARSET : ANSI_CHARSET;
    font.lfQuality = PROOF_QUALITY;
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return Owned<HFONT>(CreateFontIndirectA(&font));
}

Look::Look(const kg_attr_rec& attr, int pixels_per_inch)
    : attr_(made_sound(attr)),
      face_name_(face_of(attr)),
      own_font_(attr.font ? nullptr : make_font(attr, pixels_per_inch)),
      brush_(CreateSolidBrush(attr.background_color)) {
    if (has(KG_ATTR_JOINED)) join_ = *attr.join;
}

kg_attr_rec Look::attr() const {
    kg_attr_rec attr = attr_;
    attr.face_name = face_name_.c_str();
    attr.join = has(KG_ATTR_JOINED) ? &join_ : nullptr;
    return attr;
}

bool Look::describes(const kg_attr_rec& other) const { return identity_of(attr()) == identity_of(made_sound(other)); }

SharedLook kg_attr_pool_rec::intern(const kg_attr_rec& attr) {
    std::erase_if(looks_, [](const std::weak_ptr<Look>& look) { return look.expired(); });
    for (const std::weak_ptr<Look>& known : looks_) {
        if (SharedLook look = known.lock(); look->describes(attr)) return look;
    }
    const SharedLook look = std::make_shared<Look>(attr, pixels_per_inch_);
    looks_.push_back(look);
    return look;
}

}  // namespace kov::grid

void KGTBLModifyAttrStruct(kg_attr_rec* target, const kg_attr_rec* source, int parts, DWORD flag_mask) try {
    using kov::grid::copy_flags;
    if (!target || !source) return;
    constexpr int font_parts =
        KG_PART_FACE | KG_PART_SIZE | KG_PART_BOLD | KG_PART_ITALIC | KG_PART_UNDERLINE | KG_PART_STRIKE_OUT;
    if (parts & KG_PART_FLAGS) copy_flags(*target, *source, flag_mask);
    if (parts & KG_PART_TEXT_COLOR) target->text_color = source->text_color;
    if (parts & KG_PART_BACKGROUND) target->background_color = source->background_color;
    if (parts & KG_PART_FONT) target->font = source->font;
    if (parts & font_parts) target->font = nullptr;
    if (parts & KG_PART_FACE) target->face_name = source->face_name;
    if (parts & KG_PART_SIZE) target->size = source->size;
    if (parts & KG_PART_BOLD) target->bold = source->bold;
    if (parts & KG_PART_ITALIC) target->italic = source->italic;
    if (parts & KG_PART_UNDERLINE) target->underline = source->underline;
    if (parts & KG_PART_STRIKE_OUT) target->strike_out = source->strike_out;
    if (parts & KG_PART_TEXT_LIMIT) {
        copy_flags(*target, *source, KG_ATTR_TEXT_LIMIT);
        target->text_limit = source->text_limit;
    }
    if (parts & KG_PART_JOIN) {
        copy_flags(*target, *source, KG_ATTR_JOINED);
        target->join = source->join;
    }
} catch (...) {
}
