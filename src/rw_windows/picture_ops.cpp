#include "rw_windows/picture_ops.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "mswin/pictures/picture.h"
#include "runtime/files.h"
#include "rw_windows/plain_pictures.h"

namespace kov {
namespace {

constexpr int32_t held = rw_picture_flag::windows | rw_picture_flag::release;
constexpr size_t bmp_file_header_size = 14;

picture_rec* held_picture(const rw_picture_rec* picture) {
    if (!picture || !(picture->flags & rw_picture_flag::windows)) return nullptr;
    return static_cast<picture_rec*>(picture->gui_picture);
}

// Only the record that owns the picture gives back its use; one that borrows it just lets go.
void let_go(rw_picture_rec& picture) {
    if (picture.flags & rw_picture_flag::release) mw_picture_release(held_picture(&picture));
    picture.gui_picture = nullptr;
    picture.flags &= ~held;
}

std::optional<Dib> plain_of(const rw_picture_rec* picture) {
    const picture_rec* windows = held_picture(picture);
    if (!windows) return std::nullopt;
    return rw_plain_dib(mw_picture_dib(*windows));
}

int32_t colour_count(const Dib& plain) {
    return plain.bit_count <= Dib::most_indexed_bits ? int32_t{1} << plain.bit_count : 0;
}

void describe(rw_picture_rec& picture, const Dib& plain) {
    picture.bits = plain.bit_count;
    picture.width = plain.width;
    picture.height = plain.height;
    picture.colours = colour_count(plain);
    picture.row_bytes = rw_row_bytes(plain.width, plain.bit_count);
}

void hold(rw_picture_rec& picture, Picture windows) {
    picture.palette.clear();
    picture.rows.clear();
    picture.gui_picture = windows.release();
    picture.flags = held;
}

// Red, green, blue and an unused byte for each entry; entries beyond the table's are black.
std::string palette_bytes(const Dib& plain) {
    std::string bytes;
    for (int32_t i = 0; i < colour_count(plain); ++i) {
        const size_t index = static_cast<size_t>(i);
        const DibColor color = index < plain.colors.size() ? plain.colors[index] : DibColor{};
        bytes += static_cast<char>(color.red);
        bytes += static_cast<char>(color.green);
        bytes += static_cast<char>(color.blue);
        bytes += static_cast<char>(0);
    }
    return bytes;
}

// Top row first, each without its padding.
std::string row_bytes(const Dib& plain) {
    const size_t width = static_cast<size_t>(rw_row_bytes(plain.width, plain.bit_count));
    std::string bytes;
    bytes.reserve(width * static_cast<size_t>(plain.height));
    for (int y = 0; y < plain.height; ++y) {
        const std::span<const uint8_t> row = plain.row(y).first(width);
        bytes.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    return bytes;
}

// What a metafile's picture header may describe: the plain form that the write gives.
bool is_plain_form(const rw_picture_rec& picture) {
    const int32_t bits = picture.bits;
    const bool known = bits == 1 || bits == 4 || bits == 8 || bits == 24;
    return known && picture.width > 0 && picture.height > 0 && picture.row_bytes == rw_row_bytes(picture.width, bits) &&
           picture.colours == (bits <= Dib::most_indexed_bits ? 1 << bits : 0);
}

void put_le(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

int rw_gui_picture_load(rw_picture_arg* argument) {
    if (!argument || !argument->entry || !argument->entry->picture) return 1;
    Picture windows = mw_picture_load(argument->entry->file);
    if (!windows) return 1;
    const std::optional<Dib> plain = rw_plain_dib(mw_picture_dib(*windows));
    if (!plain) return 1;
    describe(*argument->entry->picture, *plain);
    hold(*argument->entry->picture, std::move(windows));
    return 0;
}

int rw_gui_picture_write(rw_picture_arg* argument) {
    std::FILE* stream = argument ? static_cast<std::FILE*>(argument->first) : nullptr;
    const std::optional<Dib> plain = argument && argument->entry ? plain_of(argument->entry->picture) : std::nullopt;
    if (!stream || !plain) return 1;
    const std::string palette = palette_bytes(*plain);
    if (std::fwrite(palette.data(), 1, palette.size(), stream) != palette.size()) return 1;
    const size_t width = static_cast<size_t>(rw_row_bytes(plain->width, plain->bit_count));
    for (int y = 0; y < plain->height; ++y) {
        if (std::fwrite(plain->row(y).data(), 1, width, stream) != width) return 1;
    }
    return 0;
}

int rw_gui_picture_read(rw_picture_arg* argument) {
    std::FILE* stream = argument ? static_cast<std::FILE*>(argument->first) : nullptr;
    if (!stream || !argument->entry || !argument->entry->picture) return 1;
    rw_picture_rec& picture = *argument->entry->picture;
    if (!is_plain_form(picture)) return 0;
    std::optional<Dib> dib = Dib::make(picture.width, picture.height, picture.bits);
    if (!dib) return 0;

    const long start = std::ftell(stream);
    const size_t width = static_cast<size_t>(picture.row_bytes);
    std::string bytes(static_cast<size_t>(picture.colours) * 4 + width * static_cast<size_t>(picture.height), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        std::fseek(stream, start, SEEK_SET);
        return 0;
    }
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    for (DibColor& color : dib->colors) {
        color = {.blue = in[2], .green = in[1], .red = in[0]};
        in += 4;
    }
    for (int y = 0; y < dib->height; ++y, in += width) std::copy(in, in + width, dib->row(y).begin());

    Picture windows = mw_picture_from_dib(std::move(*dib));
    if (!windows) {
        std::fseek(stream, start, SEEK_SET);
        return 0;
    }
    hold(picture, std::move(windows));
    return 0;
}

int rw_gui_picture_bmp(rw_picture_arg* argument) {
    const char* name = argument ? static_cast<const char*>(argument->first) : nullptr;
    const std::optional<Dib> plain = argument && argument->entry ? plain_of(argument->entry->picture) : std::nullopt;
    if (!name || !*name || !plain) return 1;
    const std::string header = packed_dib_header(*plain);
    const size_t offset = bmp_file_header_size + header.size();
    std::string file = "BM";
    put_le(file, static_cast<uint32_t>(offset + plain->bits.size()), 4);
    put_le(file, 0, 4);
    put_le(file, static_cast<uint32_t>(offset), 4);
    file += header;
    file.append(reinterpret_cast<const char*>(plain->bits.data()), plain->bits.size());

    // Closed through the run-time, which tells a write that fails only as the file closes.
    File out = rt_fopen(name, OpenMode::write);
    if (!out) return 1;
    const bool written = std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
    return rt_fclose(std::move(out)) == 0 && written ? 0 : 1;
}

int rw_gui_picture_grey(rw_picture_arg* argument) {
    std::FILE* stream = argument ? static_cast<std::FILE*>(argument->first) : nullptr;
    const std::optional<Dib> plain = argument && argument->entry ? plain_of(argument->entry->picture) : std::nullopt;
    if (!stream || !plain) return 1;
    static constexpr char hex[] = "0123456789abcdef";
    constexpr int64_t values_per_line = 32;
    std::string out;
    out.reserve(static_cast<size_t>(plain->width) * static_cast<size_t>(plain->height) * 2 + 64);
    int64_t count = 0;
    for (int y = 0; y < plain->height; ++y) {
        for (int x = 0; x < plain->width; ++x, ++count) {
            const PlainColor color = rw_plain_pixel(*plain, y, x);
            const int grey = (30 * color.red + 59 * color.green + 11 * color.blue) / 100;
            if (count % values_per_line == 0) out += '\n';
            out += hex[grey >> 4];
            out += hex[grey & 0xF];
        }
    }
    std::fwrite(out.data(), 1, out.size(), stream);
    return 1;
}

int rw_gui_picture_release(rw_picture_rec* picture) {
    if (held_picture(picture)) let_go(*picture);
    return 0;
}

int rw_gui_picture_raw(rw_picture_rec* picture) {
    const std::optional<Dib> plain = plain_of(picture);
    if (!plain) return 0;
    std::string rows = row_bytes(*plain);
    if (plain->bit_count == Dib::true_color_bits) {
        for (size_t x = 0; x + 2 < rows.size(); x += 3) std::swap(rows[x], rows[x + 2]);
    }
    describe(*picture, *plain);
    picture->palette = palette_bytes(*plain);
    picture->rows = std::move(rows);
    let_go(*picture);
    return 0;
}

}  // namespace kov
