// The escape sequences of a character printer: bold, italic and underline on and off, and named font sequences,
// as a device file gives them. The set tracks what is in force on the printer.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rw/output/output_item.h"

namespace kov {

class rw_text_attributes {
public:
    enum Sequence { bold_on, bold_off, italic_on, italic_off, underline_on, underline_off };
    static constexpr int first_tag = 100;
    static constexpr int font_start_tag = 230;
    static constexpr int font_end_tag = 231;
    static constexpr size_t max_sequence = 255;

    void set_sequence(Sequence which, std::string text) {
        plain_ = plain_ && text.empty();
        sequences_[which] = std::move(text);
    }
    // Tag 230 gives a font's start sequence, 231 its end sequence; an earlier one is replaced.
    void set_font_sequence(std::string_view font, bool start, std::string text);

    // What switches the printer from its present state to the text's font and style. Updates the state.
    std::string sequence_for(const rw_text_data& text);
    // What switches every attribute off.
    std::string all_off();
    // No sequence at all: every answer is empty.
    bool plain() const { return plain_; }

private:
    struct Font {
        std::string name;
        std::string start;
        std::string end;
    };
    std::array<std::string, 6> sequences_;
    std::vector<Font> fonts_;
    int font_in_force_ = -1;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    bool plain_ = true;  // no sequence at all: every answer is empty
};

}  // namespace kov
