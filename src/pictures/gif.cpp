#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "pictures/decoders.h"
#include "pictures/little_endian.h"

namespace kov {
namespace {

constexpr std::uint8_t extension_introducer = 0x21;
constexpr std::uint8_t image_introducer = 0x2C;
constexpr std::uint8_t graphic_control_label = 0xF9;
constexpr std::uint8_t application_label = 0xFF;

constexpr std::uint8_t has_color_table = 0x80;
constexpr std::uint8_t is_interlaced = 0x40;
constexpr std::uint8_t color_table_size_bits = 0x07;
constexpr std::uint8_t has_transparent_color = 0x01;
constexpr std::uint8_t loop_count_block = 1;

constexpr int milliseconds_per_delay_unit = 10;
constexpr int shortest_delay = 100;

constexpr int smallest_code_size = 2;
constexpr int largest_code_size = 9;
constexpr int widest_code = 12;
constexpr int code_count = 1 << widest_code;

// Stores pixels in the order in which a file has them. Those beyond the last row are dropped.
class PixelWriter {
public:
    PixelWriter(Dib& dib, bool interlaced) : dib_(dib), passes_(interlaced ? interlaced_passes : plain_pass) {}

    bool is_full() const { return passes_.empty(); }

    void put(int value) {
        if (is_full()) return;
        constexpr int byte_bits = 8;
        const int bit = column_ * dib_.bit_count;
        const int pixel = value & ((1 << dib_.bit_count) - 1);
        dib_.row(row_)[bit / byte_bits] |= pixel << (byte_bits - dib_.bit_count - bit % byte_bits);
        if (++column_ == dib_.width) next_row();
    }

private:
    struct Pass {
        int first_row;
        int step;
    };
    static constexpr Pass plain_passes[] = {{0, 1}};
    static constexpr Pass four_passes[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    static constexpr std::span<const Pass> plain_pass = plain_passes;
    static constexpr std::span<const Pass> interlaced_passes = four_passes;

    void next_row() {
        column_ = 0;
        row_ += passes_.front().step;
        while (row_ >= dib_.height && !passes_.empty()) {  // a low image has passes without rows
            passes_ = passes_.subspan(1);
            if (!passes_.empty()) row_ = passes_.front().first_row;
        }
    }

    Dib& dib_;
    std::span<const Pass> passes_;
    int row_ = 0;
    int column_ = 0;
};

class CodeReader {
public:
    explicit CodeReader(std::string_view data) : data_(data) {}

    std::optional<int> read(int width) {
        for (; count_ < width; count_ += 8) {
            if (data_.at_end()) return std::nullopt;
            bits_ |= std::uint32_t{data_.u8()} << count_;
        }
        const auto code = static_cast<int>(bits_ & ((1u << width) - 1));
        bits_ >>= width;
        count_ -= width;
        return code;
    }

private:
    ByteReader data_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

// A code above the end code stands for the string of its prefix followed by one more pixel.
class StringTable {
public:
    explicit StringTable(int code_size) : clear_code_(1 << code_size), code_size_(code_size) { clear(); }

    int clear_code() const { return clear_code_; }
    int end_code() const { return clear_code_ + 1; }
    int code_width() const { return width_; }

    void clear() {
        width_ = code_size_ + 1;
        next_code_ = end_code() + 1;
        previous_ = no_code;
    }

    // Writes the code's string and learns the next one. False for a code that cannot be known yet.
    bool expand(int code, PixelWriter& pixels) {
        const bool is_being_defined = code == next_code_;
        if (code > next_code_ || (is_being_defined && previous_ == no_code)) return false;

        const int first_pixel = write_string(is_being_defined ? previous_ : code, pixels);
        if (is_being_defined) pixels.put(first_pixel);
        if (previous_ != no_code && next_code_ < code_count) {
            entries_[next_code_] = {previous_, first_pixel};
            if (++next_code_ == 1 << width_ && width_ < widest_code) ++width_;
        }
        previous_ = code;
        return true;
    }

private:
    static constexpr int no_code = -1;

    struct Entry {
        int prefix;
        int pixel;
    };

    // Returns its first pixel.
    int write_string(int code, PixelWriter& pixels) {
        size_t length = 0;
        for (; code > end_code(); code = entries_[code].prefix) reversed_[length++] = entries_[code].pixel;
        pixels.put(code);
        while (length > 0) pixels.put(reversed_[--length]);
        return code;
    }

    int clear_code_;
    int code_size_;
    int width_ = 0;
    int next_code_ = 0;
    int previous_ = no_code;
    std::array<Entry, code_count> entries_;
    std::array<int, code_count> reversed_;
};

// Data that ends early or goes wrong leaves the remaining pixels 0.
void gif_lzw_decode(std::string_view data, int code_size, PixelWriter pixels) {
    CodeReader codes(data);
    StringTable table(code_size);
    while (!pixels.is_full()) {
        const std::optional<int> code = codes.read(table.code_width());
        if (!code || *code == table.end_code()) return;
        if (*code == table.clear_code()) {
            table.clear();
        } else if (!table.expand(*code, pixels)) {
            return;
        }
    }
}

class GifReader {
public:
    explicit GifReader(std::string_view file) : file_(file) {}

    std::optional<DecodedPicture> read() {
        if (!read_screen()) return std::nullopt;
        while (!file_.at_end()) {
            const std::uint8_t introducer = file_.u8();
            if (introducer == 0) continue;
            if (introducer != extension_introducer && introducer != image_introducer) break;
            if (!(introducer == image_introducer ? read_image() : read_extension())) return std::nullopt;
        }
        if (picture_.frames.empty()) return std::nullopt;
        if (picture_.width == 0 && picture_.height == 0) {
            picture_.width = picture_.frames.front().dib.width;
            picture_.height = picture_.frames.front().dib.height;
        }
        return std::move(picture_);
    }

private:
    bool read_screen() {
        if (!file_.bytes(6).starts_with("GIF")) return false;
        picture_.width = read_le16(file_);
        picture_.height = read_le16(file_);
        const std::uint8_t flags = file_.u8();
        file_.skip(2);  // the background and the aspect ratio
        if (flags & has_color_table) global_colors_ = read_colors(flags);
        return file_.ok();
    }

    std::vector<DibColor> read_colors(std::uint8_t flags) {
        std::vector<DibColor> colors(size_t{2} << (flags & color_table_size_bits));
        for (DibColor& color : colors) {
            color.red = file_.u8();
            color.green = file_.u8();
            color.blue = file_.u8();
        }
        return colors;
    }

    // Empty at the terminator. The last one of a file that breaks off is short.
    std::string_view read_sub_block() {
        const size_t length = file_.at_end() ? 0 : file_.u8();
        return file_.bytes(std::min(length, file_.rest().size()));
    }

    bool read_extension() {
        const std::uint8_t label = file_.u8();
        if (label == graphic_control_label) return read_graphic_control();

        const bool has_loop_count = label == application_label && file_.bytes(file_.u8()).starts_with("NETSCAPE");
        for (ByteReader block(read_sub_block()); !block.at_end(); block = ByteReader(read_sub_block())) {
            if (has_loop_count && block.u8() == loop_count_block) picture_.loop_count = read_le16(block);
        }
        return file_.ok();
    }

    bool read_graphic_control() {
        ByteReader block(file_.bytes(file_.u8()));
        const bool is_transparent = block.u8() & has_transparent_color;
        delay_ = read_le16(block) * milliseconds_per_delay_unit;
        transparent_index_ = is_transparent ? std::optional<int>(block.u8()) : std::nullopt;
        return file_.u8() == 0 && file_.ok();
    }

    std::optional<Dib> make_dib(int width, int height, const std::vector<DibColor>& colors) {
        std::optional<Dib> dib = Dib::make(width, height, colors.size() <= 2 ? 1 : colors.size() <= 16 ? 4 : 8);
        if (!dib || (total_bytes_ += dib->bits.size()) > max_picture_bytes) return std::nullopt;
        std::ranges::copy(colors, dib->colors.begin());
        dib->important_colors = static_cast<int>(colors.size());
        return dib;
    }

    bool read_image() {
        const int left = read_le16(file_);
        const int top = read_le16(file_);
        const int width = read_le16(file_);
        const int height = read_le16(file_);
        const std::uint8_t flags = file_.u8();
        const std::vector<DibColor> colors = flags & has_color_table ? read_colors(flags) : global_colors_;
        const int code_size = file_.u8();
        if (!file_.ok() || colors.empty() || code_size < smallest_code_size || code_size > largest_code_size)
            return false;

        std::string data;
        for (std::string_view block = read_sub_block(); !block.empty(); block = read_sub_block()) data += block;
        if (std::uint64_t{static_cast<unsigned>(width)} * static_cast<unsigned>(height) >
            gif_most_pixels(data.size(), code_size))
            return false;
        std::optional<Dib> dib = make_dib(width, height, colors);
        if (!dib) return false;
        gif_lzw_decode(data, code_size, PixelWriter(*dib, flags & is_interlaced));

        if (transparent_index_ >= std::ssize(dib->colors)) transparent_index_.reset();
        picture_.frames.push_back({std::move(*dib), left, top, std::max(std::exchange(delay_, 0), shortest_delay),
                                   std::exchange(transparent_index_, std::nullopt)});
        return true;
    }

    ByteReader file_;
    DecodedPicture picture_;
    std::vector<DibColor> global_colors_;
    std::uint64_t total_bytes_ = 0;

    // For the next image.
    int delay_ = 0;
    std::optional<int> transparent_index_;
};

}  // namespace

std::optional<DecodedPicture> mw_load_gif(std::string_view file) { return GifReader(file).read(); }

// The n-th code after a clear code stands for at most n pixels, and no string is longer than the table.
std::uint64_t gif_most_pixels(std::uint64_t data_bytes, int code_size) {
    constexpr std::uint64_t byte_bits = 8;
    constexpr std::uint64_t longest = code_count;
    constexpr std::uint64_t small_frame = 1 << 16;
    const std::uint64_t codes = data_bytes * byte_bits / static_cast<std::uint64_t>(code_size + 1);
    const std::uint64_t described =
        codes <= longest ? codes * (codes + 1) / 2 : longest * (longest + 1) / 2 + (codes - longest) * longest;
    return std::max(described, small_frame);
}

}  // namespace kov
