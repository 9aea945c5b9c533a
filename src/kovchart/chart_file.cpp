#include "kovchart/chart_file.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kov::chart {
namespace {

constexpr std::string_view signature = "kovchartV1\n";
constexpr size_t word_size = 4;
constexpr int bits_in_byte = 8;
constexpr int bits_in_word = 32;

constexpr size_t most_colors = 256;
constexpr size_t most_items = INT32_MAX;
constexpr int widest_line = 100;
constexpr int full_turn = 360;
constexpr int right_angle = 90;

// One list of the members, with their limits, serves checking, writing and reading. `Part` is const for the first two.

template <typename Archive, typename Part>
void visit_values(Archive& archive, Part& values) {
    archive.list(values, most_items, [&](auto& value) { archive.optional(value); });
}

template <typename Archive, typename Part>
void visit_labels(Archive& archive, Part& labels) {
    archive.list(labels, most_items, [&](auto& label) { archive.text(label); });
}

template <typename Archive, typename Part>
void visit_series(Archive& archive, Part& series) {
    visit_values(archive, series.values);
    visit_values(archive, series.x_values);
    archive.number(series.look.style, KC_STYLE_BAR, KC_STYLE_AREA);
    archive.number(series.look.color, 0, most_colors - 1);
    archive.number(series.look.line_style, KC_LINE_NONE, KC_LINE_DASH_DOT);
    archive.number(series.look.line_width, 1, widest_line);
    archive.number(series.look.marker, KC_MARKER_NONE, KC_MARKER_FILLED_CIRCLE);
    archive.number(series.look.axis, KC_AXIS_Y1, KC_AXIS_Y2);
    archive.number(series.value_location, KC_LABEL_NONE, KC_LABEL_OUT);
    archive.text(series.legend);
}

template <typename Archive, typename Part>
void visit_axis(Archive& archive, Part& axis) {
    archive.text(axis.title);
    archive.number(axis.title_location, KC_TITLE_DOWN_SIDE, KC_TITLE_TOP);
    archive.number(axis.scale, KC_LINEAR, KC_NATURAL_LOG);
    archive.optional(axis.minimum);
    archive.optional(axis.maximum);
    archive.number(axis.location, KC_AT_EDGE, KC_AT_NONE);
    archive.real(axis.ticks.major);
    archive.real(axis.ticks.minor);
    archive.number(axis.ticks.style, KC_TICK_NONE, KC_TICK_BOTH);
    archive.number(axis.ticks.grid_style, KC_LINE_NONE, KC_LINE_DASH_DOT);
    archive.number(axis.ticks.width, 1, widest_line);
    visit_labels(archive, axis.labels);
}

template <typename Archive, typename Part>
void visit_pie(Archive& archive, Part& pie) {
    archive.number(pie.shape.x, 0, per_mille);
    archive.number(pie.shape.y, 0, per_mille);
    archive.number(pie.shape.radius, 0, per_mille);
    archive.number(pie.shape.start_angle, 0, full_turn - 1);
    archive.number(pie.shape.direction, KC_CLOCKWISE, KC_COUNTERCLOCKWISE);
    visit_labels(archive, pie.labels);
    archive.list(pie.segments, most_items, [&](auto& segment) {
        archive.number(segment.color, 0, most_colors - 1);
        archive.number(segment.style, KC_SEGMENT_PLAIN, KC_SEGMENT_OUTLINE);
    });
    archive.number(pie.label_location, KC_LABEL_NONE, KC_LABEL_LEGEND);
    archive.number(pie.value_location, KC_LABEL_NONE, KC_LABEL_OUT);
    archive.number(pie.percent_location, KC_PERCENT_NONE, KC_PERCENT_OUT);
}

template <typename Archive, typename Part>
void visit_texts(Archive& archive, Part& chart) {
    constexpr int lowest_line = -3 * per_mille;  // a title is placed by its size, which may be large
    archive.text(chart.face);
    archive.number(chart.text_style, 0, KC_BOLD | KC_ITALIC | KC_UNDERLINE);
    archive.number(chart.text_size, 0, per_mille);
    for (auto& line : chart.titles) {
        archive.text(line.text);
        archive.number(line.size, 0, per_mille);
        archive.number(line.x, 0, per_mille);
        archive.number(line.y, lowest_line, per_mille);
    }

    auto& legend = chart.legend;
    archive.number(legend.place.mode, KC_LEGEND_NONE, KC_LEGEND_AT_POSITION);
    archive.number(legend.place.x_side, KC_LEFT, KC_RIGHT);
    archive.number(legend.place.y_side, KC_BOTTOM, KC_TOP);
    archive.number(legend.place.x, 0, per_mille);
    archive.number(legend.place.y, 0, per_mille);
    archive.text(legend.title);
    archive.number(legend.text_size, 0, per_mille);
    archive.number(legend.border_width, 0, widest_line);
}

template <typename Archive, typename Part>
void visit(Archive& archive, Part& chart) {
    archive.number(chart.type.type, KC_BAR, KC_HIGH_LOW);
    archive.number(chart.type.bar_type, 0, KC_OVERLAP);
    archive.number(chart.type.orientation, KC_VERTICAL, KC_HORIZONTAL);
    archive.number(chart.type.three_d, 0, 1);
    archive.list(chart.colors, most_colors, [&](auto& color) { archive.number(color, black, white); });
    archive.number(chart.foreground, 0, most_colors - 1);
    archive.number(chart.background, 0, most_colors - 1);
    visit_texts(archive, chart);
    archive.number(chart.perspective.horizontal_rotation, 0, right_angle);
    archive.number(chart.perspective.vertical_rotation, 0, right_angle);
    archive.number(chart.perspective.depth, 0, per_mille);
    archive.list(chart.series, KC_MAX_SERIES, [&](auto& series) { visit_series(archive, series); });
    for (auto& axis : chart.axes) visit_axis(archive, axis);
    visit_pie(archive, chart.pie);
}

struct Checker {
    void number(std::int64_t value, std::int64_t lowest, std::int64_t highest) {
        ok = ok && value >= lowest && value <= highest;
    }
    void real(double value) { ok = ok && std::abs(value) <= largest_value; }
    void optional(const std::optional<double>& value) { real(value.value_or(0)); }
    void text(const std::string&) {}
    template <typename List, typename Visit>
    void list(const List& items, size_t most, Visit visit_item) {
        ok = ok && items.size() <= most;
        std::ranges::for_each(items, visit_item);
    }

    bool ok = true;
};

struct Writer {
    void word(std::uint32_t value) {
        for (int shift = bits_in_word - bits_in_byte; shift >= 0; shift -= bits_in_byte) {
            bytes.push_back(static_cast<char>(value >> shift));
        }
    }
    void number(std::int64_t value, std::int64_t, std::int64_t) { word(static_cast<std::uint32_t>(value)); }
    void real(double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        word(static_cast<std::uint32_t>(bits >> bits_in_word));
        word(static_cast<std::uint32_t>(bits));
    }
    void optional(const std::optional<double>& value) {
        word(value.has_value());
        if (value) real(*value);
    }
    void text(const std::string& value) {
        word(static_cast<std::uint32_t>(value.size()));
        bytes += value;
    }
    template <typename List, typename Visit>
    void list(const List& items, size_t, Visit visit_item) {
        word(static_cast<std::uint32_t>(items.size()));
        std::ranges::for_each(items, visit_item);
    }

    std::string bytes;
};

struct Reader {
    std::string_view take(size_t count) {
        ok = ok && count <= rest.size();
        if (!ok) return {};
        const std::string_view taken = rest.substr(0, count);
        rest.remove_prefix(count);
        return taken;
    }
    std::uint32_t word() {
        std::uint32_t value = 0;
        for (const char byte : take(word_size)) value = value << bits_in_byte | static_cast<std::uint8_t>(byte);
        return value;
    }
    template <typename Number>
    void number(Number& value, std::int64_t, std::int64_t) {
        value = static_cast<Number>(word());
    }
    void real(double& value) {
        const std::uint64_t high = word();
        value = std::bit_cast<double>(high << bits_in_word | word());
    }
    void optional(std::optional<double>& value) {
        if (word() != 0) real(value.emplace());
    }
    void text(std::string& value) { value = take(word()); }
    template <typename List, typename Visit>
    void list(List& items, size_t most, Visit visit_item) {
        const size_t count = word();
        ok = ok && count <= std::min(most, rest.size() / word_size);
        items.assign(ok ? count : 0, {});
        std::ranges::for_each(items, visit_item);
    }

    std::string_view rest;
    bool ok = true;
};

// FNV-1a.
std::uint32_t checksum(std::string_view bytes) {
    constexpr std::uint32_t offset_basis = 2166136261;
    constexpr std::uint32_t prime = 16777619;
    std::uint32_t hash = offset_basis;
    for (const char byte : bytes) hash = (hash ^ static_cast<std::uint8_t>(byte)) * prime;
    return hash;
}

}  // namespace

bool is_valid(const Chart& chart) {
    Checker checker;
    visit(checker, chart);
    return checker.ok;
}

std::string sealed(std::string_view members) {
    Writer file{std::string(signature).append(members)};
    file.word(checksum(members));
    return file.bytes;
}

std::string write_chart(const Chart& chart) {
    Writer members;
    visit(members, chart);
    return sealed(members.bytes);
}

std::optional<Chart> read_chart(std::string_view file) {
    if (file.size() < signature.size() + word_size) return std::nullopt;
    Reader reader{file.substr(signature.size(), file.size() - signature.size() - word_size)};
    if (sealed(reader.rest) != file) return std::nullopt;

    Chart chart;
    visit(reader, chart);
    if (!reader.ok || !reader.rest.empty() || !is_valid(chart)) return std::nullopt;
    return chart;
}

}  // namespace kov::chart
