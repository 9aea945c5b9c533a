#include "kovchart/chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kov::chart {
namespace {

constexpr std::array<Color, KC_COLOR_SLOTS> initial_colors = {
    white,    0x3465a4, 0x4e9a06, 0xf57900, 0xcc0000, 0x75507b, 0x06989a, white,    black,
    0xc4a000, 0x729fcf, 0x8ae234, 0x8f5902, 0xfcaf3e, 0xef2929, 0xad7fa8, 0xa8a8a8, 0x545454};
constexpr int initial_foreground = 8;

// The slots of the initial colours apart from black and white.
constexpr int series_colors[] = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14};
constexpr int series_markers[] = {KC_MARKER_DOT,
                                  KC_MARKER_SQUARE,
                                  KC_MARKER_TRIANGLE,
                                  KC_MARKER_DIAMOND,
                                  KC_MARKER_CIRCLE,
                                  KC_MARKER_X,
                                  KC_MARKER_PLUS,
                                  KC_MARKER_STAR,
                                  KC_MARKER_O,
                                  KC_MARKER_FILLED_SQUARE,
                                  KC_MARKER_FILLED_TRIANGLE,
                                  KC_MARKER_FILLED_CIRCLE};
constexpr int series_line_styles[] = {KC_LINE_SOLID, KC_LINE_DASHED, KC_LINE_DOTTED, KC_LINE_LONG_DASH,
                                      KC_LINE_DASH_DOT};

template <typename Entry, size_t count>
Entry entry_of(const Entry (&list)[count], int number) {
    return list[static_cast<size_t>(number - 1) % count];
}

std::optional<double> parse_value(std::string_view word) {
    if (word.starts_with('+')) word.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return std::clamp(value, -largest_value, largest_value);
}

template <typename Action>
void for_each_piece(std::string_view text, char separator, Action action) {
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(separator, start), text.size());
        action(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

Chart::Chart() : colors(initial_colors.begin(), initial_colors.end()), foreground(initial_foreground) {}

kc_series_rec default_series_look(int number) {
    return {KC_STYLE_BAR,
            entry_of(series_colors, number),
            entry_of(series_line_styles, number),
            1,
            entry_of(series_markers, number),
            KC_AXIS_Y1};
}

Color Chart::color(int slot) const { return slot >= 0 && slot < std::ssize(colors) ? colors[slot] : black; }

Values parse_values(std::string_view text) {
    Values values;
    for_each_piece(text, ' ', [&](std::string_view word) {
        if (!word.empty()) values.push_back(parse_value(word));
    });
    return values;
}

std::vector<std::string> parse_labels(std::string_view text) {
    std::vector<std::string> labels;
    for_each_piece(text, '|', [&](std::string_view label) { labels.emplace_back(label); });
    return labels;
}

std::string value_text(double value) {
    constexpr int digits = 8;
    constexpr double exact_from = 1e7;
    constexpr double exact_below = 1e12;
    const bool written_out = std::abs(value) >= exact_from && std::abs(value) < exact_below;

    std::array<char, 32> text{};
    const auto format = written_out ? std::chars_format::fixed : std::chars_format::general;
    return {text.data(),
            std::to_chars(text.data(), text.data() + text.size(), value + 0.0, format, written_out ? 0 : digits).ptr};
}

}  // namespace kov::chart
