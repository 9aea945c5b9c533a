// Median cut: the colours that occur are split, again and again, along the component in which they differ most.
#include "pictures/reduce_colors.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace kov {
namespace {

constexpr int components = 3;
using Color = std::array<int, components>;  // blue, green, red

struct Sample {
    Color color;
    std::int64_t count;
};

// With the low `dropped_bits` of each component left out.
int key_of(const Color& color, int dropped_bits) {
    return (color[0] >> dropped_bits) | (color[1] >> dropped_bits) << 8 | (color[2] >> dropped_bits) << 16;
}

Color pixel_at(std::span<const std::uint8_t> row, int column) {
    const auto bytes = row.subspan(static_cast<size_t>(column) * components);
    return {bytes[0], bytes[1], bytes[2]};
}

// Gives up, with what it has, beyond `limit` different colours.
std::vector<Sample> count_colors(const Dib& dib, int dropped_bits, size_t limit) {
    std::unordered_map<int, size_t> index_of;
    std::vector<Sample> samples;
    for (int line = 0; line < dib.height && samples.size() <= limit; ++line) {
        for (int column = 0; column < dib.width; ++column) {
            const Color color = pixel_at(dib.row(line), column);
            const auto [entry, is_new] = index_of.try_emplace(key_of(color, dropped_bits), samples.size());
            if (is_new) samples.push_back({color, 0});
            ++samples[entry->second].count;
        }
    }
    return samples;
}

struct Box {
    explicit Box(std::span<Sample> box_samples) : samples(box_samples) {
        for (int component = 0; component < components; ++component) {
            const auto [low, high] =
                std::ranges::minmax(samples, {}, [component](const Sample& sample) { return sample.color[component]; });
            if (const int range = high.color[component] - low.color[component]; range > spread) {
                spread = range;
                widest_component = component;
            }
        }
    }

    Color average() const {
        std::array<std::int64_t, components> sums{};
        std::int64_t total = 0;
        for (const auto& [color, count] : samples) {
            for (int component = 0; component < components; ++component) sums[component] += color[component] * count;
            total += count;
        }
        return {static_cast<int>(sums[0] / total), static_cast<int>(sums[1] / total),
                static_cast<int>(sums[2] / total)};
    }

    std::span<Sample> samples;
    int widest_component = 0;
    int spread = 0;
};

std::vector<Color> choose_palette(std::vector<Sample> samples, size_t most_colors) {
    std::vector<Box> boxes{Box(samples)};
    while (boxes.size() < most_colors) {
        Box& widest = *std::ranges::max_element(boxes, {}, &Box::spread);
        if (widest.spread == 0) break;
        const std::span<Sample> whole = widest.samples;
        std::ranges::sort(whole, {}, [&widest](const Sample& sample) { return sample.color[widest.widest_component]; });
        widest = Box(whole.first(whole.size() / 2));
        boxes.emplace_back(whole.subspan(whole.size() / 2));
    }
    std::vector<Color> palette;
    for (const Box& box : boxes) palette.push_back(box.average());
    return palette;
}

class PixelMapper {
public:
    PixelMapper(std::vector<Color> palette, int dropped_bits)
        : palette_(std::move(palette)), dropped_bits_(dropped_bits) {}

    const std::vector<Color>& palette() const { return palette_; }

    std::uint8_t nearest(const Color& color) {
        const auto [entry, is_new] = known_.try_emplace(key_of(color, dropped_bits_));
        if (is_new) {
            const auto distance = [&color](const Color& other) {
                int sum = 0;
                for (int part = 0; part < components; ++part)
                    sum += (color[part] - other[part]) * (color[part] - other[part]);
                return sum;
            };
            entry->second =
                static_cast<std::uint8_t>(std::ranges::min_element(palette_, {}, distance) - palette_.begin());
        }
        return entry->second;
    }

private:
    std::vector<Color> palette_;
    int dropped_bits_;
    std::unordered_map<int, std::uint8_t> known_;
};

// With dithering, half of each pixel's error goes to its right neighbour and half to the one below it.
void map_pixels(const Dib& original, PixelMapper& mapper, Dither dither, Dib& reduced) {
    std::vector<Color> from_above(original.width);
    for (int line = 0; line < original.height; ++line) {
        Color from_left{};
        for (int column = 0; column < original.width; ++column) {
            Color wanted = pixel_at(original.row(line), column);
            for (int part = 0; part < components; ++part) {
                wanted[part] = std::clamp(wanted[part] + from_left[part] + from_above[column][part], 0, 0xFF);
            }
            const std::uint8_t index = reduced.row(line)[column] = mapper.nearest(wanted);
            if (dither == Dither::no) continue;
            for (int part = 0; part < components; ++part)
                from_left[part] = (wanted[part] - mapper.palette()[index][part]) / 2;
            from_above[column] = from_left;
        }
    }
}

}  // namespace

std::optional<Dib> reduce_colors(const Dib& original, int most_colors, Dither dither) {
    constexpr int coarse_bits = 3;  // leaves 32768 colours to tell apart
    if (original.bit_count != Dib::true_color_bits) return std::nullopt;
    std::optional<Dib> reduced = Dib::make(original.width, original.height, Dib::most_indexed_bits);
    if (!reduced || most_colors < 2 || most_colors > std::ssize(reduced->colors)) return std::nullopt;

    const auto limit = static_cast<size_t>(most_colors);
    std::vector<Sample> samples = count_colors(original, 0, limit);
    const int dropped_bits = samples.size() > limit ? coarse_bits : 0;
    if (dropped_bits != 0) samples = count_colors(original, dropped_bits, SIZE_MAX);

    PixelMapper mapper(choose_palette(std::move(samples), limit), dropped_bits);
    map_pixels(original, mapper, dither, *reduced);
    reduced->colors.clear();
    for (const auto& [blue, green, red] : mapper.palette()) {
        reduced->colors.push_back(
            {static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(red)});
    }
    return reduced;
}

}  // namespace kov
