#include "rw/output/text_attributes.h"

namespace kov {

void rw_text_attributes::set_font_sequence(std::string_view font, bool start, std::string text) {
    plain_ = false;
    for (Font& entry : fonts_) {
        if (entry.name != font) continue;
        (start ? entry.start : entry.end) = std::move(text);
        return;
    }
    Font& entry = fonts_.emplace_back(Font{.name = std::string(font)});
    (start ? entry.start : entry.end) = std::move(text);
}

std::string rw_text_attributes::sequence_for(const rw_text_data& text) {
    std::string result;
    if (plain_) return result;
    const auto append = [&](std::string_view piece) {
        result.append(piece.substr(0, max_sequence - std::min(result.size(), max_sequence)));
    };
    if (font_in_force_ >= 0) {
        append(fonts_[font_in_force_].end);
        font_in_force_ = -1;
    }
    if (!text.font.empty()) {
        for (size_t i = 0; i < fonts_.size(); ++i) {
            if (fonts_[i].name != text.font || fonts_[i].start.empty()) continue;
            font_in_force_ = static_cast<int>(i);
            append(fonts_[i].start);
            return result;
        }
    }
    const bool bold = (text.style & rw_style::weight_mask) == rw_style::bold;
    const bool italic = (text.style & rw_style::slant_mask) == rw_style::italic;
    const bool underline = (text.style & rw_style::underline_mask) == rw_style::underline;
    if (bold != bold_) append(sequences_[bold ? bold_on : bold_off]);
    if (italic != italic_) append(sequences_[italic ? italic_on : italic_off]);
    if (underline != underline_) append(sequences_[underline ? underline_on : underline_off]);
    bold_ = bold;
    italic_ = italic;
    underline_ = underline;
    return result;
}

std::string rw_text_attributes::all_off() {
    if (plain_) return {};
    static const rw_text_data nothing;
    return sequence_for(nothing);
}

}  // namespace kov
