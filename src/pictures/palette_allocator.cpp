#include "pictures/palette_allocator.h"

#include <algorithm>

namespace kov {
namespace {

constexpr int component_bits = 8;

Rgb top_bits(int precision) {
    const int mask = 0xFF << (component_bits - std::clamp(precision, 1, component_bits));
    return make_rgb(mask, mask, mask);
}

int distance(Rgb one, Rgb other) {
    const auto square = [](int value) { return value * value; };
    return square(red_of(one) - red_of(other)) + square(green_of(one) - green_of(other)) +
           square(blue_of(one) - blue_of(other));
}

}  // namespace

PaletteAllocator::PaletteAllocator(PaletteDevice& device, const std::vector<Rgb>& static_colors, int capacity,
                                   int precision)
    : device_(device),
      static_count_(static_cast<int>(static_colors.size())),
      capacity_(capacity),
      significant_bits_(top_bits(precision)) {
    for (const Rgb color : static_colors) entries_.push_back({color, 1});
}

int PaletteAllocator::acquire(Rgb color) {
    std::optional<int> index = nearest(color);
    if (!index || ((entries_[*index].color ^ color) & significant_bits_) != 0) {
        if (const std::optional<int> stored = store_new(color)) index = stored;
    }
    if (index >= static_count_) ++entries_[*index].uses;
    return index.value_or(0);
}

void PaletteAllocator::release(int index) {
    if (index >= static_count_ && index < size() && entries_[index].uses > 0) --entries_[index].uses;
}

std::optional<Rgb> PaletteAllocator::color_of(int index) const {
    const bool in_use = index >= 0 && index < size() && entries_[index].uses > 0;
    return in_use ? std::optional(entries_[index].color) : std::nullopt;
}

std::optional<int> PaletteAllocator::nearest(Rgb color) const {
    if (entries_.empty()) return std::nullopt;
    const auto entry =
        std::ranges::min_element(entries_, {}, [color](const Entry& e) { return distance(e.color, color); });
    return static_cast<int>(entry - entries_.begin());
}

// Into the highest free entry, else into a new one.
std::optional<int> PaletteAllocator::store_new(Rgb color) {
    int index = size() - 1;
    while (index >= 0 && entries_[index].uses > 0) --index;
    if (index < 0) index = size();
    if (index >= capacity_ || !device_.store(index, color)) return std::nullopt;

    if (index == size()) entries_.emplace_back();
    entries_[index] = {color, 0};
    return index;
}

}  // namespace kov
