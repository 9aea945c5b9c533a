// The HTML driver: a report as one document. Each page is a table whose columns are the page's character columns
// and whose rows are its lines; objects take cells at their column and line. A navigation bar separates the pages
// and an index of pages ends the document. Pictures are written beside it as JPEG files, graphs as GIF files with
// an image map.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <map>
#include <tuple>

#include <kov/properties.h>

#include "objects/application.h"
#include "objects/color_map.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/qz/libraries.h"
#include "rw/drivers/destination.h"
#include "rw/drivers/drivers.h"
#include "rw/drivers/html_text.h"
#include "rw/drivers/output_buffer.h"
#include "rw/output/device.h"
#include "rw/output/page_spec.h"
#include "rw/output/raise.h"
#include "rw/pictures/pictures.h"

namespace kov {

namespace {

constexpr int32_t default_page_height = 6000;
constexpr size_t most_text = 999;
constexpr int32_t pixels_per_column = 10;
constexpr int32_t pixels_per_line = 15;
constexpr int transparent_background = 16384;
constexpr size_t pending_most = 65536;

struct NavigationPicture {
    std::string_view file;
    std::string_view alt;
};

// By index; the bit of picture i is 1 << i.
constexpr NavigationPicture navigation[] = {
    {"rwwebpgu.gif", "Previous"}, {"rwwebpui.gif", "Previous"}, {"rwwebpgd.gif", "Next"}, {"rwwebtop.gif", "Top"},
    {"rwwebtpi.gif", "Top"},      {"rwwebind.gif", "Index"},    {"rwwebbck.gif", "Back"},
};
enum NavigationIndex { previous, previous_inactive, next, top, top_inactive, index_page };

// A text's style division, made once for each colour, family, size and attribute word, with its line feeds as the
// file has them.
using StyleKey = std::tuple<std::string, std::string, int, uint32_t>;
struct StyleDivision {
    std::string open;
    std::string close;
};

struct HtmlState : rw_driver_state {
    rw_device_rec* device = nullptr;
    rw_output_file own;
    std::FILE* stream = nullptr;
    HtmlState* parent = nullptr;  // whose document this one continues
    std::string file_name;
    int32_t cell_width = rw_default_char_width;
    int32_t line_height = rw_default_line_height;
    int32_t left_columns = 0;
    int32_t top_lines = 0;
    int32_t columns = 1;
    int32_t lines = 0;
    int32_t pages = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t rows = 0;
    bool web = false;
    bool row_open = false;
    bool colour_allowed = true;
    uint32_t pictures_used = 0;
    bool error = false;
    // What closes the open cell, innermost last, with its line feeds as the file has them: texts that live as long
    // as the document, or the cell's own suffix.
    std::vector<std::string_view> closing;
    std::string suffix;
    // The JPEG file of each picture of the document, by the picture's name: a stored document gives each page a
    // record of its own, which may take the place in memory of another picture's.
    std::map<std::string, std::string, std::less<>> exported;
    rw_output_buffer pending;  // written to the stream at the latest at page end
    std::map<StyleKey, StyleDivision> styles;
    // Most texts of a page share their style: the last one asked for.
    const StyleDivision* last_style = nullptr;
    StyleKey last_style_key;
    // The first row of a page's table, for the number of columns it was made for.
    std::string column_row;
    int32_t column_row_columns = -1;
    // The picture files that the document's run made beside it (a child's go to its parent's document). They go with
    // a document that is not stored, which they would serve no more; a web host keeps them.
    std::vector<std::string> made;
    bool pictures_kept = false;

    HtmlState& document() { return parent ? parent->document() : *this; }

    ~HtmlState() override {
        if (pictures_kept) return;
        for (const std::string& path : made) remove_file(path);
    }
};

void append_number(rw_output_buffer& out, int32_t value) { out.commit(rw_put_number(out.room(20), value)); }

// Writes what is waiting; the stream then holds everything put so far.
void flush(HtmlState& state) {
    if (!state.error && state.stream && !rw_write_all(state.stream, state.pending.view())) state.error = true;
    state.pending.clear();
}

void flush_when_large(HtmlState& state) {
    if (state.pending.size() >= pending_most) flush(state);
}

// Writes the text at `at`, which has room for twice its length, its line feeds as carriage return and line feed;
// answers the end.
char* put_lines(char* at, std::string_view text) {
    // Short texts are copied a byte at a time, longer ones looked through first.
    constexpr size_t short_text = 8;
    if (text.size() >= short_text && text.find('\n') == std::string_view::npos) return rw_put_text(at, text);
    for (const char c : text) {
        if (c == '\n') *at++ = '\r';
        *at++ = c;
    }
    return at;
}

// The text as the file has it.
std::string with_line_ends(std::string_view text) {
    std::string out(text.size() * 2, '\0');
    out.resize(static_cast<size_t>(put_lines(out.data(), text) - out.data()));
    return out;
}

// Line feeds reach the file as carriage return and line feed on every build. The text waits in memory for a page
// at most.
void put(HtmlState& state, std::string_view text) {
    if (state.error || !state.stream) return;
    state.pending.commit(put_lines(state.pending.room(text.size() * 2), text));
    flush_when_large(state);
}

// The same for a text without line feeds.
void put_plain(HtmlState& state, std::string_view text) {
    if (state.error || !state.stream) return;
    state.pending.append(text);
    flush_when_large(state);
}

// What `put_text` writes in place of a character, by the index that `entity_of` gives it; 0 for the character itself.
constexpr std::string_view entities[] = {{}, "&nbsp;", "&quot;", "&amp;", "&lt;", "&gt;", "\r\n"};
constexpr std::array<uint8_t, 256> entity_of = [] {
    std::array<uint8_t, 256> index{};
    const unsigned char replaced[] = {' ', '"', '&', '<', '>', '\n'};
    for (uint8_t n = 0; n < std::size(replaced); ++n) index[replaced[n]] = static_cast<uint8_t>(n + 1);
    return index;
}();

// A text of the report as `put` would write it escaped: its first `most_text` characters with their entities,
// blanks as "&nbsp;", line feeds as carriage return and line feed.
void put_text(HtmlState& state, std::string_view text) {
    if (state.error || !state.stream) return;
    text = text.substr(0, std::min(text.size(), most_text));
    constexpr size_t longest_entity = 6;
    char* at = state.pending.room(text.size() * longest_entity);
    // The characters between two that are replaced go as one piece.
    size_t piece = 0;
    for (size_t next = 0; next < text.size(); ++next) {
        const uint8_t entity = entity_of[static_cast<unsigned char>(text[next])];
        if (entity == 0) continue;
        at = rw_put_text(rw_put_text(at, text.substr(piece, next - piece)), entities[entity]);
        piece = next + 1;
    }
    state.pending.commit(rw_put_text(at, text.substr(piece)));
    flush_when_large(state);
}

// An attribute value: link targets, handlers, file names and labels are written whole; only texts and the title
// are cut to their most.
std::string escaped(std::string_view text) { return web_html_escape(text, text.size(), false); }

// Most objects have no web properties at all.
const std::string* property(const rw_output_item& item, int id) {
    return item.web ? rw_web_property(item.web.get(), id) : nullptr;
}

std::string property_text(const rw_output_item& item, int id) {
    const std::string* text = property(item, id);
    return text ? *text : std::string();
}

int property_number(const rw_output_item& item, int id, int otherwise) {
    const std::string* text = property(item, id);
    if (!text || text->empty()) return otherwise;
    return std::atoi(text->c_str());
}

// " %s" with a property that is markup or attributes of its own, as it stands; nothing when it is empty.
std::string raw_after_blank(const std::string* text) { return text && !text->empty() ? " " + *text : std::string(); }

// ` name="value"` with the value escaped; nothing when it is empty.
std::string handler(std::string_view name, const std::string* text) {
    if (!text || text->empty()) return {};
    return " " + std::string(name) + "=\"" + escaped(*text) + "\"";
}

bool is_name_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':';
}

// Whether attributes written by the application name this one: an attribute name outside quoted values, compared
// without regard to case.
bool names_attribute(std::string_view attributes, std::string_view name) {
    char last = ' ';  // the last character outside names and blanks
    for (size_t at = 0; at < attributes.size();) {
        const char c = attributes[at];
        if (c == '"' || c == '\'') {
            const size_t close = attributes.find(c, at + 1);
            at = close == std::string_view::npos ? attributes.size() : close + 1;
            last = c;
        } else if (is_name_character(c)) {
            const size_t start = at;
            while (at < attributes.size() && is_name_character(attributes[at])) ++at;
            const std::string_view word = attributes.substr(start, at - start);
            if (last != '=' && word.size() == name.size() &&
                std::equal(word.begin(), word.end(), name.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                }))
                return true;
            last = 'a';
        } else {
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') last = c;
            ++at;
        }
    }
    return false;
}

std::string picture_tag(HtmlState& state, NavigationIndex index) {
    state.pictures_used |= 1u << index;
    return "<img alt=\"" + std::string(navigation[index].alt) + "\" src=\"" + std::string(navigation[index].file) +
           "\" style=\"border:0\">";
}

void scripts(HtmlState& state, const rw_web_data_rec* web) {
    if (!web || web->scripts.empty()) return;
    put(state, "<script type=\"text/javascript\">\n");
    for (const std::string& script : web->scripts) put(state, script + "\n");
    put(state, "</script>\n");
}

void navigation_bar(HtmlState& state) {
    const int32_t n = state.pages;
    std::string bar = "<h3><a name=\"ROPAGE" + std::to_string(n) + "\"></a><hr><table width=\"100%\"><tr><td>\n";
    if (n == 1)
        bar += picture_tag(state, previous_inactive);
    else
        bar += "<a href=\"#ROPAGE" + std::to_string(n - 1) + "\">" + picture_tag(state, previous) + "</a>\n";
    // The last page links to a following one as well.
    bar += "<a href=\"#ROPAGE" + std::to_string(n + 1) + "\">" + picture_tag(state, next) + "</a>\n";
    if (n == 1)
        bar += picture_tag(state, top_inactive);
    else
        bar += "<a href=\"#ROPAGE1\">" + picture_tag(state, top) + "</a>\n";
    bar += "<a href=\"#ROINDEX\">" + picture_tag(state, index_page) + "</a></td>\n</tr></table><hr></h3>\n";
    put(state, bar);
}

void document_head(HtmlState& state, const rw_page_spec& layout) {
    const std::string& title = rw_device_text(state.device, DeviceInquiry::title);
    const rw_web_data_rec* page = layout.web;
    std::string head = "<html>\n<head>\n" + html_charset_meta() + "\n<title>";
    head += title.empty() ? std::string("Thalven Web Report Output") : web_html_escape(title, most_text, false);
    // The head markup and the body's attributes are the application's HTML; the handlers are attribute values.
    const std::string* markup = rw_web_property(page, PR_HEAD_MARKUP);
    head += "</title> " + (markup ? *markup : std::string()) + " </head>\n<body";
    head += handler("onLoad", rw_web_property(page, PR_ON_LOAD));
    head += handler("onUnload", rw_web_property(page, PR_ON_UNLOAD));
    const std::string* body = rw_web_property(page, PR_BODY_ATTRIBUTES);
    head += " " + (body ? *body : std::string()) + ">\n";
    put(state, head);
    scripts(state, page);
}

void fill_rows(HtmlState& state, int32_t y) {
    const int32_t target = y / state.line_height + state.top_lines + 1;
    if (state.row >= target) return;
    put_plain(state, "\r\n");
    for (int32_t r = state.row; r < target; ++r) {
        if (state.columns - state.column > 0) {
            if (!state.row_open) put_plain(state, "<tr>");
            state.row_open = true;
            put_plain(state, "<td colspan=");
            append_number(state.pending, state.columns - state.column);
            put_plain(state, ">&nbsp;</td>");
        }
        if (state.row_open) put_plain(state, "</tr>");
        state.row_open = false;
        ++state.rows;
        state.column = 0;
    }
    put_plain(state, "\r\n");
    state.row = target;
}

void end_table(HtmlState& state) {
    put(state, state.row_open ? "</tr></table>\n" : "</table>\n");
    state.rows = 0;
    state.column = 0;
    state.row_open = false;
}

int page_begin(HtmlState& state, const rw_page_spec& layout) {
    if (state.pages == 0) document_head(state, layout);
    ++state.pages;
    state.cell_width = rw_char_width_or_default(layout.char_width);
    state.line_height = rw_line_height_or_default(layout.line_height);
    state.left_columns = std::max(layout.left, 0) / state.cell_width;
    state.top_lines = std::max(layout.top, 0) / state.line_height;
    const int32_t width = layout.landscape() ? layout.page_height : layout.page_width;
    const int32_t height = layout.landscape() ? layout.page_width : layout.page_height;
    state.columns = std::max(width / state.cell_width, 1);
    state.lines = height / state.line_height;
    state.column = 0;
    state.row = 0;
    if (state.lines > 0) navigation_bar(state);
    if (state.column_row_columns != state.columns) {
        std::string table = "<table cellspacing=0 cellpadding=0>\n<tr>\n";
        for (int32_t c = 0; c < state.columns; ++c) {
            if (c > 0 && c % 10 == 0) table += "\n";
            table += "<td>&nbsp;</td>";
        }
        state.column_row = with_line_ends(table + "</tr>\n");
        state.column_row_columns = state.columns;
    }
    put_plain(state, state.column_row);
    state.rows = 1;
    state.column = 0;
    state.row_open = false;
    return state.error ? 1 : 0;
}

int page_end(HtmlState& state) {
    fill_rows(state, rw_device_number(state.device, DeviceInquiry::position));
    end_table(state);
    flush(state);
    return state.error ? 1 : 0;
}

const StyleDivision& style_division(HtmlState& state, const std::string& colour, const std::string& font, int size,
                                    uint32_t attributes) {
    const auto& [last_colour, last_font, last_size, last_attributes] = state.last_style_key;
    if (state.last_style && size == last_size && attributes == last_attributes && colour == last_colour &&
        font == last_font)
        return *state.last_style;
    state.last_style_key = StyleKey{colour, font, size, attributes};
    auto [style, added] = state.styles.try_emplace(state.last_style_key);
    if (added) {
        const std::string open = html_style_open(colour, web_html_escape(font, most_text, false), size, attributes);
        style->second.open = with_line_ends(open);
        style->second.close = with_line_ends(html_style_close(!open.empty()));
    }
    state.last_style = &style->second;
    return style->second;
}

// Opens the object's cell and pushes what closes it.
void open_cell(HtmlState& state, const rw_output_item& item, bool text) {
    const int32_t y = rw_device_position(state.device);
    int32_t start = item.x / 100 + state.left_columns;
    const bool own_cell = start < state.columns;
    int32_t justification = static_cast<int32_t>(item.placement);
    if (justification == 0 && property_number(item, PR_HORIZ_ANCHOR, 0) == 1) justification = 3;
    const int vertical_anchor = property_number(item, PR_VERTICAL_ANCHOR, 1);
    fill_rows(state, y);
    if (own_cell) {
        int32_t span = item.width / 100;
        std::string_view align;
        const int32_t offset = item.column_shift;
        switch (justification) {
            case 2:
            case 4: {
                // A right-floating cell ends where the text ends on a page of character columns: at the column it
                // stands in, moved by its shift, with its printed length, counted from the table's first column as
                // the cells before it are. Figures of one column then end in one column of the table.
                align = "right";
                const int64_t end = int64_t{item.column} + state.left_columns + offset + item.printed_width;
                span = static_cast<int32_t>(std::clamp<int64_t>(end - state.column, 1, INT32_MAX));
                start = state.column;
                break;
            }
            case 3: align = "center"; break;
            default:
                start += offset;
                span = std::min(item.width_chars, item.printed_width);
                break;
        }
        const int32_t rows_spanned = item.height / 100;
        const char* valign = vertical_anchor == 0 ? "top" : vertical_anchor == 2 ? "bottom" : text ? "baseline" : "";
        if (!state.row_open) put_plain(state, "<tr>");
        state.row_open = true;
        // The cell goes straight into what waits for the stream: it holds no line feed.
        constexpr size_t cell_most = 160;
        char* at = state.pending.room(cell_most);
        if (state.column < start) {
            at = rw_put_text(at, "<td colspan=");
            at = rw_put_number(at, start - state.column);
            at = rw_put_text(at, ">&nbsp;</td>");
        } else {
            span -= state.column - start;
            start = state.column;
        }
        span = std::max(span, 1);
        at = rw_put_text(at, "<td nowrap");
        if (span > 1) {
            at = rw_put_text(at, " colspan=");
            at = rw_put_number(at, span);
        }
        if (rows_spanned > 1) {
            at = rw_put_text(at, " rowspan=");
            at = rw_put_number(at, rows_spanned);
        }
        if (!align.empty()) {
            at = rw_put_text(at, " align=");
            at = rw_put_text(at, align);
        }
        if (*valign) {
            at = rw_put_text(at, " valign=");
            at = rw_put_text(at, valign);
        }
        *at++ = '>';
        state.pending.commit(at);
        state.column = start + span;
    }
    scripts(state, item.web.get());
    state.closing.push_back("</td>");
    if (const rw_text_data* data = item.text(); text && data) {
        if (!data->font.empty() || data->height > 0 || (data->style & 0x3F) || state.colour_allowed) {
            std::string colour;
            if (state.colour_allowed && item.web) {
                char buffer[48];
                if (item.web->foreground.set) {
                    std::snprintf(buffer, sizeof buffer, "color:#%02x%02x%02x", item.web->foreground.red,
                                  item.web->foreground.green, item.web->foreground.blue);
                    colour = buffer;
                }
                if (item.web->background.set) {
                    std::snprintf(buffer, sizeof buffer, "%sbackground-color:#%02x%02x%02x", colour.empty() ? "" : ";",
                                  item.web->background.red, item.web->background.green, item.web->background.blue);
                    colour += buffer;
                }
            }
            const int size = data->height > 0 ? std::max((data->height * 35 - 2500) / 2000, 1) : 0;
            uint32_t attributes = 0;
            if ((data->style & rw_style::weight_mask) == rw_style::bold) attributes |= html_attribute::bold;
            if ((data->style & rw_style::slant_mask) == rw_style::italic) attributes |= html_attribute::italic;
            if ((data->style & rw_style::underline_mask) == rw_style::underline)
                attributes |= html_attribute::underline;
            const StyleDivision& style = style_division(state, colour, data->font, size, attributes);
            if (!style.open.empty()) put_plain(state, style.open);
            if (!style.close.empty()) state.closing.push_back(style.close);
        }
    }
    // An image map links the object in place of its link. The target and the handlers are attribute values and
    // escaped as such; the link's attributes and the markup are the application's HTML.
    const std::string* link = property(item, PR_IMAGE_MAP);
    if (!link || link->empty()) link = property(item, PR_LINK);
    if (link && !link->empty()) {
        put(state, "<a href=\"" + escaped(*link) + "\"" + handler("onMouseOver", property(item, PR_ON_MOUSE_OVER)) +
                       handler("onClick", property(item, PR_ON_CLICK)) +
                       raw_after_blank(property(item, PR_LINK_ATTRIBUTES)) + ">");
        state.closing.push_back("</a>");
    }
    if (const std::string* prefix = property(item, PR_PREFIX_MARKUP)) put(state, *prefix);
    if (const std::string* suffix = property(item, PR_SUFFIX_MARKUP); suffix && !suffix->empty()) {
        state.suffix = with_line_ends(*suffix);
        state.closing.push_back(state.suffix);
    }
}

void close_cell(HtmlState& state) {
    if (!state.error && state.stream) {
        size_t size = 1;
        for (const std::string_view text : state.closing) size += text.size();
        char* at = state.pending.room(size + 1);
        for (auto text = state.closing.rbegin(); text != state.closing.rend(); ++text) at = rw_put_text(at, *text);
        state.pending.commit(rw_put_text(at, "\r\n"));
        flush_when_large(state);
    }
    state.closing.clear();
}

void image(HtmlState& state, const rw_output_item& item, const std::string& file, int32_t width, int32_t height) {
    open_cell(state, item, false);
    std::string tag = "<img src=\"" + escaped(file) + "\"";
    if (const std::string* map = property(item, PR_IMAGE_MAP); map && !map->empty()) tag += " ismap";
    const std::string attributes = property_text(item, PR_ATTRIBUTES);
    const auto add = [&](std::string_view name, const std::string& value, bool quoted) {
        if (names_attribute(attributes, name)) return;
        tag += " " + std::string(name) + (quoted ? "=\"" + escaped(value) + "\"" : "=" + value);
    };
    if (height != 0) add("height", std::to_string(height), false);
    if (width != 0) add("width", std::to_string(width), false);
    add("border", "0", false);
    const int vertical_anchor = property_number(item, PR_VERTICAL_ANCHOR, 1);
    if (vertical_anchor == 0 || vertical_anchor == 2) add("align", vertical_anchor == 0 ? "top" : "bottom", true);
    const std::string label = property_text(item, PR_LABEL);
    add("alt", label.empty() ? std::string("pixmap") : label, true);
    put(state, tag + raw_after_blank(&attributes) + ">");
    close_cell(state);
}

std::string beside_document(const HtmlState& state, const std::string& name) {
    const std::string_view directory = directory_part(state.file_name);
    return directory.empty() ? name : join_path(directory, name);
}

// A name of the process's own for a picture beside the document, which no file there has yet, nor the image map that
// a graph's picture brings: a file that was there is never written over, nor taken away with a failed document.
std::string new_picture_name(const HtmlState& state, std::string_view extension) {
    for (;;) {
        std::string name = html_temp_image_name(extension);
        const std::string_view stem = std::string_view(name).substr(0, name.rfind('.'));
        if (!file_exists(beside_document(state, name)) &&
            !file_exists(beside_document(state, std::string(stem) + ".map")))
            return name;
    }
}

void picture_item(HtmlState& state, const rw_output_item& item) {
    const rw_picture_data* data = item.picture();
    if (!data) return;
    const rw_picture_rec* picture = data->picture.get();
    std::string name = data->name;
    if (auto found = state.exported.find(data->name); picture && found != state.exported.end()) {
        name = found->second;
    } else if (picture) {
        const std::string file = new_picture_name(state, "jpg");
        const std::string path = beside_document(state, file);
        if (File out = rt_fopen(path, OpenMode::write)) {
            const bool ok = rw_picture_jpeg(*picture, out.get()) == 0;
            const bool closed = rt_fclose(std::move(out)) == 0;
            if (ok && closed) {
                state.document().made.push_back(path);
                name = file;
                state.exported[data->name] = file;
            } else {
                remove_file(path);
            }
        }
    }
    image(state, item, name, picture ? picture->width : 0, picture ? picture->height : 0);
}

void graph_item(HtmlState& state, const rw_output_item& item) {
    const rw_file_data* data = item.file();
    if (!data || data->chart.empty()) return;
    const std::string file = new_picture_name(state, "gif");
    const int32_t width = property_number(item, PR_WIDTH, (item.width * pixels_per_column + 50) / 100);
    const int32_t height = property_number(item, PR_HEIGHT, (item.height * pixels_per_line + 50) / 100);
    const bool transparent = property_number(item, PR_BG_COLOR_NUM, 0) == transparent_background;
    const std::string picture = beside_document(state, file);
    const std::string map = picture.substr(0, picture.size() - 3) + "map";
    const bool exported = rw_chart_hook.export_image_map &&
                          rw_chart_hook.export_image_map(data->chart.path(), picture, width, height, transparent) == 0;
    remove_file(data->chart.path());
    if (!exported) {
        // What a failed export left serves nothing.
        remove_file(picture);
        remove_file(map);
        return;
    }
    state.document().made.push_back(picture);
    state.document().made.push_back(map);
    image(state, item, file, width, height);
}

void line_item(HtmlState& state, const rw_output_item& item) {
    const rw_line_data* line = item.line();
    if (!line) return;
    const int32_t y = rw_device_number(state.device, DeviceInquiry::position);
    const int32_t end_column = (item.x + item.width) / 100 + state.left_columns + item.column_shift;
    const int32_t line_number = y / state.line_height + state.top_lines + 1;
    if (line_number < state.row || (line_number == state.row && end_column < state.column)) return;
    open_cell(state, item, false);
    switch (line->kind) {
        case rw_line_kind::horizontal: put(state, "<hr" + raw_after_blank(property(item, PR_ATTRIBUTES)) + ">"); break;
        case rw_line_kind::top_right:
        case rw_line_kind::top_left:
        case rw_line_kind::bottom_right:
        case rw_line_kind::bottom_left:
            put(state,
                rw_device_text(state.device, static_cast<DeviceInquiry>(static_cast<int>(DeviceInquiry::box_first) +
                                                                        line->kind - rw_line_kind::top_right)));
            break;
        case rw_line_kind::vertical:
        case rw_line_kind::vertical_left:
        case rw_line_kind::vertical_right:
            put(state, rw_device_text(state.device,
                                      static_cast<DeviceInquiry>(static_cast<int>(DeviceInquiry::box_first) + 4)));
            break;
        default: break;
    }
    close_cell(state);
}

int item(HtmlState& state, rw_output_item& item) {
    switch (item.kind()) {
        case rw_item_flag::box: line_item(state, item); break;
        case rw_item_flag::text:
            if (const rw_text_data* text = item.text(); text && text->style >= 0) {
                open_cell(state, item, true);
                put_text(state, text->text);
                close_cell(state);
            }
            break;
        case rw_item_flag::picture: picture_item(state, item); break;
        default: graph_item(state, item); break;
    }
    return state.error ? 1 : 0;
}

void page_index(HtmlState& state) {
    std::string index = "<a name=\"ROINDEX\"></a><hr><p>\n<table border=0 width=\"100%\"><tr><td>\n";
    index += "<h3><table border=1>\n<tr><td valign=middle rowspan=" + std::to_string(state.pages / 10 + 1) +
             ">Page Index</td>\n";
    bool row_open = true;
    for (int32_t i = 1; i <= state.pages; ++i) {
        if (!row_open) index += "<tr>";
        row_open = true;
        index += "<td center><a href=\"#ROPAGE" + std::to_string(i) + "\">" + std::to_string(i) + "</a></td>\n";
        if (i % 10 == 0) {
            index += "</tr>\n";
            row_open = false;
        }
    }
    index += row_open ? "</tr></table></h3>\n" : "</table></h3>\n";
    index += "</td></tr></table><hr>\n";
    for (int32_t line = 0; line < state.lines; ++line) {
        if (line > 0 && line % 15 == 0) index += "\n";
        index += "<br>";
    }
    put(state, index);
}

// Copies the navigation pictures the document uses beside it, unless files of those names are there already.
void copy_navigation_pictures(const HtmlState& state) {
    for (int i = 6; i >= 0; --i) {
        if (!(state.pictures_used & (1u << i))) continue;
        const std::string target = beside_document(state, std::string(navigation[i].file));
        if (file_exists(target)) continue;
        if (std::optional<std::string> copy = lib_extract_to_temp(navigation[i].file)) {
            if (std::optional<std::string> bytes = read_file(*copy)) replace_file(target, *bytes);
            remove_file(*copy);
        }
    }
}

int open(rw_device_rec* device, void* argument) {
    auto state = std::make_unique<HtmlState>();
    state->device = device;
    state->file_name = rw_device_text(device, DeviceInquiry::output);
    state->colour_allowed = rw_device_number(device, DeviceInquiry::no_colour) != 1;
    state->web = prop_app_in_web();
    // A child continues the parent's document only when it shares the destination and the parent writes HTML.
    auto* parent = dynamic_cast<HtmlState*>(rw_device_parent_driver_state(device));
    const bool own_destination = !state->file_name.empty() || !rw_device_text(device, DeviceInquiry::spool).empty();
    if (parent && !own_destination) {
        flush(*parent);
        state->parent = parent;
        state->stream = parent->stream;
        state->file_name = parent->file_name;
        state->cell_width = parent->cell_width;
        state->line_height = parent->line_height;
        state->left_columns = parent->left_columns;
        state->top_lines = parent->top_lines;
        state->columns = parent->columns;
        state->lines = parent->lines;
        state->pages = parent->pages;
        state->column = parent->column;
        state->row = parent->row;
        state->rows = parent->rows;
        state->row_open = parent->row_open;
        state->pictures_used = parent->pictures_used;
        state->exported = parent->exported;
    } else if (state->file_name.empty()) {
        if (!state->web) {
            rw_output_raise(rw_error(ErrorClass::error, ErrorContext::general, RwMessage::html_needs_output));
            return 1;
        }
        state->pictures_kept = true;
    } else {
        const bool anew = rw_device_number(device, DeviceInquiry::new_file) == 1;
        state->stream = state->own.open(state->file_name, anew ? ReplacementMode::write : ReplacementMode::append);
        if (!state->stream) return 1;
    }
    if (!state->parent) {
        auto& layout = const_cast<rw_page_spec&>(rw_device_layout(device));
        if (layout.page_width == rw_unset) {
            layout.page_width = 0;
            layout.set_unit(LayoutLength::page_width, LengthUnit::none);
        }
        if (layout.page_height == rw_unset) {
            layout.page_height = default_page_height;
            layout.set_unit(LayoutLength::page_height, LengthUnit::none);
        }
        rw_layout_default_margins(layout, 0, LengthUnit::none);
    }
    *static_cast<std::unique_ptr<rw_driver_state>*>(argument) = std::move(state);
    return 0;
}

int close(void* argument) {
    auto& slot = *static_cast<std::unique_ptr<rw_driver_state>*>(argument);
    auto* state = static_cast<HtmlState*>(slot.get());
    if (!state) return 0;
    bool ok = true;
    flush(*state);
    if (state->parent) {
        HtmlState& parent = *state->parent;
        parent.pages = state->pages;
        parent.rows = state->rows;
        parent.row = state->row;
        parent.column = state->column;
        parent.row_open = state->row_open;
        parent.pictures_used |= state->pictures_used;
        parent.exported = state->exported;
        parent.error = parent.error || state->error;
    } else {
        if (state->pages > 0) {
            end_table(*state);
            if (state->lines > 0) page_index(*state);
            put(*state, "</body></html>\n");
            flush(*state);
        }
        // A document that failed on its way (told as it failed) leaves the old file, and no pictures beside it.
        if (state->own && state->own.store(state->device)) {
            state->pictures_kept = true;
        } else if (!state->pictures_kept) {
            if (!rw_device_failed(state->device))
                rw_output_raise(rw_error(ErrorClass::error, ErrorContext::file, RwMessage::write_error),
                                ErrorSlot::file, state->file_name);
            state->error = true;
            ok = false;
        }
        if (!state->web && !state->error) copy_navigation_pictures(*state);
    }
    slot.reset();
    return ok ? 0 : 1;
}

}  // namespace

int rw_html_driver(rw_device_rec* device, int operation, void* argument) {
    auto* state = static_cast<HtmlState*>(rw_device_driver_state(device));
    switch (static_cast<DriverOp>(operation)) {
        case DriverOp::open: return open(device, argument);
        case DriverOp::close: return close(argument);
        case DriverOp::page_end: return state ? page_end(*state) : 0;
        case DriverOp::page_begin: return state ? page_begin(*state, *static_cast<const rw_page_spec*>(argument)) : 0;
        case DriverOp::item: return state ? item(*state, *static_cast<rw_output_item*>(argument)) : 0;
        case DriverOp::prepare:
            if (rw_text_data* text = static_cast<rw_output_item*>(argument)->text(); text && !text->font.empty()) {
                const int32_t height = text->height;
                rw_device_resolve_font(device, *text, static_cast<int>(DeviceClass::html));
                text->height = height;
            }
            return 0;
        case DriverOp::character_grid:
        case DriverOp::hypertext: return 1;
        default: return 0;
    }
}

}  // namespace kov
