// libjpeg's errors leave it by longjmp; the function it can jump out of holds nothing that needs a destructor.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "rw/pictures/image_readers.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pictures/decoders.h"
#include "pictures/dib.h"
#include "pictures/jpeg_bounds.h"
#include "runtime/files.h"
#include "rw/gui_hooks.h"

namespace kov {

namespace {

// A cursor over the file; every read past its end marks it failed and answers zeros.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

    bool failed() const { return failed_; }
    size_t position() const { return position_; }
    size_t left() const { return bytes_.size() - position_; }

    uint8_t u8() {
        if (position_ >= bytes_.size()) {
            failed_ = true;
            return 0;
        }
        return static_cast<uint8_t>(bytes_[position_++]);
    }
    uint16_t u16() {
        const unsigned low = u8();
        return static_cast<uint16_t>(low | unsigned{u8()} << 8);
    }
    uint32_t u32() {
        const uint32_t low = u16();
        return low | uint32_t{u16()} << 16;
    }
    std::string_view take(size_t count) {
        if (count > left()) {
            failed_ = true;
            position_ = bytes_.size();
            return {};
        }
        const std::string_view piece = bytes_.substr(position_, count);
        position_ += count;
        return piece;
    }
    void skip(size_t count) { take(count); }

private:
    std::string_view bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};

bool within_limit(int64_t width, int64_t height) {
    return width > 0 && height > 0 &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= max_picture_bytes / 3;
}

// ---- BMP

constexpr uint16_t bmp_signature = 0x4D42;
constexpr uint32_t core_header = 12;
constexpr uint32_t info_header = 40;
constexpr uint32_t info2_header = 64;
constexpr uint32_t file_header = 14;

}  // namespace

std::optional<rw_image> rw_bmp_decode(std::string_view file) {
    Bytes in(file);
    if (in.u16() != bmp_signature) return std::nullopt;
    in.skip(8);
    const uint32_t pixel_offset = in.u32();
    const uint32_t header = in.u32();
    if (in.failed() || (header != core_header && header != info_header && header != info2_header)) return std::nullopt;
    int64_t width = 0;
    int64_t height = 0;
    uint16_t bits = 0;
    size_t entry_size = 4;
    if (header == core_header) {
        width = in.u16();
        height = in.u16();
        if (in.u16() != 1) return std::nullopt;
        bits = in.u16();
        entry_size = 3;
    } else {
        width = static_cast<int32_t>(in.u32());
        height = static_cast<int32_t>(in.u32());
        if (in.u16() != 1) return std::nullopt;
        bits = in.u16();
        if (in.u32() != 0) return std::nullopt;  // compressed
        in.skip(header - 20);
    }
    const bool palette = bits == 1 || bits == 2 || bits == 4 || bits == 8;
    // Rows stored top down (a negative height) are not read.
    if (in.failed() || (!palette && bits != 24) || !within_limit(width, height)) return std::nullopt;

    rw_image image;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    if (palette) {
        const size_t entries = size_t{1} << bits;
        const int64_t gap = int64_t{pixel_offset} - file_header - header - static_cast<int64_t>(entries * entry_size);
        if (gap < 0) return std::nullopt;  // the pixels would start inside the palette
        image.colours.resize(entries);
        for (auto& colour : image.colours) {
            const uint8_t blue = in.u8();
            const uint8_t green = in.u8();
            colour = {in.u8(), green, blue};
            if (entry_size == 4) in.u8();
        }
        in.skip(static_cast<size_t>(gap));
    } else if (pixel_offset > in.position()) {
        in.skip(pixel_offset - in.position());
    }
    if (in.failed()) return std::nullopt;

    const size_t row_size = ((static_cast<size_t>(width) * bits + 7) / 8 + 3) / 4 * 4;
    if (row_size * static_cast<size_t>(height) > in.left()) return std::nullopt;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (palette)
        image.indices.resize(pixels);
    else
        image.rgb.resize(pixels * 3);
    const unsigned mask = (1u << bits) - 1;
    for (int64_t row = height - 1; row >= 0; --row) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(in.take(row_size).data());
        const size_t first = static_cast<size_t>(row) * static_cast<size_t>(width);
        for (int64_t x = 0; x < width; ++x) {
            if (palette) {
                const size_t bit = static_cast<size_t>(x) * bits;
                const unsigned shift = 8 - bits - bit % 8;
                image.indices[first + static_cast<size_t>(x)] = static_cast<uint8_t>(bytes[bit / 8] >> shift & mask);
            } else {
                const uint8_t* pixel = bytes + x * 3;
                uint8_t* out = &image.rgb[(first + static_cast<size_t>(x)) * 3];
                out[0] = pixel[2];
                out[1] = pixel[1];
                out[2] = pixel[0];
            }
        }
    }
    return image;
}

// ---- GIF

namespace {

constexpr int lzw_most_bits = 12;
constexpr int lzw_table_size = 1 << lzw_most_bits;

// The image data's sub-blocks as one stream of codes, least significant bit first.
class CodeReader {
public:
    explicit CodeReader(Bytes& in) : in_(in) {}

    // -1 at the end of the data.
    int next(int width) {
        while (count_ < width) {
            if (block_left_ == 0) {
                if (ended_) return -1;
                block_left_ = in_.u8();
                if (block_left_ == 0 || in_.failed()) {
                    ended_ = true;
                    return -1;
                }
            }
            const uint32_t byte = in_.u8();
            if (in_.failed()) {
                ended_ = true;
                return -1;
            }
            --block_left_;
            buffer_ |= byte << count_;
            count_ += 8;
        }
        const int code = static_cast<int>(buffer_ & ((1u << width) - 1));
        buffer_ >>= width;
        count_ -= width;
        return code;
    }

    // Skips the sub-blocks that are left.
    void finish() {
        if (ended_) return;
        in_.skip(block_left_);
        for (uint8_t length = in_.u8(); length != 0 && !in_.failed(); length = in_.u8()) in_.skip(length);
        ended_ = true;
    }

private:
    Bytes& in_;
    uint32_t buffer_ = 0;
    int count_ = 0;
    size_t block_left_ = 0;
    bool ended_ = false;
};

// Decodes up to `out.size()` pixels; those after the end of the data stay 0. False when an index lies past the
// colour table.
bool decode_lzw(Bytes& in, int minimum, size_t colours, std::vector<uint8_t>& out) {
    const int clear = 1 << minimum;
    const int end = clear + 1;
    std::array<uint16_t, lzw_table_size> prefix{};
    std::array<uint8_t, lzw_table_size> suffix{};
    std::array<uint8_t, lzw_table_size> first{};
    std::array<uint8_t, lzw_table_size> stack{};
    for (int code = 0; code < clear; ++code) {
        suffix[static_cast<size_t>(code)] = static_cast<uint8_t>(code);
        first[static_cast<size_t>(code)] = static_cast<uint8_t>(code);
    }
    CodeReader codes(in);
    int next_free = clear + 2;
    int width = minimum + 1;
    int previous = -1;  // -1 right after a clear code
    size_t written = 0;
    bool bad_index = false;

    const auto emit = [&](int code, int extra) {
        size_t depth = 0;
        if (extra >= 0) stack[depth++] = static_cast<uint8_t>(extra);
        for (int c = code; depth < stack.size(); c = prefix[static_cast<size_t>(c)]) {
            stack[depth++] = suffix[static_cast<size_t>(c)];
            if (c < clear) break;
        }
        while (depth > 0 && written < out.size()) {
            const uint8_t index = stack[--depth];
            if (index >= colours) bad_index = true;
            out[written++] = index;
        }
    };
    const auto add = [&](int base, uint8_t last) {
        if (next_free >= lzw_table_size) return;
        prefix[static_cast<size_t>(next_free)] = static_cast<uint16_t>(base);
        suffix[static_cast<size_t>(next_free)] = last;
        first[static_cast<size_t>(next_free)] = first[static_cast<size_t>(base)];
        ++next_free;
        if (next_free == 1 << width && width < lzw_most_bits) ++width;
    };

    while (written < out.size() && !bad_index) {
        int code = codes.next(width);
        if (code < 0 || code == end) break;
        if (code == clear) {
            next_free = clear + 2;
            width = minimum + 1;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code > clear) code = 0;
            emit(code, -1);
            previous = code;
            continue;
        }
        if (code < next_free) {
            emit(code, -1);
            add(previous, first[static_cast<size_t>(code)]);
            previous = code;
        } else {
            // The string of the previous code and its own first byte; a code past the next free one leaves code 0
            // as the previous one.
            const uint8_t head = first[static_cast<size_t>(previous)];
            emit(previous, head);
            const bool past = code > next_free;
            add(previous, head);
            previous = past ? 0 : std::min(code, next_free - 1);
        }
    }
    codes.finish();
    return !bad_index;
}

size_t gif_interlaced_row(size_t r, size_t height) {
    const size_t p1 = (height + 7) / 8;
    const size_t p2 = p1 + (height + 3) / 8;
    const size_t p3 = p2 + (height + 1) / 4;
    if (r < p1) return 8 * r;
    if (r < p2) return 8 * (r - p1) + 4;
    if (r < p3) return 4 * (r - p2) + 2;
    return 2 * (r - p3) + 1;
}

void read_colour_table(Bytes& in, size_t entries, std::vector<std::array<uint8_t, 3>>& colours) {
    if (colours.size() < entries) colours.resize(entries);
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t red = in.u8();
        const uint8_t green = in.u8();
        colours[i] = {red, green, in.u8()};
    }
}

// The bytes of the image data's sub-blocks, up to their terminator or the end of the file.
uint64_t gif_data_bytes(Bytes in) {
    uint64_t total = 0;
    for (size_t length = in.u8(); length != 0 && !in.failed(); length = in.u8()) {
        total += std::min(length, in.left());
        in.skip(length);
    }
    return total;
}

constexpr uint8_t gif_extension = 0x21;
constexpr uint8_t gif_trailer = 0x3B;
constexpr uint8_t gif_image = 0x2C;
constexpr uint8_t gif_has_table = 0x80;
constexpr uint8_t gif_interlaced = 0x40;

}  // namespace

std::optional<rw_image> rw_gif_decode(std::string_view file) {
    if (!file.starts_with("GIF")) return std::nullopt;
    Bytes in(file);
    in.skip(6);
    in.skip(4);
    const uint8_t screen_flags = in.u8();
    in.skip(2);
    std::vector<std::array<uint8_t, 3>> colours;
    size_t count = 0;
    if (screen_flags & gif_has_table) {
        count = size_t{2} << (screen_flags & 7);
        read_colour_table(in, count, colours);
    }
    for (;;) {
        const uint8_t byte = in.u8();
        if (in.failed() || byte == gif_trailer) return std::nullopt;
        if (byte == gif_image) break;
        if (byte == gif_extension) {
            in.u8();
            for (uint8_t length = in.u8(); length != 0 && !in.failed(); length = in.u8()) in.skip(length);
        }
    }
    in.skip(4);
    const int64_t width = in.u16();
    const int64_t height = in.u16();
    const uint8_t flags = in.u8();
    if (flags & gif_has_table) {
        const size_t local = size_t{2} << (flags & 7);
        read_colour_table(in, local, colours);
        count = std::max(count, local);
    }
    const int minimum = in.u8();
    // Without any colour table there is nothing to give the pixels their colours.
    if (in.failed() || minimum < 2 || minimum > 11 || count == 0 || !within_limit(width, height)) return std::nullopt;
    if (static_cast<uint64_t>(width * height) > gif_most_pixels(gif_data_bytes(in), minimum)) return std::nullopt;

    rw_image image;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.colours.assign(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(count));
    std::vector<uint8_t> decoded(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!decode_lzw(in, minimum, count, decoded)) return std::nullopt;
    if (!(flags & gif_interlaced)) {
        image.indices = std::move(decoded);
    } else {
        image.indices.resize(decoded.size());
        const size_t row_size = static_cast<size_t>(width);
        for (size_t r = 0; r < static_cast<size_t>(height); ++r) {
            const size_t target = gif_interlaced_row(r, static_cast<size_t>(height));
            std::memcpy(&image.indices[target * row_size], &decoded[r * row_size], row_size);
        }
    }
    return image;
}

// ---- PNG

std::optional<rw_image> rw_png_decode(std::string_view file) {
    std::optional<DecodedPicture> decoded = mw_load_png(file);
    if (!decoded || decoded->frames.empty()) return std::nullopt;
    const Dib& dib = decoded->frames.front().dib;
    if (!within_limit(dib.width, dib.height)) return std::nullopt;
    rw_image image;
    image.width = dib.width;
    image.height = dib.height;
    image.rgb.resize(static_cast<size_t>(dib.width) * static_cast<size_t>(dib.height) * 3);
    uint8_t* out = image.rgb.data();
    for (int y = 0; y < dib.height; ++y) {
        const std::span<const uint8_t> row = dib.row(y);
        for (int x = 0; x < dib.width; ++x, out += 3) {
            out[0] = row[static_cast<size_t>(x) * 3 + 2];
            out[1] = row[static_cast<size_t>(x) * 3 + 1];
            out[2] = row[static_cast<size_t>(x) * 3];
        }
    }
    return image;
}

// ---- JPEG

namespace {

struct JpegReader {
    jpeg_decompress_struct state{};
    jpeg_error_mgr errors{};
    JpegBounds bounds{};
    std::jmp_buf on_error;
};

[[noreturn]] void jpeg_fail(j_common_ptr state) {
    std::longjmp(static_cast<JpegReader*>(state->client_data)->on_error, 1);
}

// A file or a data segment that ends before the picture does would be filled out with grey.
void jpeg_fail_when_cut(j_common_ptr state, int /*level*/) {
    if (state->err->msg_code == JWRN_JPEG_EOF || state->err->msg_code == JWRN_HIT_MARKER) jpeg_fail(state);
}

// The library's one-pass colour map for 256 colours of red, green and blue: 6 reds, 7 greens and 6 blues, red
// varying slowest, each level j of n at (j x 255 + (n - 1) / 2) / (n - 1). A grey picture has its 256 greys.
constexpr std::array<int, 3> cube_levels{6, 7, 6};
constexpr std::array<int, 3> cube_strides{7 * 6, 6, 1};

int level_value(int level, int levels) { return (level * 255 + (levels - 1) / 2) / (levels - 1); }

// Each component's scale: for each value, its part of the colour index and how far it lies from the value of the
// level it falls to. A level takes the values up to the one halfway to the next level, that one included. Values
// carrying error may leave 0 to 255 by at most half a level's step and are taken as 0 or 255; the tables reach
// `margin` beyond either end so that no value needs a test.
struct ScaleStep {
    int16_t ahead;  // seven sixteenths of the error go to the next pixel of the row
    int16_t error;
    uint16_t part;
    uint16_t unused;
};

template <size_t Components>
struct ComponentScales {
    static constexpr int margin = 128;
    static constexpr ptrdiff_t size = 256 + 2 * margin;
    // One table after the other, so that a single pointer reaches them all.
    std::array<std::array<ScaleStep, size>, Components> steps{};

    ComponentScales(const std::array<int, Components>& levels, const std::array<int, Components>& strides) {
        for (size_t c = 0; c < Components; ++c) {
            const int top = levels[c] - 1;
            for (int v = -margin; v < 256 + margin; ++v) {
                const int clamped = std::clamp(v, 0, 255);
                int level = 0;
                while (clamped > ((2 * level + 1) * 255 + top) / (2 * top)) ++level;
                const auto error = static_cast<int16_t>(clamped - level_value(level, levels[c]));
                steps[c][static_cast<size_t>(v + margin)] = {static_cast<int16_t>(error * 7), error,
                                                             static_cast<uint16_t>(level * strides[c]), 0};
            }
        }
    }

    // Value 0 of the first component; component c's value v lies c x size + v further.
    const ScaleStep* origin() const { return steps[0].data() + margin; }
};

void cube_colours(std::vector<std::array<uint8_t, 3>>& colours) {
    colours.clear();
    for (int r = 0; r < cube_levels[0]; ++r) {
        for (int g = 0; g < cube_levels[1]; ++g) {
            for (int b = 0; b < cube_levels[2]; ++b) {
                colours.push_back({static_cast<uint8_t>(level_value(r, cube_levels[0])),
                                   static_cast<uint8_t>(level_value(g, cube_levels[1])),
                                   static_cast<uint8_t>(level_value(b, cube_levels[2]))});
            }
        }
    }
}

// Floyd-Steinberg error diffusion onto the colour map, as the library's one-pass quantiser does it: rows go left
// to right and right to left in turn; each component's error, in sixteenths, goes 7 to the next pixel of the row
// and 3, 5 and 1 to the pixels behind, below and ahead on the next row. `Components` is 3 for colour, 1 for grey.
// A row is done in two steps: what comes to every sample from the row above, which needs no order and is done
// several samples at a time, and then the walk along the row, which carries the error from pixel to pixel.
template <size_t Components>
class Diffusion {
public:
    // `errors` and `starts` are kept by the caller, so that nothing here needs a destructor.
    Diffusion(size_t width, const ComponentScales<Components>& scales, std::vector<int16_t>& errors,
              std::vector<int16_t>& starts)
        : width_(width), scales_(scales), errors_(errors), starts_(starts) {
        // One pixel of zeros on either side of the row.
        errors_.assign((width + 2) * Components, 0);
        starts_.assign(width * Components, 0);
    }

    // Maps one row of samples to colour indices.
    void row(const uint8_t* in, uint8_t* out) {
        if (backwards_) {
            gather<-1>(in);
            walk<-1>(out, std::make_index_sequence<Components>());
        } else {
            gather<1>(in);
            walk<1>(out, std::make_index_sequence<Components>());
        }
        backwards_ = !backwards_;
    }

private:
    static constexpr auto n = static_cast<ptrdiff_t>(Components);

    // Each sample's start in sixteenths: the sample, half a sixteenth to round, and the errors that the row above
    // left to the three pixels above it: 1 from the one ahead in this row's direction, 5 from the one above and 3
    // from the one behind. The row above went the other way.
    template <ptrdiff_t Step>
    void gather(const uint8_t* in) {
        const ptrdiff_t count = static_cast<ptrdiff_t>(width_) * n;
        const int16_t* above = errors_.data() + n;
        int16_t* start = starts_.data();
        ptrdiff_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i half = _mm_set1_epi16(8);
        for (; i + 8 <= count; i += 8) {
            const auto at = [&](ptrdiff_t offset) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i + offset));
            };
            const __m128i one = at(Step * n);
            const __m128i five = at(0);
            const __m128i three = at(-Step * n);
            const __m128i samples = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)), zero);
            __m128i sum = _mm_add_epi16(_mm_slli_epi16(samples, 4), half);
            sum = _mm_add_epi16(sum, _mm_add_epi16(one, _mm_add_epi16(five, _mm_slli_epi16(five, 2))));
            sum = _mm_add_epi16(sum, _mm_add_epi16(three, _mm_slli_epi16(three, 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(start + i), sum);
        }
#endif
        for (; i < count; ++i) {
            start[i] =
                static_cast<int16_t>(in[i] * 16 + 8 + above[i + Step * n] + above[i] * 5 + above[i - Step * n] * 3);
        }
    }

    // Walks the row, each pixel's error going 7 to the next one; the errors of this row replace those of the row
    // above, which `gather` has used.
    template <ptrdiff_t Step, size_t... C>
    void walk(uint8_t* out, std::index_sequence<C...> /*components*/) const {
        const auto width = static_cast<ptrdiff_t>(width_);
        const ScaleStep* steps = scales_.origin();
        const int16_t* start = starts_.data();
        int16_t* errors = errors_.data() + n;
        // Wide, so that a value needs no widening to reach its step.
        ptrdiff_t ahead[Components] = {};
        const auto step = [&](size_t c, ptrdiff_t at) {
            // In sixteenths, rounded towards minus infinity by the arithmetic shift.
            const ptrdiff_t value = (ahead[c] + ptrdiff_t{start[at]}) >> 4;
            const ScaleStep& found = (steps + static_cast<ptrdiff_t>(c) * ComponentScales<Components>::size)[value];
            ahead[c] = found.ahead;
            errors[at] = found.error;
            return unsigned{found.part};
        };
        ptrdiff_t column = Step > 0 ? 0 : width - 1;
        for (ptrdiff_t count = width; count > 0; --count, column += Step) {
            const ptrdiff_t first = column * n;
            out[column] = static_cast<uint8_t>((step(C, first + static_cast<ptrdiff_t>(C)) + ...));
        }
    }

    size_t width_;
    const ComponentScales<Components>& scales_;
    std::vector<int16_t>& errors_;  // this row's errors, or those of the row above
    std::vector<int16_t>& starts_;
    bool backwards_ = false;
};

// Rows are read several a call: the library gives what it has made.
constexpr size_t most_rows = 16;

template <size_t Components>
void diffuse_rows(jpeg_decompress_struct& state, Diffusion<Components>& diffusion, rw_image& image,
                  std::vector<uint8_t>& samples) {
    const auto width = static_cast<size_t>(image.width);
    std::array<JSAMPROW, most_rows> rows{};
    samples.resize(width * Components * most_rows);
    for (size_t r = 0; r < most_rows; ++r) rows[r] = &samples[r * width * Components];
    while (state.output_scanline < state.output_height) {
        const size_t first = state.output_scanline;
        const size_t count = std::min(most_rows, static_cast<size_t>(state.output_height) - first);
        const size_t got = jpeg_read_scanlines(&state, rows.data(), static_cast<JDIMENSION>(count));
        for (size_t r = 0; r < got; ++r) diffusion.row(rows[r], &image.indices[(first + r) * width]);
    }
}

// Fills `image`, whose vectors are already there so that nothing is made between setjmp and a jump. Colour and
// grey pictures are decoded to their samples and dithered onto the colour map here, in a fraction of the time the
// library's own quantiser takes for the same indices; others are left to that quantiser.
bool jpeg_quantized(JpegReader& reader, std::string_view file, rw_image& image, std::vector<uint8_t>& samples,
                    std::vector<int16_t>& errors, std::vector<int16_t>& starts) {
    if (setjmp(reader.on_error)) return false;
    jpeg_decompress_struct& state = reader.state;
    jpeg_create_decompress(&state);
    reader.bounds.set_on(state, file.size());
    jpeg_mem_src(&state, reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&state, TRUE);
    if (!jpeg_frame_fits(state, file.size())) return false;
    const bool mapped = state.out_color_space == JCS_RGB || state.out_color_space == JCS_GRAYSCALE;
    if (!mapped) {
        state.quantize_colors = TRUE;
        state.two_pass_quantize = FALSE;
    }
    jpeg_start_decompress(&state);
    if (!within_limit(state.output_width, state.output_height)) return false;
    image.width = static_cast<int32_t>(state.output_width);
    image.height = static_cast<int32_t>(state.output_height);
    const auto width = static_cast<size_t>(image.width);
    const bool grey = state.out_color_components == 1;
    image.indices.resize(width * static_cast<size_t>(image.height));
    if (!mapped) {
        if (state.actual_number_of_colors <= 0 || state.actual_number_of_colors > 256) return false;
        // A grey picture has one row of its colour map.
        image.colours.resize(static_cast<size_t>(state.actual_number_of_colors));
        // Four-component files hold ink, stored inverted as they are written by the usual programs: each of
        // cyan, magenta and yellow leaves its colour in proportion to what black leaves.
        const bool inks = state.out_color_components == 4;
        for (size_t i = 0; i < image.colours.size(); ++i) {
            const auto component = [&](int c) {
                const int value = state.colormap[grey ? 0 : c][i];
                return static_cast<uint8_t>(inks ? value * state.colormap[3][i] / 255 : value);
            };
            image.colours[i] = {component(0), component(1), component(2)};
        }
        std::array<JSAMPROW, most_rows> rows{};
        while (state.output_scanline < state.output_height) {
            const size_t first = state.output_scanline;
            const size_t count = std::min(most_rows, static_cast<size_t>(state.output_height) - first);
            for (size_t r = 0; r < count; ++r) rows[r] = &image.indices[(first + r) * width];
            jpeg_read_scanlines(&state, rows.data(), static_cast<JDIMENSION>(count));
        }
    } else if (grey) {
        image.colours.resize(256);
        for (size_t i = 0; i < image.colours.size(); ++i) {
            const auto level = static_cast<uint8_t>(level_value(static_cast<int>(i), 256));
            image.colours[i] = {level, level, level};
        }
        static const ComponentScales<1> greys({256}, {1});
        Diffusion<1> diffusion(width, greys, errors, starts);
        diffuse_rows(state, diffusion, image, samples);
    } else {
        cube_colours(image.colours);
        static const ComponentScales<3> cube(cube_levels, cube_strides);
        Diffusion<3> diffusion(width, cube, errors, starts);
        diffuse_rows(state, diffusion, image, samples);
    }
    jpeg_finish_decompress(&state);
    return true;
}

}  // namespace

std::optional<rw_image> rw_jpeg_decode(std::string_view file) {
    if (!file.starts_with("\xFF\xD8\xFF")) return std::nullopt;
    auto reader = std::make_unique<JpegReader>();
    reader->state.err = jpeg_std_error(&reader->errors);
    reader->errors.error_exit = jpeg_fail;
    reader->errors.emit_message = jpeg_fail_when_cut;
    reader->state.client_data = reader.get();
    rw_image image;
    image.colours.reserve(256);
    std::vector<uint8_t> samples;
    std::vector<int16_t> errors;
    std::vector<int16_t> starts;
    const bool ok = jpeg_quantized(*reader, file, image, samples, errors, starts);
    jpeg_destroy_decompress(&reader->state);
    if (!ok) return std::nullopt;
    return image;
}

std::span<const rw_image_reader> rw_image_readers() {
    static constexpr rw_image_reader readers[] = {
        {rw_bmp_decode, "bmp"},
        {rw_gif_decode, "gif"},
        {rw_png_decode, "png"},
        {rw_jpeg_decode, "jpg"},
    };
    return readers;
}

std::optional<rw_image> rw_image_read_file(std::string_view path, rw_image_decoder decode) {
    if (!file_exists(path)) return std::nullopt;
    std::optional<std::string> bytes = read_file(path);
    if (!bytes) return std::nullopt;
    return decode(*bytes);
}

void rw_image_to_picture(const rw_image& image, rw_picture_rec& picture) {
    picture.width = image.width;
    picture.height = image.height;
    picture.row_bytes = image.width * 3;
    picture.colours = 0;
    picture.bits = 24;
    picture.palette.clear();
    picture.flags = 0;
    if (image.true_colour()) {
        picture.rows.assign(image.rgb.begin(), image.rgb.end());
        return;
    }
    picture.rows.resize(image.indices.size() * 3);
    char* out = picture.rows.data();
    for (const uint8_t index : image.indices) {
        const std::array<uint8_t, 3>& colour = image.colours[index];
        *out++ = static_cast<char>(colour[0]);
        *out++ = static_cast<char>(colour[1]);
        *out++ = static_cast<char>(colour[2]);
    }
}

std::array<uint8_t, 3> rw_picture_pixel(const rw_picture_rec& picture, int32_t x, int32_t y) {
    const auto byte = [&](size_t at) -> uint8_t {
        return at < picture.rows.size() ? static_cast<uint8_t>(picture.rows[at]) : 0;
    };
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return {};
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(picture.row_bytes);
    if (picture.colours == 0 || picture.palette.empty()) {
        const size_t bytes_per_pixel = picture.bits == 32 ? 4 : 3;
        const size_t at = row + static_cast<size_t>(x) * bytes_per_pixel;
        if (picture.bits == 16) {
            // Five bits each of red, green and blue, low byte first.
            const unsigned value =
                byte(row + static_cast<size_t>(x) * 2) | unsigned{byte(row + static_cast<size_t>(x) * 2 + 1)} << 8;
            const auto five = [](unsigned v) { return static_cast<uint8_t>((v & 31) * 255 / 31); };
            return {five(value >> 10), five(value >> 5), five(value)};
        }
        return {byte(at), byte(at + 1), byte(at + 2)};
    }
    size_t index = 0;
    if (picture.bits >= 16) {
        const size_t at = row + static_cast<size_t>(x) * 2;
        index = byte(at) | size_t{byte(at + 1)} << 8;
    } else {
        const int bits = picture.bits > 0 ? picture.bits : 8;
        // Indices of other widths do not stay within a byte; a damaged document may still claim them.
        if (8 % bits != 0) return {};
        const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bits);
        const unsigned shift = 8 - static_cast<unsigned>(bits) - bit % 8;
        index = byte(row + bit / 8) >> shift & ((1u << bits) - 1);
    }
    const size_t at = index * 4;
    if (at + 3 > picture.palette.size()) return {};
    return {static_cast<uint8_t>(picture.palette[at]), static_cast<uint8_t>(picture.palette[at + 1]),
            static_cast<uint8_t>(picture.palette[at + 2])};
}

}  // namespace kov
