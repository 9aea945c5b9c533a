#include "rw/output/page_spec.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "runtime/os.h"

namespace kov {

namespace {

// Lengths are held in thousandths of their unit until they are converted.
constexpr int64_t thousandths_per_unit = 1000;
constexpr int64_t thousandths_mm_per_inch = 25400;

int unit_shift(LayoutLength which) { return 2 * static_cast<int>(which); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A decimal number in thousandths at the front of `text`, which it leaves after the number.
bool take_number(std::string_view& text, int32_t& thousandths) {
    const char decimal = os::decimal_character();
    int64_t whole = 0;
    int digits = 0;
    size_t i = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        whole = whole * 10 + (text[i] - '0');
        if (whole > 2'000'000) return false;
    }
    int64_t fraction = 0;
    if (i < text.size() && text[i] == decimal) {
        ++i;
        int places = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
            if (places < 3) fraction = fraction * 10 + (text[i] - '0'), ++places;
        }
        for (; places < 3; ++places) fraction *= 10;
    }
    if (digits == 0) return false;
    thousandths = static_cast<int32_t>(whole * thousandths_per_unit + fraction);
    text.remove_prefix(i);
    return true;
}

bool parse_unit(std::string_view text, LengthUnit& unit) {
    text = trim(text);
    if (text.empty())
        unit = LengthUnit::cells;
    else if (equals_ignoring_case(text, "IN"))
        unit = LengthUnit::inches;
    else if (equals_ignoring_case(text, "MM"))
        unit = LengthUnit::millimetres;
    else if (equals_ignoring_case(text, "C"))
        unit = LengthUnit::cells;
    else
        return false;
    return true;
}

int32_t rounded(int64_t numerator, int64_t denominator) {
    return static_cast<int32_t>((numerator + denominator / 2) / denominator);
}

int32_t to_twips(int32_t thousandths, LengthUnit unit, int32_t cell) {
    switch (unit) {
        case LengthUnit::cells: return rounded(int64_t{thousandths} * cell, thousandths_per_unit);
        case LengthUnit::inches: return rounded(int64_t{thousandths} * rw_twips_per_inch, thousandths_per_unit);
        case LengthUnit::millimetres: return rounded(int64_t{thousandths} * rw_twips_per_inch, thousandths_mm_per_inch);
        case LengthUnit::none: break;
    }
    return thousandths;
}

}  // namespace

int32_t& rw_page_spec::length(LayoutLength which) {
    switch (which) {
        case LayoutLength::page_width: return page_width;
        case LayoutLength::page_height: return page_height;
        case LayoutLength::left: return left;
        case LayoutLength::right: return right;
        case LayoutLength::top: return top;
        case LayoutLength::bottom: break;
    }
    return bottom;
}

int32_t rw_page_spec::length(LayoutLength which) const { return const_cast<rw_page_spec*>(this)->length(which); }

LengthUnit rw_page_spec::unit(LayoutLength which) const {
    return static_cast<LengthUnit>((units >> unit_shift(which)) & 3);
}

void rw_page_spec::set_unit(LayoutLength which, LengthUnit unit) {
    units = (units & ~(3 << unit_shift(which))) | (static_cast<int32_t>(unit) << unit_shift(which));
}

int32_t rw_page_spec::page_length() const { return landscape() ? page_width : page_height; }

int32_t rw_page_spec::printable_length() const { return page_length() - std::max(top, 0) - std::max(bottom, 0); }

int32_t rw_page_spec::printable_width() const {
    return (landscape() ? page_height : page_width) - std::max(left, 0) - std::max(right, 0);
}

bool rw_parse_length(std::string_view text, rw_length& length) {
    text = trim(text);
    rw_length parsed;
    if (!take_number(text, parsed.thousandths) || !parse_unit(text, parsed.unit)) return false;
    length = parsed;
    return true;
}

int rw_layout_parse(rw_page_spec& layout, int32_t orientation, int32_t duplex, std::string_view page_size,
                    std::string_view left, std::string_view right, std::string_view top, std::string_view bottom) {
    layout.orientation = orientation;
    layout.duplex = duplex;
    int result = 0;
    if (!trim(page_size).empty()) {
        std::string_view text = trim(page_size);
        int32_t width = 0;
        int32_t height = 0;
        LengthUnit unit = LengthUnit::cells;
        bool ok = take_number(text, width);
        text = trim(text);
        ok = ok && !text.empty() && (text.front() == 'x' || text.front() == 'X');
        if (ok) {
            text = trim(text.substr(1));
            ok = take_number(text, height);
        }
        if (ok) {
            // A name of the paper may follow in brackets: "8.27 x 11.69 in (A4)".
            text = trim(text);
            if (const size_t bracket = text.find('('); bracket != std::string_view::npos && text.back() == ')')
                text = text.substr(0, bracket);
            ok = parse_unit(text, unit);
        }
        if (ok) {
            layout.page_width = width;
            layout.page_height = height;
            layout.set_unit(LayoutLength::page_width, unit);
            layout.set_unit(LayoutLength::page_height, unit);
        } else {
            result = 1;
        }
    }
    const std::pair<LayoutLength, std::string_view> margins[] = {{LayoutLength::left, left},
                                                                 {LayoutLength::right, right},
                                                                 {LayoutLength::top, top},
                                                                 {LayoutLength::bottom, bottom}};
    for (const auto& [which, text] : margins) {
        rw_length length;
        if (trim(text).empty() || !rw_parse_length(text, length)) continue;
        layout.length(which) = length.thousandths;
        layout.set_unit(which, length.unit);
    }
    return result;
}

void rw_layout_to_twips(rw_page_spec& layout, int32_t char_width, int32_t line_height) {
    for (int i = 0; i < 6; ++i) {
        const auto which = static_cast<LayoutLength>(i);
        int32_t& value = layout.length(which);
        if (value <= 0) continue;
        bool horizontal =
            which == LayoutLength::page_width || which == LayoutLength::left || which == LayoutLength::right;
        if (layout.landscape() && (which == LayoutLength::page_width || which == LayoutLength::page_height))
            horizontal = !horizontal;
        value = to_twips(value, layout.unit(which), horizontal ? char_width : line_height);
    }
    layout.units = 0;
    layout.char_width = char_width;
    layout.line_height = line_height;
}

void rw_layout_default_margins(rw_page_spec& layout, int32_t value, LengthUnit unit) {
    for (LayoutLength which : {LayoutLength::left, LayoutLength::right, LayoutLength::top, LayoutLength::bottom}) {
        if (layout.length(which) != rw_unset) continue;
        layout.length(which) = value;
        layout.set_unit(which, unit);
    }
}

int32_t rw_length_to_twips(std::string_view text, int32_t base) {
    rw_length length;
    if (!rw_parse_length(text, length)) return 0;
    return to_twips(length.thousandths, length.unit, base);
}

}  // namespace kov
