// The PDF driver. It writes no PDF itself: the plug-in ThvPDF32.dll does, through one shared record. The driver
// turns report geometry (twips from the top left) into PDF geometry (points from the bottom left), chooses fonts
// and font files once per name and style, makes each picture into an image once per document, places, colours and
// underlines texts, adds links, and pulls the finished document out of the plug-in into the output.
#include "rw/drivers/pdf_driver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <kov/properties.h>
#include <kov/system.h>

#include "objects/application.h"
#include "objects/code_pages.h"
#include "objects/color_map.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/qz/search.h"
#include "runtime/qz/stream.h"
#include "runtime/run_mode.h"
#include "runtime/text.h"
#include "rw/drivers/destination.h"
#include "rw/drivers/drivers.h"
#include "rw/output/device.h"
#include "rw/output/item_geometry.h"
#include "rw/output/raise.h"
#include "rw/pictures/pictures.h"

namespace kov {

// The driver's lists, which live as long as the document. Child devices work on their parent's.
struct rw_pdf_font_cache {
    struct Entry {
        std::optional<std::string> requested;  // none for the default font
        std::string used;                      // the name the text carries after font selection
        int32_t style_key = 0;
        int32_t style = 0;
        void* handle = nullptr;
        int32_t underline_position = 0;
        int32_t default_size = 0;
        int32_t error = 0;
        int32_t detail = 0;
        int32_t status = 0;
    };
    std::vector<Entry> entries;  // oldest first
    std::map<std::pair<std::optional<std::string>, int32_t>, size_t> by_request;
    std::map<std::string, size_t> by_used_name;  // the newest entry of each
    bool class4 = false;                         // the font mapping names font files
};

struct rw_pdf_font_files {
    struct Entry {
        std::string name;
        std::string path;  // empty when not found
        std::optional<std::string> font;
        int32_t error = 0;
        int32_t detail = 0;
        int32_t reason = 0;
    };
    std::vector<Entry> entries;  // oldest first
};

struct rw_pdf_image_cache {
    std::map<std::string, void*> handles;  // 0: the picture could not be made into an image
};

namespace {

constexpr int32_t twips_per_point = 20;
constexpr int32_t default_margin = 360;
constexpr int32_t first_page_top = 15840;
constexpr size_t piece_size = 32768;
constexpr int32_t style_key_mask = 0x3F;
constexpr int transparent_background = 16384;
constexpr int32_t twips_per_graph_pixel = 10;
constexpr std::string_view default_face = "Courier New";
constexpr std::string_view creator = "Thalven ZurevaVudivo 7.0";

enum FontStatus : int32_t { good = 0, not_loaded = 1, not_usable = 2, default_used = 3 };
enum FileReason : int32_t {
    none = 0,
    not_found = 1,
    no_extension = 2,
    unknown_extension = 3,
    no_afm = 4,
    no_outline = 5
};

rw_pdf_hook_fn bound_hook = nullptr;

struct PdfState : rw_driver_state {
    rw_device_rec* device = nullptr;
    rw_pdf_context record{};
    PdfState* parent = nullptr;  // whose document this one prints into
    rw_temp_file spool;          // before the stream, which closes first
    File own;                    // the spool file's stream
    rw_output_file output_file;  // the document, in the place of the output file once whole
    std::string version;
    std::string user_password;
    std::string owner_password;
    std::unique_ptr<rw_pdf_font_cache> fonts;
    std::unique_ptr<rw_pdf_font_files> font_files;
    std::unique_ptr<rw_pdf_image_cache> images;
    std::string text;  // the text of the last text operation
    std::string link;
    rw_temp_file graph_file;  // each graph's picture in turn (see rw_graph_picture)
};

int call(rw_pdf_context& record, PdfOp op) noexcept {
    return bound_hook ? bound_hook(&record, static_cast<int32_t>(op)) : -1;
}

float points(int64_t twips) { return static_cast<float>(twips) / twips_per_point; }

void document_callback(int32_t error, int32_t detail, void* user_data) noexcept {
    auto& record = *static_cast<rw_pdf_context*>(user_data);
    if (record.first_error != 0) return;
    record.first_error = error;
    record.first_detail = detail;
}

// While a font loads its errors are the font's, and the document stays usable unless it failed before.
void font_callback(int32_t error, int32_t detail, void* user_data) noexcept {
    auto& record = *static_cast<rw_pdf_context*>(user_data);
    if (record.font_error == 0) {
        record.font_error = error;
        record.font_detail = detail;
    }
    if (record.first_error == 0) call(record, PdfOp::error_clear);
}

void install_callback(rw_pdf_context& record, rw_pdf_error_callback callback) {
    record.callback = callback;
    call(record, PdfOp::take_callback);
}

bool bind_plugin() {
    if (bound_hook) return true;
    if (sm_slib_load(rw_pdf_library.c_str()) == 0)
        bound_hook = reinterpret_cast<rw_pdf_hook_fn>(sm_slib_proc("rw_pdf_hook"));
    if (bound_hook) return true;
    rw_output_raise(rw_error(ErrorContext::general, RwMessage::pdf_library_missing));
    return false;
}

// Texts reach the plug-in in the document's encoding.
std::string document_text(std::string_view text) {
    if (prop_app_code_page() == PV_UTF8) return xml_from_utf8(text, PV_WINDOWS_1252);
    return std::string(text);
}

// ---- fonts

// The face the mapping of a class gives for the name and style: a face of its own for the style ("Arial-Bold"),
// else the name's. `styled` tells whether the style's face was found by name.
std::optional<std::string> mapped_face(std::string_view name, int32_t style, DeviceClass device_class, bool& styled) {
    const bool bold = (style & rw_style::weight_mask) == rw_style::bold;
    const bool italic = (style & rw_style::slant_mask) == rw_style::italic;
    const std::string suffix = std::string(bold ? "Bold" : "") + (italic ? "Italic" : "");
    styled = false;
    if (!suffix.empty()) {
        const MappedFont* face = obj_font_lookup(std::string(name) + "-" + suffix, device_class);
        if (face && !face->substitute.empty()) {
            styled = true;
            return face->substitute;
        }
    }
    const MappedFont* face = obj_font_lookup(name, device_class);
    if (face && !face->substitute.empty()) return face->substitute;
    return std::nullopt;
}

// A standard face: the mapping's, with the style added to it when no face of the style was mapped.
std::string standard_face(std::string_view name, int32_t style) {
    bool styled = false;
    std::string face = mapped_face(name, style, DeviceClass::postscript, styled).value_or(std::string(name));
    if (styled) return face;
    const bool bold = (style & rw_style::weight_mask) == rw_style::bold;
    const bool italic = (style & rw_style::slant_mask) == rw_style::italic;
    if (bold || italic) face += std::string("-") + (bold ? "Bold" : "") + (italic ? "Italic" : "");
    return face;
}

void move_font_error(rw_pdf_context& record, int32_t& error, int32_t& detail) {
    error = record.font_error;
    detail = record.font_detail;
    record.font_error = 0;
    record.font_detail = 0;
}

bool can_open(const std::string& path) { return static_cast<bool>(qz_disk_open(path, DiskAccess::read)); }

// Loads a font file named by the mapping once per name and once per path; the loaded font's name, or none.
std::optional<std::string> load_font_file(PdfState& state, const std::string& name) {
    rw_pdf_context& record = state.record;
    auto& files = record.font_files->entries;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (rt_name_compare(it->name, name) == 0) return it->font;
    }
    files.push_back({.name = name});
    const size_t index = files.size() - 1;
    const auto entry = [&]() -> rw_pdf_font_files::Entry& { return files[index]; };
    const Stream found = qz_search_path_open(name, FileKind::any);
    if (!found) {
        entry().reason = FileReason::not_found;
        return std::nullopt;
    }
    const std::string path = absolute_path(found->full_name);
    entry().path = path;
    for (size_t i = 0; i < index; ++i) {
        if (files[i].path == path) return entry().font = files[i].font;
    }
    const std::string_view extension = extension_of(path);
    const auto is = [&](std::string_view wanted) { return rt_name_compare(extension, wanted) == 0; };
    if (extension.empty()) {
        entry().reason = FileReason::no_extension;
        return std::nullopt;
    }
    if (!is("pfb") && !is("pfa") && !is("afm") && !is("ttf")) {
        entry().reason = FileReason::unknown_extension;
        return std::nullopt;
    }
    const auto with_extension = [&](std::string_view replacement) {
        return qz_fname_edit(path, std::nullopt, replacement, NameEdit::replace_extension);
    };
    std::string metrics;
    std::string outlines;
    if (is("ttf")) {
        record.font_file = path.c_str();
        call(record, PdfOp::truetype_load);
    } else {
        if (is("afm")) {
            metrics = path;
            for (const std::string_view kind : {"pfa", "pfb"}) {
                if (outlines.empty() && can_open(with_extension(kind))) outlines = with_extension(kind);
            }
            if (outlines.empty()) entry().reason = FileReason::no_outline;
        } else {
            metrics = with_extension("afm");
            outlines = path;
            if (!can_open(metrics)) entry().reason = FileReason::no_afm;
        }
        if (entry().reason != FileReason::none) return std::nullopt;
        record.font_file = metrics.c_str();
        record.outline_file = outlines.c_str();
        call(record, PdfOp::type1_load);
        record.outline_file = nullptr;
    }
    record.font_file = nullptr;
    move_font_error(record, entry().error, entry().detail);
    if (record.font_name) entry().font = std::string(record.font_name);
    record.font_name = nullptr;
    return entry().font;
}

void* find_font(rw_pdf_context& record, const std::string& name) {
    record.font_name = name.c_str();
    record.found_font = nullptr;
    call(record, PdfOp::font_find);
    record.font_name = nullptr;
    return record.found_font;
}

void use_entry(const rw_pdf_font_cache::Entry& entry, rw_text_data& text) {
    text.font = entry.used;
    text.style = entry.style;
    if (text.height == 0) text.height = entry.default_size;
}

int resolve_font(PdfState& state, rw_text_data& text) {
    rw_pdf_context& record = state.record;
    rw_pdf_font_cache& cache = *record.fonts;
    const std::optional<std::string> requested =
        text.font.empty() ? std::nullopt : std::optional<std::string>(text.font);
    const int32_t style_key = text.style & style_key_mask;
    if (const auto found = cache.by_request.find({requested, style_key}); found != cache.by_request.end()) {
        use_entry(cache.entries[found->second], text);
        return 0;
    }
    if (!record.encoding) {
        record.encoding = rw_pdf_encoding(prop_app_code_page());
        call(record, PdfOp::encoding);
        cache.class4 = font_map_class_count(DeviceClass::pdf) > 0;
    }
    rw_pdf_font_cache::Entry entry;
    entry.requested = requested;
    entry.style_key = style_key;
    const int32_t style = text.style;
    const int32_t size = text.height;
    install_callback(record, font_callback);

    const std::string face = requested.value_or(rw_device_text(state.device, DeviceInquiry::font_name));
    const std::string name = face.empty() ? std::string(default_face) : face;
    void* handle = nullptr;
    std::string used;
    if (cache.class4) {
        bool styled = false;
        const std::optional<std::string> file = mapped_face(name, style, DeviceClass::pdf, styled);
        const bool no_file = !file || *file == name || (!requested && name == default_face);
        if (!no_file) {
            const std::optional<std::string> loaded = load_font_file(state, *file);
            if (loaded && !loaded->empty()) handle = find_font(record, *loaded);
            if (handle) {
                used = *loaded;
            } else {
                entry.status = loaded && !loaded->empty() ? FontStatus::not_usable : FontStatus::not_loaded;
            }
        }
    }
    if (!handle) {
        used = standard_face(name, style);
        handle = find_font(record, used);
    }
    if (!handle && requested) {
        if (entry.status == FontStatus::good) entry.status = FontStatus::default_used;
        const std::string& device_face = rw_device_text(state.device, DeviceInquiry::font_name);
        used = standard_face(device_face.empty() ? default_face : std::string_view(device_face), style);
        handle = find_font(record, used);
    }
    if (!handle) {
        // Without a font mapping (an application may load none) no face name reaches one of the document's own
        // fonts; the texts then take the fixed-pitch one, in the style asked, rather than vanishing from the page.
        const bool bold = (style & rw_style::weight_mask) == rw_style::bold;
        const bool italic = (style & rw_style::slant_mask) == rw_style::italic;
        used = std::string("Courier") + (bold || italic ? "-" : "") + (bold ? "Bold" : "") + (italic ? "Oblique" : "");
        handle = find_font(record, used);
    }
    entry.used = used;
    entry.style = style;
    // A text that states no size takes the device's, whatever size the first text of this font and style had.
    entry.default_size = rw_device_default_text_height(state.device);
    int result = -1;
    if (handle) {
        entry.handle = handle;
        record.found_font = handle;
        call(record, PdfOp::font_info);
        entry.underline_position = record.underline_position;
        text.font = used;
        text.style = style;
        text.height = entry.default_size;
        if (size != 0) text.height = size;
        result = 0;
    }
    install_callback(record, document_callback);
    move_font_error(record, entry.error, entry.detail);
    cache.entries.push_back(std::move(entry));
    cache.by_request[{requested, style_key}] = cache.entries.size() - 1;
    if (handle) cache.by_used_name[used] = cache.entries.size() - 1;
    return result;
}

// ---- pages and objects

int page_begin(PdfState& state, const rw_page_spec& layout) {
    rw_pdf_context& record = state.record;
    if (call(record, PdfOp::page_new) != 0) {
        rw_output_raise(rw_error(ErrorContext::general, RwMessage::no_memory));
        return 0;
    }
    record.line_width = 0;
    record.font = nullptr;
    record.font_size = 0;
    record.left_margin = std::max(layout.left, 0);
    // The page is the whole sheet, so that the document prints on the paper it was laid out for; the right margin
    // bounds the texts measured up to the page's right.
    const int32_t top_margin = std::max(layout.top, 0);
    const bool landscape = layout.landscape();
    const int32_t page_width = landscape ? layout.page_height : layout.page_width;
    const int32_t page_height = landscape ? layout.page_width : layout.page_height;
    record.right_edge = page_width - std::max(layout.right, 0);
    record.printable_top = page_height - top_margin;
    record.width = points(page_width);
    record.height = points(page_height);
    call(record, PdfOp::page_size);
    return 0;
}

void set_line_width(rw_pdf_context& record, float width) {
    if (record.line_width == width) return;
    record.line_width = width;
    call(record, PdfOp::line_width);
}

void add_link(PdfState& state, std::string_view link, float x, float y, float right, float top) {
    rw_pdf_context& record = state.record;
    state.link = document_text(link);
    record.link = state.link.c_str();
    record.x = x;
    record.y = y;
    record.right = right;
    record.top = top;
    call(record, PdfOp::link);
    record.link = nullptr;
}

const std::string* link_of(const rw_output_item& item) {
    const std::string* link = rw_web_property(item.web.get(), PR_LINK);
    return link && !link->empty() ? link : nullptr;
}

void draw_lines(PdfState& state, const rw_output_item& item, int32_t y) {
    rw_pdf_context& record = state.record;
    set_line_width(record, 0.5f);
    const int64_t top = record.printable_top;
    const int64_t left = record.left_margin;
    bool drawn = false;
    // A line kind that draws nothing leaves nothing to stroke.
    rw_item_borders(item, y, [&](int32_t x, int32_t from, int32_t length, bool horizontal) {
        record.point_x = points(left + x);
        record.point_y = points(top - from);
        call(record, PdfOp::move_to);
        record.point_x = points(left + x + (horizontal ? length : 0));
        record.point_y = points(top - from - (horizontal ? 0 : length));
        call(record, PdfOp::line_to);
        drawn = true;
    });
    if (drawn) call(record, PdfOp::stroke);
}

void text_background(PdfState& state, const rw_output_item& item, const rw_rect& r, int64_t left, int64_t bottom) {
    rw_pdf_context& record = state.record;
    if (!record.colour_allowed || !item.web || !item.web->background.set) return;
    const rw_colour& colour = item.web->background;
    record.height = points(r.height);
    record.width = points(r.width);
    record.x = points(left);
    record.right = record.x + points(r.width);
    record.y = points(bottom);
    record.top = record.y + points(r.height);
    record.background_rgb[0] = colour.red;
    record.background_rgb[1] = colour.green;
    record.background_rgb[2] = colour.blue;
    record.colour_flags |= rw_pdf_colour_flag::background;
    call(record, PdfOp::background);
}

void draw_text(PdfState& state, const rw_output_item& item, const rw_rect& r, int32_t y, int64_t left) {
    rw_pdf_context& record = state.record;
    const rw_text_data* text = item.text();
    if (!text || text->text.empty() || text->style < 0) return;
    const auto used = record.fonts->by_used_name.find(text->font);
    if (used == record.fonts->by_used_name.end()) return;  // no font could be found for it
    const rw_pdf_font_cache::Entry& font = record.fonts->entries[used->second];
    const int32_t size = text->height;
    if (font.handle != record.font || size != record.font_size) {
        record.font = font.handle;
        record.font_size = size;
        call(record, PdfOp::font_set);
    }
    const int64_t top = record.printable_top;
    const int64_t c = int64_t{y} + r.y + (int64_t{r.height} - int64_t{size} * 12 / 10) / 2;
    const int64_t base = top - c - size;
    int64_t xpos = left;
    enum class Justify { left, right, centre } justify = Justify::left;
    switch (item.placement) {
        case Placement::fixed: xpos += int64_t{item.column_shift} * item.char_width; break;
        case Placement::float_right:
        case Placement::float_right_too: justify = Justify::right; break;
        case Placement::centred: justify = Justify::centre; break;
        default: break;
    }
    float x = points(xpos);
    const std::string* link = link_of(item);
    const bool underlined = (text->style & rw_style::underline_mask) == rw_style::underline;
    state.text = document_text(text->text);
    record.text = state.text.c_str();
    record.width = points(record.right_edge - xpos);
    // Only a text placed, underlined or linked by its width is measured here; showing a text measures it anyway.
    const bool measured = justify != Justify::left || underlined || link;
    if (measured) call(record, PdfOp::measure);
    const float text_width = measured ? record.text_width : 0;
    float link_top = 0;
    if (measured) {
        const float width = points(r.width);
        if (justify == Justify::centre) x += (width - text_width) * 0.5f;
        if (justify == Justify::right) x += width - text_width;
        link_top = points(base + r.height);
    }
    float base_line = points(base);
    record.x = x;
    record.y = base_line;
    record.top = points(top - y - r.y);
    record.colour_flags = 0;
    if (record.colour_allowed && item.web) {
        const rw_colour& foreground = item.web->foreground;
        const rw_colour& background = item.web->background;
        if (foreground.set) {
            record.text_rgb[0] = foreground.red;
            record.text_rgb[1] = foreground.green;
            record.text_rgb[2] = foreground.blue;
            record.colour_flags |= rw_pdf_colour_flag::text;
        }
        if (background.set) {
            record.background_rgb[0] = background.red;
            record.background_rgb[1] = background.green;
            record.background_rgb[2] = background.blue;
            record.colour_flags |= rw_pdf_colour_flag::background;
        }
    }
    call(record, PdfOp::text_show);
    // Only the text's own background is painted behind what follows.
    record.colour_flags &= ~rw_pdf_colour_flag::background;
    if (underlined) {
        const float width = static_cast<float>(size) / 400 + 0.1f;
        set_line_width(record, width);
        const float underline_y =
            static_cast<float>(font.underline_position) * static_cast<float>(size) / 20000 + base_line;
        record.x = x;
        record.right = x + text_width;
        record.y = underline_y;
        call(record, PdfOp::underline);
        base_line = underline_y - width;
    }
    record.text = nullptr;
    if (link) add_link(state, *link, x, base_line - 1, x + text_width, link_top);
}

void draw_image(PdfState& state, const rw_output_item& item, void* handle, int32_t height, int32_t width, int64_t left,
                int64_t bottom) {
    rw_pdf_context& record = state.record;
    record.height = points(height);
    record.width = points(width);
    record.x = points(left);
    record.y = points(bottom);
    record.image = handle;
    call(record, PdfOp::image_draw);
    if (const std::string* link = link_of(item))
        add_link(state, *link, record.x - 2, record.y - 2, record.x + points(width) + 2, record.y + points(height) + 2);
}

// A picture is made into an image once per document, and a picture that could not be is left out from then on.
// The image is made from RGB rows of its own: the item's picture stays as it was, held by the window system for the
// outputs that draw it so.
void draw_picture(PdfState& state, const rw_output_item& item, const rw_rect& r, int64_t left, int64_t bottom) {
    const rw_picture_data* data = item.picture();
    const rw_picture_rec* picture = data ? data->picture.get() : nullptr;
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        (picture->rows.empty() && !(picture->flags & rw_picture_flag::windows))) {
        return;
    }
    auto& images = state.record.images->handles;
    if (const auto found = images.find(data->name); found != images.end()) {
        if (found->second) draw_image(state, item, found->second, r.height, r.width, left, bottom);
        return;
    }
    std::optional<rw_picture_rec> rgb = rw_picture_raw(*picture);
    if (!rgb || rw_picture_expand(*rgb) != 0 || rgb->rows.empty()) return;
    rw_pdf_context& record = state.record;
    record.picture = &*rgb;
    record.image = nullptr;
    call(record, PdfOp::image_new);
    record.picture = nullptr;
    void* handle = record.image;
    images[data->name] = handle;
    if (handle) draw_image(state, item, handle, r.height, r.width, left, bottom);
}

// Graphs change with the data: each is drawn anew, one pixel for 10 twips.
void draw_graph(PdfState& state, const rw_output_item& item, const rw_rect& r, int64_t left, int64_t bottom) {
    const rw_file_data* file = item.file();
    if (!file || file->chart.empty()) return;
    const std::string* background = rw_web_property(item.web.get(), PR_BG_COLOR_NUM);
    const bool transparent = background && std::atoi(background->c_str()) == transparent_background;
    const int32_t height = r.height / twips_per_graph_pixel;
    const int32_t width = r.width / twips_per_graph_pixel;
    std::shared_ptr<rw_picture_rec> picture =
        rw_graph_picture(file->chart.path(), height, width, transparent, state.graph_file);
    if (!picture || rw_picture_expand(*picture) != 0 || picture->rows.empty()) return;
    rw_pdf_context& record = state.record;
    record.picture = picture.get();
    record.image = nullptr;
    call(record, PdfOp::image_new);
    record.picture = nullptr;
    if (record.image)
        draw_image(state, item, record.image, height * twips_per_graph_pixel, width * twips_per_graph_pixel, left,
                   bottom);
}

int item(PdfState& state, rw_output_item& item) {
    rw_pdf_context& record = state.record;
    const int32_t y = rw_device_position(state.device);
    const rw_rect r = rw_item_rect(item);
    const int64_t left = int64_t{r.x} + record.left_margin;
    const int64_t bottom = int64_t{record.printable_top} - y - r.y - r.height;
    switch (item.kind()) {
        case rw_item_flag::box: draw_lines(state, item, y); break;
        case rw_item_flag::text:
            if (item.has(rw_item_flag::continuation)) break;
            if (record.background_of_empty) text_background(state, item, r, left, bottom);
            draw_text(state, item, r, y, left);
            break;
        case rw_item_flag::picture: draw_picture(state, item, r, left, bottom); break;
        default: draw_graph(state, item, r, left, bottom); break;
    }
    return 0;
}

// ---- open and close

void take_parent(PdfState& state, PdfState& parent) {
    rw_pdf_context& record = state.record;
    const rw_pdf_context& from = parent.record;
    std::memcpy(static_cast<void*>(&record), &from, rw_pdf_shared_bytes);
    record.first_error = from.first_error;
    record.first_detail = from.first_detail;
    record.left_margin = from.left_margin;
    record.printable_top = from.printable_top;
    record.right_edge = from.right_edge;
    record.web = from.web;
    record.fonts = from.fonts;
    record.font_files = from.font_files;
    record.images = from.images;
    record.stream = from.stream;
    // The plug-in reports to the record in use.
    record.user_data = &record;
    install_callback(record, document_callback);
}

void hand_back(PdfState& state) {
    rw_pdf_context& record = state.record;
    rw_pdf_context& to = state.parent->record;
    to.plugin_word = record.plugin_word;
    to.line_width = record.line_width;
    to.font = record.font;
    to.font_size = record.font_size;
    to.encoding = record.encoding;
    to.first_error = record.first_error;
    to.first_detail = record.first_detail;
    to.left_margin = record.left_margin;
    to.printable_top = record.printable_top;
    to.right_edge = record.right_edge;
    install_callback(to, document_callback);
}

const char* text_or_none(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

bool open_destination(PdfState& state) {
    rw_pdf_context& record = state.record;
    rw_device_rec* device = state.device;
    const std::string& output = rw_device_text(device, DeviceInquiry::output);
    const std::string& spool = rw_device_text(device, DeviceInquiry::spool);
    if (!output.empty()) {
        // A document is always written anew: an appended one would open in no reader. It takes the place of the file
        // only once whole, so that a document that fails leaves the old one.
        record.stream = state.output_file.open(output, ReplacementMode::write);
        return record.stream != nullptr;
    }
    if (!spool.empty()) {
        state.own = rw_spool_open(spool, state.spool);
        record.spool_name = text_or_none(state.spool.path());
    } else if (prop_app_in_web()) {
        record.web = 1;
    } else {
        rw_spool_open({}, state.spool);
    }
    record.stream = state.own.get();
    return record.stream != nullptr;
}

int open(rw_device_rec* device, void* argument) {
    auto state = std::make_unique<PdfState>();
    state->device = device;
    rw_pdf_context& record = state->record;
    record.colour_allowed = rw_device_number(device, DeviceInquiry::no_colour) != 1 ? 1 : 0;
    record.background_of_empty = rw_device_number(device, DeviceInquiry::background_of_empty) == 1 ? 1 : 0;
    const bool own_destination =
        !rw_device_text(device, DeviceInquiry::output).empty() || !rw_device_text(device, DeviceInquiry::spool).empty();
    // A child that shares the destination prints into its parent's document, when the parent writes PDF.
    state->parent = own_destination ? nullptr : dynamic_cast<PdfState*>(rw_device_parent_driver_state(device));
    if (state->parent) {
        take_parent(*state, *state->parent);
        *static_cast<std::unique_ptr<rw_driver_state>*>(argument) = std::move(state);
        return 0;
    }
    if (!bind_plugin()) return 1;
    state->version = rt_version_text;
    state->user_password = rw_device_text(device, DeviceInquiry::pdf_user_password);
    state->owner_password = rw_device_text(device, DeviceInquiry::pdf_owner_password);
    record.callback = document_callback;
    record.user_data = &record;
    record.version = state->version.c_str();
    record.user_password = text_or_none(state->user_password);
    record.owner_password = text_or_none(state->owner_password);
    record.permissions = rw_device_number(device, DeviceInquiry::pdf_permissions);
    if (call(record, PdfOp::initialise) != 0) {
        rw_output_raise(rw_error(ErrorContext::general, RwMessage::no_memory));
        return 1;
    }
    call(record, PdfOp::document_new);
    if (!record.document) return 1;
    call(record, PdfOp::document_setup);
    record.printable_top = first_page_top;
    state->fonts = std::make_unique<rw_pdf_font_cache>();
    state->font_files = std::make_unique<rw_pdf_font_files>();
    state->images = std::make_unique<rw_pdf_image_cache>();
    record.fonts = state->fonts.get();
    record.font_files = state->font_files.get();
    record.images = state->images.get();
    if (!open_destination(*state)) {
        call(record, PdfOp::document_free);
        return 1;
    }
    auto& layout = const_cast<rw_page_spec&>(rw_device_layout(device));
    rw_layout_default_margins(layout, default_margin, LengthUnit::none);
    *static_cast<std::unique_ptr<rw_driver_state>*>(argument) = std::move(state);
    return 0;
}

constexpr std::string_view font_file_text(int32_t error, int32_t reason) {
    switch (error) {
        case 0:
            switch (reason) {
                case FileReason::not_found: return "Cannot open file";
                case FileReason::no_extension: return "No file extension";
                case FileReason::unknown_extension: return "File extension not ttf, pfa, pfb or afm";
                case FileReason::no_afm: return "Matching .afm file not found";
                default: return "Matching .pfa/.pbb file not found";
            }
        case 4117: return "Insufficient memory available";
        case 4123:
        case 4127:
        case 4146: return "Invalid .afm file format";
        case 4189: return "TrueType font forbids glyph embedding";
        case 4190:
        case 4191:
        case 4192: return "Invalid TrueType font format";
        case 4196: return "Invalid .pfa/pfb file format";
        default: return {};
    }
}

// Font troubles are reported when the document is stored; the texts used the standard or the default font. They fail
// nothing: the document is made, so a save or a run that wrote it still succeeds.
void report_fonts(const PdfState& state) {
    const auto& files = state.font_files->entries;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (it->font) continue;
        std::string text(font_file_text(it->error, it->reason));
        if (text.empty()) text = "Unexpected libharu error " + std::to_string(it->error);
        rw_error_arg_text(ErrorSlot::extra, text);
        rw_error_arg_text(ErrorSlot::file, it->path.empty() ? it->name : it->path);
        rw_error_tell(rw_error(ErrorContext::file, RwMessage::font_loading));
    }
    const auto& fonts = state.fonts->entries;
    for (auto it = fonts.rbegin(); it != fonts.rend(); ++it) {
        static constexpr std::string_view texts[] = {"", "Error loading PDF font ", "Error using PDF font ",
                                                     "Could not use - using default font "};
        if (it->status <= FontStatus::good || it->status > FontStatus::default_used) continue;
        rw_error_arg_text(ErrorSlot::extra, std::string(texts[it->status]) + it->requested.value_or("<Default>"));
        rw_error_tell(rw_error(ErrorContext::general, RwMessage::font_resolution));
    }
}

// A hand-over that the library refused is its error, also where it did not report it through the callback: the first
// one stands for it, else the result that it answered.
bool refused_by_library(rw_pdf_context& record, int result) {
    if (record.first_error == 0) {
        record.first_error = result;
        record.first_detail = 0;
    }
    return false;
}

// The creator, title and date go in, then the document comes out in pieces. False unless the whole document reached
// the stream: a failure of the library is then recorded as its first error, one of the stream shows in the stream.
bool write_document(PdfState& state) {
    rw_pdf_context& record = state.record;
    const std::string title = document_text(rw_device_text(state.device, DeviceInquiry::title));
    const std::string creator_text(creator);
    record.info_kind = rw_pdf_info::creator;
    record.info_text = creator_text.c_str();
    call(record, PdfOp::info);
    if (!title.empty()) {
        record.info_kind = rw_pdf_info::title;
        record.info_text = title.c_str();
        call(record, PdfOp::info);
    }
    record.info_text = nullptr;
    record.date = rw_pdf_creation_date(std::time(nullptr));
    record.bytes = 0;
    const int made = call(record, PdfOp::creation_date);
    if (made != 0) return refused_by_library(record, made);
    // A document always has bytes: without any, none reaches the file.
    if (record.bytes <= 0) return false;
    rt_fseek(record.stream, 0, SEEK_SET);  // nothing was written yet: a device, which cannot seek, is at its start
    std::vector<char> buffer(piece_size);
    record.buffer = buffer.data();
    bool written = false;
    for (;;) {
        record.bytes = static_cast<int32_t>(piece_size);
        const int result = call(record, PdfOp::deliver);
        if (result != 0 && result != rw_pdf_last_piece) {
            refused_by_library(record, result);
            break;
        }
        const size_t count = static_cast<size_t>(std::clamp<int32_t>(record.bytes, 0, piece_size));
        if (!rw_write_all(record.stream, {buffer.data(), count})) break;
        if (result == rw_pdf_last_piece) {
            written = true;
            break;
        }
    }
    record.buffer = nullptr;
    return written && !std::ferror(record.stream);
}

int close(void* argument) {
    auto& slot = *static_cast<std::unique_ptr<rw_driver_state>*>(argument);
    auto* state = static_cast<PdfState*>(slot.get());
    if (!state) return 0;
    if (state->parent) {
        hand_back(*state);
        slot.reset();
        return 0;
    }
    rw_pdf_context& record = state->record;
    const bool whole = write_document(*state);
    call(record, PdfOp::document_free);
    const bool library_failed = record.first_error != 0;
    // Only a whole document takes the place of the output file, or is delivered from the spool file; either way
    // nothing else of it stands by the time the user is told what failed: whoever opens the file while reading finds
    // the old one, or none, and no empty file of ours beside it.
    bool stored = whole && !library_failed;
    if (state->output_file) {
        if (stored)
            stored = state->output_file.store(state->device);
        else
            state->output_file.discard();
    } else if (state->own) {
        stored = rt_fclose(std::move(state->own)) == 0 && stored;
    }
    report_fonts(*state);
    if (library_failed) {
        std::string text = "Libharu error no: " + std::to_string(record.first_error);
        if (record.first_detail != 0) text += " detail no: " + std::to_string(record.first_detail);
        rw_error_arg_text(ErrorSlot::extra, text);
        rw_output_raise(rw_error(ErrorContext::general, RwMessage::pdf_library_error));
    } else if (!stored) {
        const std::string& output = rw_device_text(state->device, DeviceInquiry::output);
        rw_output_raise(rw_error(ErrorContext::file, RwMessage::write_error), ErrorSlot::file,
                        output.empty() ? state->spool.path() : output);
    }
    bool failed = !stored;
    if (!state->spool.empty()) {
        // What could not be written whole is not delivered.
        const std::string spool = failed ? std::string() : rw_device_text(state->device, DeviceInquiry::spool);
        if (!rw_spool_finish(spool, rw_device_spool_is_command(state->device), state->spool)) failed = true;
    }
    slot.reset();
    return failed ? -1 : 0;
}

}  // namespace

const char* rw_pdf_encoding(int code_page) {
    static constexpr std::array<const char*, 9> iso = {"ISO8859-2", "ISO8859-3", "ISO8859-4", "ISO8859-5", "ISO8859-6",
                                                       "ISO8859-7", "ISO8859-8", "ISO8859-9", "ISO8859-10"};
    static constexpr std::array<const char*, 9> windows = {"CP1250", "CP1251", "CP1252", "CP1253", "CP1254",
                                                           "CP1255", "CP1256", "CP1257", "CP1258"};
    if (code_page >= PV_ISO_8859_2 && code_page <= PV_ISO_8859_10) return iso[code_page - PV_ISO_8859_2];
    if (code_page == PV_ISO_8859_13) return "ISO8859-13";
    if (code_page == PV_ISO_8859_14) return "ISO8859-14";
    if (code_page == PV_ISO_8859_15) return "ISO8859-15";
    if (code_page >= PV_WINDOWS_1250 && code_page <= PV_WINDOWS_1258) return windows[code_page - PV_WINDOWS_1250];
    // The library has no Latin-1 encoder; Windows-1252 holds every printable character of it.
    if (code_page == PV_ISO_8859_1 || code_page == PV_UTF8) return "CP1252";
    return "StandardEncoding";
}

rw_pdf_date rw_pdf_creation_date(std::time_t now) {
    std::tm local{};
    std::tm utc{};
    if (const std::tm* l = std::localtime(&now)) local = *l;
    if (const std::tm* u = std::gmtime(&now)) utc = *u;
    int32_t days = local.tm_yday - utc.tm_yday;
    if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
    const int32_t minutes = days * 24 * 60 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
    const int32_t distance = minutes < 0 ? -minutes : minutes;
    return {.year = local.tm_year + 1900,
            .month = local.tm_mon + 1,
            .day = local.tm_mday,
            .hour = local.tm_hour,
            .minutes = local.tm_min,
            .seconds = std::min(local.tm_sec, 59),
            .offset_sign = minutes == 0  ? ' '
                           : minutes > 0 ? '+'
                                         : '-',
            .offset_hours = distance / 60,
            .offset_minutes = distance % 60};
}

int rw_pdf_driver(rw_device_rec* device, int operation, void* argument) {
    auto* state = static_cast<PdfState*>(rw_device_driver_state(device));
    switch (static_cast<DriverOp>(operation)) {
        case DriverOp::open: return open(device, argument);
        case DriverOp::close: return close(argument);
        case DriverOp::line_end: return state ? rw_device_preview_poll(device, "PDF") : 0;
        case DriverOp::page_begin: return state ? page_begin(*state, *static_cast<const rw_page_spec*>(argument)) : 0;
        case DriverOp::item: return state ? item(*state, *static_cast<rw_output_item*>(argument)) : 0;
        case DriverOp::prepare: {
            rw_text_data* text = static_cast<rw_output_item*>(argument)->text();
            if (!state || !text || text->text.empty() || text->style < 0) return 0;
            return resolve_font(*state, *text);
        }
        case DriverOp::document: return 1;
        default: return 0;
    }
}

}  // namespace kov
