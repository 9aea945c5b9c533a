#include "rw/viewer/device_mode.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace kov {
namespace {

constexpr int32_t matching_distance = 5;  // twips
constexpr int32_t custom_width_bits = 2160;
constexpr int32_t custom_length_bits = 2794;
constexpr size_t bin_name_length = 24;
// A custom paper's size is told to the printer in tenths of a millimetre.
constexpr int32_t tenths_mm_per_inch = 254;

// A paper name read as a page size, in twips.
std::optional<std::pair<int32_t, int32_t>> paper_size_of(std::string_view name) {
    rw_page_spec layout;
    if (rw_layout_parse(layout, 0, -1, name, {}, {}, {}, {}) != 0 || layout.page_width <= 0) return std::nullopt;
    rw_layout_to_twips(layout, 1, 1);
    return std::pair{layout.page_width, layout.page_height};
}

bool equal_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const std::vector<rw_paper>& rw_paper_table() {
    static const std::vector<rw_paper> table = {
        {"8.5 x 11in (Letter)", 1},
        {"8.5 x 11in (Letter Small)", 2},
        {"11 x 17in (Tabloid)", 3},
        {"17 x 11in (Ledger)", 4},
        {"8.5 x 14in (Legal)", 5},
        {"5.5 x 8.5in (Statement)", 6},
        {"7.25 x 10.5in (Executive)", 7},
        {"297 x 420mm (A3)", 8},
        {"210 x 297mm (A4)", 9},
        {"210 x 297mm (Small A4)", 10},
        {"148 x 210mm (A5)", 11},
        {"250 x 354mm (B4)", 12},
        {"182 x 257mm (B5)", 13},
        {"8.5 x 13in (Folio)", 14},
        {"215 x 275mm (Quarto)", 15},
        {"10 x 14in", 16},
        {"11 x 17in", 17},
        {"17 x 22in (C Sheet)", 24},
        {"22 x 34in (D Sheet)", 25},
        {"34 x 44in (E Sheet)", 26},
        {"8.5 x 11in (Note)", 18},
        {"3.875 x 8.875in (Envelope #9)", 19},
        {"4.125 x 9.5in (Envelope #10)", 20},
        {"4.5 x 10.375in (Envelope #11)", 21},
        {"4.75 x 11in (Envelope #12)", 22},
        {"5 x 11.5in (Envelope #14)", 23},
        {"110 x 220mm (Envelope DL)", 27},
        {"162 x 229mm (Envelope C5)", 28},
        {"324 x 458mm (Envelope C3)", 29},
        {"229 x 324mm (Envelope C4)", 30},
        {"114 x 162mm (Envelope C6)", 31},
        {"114 x 229mm (Envelope C65)", 32},
        {"250 x 353mm (Envelope B4)", 33},
        {"176 x 250mm (Envelope B5)", 34},
        {"176 x 125mm (Envelope B6)", 35},
        {"110 x 230mm (Env. Italy)", 36},
        {"3.875 x 7.5in (Env. Monarch)", 37},
        {"3.625 x 6.5in (Env. Personal)", 38},
        {"14.875 x 11in (US Std Fanfold)", 39},
        {"8.5 x 12in (German Std FF)", 40},
        {"8.5 x 13in (German Legal Std FF)", 41},
    };
    return table;
}

std::string rw_device_mode_paper_text(const rw_device_mode& mode) {
    for (const rw_paper& paper : rw_paper_table())
        if (paper.code == mode.paper_size) return paper.name;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f x %.1f mm (Printer)", mode.paper_width / 10.0, mode.paper_length / 10.0);
    return text;
}

std::optional<int16_t> rw_paper_code(int32_t width, int32_t height) {
    for (const rw_paper& paper : rw_paper_table()) {
        const auto size = paper_size_of(paper.name);
        if (size && std::abs(size->first - width) + std::abs(size->second - height) < matching_distance)
            return paper.code;
    }
    return std::nullopt;
}

std::optional<int16_t> rw_duplex_to_device_mode(int32_t duplex) {
    switch (duplex) {
        case PV_RW_SIMPLEX: return rw_dm_simplex;
        case PV_RW_DUPLEX_HORIZONTAL: return rw_dm_horizontal;
        case PV_RW_DUPLEX_VERTICAL: return rw_dm_vertical;
        default: return std::nullopt;
    }
}

int32_t rw_duplex_from_device_mode(const rw_device_mode& mode) {
    if (!(mode.fields & rw_dm_field::duplex)) return rw_unset;
    if (mode.duplex == rw_dm_vertical) return PV_RW_DUPLEX_VERTICAL;
    if (mode.duplex == rw_dm_horizontal) return PV_RW_DUPLEX_HORIZONTAL;
    return PV_RW_SIMPLEX;
}

uint32_t rw_layout_to_device_mode(const rw_page_spec& layout, rw_device_mode& mode) {
    uint32_t changed = 0;
    if (layout.page_width > 0 && layout.page_height > 0) {
        if (const std::optional<int16_t> code = rw_paper_code(layout.page_width, layout.page_height)) {
            if (*code != mode.paper_size) {
                mode.paper_size = *code;
                mode.fields &= ~(rw_dm_field::paper_length | rw_dm_field::paper_width);
                changed |= rw_dm_field::paper_size;
            }
        } else {
            if (mode.paper_size != 0) changed |= rw_dm_field::paper_size;
            mode.paper_size = 0;
            const auto width = static_cast<int16_t>(layout.page_width * tenths_mm_per_inch / rw_twips_per_inch);
            const auto length = static_cast<int16_t>(layout.page_height * tenths_mm_per_inch / rw_twips_per_inch);
            if (width != mode.paper_width || length != mode.paper_length) {
                mode.paper_width = width;
                mode.paper_length = length;
                const uint32_t size_bits = rw_dm_field::paper_length | rw_dm_field::paper_width;
                if (width >= custom_width_bits || length > custom_length_bits || (mode.fields & size_bits)) {
                    mode.fields |= size_bits;
                    changed |= size_bits;
                }
            }
        }
    }
    if (mode.fields & rw_dm_field::duplex) {
        if (const std::optional<int16_t> duplex = rw_duplex_to_device_mode(layout.duplex);
            duplex && *duplex != mode.duplex) {
            mode.duplex = *duplex;
            changed |= rw_dm_field::duplex;
        }
    }
    if (layout.orientation == 0 || layout.orientation == 1) {
        const int16_t orientation = layout.orientation == 1 ? rw_dm_landscape : rw_dm_portrait;
        if (orientation != mode.orientation) {
            mode.orientation = orientation;
            mode.fields |= rw_dm_field::orientation;
            changed |= rw_dm_field::orientation;
        }
    }
    return changed;
}

void rw_layout_defaults_from(rw_page_spec& layout, const rw_device_mode& mode) {
    rw_layout_default_margins(layout, 250, LengthUnit::inches);
    const int32_t orientation =
        layout.orientation == rw_unset ? (mode.orientation == rw_dm_landscape ? 1 : 0) : layout.orientation;
    const int32_t duplex = layout.duplex == rw_unset ? rw_duplex_from_device_mode(mode) : layout.duplex;
    if (layout.page_width == rw_unset && layout.page_height == rw_unset) {
        rw_page_spec paper;
        rw_layout_parse(paper, orientation, duplex, rw_device_mode_paper_text(mode), {}, {}, {}, {});
        layout.page_width = paper.page_width;
        layout.page_height = paper.page_height;
        layout.set_unit(LayoutLength::page_width, paper.unit(LayoutLength::page_width));
        layout.set_unit(LayoutLength::page_height, paper.unit(LayoutLength::page_height));
    }
    layout.orientation = orientation;
    layout.duplex = duplex;
}

std::optional<size_t> rw_paper_bin(const std::vector<std::string>& names, std::string_view wanted) {
    const std::string_view text = wanted.substr(0, bin_name_length);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = std::string_view(names[i]).substr(0, bin_name_length);
        if (equal_folded(name, text)) return i;
        if (!name.empty() && name.front() == ' ' && equal_folded(name.substr(1), text.substr(0, bin_name_length - 1)))
            return i;
    }
    return std::nullopt;
}

int rw_charset_of_code_page(unsigned code_page) {
    switch (code_page) {
        case 874: return 222;
        case 932: return 128;
        case 936: return 134;
        case 949: return 129;
        case 950: return 136;
        case 1250: return 238;
        case 1251: return 204;
        case 1253: return 161;
        case 1254: return 162;
        case 1255: return 177;
        case 1256: return 178;
        case 1257: return 186;
        case 1252: return 0;
        default: return 1;
    }
}

}  // namespace kov
