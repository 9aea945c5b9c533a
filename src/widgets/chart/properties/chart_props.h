// The settings of a chart widget, and the bytes in which screen files keep them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "objects/attributes.h"
#include "widgets/chart/properties/descriptors.h"

namespace kov {

// An index is a series or an axis, from 0. Reading gives the default where nothing is set.
struct chart_props_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::chart;

    // A property uses one of the two, with one element unless it belongs to the series or the axes.
    struct Stored {
        std::vector<std::string> texts;
        std::vector<int> codes;
    };

    Stored& stored(ChartTag tag) { return values[static_cast<size_t>(tag)]; }
    const Stored& stored(ChartTag tag) const { return values[static_cast<size_t>(tag)]; }

    std::string_view text(ChartTag tag, int index = 0) const;
    std::optional<double> number(ChartTag tag, int index = 0) const;
    // A stored code that means nothing counts as not set.
    const ChartChoice& choice(ChartTag tag, int index = 0) const;
    void set_text(ChartTag tag, int index, std::string text);
    void set_code(ChartTag tag, int index, int value_code);

    ChartType type() const;
    int series_count() const;

    std::array<Stored, chart_tag_limit> values;
    std::string source_file;  // a saved chart that is drawn in place of the properties
};

// Reads the items up to the first bad one. Bytes that are fewer than their own length says give an empty record.
chart_props_rec chart_props_load(std::string_view bytes);
// Nothing when the settings are too long for the stored form.
std::optional<std::string> chart_props_save(const chart_props_rec& props);

}  // namespace kov
