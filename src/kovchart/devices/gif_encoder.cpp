#include "kovchart/devices/gif_encoder.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "kovchart/drawing/colors.h"

namespace kov::chart {
namespace {

constexpr int index_bits = 8;
constexpr size_t palette_size = 1 << index_bits;
constexpr size_t longest_block = 255;

constexpr char has_palette_of_256 = '\xf7';
constexpr std::string_view transparency_extension{"\x21\xf9\x04\x01\0\0", 6};
constexpr char image_separator = ',';
constexpr char is_interlaced = 0x40;
constexpr char trailer = ';';

struct Palette {
    std::vector<Color> colors;
    std::unordered_map<Color, std::uint8_t> index_of;
};

int distance(Color one, Color other) {
    int sum = 0;
    for (size_t part = 0; const int component : components(one)) {
        const int difference = component - components(other)[part++];
        sum += difference * difference;
    }
    return sum;
}

Palette palette_of(std::span<const Color> pixels) {
    std::unordered_map<Color, int> uses;
    for (const Color color : pixels) ++uses[color];

    Palette palette;
    for (const auto& [color, count] : uses) palette.colors.push_back(color);
    std::ranges::sort(palette.colors, {}, [&](Color color) { return std::pair(-uses[color], color); });
    palette.colors.resize(palette_size);
    for (const auto& [color, count] : uses) {
        const auto nearest = std::ranges::min_element(
            palette.colors, {}, [wanted = color](Color entry) { return distance(entry, wanted); });
        palette.index_of[color] = static_cast<std::uint8_t>(nearest - palette.colors.begin());
    }
    return palette;
}

std::vector<int> row_order(const ImageSettings& settings) {
    struct Pass {
        int first;
        int step;
    };
    using Passes = std::vector<Pass>;
    std::vector<int> rows;
    for (const Pass pass : settings.interlaced ? Passes{{0, 8}, {4, 8}, {2, 4}, {1, 2}} : Passes{{0, 1}}) {
        for (int row = pass.first; row < settings.height; row += pass.step) rows.push_back(row);
    }
    return rows;
}

class LzwEncoder {
public:
    LzwEncoder() { put(clear_code); }

    void add(std::uint8_t index) {
        if (!prefix_) {
            prefix_ = index;
            return;
        }
        const auto [entry, is_new] = codes_.try_emplace(*prefix_ << index_bits | index, next_code_);
        if (!is_new) {
            prefix_ = entry->second;
            return;
        }
        put_prefix();
        prefix_ = index;
        if (next_code_ == code_limit) start_again();
    }

    std::string finish() {
        if (prefix_) put_prefix();
        put(end_code);
        if (pending_bits_ > 0) bytes_.push_back(static_cast<char>(pending_));
        return std::move(bytes_);
    }

private:
    static constexpr int clear_code = palette_size;
    static constexpr int end_code = clear_code + 1;
    static constexpr int code_limit = 4096;

    void put(int code) {
        pending_ |= static_cast<std::uint32_t>(code) << pending_bits_;
        for (pending_bits_ += code_bits_; pending_bits_ >= index_bits; pending_bits_ -= index_bits) {
            bytes_.push_back(static_cast<char>(pending_));
            pending_ >>= index_bits;
        }
    }

    void put_prefix() {
        put(*prefix_);
        if (next_code_++ == 1 << code_bits_) ++code_bits_;
    }

    void start_again() {
        put(clear_code);
        codes_.clear();
        next_code_ = end_code + 1;
        code_bits_ = index_bits + 1;
    }

    std::unordered_map<int, int> codes_;
    std::optional<int> prefix_;
    int next_code_ = end_code + 1;
    int code_bits_ = index_bits + 1;
    std::uint32_t pending_ = 0;
    int pending_bits_ = 0;
    std::string bytes_;
};

std::string size_of(const ImageSettings& settings) {
    return {static_cast<char>(settings.width), static_cast<char>(settings.width >> index_bits),
            static_cast<char>(settings.height), static_cast<char>(settings.height >> index_bits)};
}

std::string compressed(std::span<const Color> pixels, const ImageSettings& settings, const Palette& palette) {
    LzwEncoder encoder;
    const auto width = static_cast<size_t>(settings.width);
    for (const int row : row_order(settings)) {
        for (const Color color : pixels.subspan(row * width, width)) encoder.add(palette.index_of.at(color));
    }

    const std::string bytes = encoder.finish();
    std::string blocks(1, index_bits);
    for (size_t start = 0; start < bytes.size(); start += longest_block) {
        const size_t length = std::min(longest_block, bytes.size() - start);
        blocks.append(1, static_cast<char>(length)).append(bytes, start, length);
    }
    return blocks + '\0';
}

}  // namespace

std::string encode_gif(std::span<const Color> pixels, const ImageSettings& settings) {
    const Palette palette = palette_of(pixels);
    const bool transparent = settings.transparent && palette.index_of.contains(*settings.transparent);

    std::string file = (transparent ? "GIF89a" : "GIF87a") + size_of(settings);
    file += {has_palette_of_256, '\0', '\0'};
    for (const Color color : palette.colors) {
        for (const int component : components(color)) file += static_cast<char>(component);
    }
    if (transparent) {
        file += transparency_extension;
        file += {static_cast<char>(palette.index_of.at(*settings.transparent)), '\0'};
    }
    file += {image_separator, '\0', '\0', '\0', '\0'};
    file += size_of(settings) + (settings.interlaced ? is_interlaced : '\0');
    return file + compressed(pixels, settings, palette) + trailer;
}

}  // namespace kov::chart
