// libjpeg's errors leave it by longjmp; the function it can jump out of holds nothing that needs a destructor.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "rw/pictures/pictures.h"

#include <csetjmp>
#include <vector>

#include "pictures/dib.h"
#include "pictures/little_endian.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/qz/libraries.h"
#include "runtime/qz/search.h"
#include "runtime/scope_guard.h"

namespace kov {

namespace {

bool has_extension(std::string_view name) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("/\\");
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

std::optional<std::string> member_bytes(std::string_view name) {
    const Stream stream = lib_find_member(name, FileKind::binary);
    if (!stream) return std::nullopt;
    return qz_contents(*stream);
}

std::optional<std::string> path_bytes(std::string_view name) {
    const Stream stream = qz_search_path_open(name, FileKind::binary);
    if (!stream) return std::nullopt;
    return qz_contents(*stream);
}

std::optional<rw_image> decode_any(const std::string& bytes) {
    for (const rw_image_reader& reader : rw_image_readers()) {
        if (std::optional<rw_image> image = reader.decode(bytes)) return image;
    }
    return std::nullopt;
}

// The file's bytes, leaving it empty; none when it cannot be read or emptied.
std::optional<std::string> take_contents(const std::string& path) {
    File file = rt_fopen(path, OpenMode::update);
    if (!file) return std::nullopt;
    std::string bytes;
    char piece[8192];
    for (size_t count; (count = std::fread(piece, 1, sizeof piece, file.get())) > 0;) bytes.append(piece, count);
    if (std::ferror(file.get()) || rt_ftruncate(file.get(), 0) != 0 || rt_fclose(std::move(file)) != 0)
        return std::nullopt;
    return bytes;
}

}  // namespace

rw_chart_services rw_chart_hook;

std::optional<rw_image> rw_image_read(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (std::optional<std::string> bytes = member_bytes(name)) {
        if (std::optional<rw_image> image = decode_any(*bytes)) return image;
    }
    const bool bare = !has_extension(name);
    if (bare) {
        for (const rw_image_reader& reader : rw_image_readers()) {
            const std::string named = std::string(name) + "." + std::string(reader.extension);
            if (std::optional<std::string> bytes = member_bytes(named)) {
                if (std::optional<rw_image> image = reader.decode(*bytes)) return image;
            }
        }
    }
    // Each file is read once, and every reader tries it.
    std::optional<std::string> as_named = file_exists(name) ? read_file(name) : std::nullopt;
    std::optional<std::string> on_path = as_named ? std::nullopt : path_bytes(name);
    for (const rw_image_reader& reader : rw_image_readers()) {
        for (const std::optional<std::string>* bytes : {&as_named, &on_path}) {
            if (*bytes) {
                if (std::optional<rw_image> image = reader.decode(**bytes)) return image;
            }
        }
        if (bare) {
            if (std::optional<std::string> bytes =
                    path_bytes(std::string(name) + "." + std::string(reader.extension))) {
                if (std::optional<rw_image> image = reader.decode(*bytes)) return image;
            }
        }
    }
    return std::nullopt;
}

bool rw_image_load(std::string_view name, rw_picture_rec& picture) {
    const std::optional<rw_image> image = rw_image_read(name);
    if (!image) return false;
    rw_image_to_picture(*image, picture);
    return true;
}

std::optional<rw_picture_rec> rw_picture_raw(const rw_picture_rec& picture) {
    rw_picture_rec raw;
    raw.row_bytes = picture.row_bytes;
    raw.height = picture.height;
    raw.width = picture.width;
    raw.colours = picture.colours;
    raw.bits = picture.bits;
    if (picture.flags & rw_picture_flag::windows) {
        // Borrowed: the GUI gives the rows and keeps the picture for its owner.
        raw.gui_picture = picture.gui_picture;
        raw.flags = rw_picture_flag::windows;
        rw_call_gui(GuiOp::picture_raw, nullptr, &raw);
        if (raw.flags & rw_picture_flag::windows) return std::nullopt;
        return raw;
    }
    raw.palette = picture.palette;
    raw.rows = picture.rows;
    return raw;
}

int rw_picture_expand(rw_picture_rec& picture) {
    if (picture.flags & rw_picture_flag::windows) {
        std::optional<rw_picture_rec> raw = rw_picture_raw(picture);
        if (!raw) return -1;
        picture = std::move(*raw);
    }
    if (picture.bits == 24 && picture.palette.empty() && picture.row_bytes == picture.width * 3) return 0;
    if (picture.width <= 0 || picture.height <= 0) return 0;
    const uint64_t size = uint64_t{static_cast<uint32_t>(picture.width)} * static_cast<uint32_t>(picture.height) * 3;
    if (size > max_picture_bytes) return -1;
    std::string rows(static_cast<size_t>(size), '\0');
    char* out = rows.data();
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const std::array<uint8_t, 3> colour = rw_picture_pixel(picture, x, y);
            *out++ = static_cast<char>(colour[0]);
            *out++ = static_cast<char>(colour[1]);
            *out++ = static_cast<char>(colour[2]);
        }
    }
    picture.rows = std::move(rows);
    picture.palette.clear();
    picture.colours = 0;
    picture.bits = 24;
    picture.row_bytes = picture.width * 3;
    return 0;
}

namespace {

constexpr int jpeg_quality = 90;
constexpr int most_indexed_bits = 16;

struct JpegWriter {
    jpeg_compress_struct state{};
    jpeg_error_mgr errors{};
    std::jmp_buf on_error;
};

[[noreturn]] void jpeg_write_fail(j_common_ptr state) {
    std::longjmp(static_cast<JpegWriter*>(state->client_data)->on_error, 1);
}

bool compress(JpegWriter& writer, const rw_picture_rec& picture, std::FILE* stream, std::vector<uint8_t>& row) {
    if (setjmp(writer.on_error)) return false;
    jpeg_compress_struct& state = writer.state;
    jpeg_create_compress(&state);
    jpeg_stdio_dest(&state, stream);
    state.image_width = static_cast<JDIMENSION>(picture.width);
    state.image_height = static_cast<JDIMENSION>(picture.height);
    state.input_components = 3;
    state.in_color_space = JCS_RGB;
    jpeg_set_defaults(&state);
    jpeg_set_quality(&state, jpeg_quality, TRUE);
    jpeg_start_compress(&state, TRUE);
    for (int32_t y = 0; y < picture.height; ++y) {
        uint8_t* out = row.data();
        for (int32_t x = 0; x < picture.width; ++x, out += 3) {
            const std::array<uint8_t, 3> colour = rw_picture_pixel(picture, x, y);
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&state, &pointer, 1);
    }
    jpeg_finish_compress(&state);
    return true;
}

}  // namespace

int rw_picture_jpeg(const rw_picture_rec& picture, std::FILE* stream) {
    if (!stream || picture.width <= 0 || picture.height <= 0) return -1;
    std::optional<rw_picture_rec> raw;
    const rw_picture_rec* source = &picture;
    if (picture.flags & rw_picture_flag::windows) {
        raw = rw_picture_raw(picture);
        if (!raw) return -1;
        source = &*raw;
    }
    if (source->rows.empty()) return -1;
    auto writer = std::make_unique<JpegWriter>();
    writer->state.err = jpeg_std_error(&writer->errors);
    writer->errors.error_exit = jpeg_write_fail;
    writer->state.client_data = writer.get();
    std::vector<uint8_t> row(static_cast<size_t>(source->width) * 3);
    const bool ok = compress(*writer, *source, stream, row);
    jpeg_destroy_compress(&writer->state);
    return ok ? 0 : -1;
}

int rw_picture_bmp(const rw_picture_entry& entry, std::string_view file) {
    if (!entry.picture) return 1;
    const rw_picture_rec& picture = *entry.picture;
    if (picture.flags & rw_picture_flag::windows) {
        if (!rw_gui_hook) return 1;
        const std::string name(file);
        rw_picture_arg argument{const_cast<char*>(name.c_str()), const_cast<rw_picture_entry*>(&entry)};
        return rw_call_gui(GuiOp::picture_bmp, nullptr, &argument);
    }
    const int32_t pad = (4 - picture.row_bytes % 4) % 4;
    // Indices of up to sixteen bits have a palette; a damaged document may claim one for other depths too.
    const bool indexed = picture.colours > 0 && picture.bits >= 0 && picture.bits <= most_indexed_bits;
    const uint32_t palette_size = indexed ? 1u << picture.bits : 0;
    const uint32_t image_size = static_cast<uint32_t>(picture.row_bytes + pad) * static_cast<uint32_t>(picture.height);
    const uint32_t bits_offset = palette_size * 4 + 54;
    std::string bytes = "BM";
    append_le32(bytes, image_size + bits_offset);
    append_le32(bytes, 0);
    append_le32(bytes, bits_offset);
    append_le32(bytes, 40);
    append_le32(bytes, static_cast<uint32_t>(picture.width));
    append_le32(bytes, static_cast<uint32_t>(picture.height));
    append_le16(bytes, 1);
    append_le16(bytes, static_cast<uint32_t>(picture.bits));
    append_le32(bytes, 0);
    append_le32(bytes, image_size);
    append_le32(bytes, 0);
    append_le32(bytes, 0);
    append_le32(bytes, static_cast<uint32_t>(std::max(picture.colours, 0)));
    append_le32(bytes, 0);
    for (uint32_t i = 0; i < palette_size; ++i) {
        const size_t at = size_t{i} * 4;
        const bool real = i < static_cast<uint32_t>(picture.colours) && at + 3 <= picture.palette.size();
        for (int c : {2, 1, 0}) bytes += real ? picture.palette[at + static_cast<size_t>(c)] : '\0';
        bytes += '\0';
    }
    const size_t row_bytes = static_cast<size_t>(std::max(picture.row_bytes, 0));
    for (int32_t y = picture.height - 1; y >= 0; --y) {
        std::string row =
            picture.rows.substr(std::min(picture.rows.size(), static_cast<size_t>(y) * row_bytes), row_bytes);
        row.resize(row_bytes, '\0');
        // Screen rows hold blue, green and red.
        if (picture.colours == 0 && picture.bits == 24) {
            for (size_t x = 0; x + 2 < row.size(); x += 3) std::swap(row[x], row[x + 2]);
        }
        bytes += row;
        bytes.append(static_cast<size_t>(pad), '\0');
    }
    File out = rt_fopen(file, OpenMode::write);
    if (!out) return 1;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
    return rt_fclose(std::move(out)) == 0 && written ? 0 : 1;
}

std::string rw_temp_name(std::string_view extension) { return create_temporary_file(extension).value_or(""); }

std::shared_ptr<rw_picture_rec> rw_picture_cache::load(const std::string& name, bool readers_first) {
    const bool gui_first = !readers_first && rw_gui_hook;
    if (auto found = items_.find(name); found != items_.end()) {
        Item& item = found->second;
        if (item.loaded) {
            // Decoded for an output that takes rows (a document run, say, before its subreport to the printer), it
            // is loaded again through the GUI for an output that draws only what the GUI holds, unless the GUI
            // could not load it.
            if (!gui_first || item.gui_refused) return item.picture;
            if (std::shared_ptr<rw_picture_rec> held = through_gui(name)) return held;
            item.gui_refused = true;
            return item.picture;
        }
        items_.erase(found);
    }
    if (gui_first) {
        if (std::shared_ptr<rw_picture_rec> held = through_gui(name)) return held;
        Item& item = through_readers(name);
        item.gui_refused = true;
        return item.picture;
    }
    Item& item = through_readers(name);
    if (item.loaded) return item.picture;
    std::shared_ptr<rw_picture_rec> held = through_gui(name);
    if (!held) return item.picture;
    items_.erase(name);
    return held;
}

std::shared_ptr<rw_picture_rec> rw_picture_cache::through_gui(const std::string& name) {
    if (!rw_gui_hook) return nullptr;
    auto picture = std::make_shared<rw_picture_rec>();
    rw_picture_entry entry{name, picture.get()};
    rw_picture_arg argument{nullptr, &entry};
    if (rw_call_gui(GuiOp::picture_load, nullptr, &argument) != 0) return nullptr;
    picture->flags |= rw_picture_flag::windows | rw_picture_flag::release;
    return picture;
}

rw_picture_cache::Item& rw_picture_cache::through_readers(const std::string& name) {
    ++decodes_;
    auto picture = std::make_shared<rw_picture_rec>();
    const bool loaded = rw_image_load(name, *picture);
    if (!loaded) *picture = rw_picture_rec{};
    return items_[name] = Item{{name, picture.get()}, picture, {}, loaded};
}

rw_picture_cache::Item* rw_picture_cache::find(const rw_picture_rec* picture) {
    for (auto& [name, item] : items_) {
        if (item.picture.get() == picture) return &item;
    }
    return nullptr;
}

std::string rw_graph_save(object_rec& widget) {
    if (!rw_chart_hook.save) return {};
    std::string name = rw_temp_name("v");
    if (name.empty()) return {};
    // Also when the save runs out of memory midway.
    ScopeExit unsaved([&] { remove_file(name); });
    if (rw_chart_hook.save(widget, name) != 0) return {};
    unsaved.dismiss();
    return name;
}

std::string rw_graph_export(const std::string& chart, int kind) {
    const std::string out = rw_temp_name(kind == 1 ? "wmf" : "eps");
    if (!out.empty()) remove_file(out);
    rw_graph_export_to(chart, kind, out);
    return out;
}

void rw_graph_export_to(const std::string& chart, int kind, const std::string& out) {
    if (!out.empty() && rw_chart_hook.export_file) rw_chart_hook.export_file(chart, kind == 1 ? "wmf" : "eps", out);
    remove_file(chart);
}

std::shared_ptr<rw_picture_rec> rw_graph_picture(const std::string& chart, int height, int width, bool transparent,
                                                 rw_temp_file& through) {
    std::shared_ptr<rw_picture_rec> picture;
    if (through.empty()) through = rw_temp_file(rw_temp_name("gif"));
    const std::string& gif = through.path();
    std::optional<std::string> bytes;
    if (!gif.empty() && rw_chart_hook.export_image &&
        rw_chart_hook.export_image(chart, width, height, transparent, gif) == 0) {
        bytes = take_contents(gif);
    }
    // What a failed export left there must not stand in for the next graph.
    if (!bytes) through.remove();
    if (const std::optional<rw_image> image = bytes ? decode_any(*bytes) : std::nullopt) {
        picture = std::make_shared<rw_picture_rec>();
        rw_image_to_picture(*image, *picture);
    }
    remove_file(chart);
    return picture;
}

}  // namespace kov
