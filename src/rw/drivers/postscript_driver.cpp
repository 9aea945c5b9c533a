// The PostScript driver: a prolog of procedures that place, justify, underline and hide text, then one page
// description a report page. Pictures become grey images, graphs are copied in as Encapsulated PostScript. Lengths
// arrive in twips and are written in points; numbers are written with a full stop whatever the locale.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

#include <kov/properties.h>

#include "fields/dates.h"
#include "objects/application.h"
#include "objects/color_map.h"
#include "runtime/files.h"
#include "runtime/qz/libraries.h"
#include "rw/drivers/destination.h"
#include "rw/drivers/drivers.h"
#include "rw/drivers/output_buffer.h"
#include "rw/output/device.h"
#include "rw/output/item_geometry.h"
#include "rw/output/temporary_file.h"
#include "rw/pictures/pictures.h"

namespace kov {

namespace {

constexpr int32_t default_page_height = 792;
constexpr int32_t default_margin = 250;  // a quarter inch
constexpr int32_t twips_per_point = 20;
constexpr int32_t samples_per_line = 32;
constexpr int eps_header_lines = 6;
constexpr size_t eps_piece = 79;
// The document is gathered in memory and written in pieces of about this size.
constexpr size_t pending_most = 65536;

// The prolog. Underlines draw inside gsave and grestore, so that the lines of the page, which are stroked at its
// end, stay in the current path. Every font is re-encoded to the Latin vector of the code page.
constexpr std::string_view prolog_procedures = R"(/ushow { gsave currentpoint newpath
 currentfont /FontInfo known { currentfont /FontInfo get dup /UnderlinePosition known
 { dup /UnderlinePosition get 12 mul 1000 div } { -1.2 } ifelse exch dup /UnderlineThickness known
 { /UnderlineThickness get 12 mul 1000 div } { pop 0.6 } ifelse } { -1.2 0.6 } ifelse
 setlinewidth add moveto dup stringwidth rlineto stroke grestore show } def
/tshow { 0 gt { ushow } { show } ifelse } def
/sshow { 0 gt { tshow } { pop pop } ifelse } def
/is_inside { 2 index ge 3 1 roll ge and } def
/set_st_off { /w exch def /c2 exch def /c1 exch def /found false def
 0 1 ind 1 sub { /i exch def y1 i get c1 c2 is_inside y2 i get c1 c2 is_inside and
 { y1 i c1 put y2 i c2 put off i w put /found true def } if } for
 found not ind 255 lt and { y1 ind c1 put y2 ind c2 put off ind w put /ind ind 1 add def } if } def
/get_st_off { /c2 exch def /c1 exch def /best 0 def /any false def
 0 1 ind 1 sub { /i exch def c1 y1 i get y2 i get is_inside c2 y1 i get y2 i get is_inside or
 { any { off i get best lt { /best off i get def } if } { /best off i get def /any true def } ifelse } if } for
 best } def
/rwfonts 32 dict def
/rwfindfont { dup rwfonts exch known { rwfonts exch get } { dup findfont dup length dict begin
 { 1 index /FID ne { def } { pop pop } ifelse } forall /Encoding rwencoding def currentdict end
 1 index exch definefont dup 3 1 roll rwfonts 3 1 roll put } ifelse } def
/setfs { exch rwfindfont exch scalefont setfont } def
/rwargs { /size exch def /font exch def /v exch def /u exch def /str exch def /tw exch def /tc2 exch def
 /tc1 exch def /vpos exch def /hpos exch def font size setfs } def
/fmvto { rwargs hpos vpos moveto tc1 tc2 0 set_st_off tc1 tc2 0 false /rstack rstack 1 add def } def
/cmvto { rwargs /tw tw str stringwidth pop sub def hpos tw 2 div add vpos moveto str u v sshow
 tc1 tc2 0 set_st_off tc1 tc2 0 false /rstack rstack 1 add def } def
/rmvto { rwargs /tw tw str stringwidth pop sub def hpos tw add vpos moveto str u v sshow
 tc1 tc2 0 set_st_off tc1 tc2 0 false /rstack rstack 1 add def } def
/nmvto { rwargs /tw tw str stringwidth pop sub def hpos vpos moveto str u v sshow
 tc1 tc2 tw set_st_off tc1 tc2 tw false /rstack rstack 1 add def } def
/lmvto { rwargs /tw tw str stringwidth pop sub def /stw tc1 tc2 get_st_off def hpos stw sub vpos moveto
 str u v sshow tc1 tc2 tw stw add set_st_off tc1 tc2 tw stw add false /rstack rstack 1 add def } def
/pushrstack { true /rstack rstack 1 add def } def
/poprstack { rstack { { rwargs /tw tw str stringwidth pop sub def /stw tc1 tc2 get_st_off def
 hpos tw add stw add vpos moveto str u v sshow tc1 tc2 tw stw add set_st_off } { set_st_off } ifelse } repeat
 /rstack 0 def } def
/jline { /ind 0 def poprstack /ind 0 def } def
/dummypic { 2 2 8 [2 0 0 -2 0 0] <7090A0C0> image } def
/readstring { currentfile exch readhexstring pop } bind def
)";

// The Latin-1 vector draws the apostrophe, hyphen and grave accent of both code pages as curly quotes and a minus.
constexpr std::string_view ascii_glyphs = "39 /quotesingle 45 /hyphen 96 /grave ";
// Windows-1252 over the Latin-1 vector.
constexpr std::string_view cp1252_extras =
    "128 /Euro 130 /quotesinglbase 131 /florin 132 /quotedblbase 133 /ellipsis 134 /dagger 135 /daggerdbl "
    "136 /circumflex 137 /perthousand 138 /Scaron 139 /guilsinglleft 140 /OE 142 /Zcaron 145 /quoteleft "
    "146 /quoteright 147 /quotedblleft 148 /quotedblright 149 /bullet 150 /endash 151 /emdash 152 /tilde "
    "153 /trademark 154 /scaron 155 /guilsinglright 156 /oe 158 /zcaron 159 /Ydieresis";

struct PsState : rw_driver_state {
    rw_device_rec* device = nullptr;
    rw_destination destination;
    PsState* parent = nullptr;
    int32_t page_height = default_page_height;
    int32_t pages = 0;
    bool colour_allowed = true;
    bool rgb_mode = false;
    bool colour_known = false;
    std::array<uint8_t, 3> last_rgb{};
    uint8_t last_grey = 0;
    bool write_failed = false;
    // The samples of each picture of the document, by its name, made once and written wherever it is shown.
    std::map<std::string, std::string, std::less<>> samples;
    // The faces of the fonts asked for, by name and style.
    std::map<std::pair<std::string, int32_t>, std::string> faces;
    std::map<std::string, std::string, std::less<>> tokens;  // font names as name tokens
    // Most texts of a page share their font: the last name looked up and its answer.
    const std::string* last_token = nullptr;
    std::string last_font;
    const std::string* last_face = nullptr;
    std::string last_face_font;
    int32_t last_face_style = 0;
    rw_output_buffer pending;  // written to the stream when it grows large, before others write to it, and at the end
    // The file that each graph is exported into in turn, made at the first and emptied once copied: on Windows,
    // making and removing files of its own cost a graph more than its drawing.
    rw_temp_file graph_file;
};

const std::array<std::string, 256>& colour_texts() {
    static const std::array<std::string, 256> texts = [] {
        std::array<std::string, 256> all;
        for (int n = 0; n < 256; ++n) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%d.%03d", (n * 1000 + 127) / 255 / 1000,
                          (n * 1000 + 127) / 255 % 1000);
            std::string text = buffer;
            while (text.back() == '0') text.pop_back();
            if (text.back() == '.') text.pop_back();
            if (text.starts_with("0.")) text.erase(0, 1);
            all[static_cast<size_t>(n)] = text;
        }
        return all;
    }();
    return texts;
}

void append_number(std::string& out, int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// Points with two decimals and a full stop.
std::string points(int64_t twips) {
    const bool negative = twips < 0;
    const int64_t hundredths = (negative ? -twips : twips) * 5;  // twips / 20 x 100
    std::string out = negative ? "-" : "";
    append_number(out, hundredths / 100);
    out += '.';
    out += static_cast<char>('0' + hundredths % 100 / 10);
    out += static_cast<char>('0' + hundredths % 10);
    return out;
}

// Writes what is waiting; the stream then holds everything put so far. False once a write has failed.
bool flush(PsState& state) {
    if (!state.write_failed && !rw_write_all(state.destination.stream, state.pending.view())) state.write_failed = true;
    state.pending.clear();
    return !state.write_failed;
}

// After text was appended to `pending` in place: writes it out when it has grown large.
bool done(PsState& state) {
    if (state.pending.size() >= pending_most) return flush(state);
    return !state.write_failed;
}

bool put(PsState& state, std::string_view text) {
    if (state.write_failed || !state.destination.stream) return false;
    state.pending.append(text);
    return done(state);
}

constexpr std::array<bool, 256> escaped_in_strings = [] {
    std::array<bool, 256> escaped{};
    for (const unsigned char c : {'(', ')', '\\', '\n', '\r'}) escaped[c] = true;
    return escaped;
}();

// Writes a PostScript string literal's contents at `at`, which has room for twice the text; answers the end.
char* put_escaped(char* at, std::string_view text) {
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return escaped_in_strings[static_cast<unsigned char>(c)]; }))
        return rw_put_text(at, text);
    for (const char c : text) {
        if (escaped_in_strings[static_cast<unsigned char>(c)]) {
            *at++ = '\\';
            *at++ = c == '\n' ? 'n' : c == '\r' ? 'r' : c;
        } else {
            *at++ = c;
        }
    }
    return at;
}

// A name token: blanks become "-", and delimiters and white space are dropped.
std::string font_token(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == ' ')
            out += '-';
        else if (static_cast<unsigned char>(c) > ' ' && c != 0x7F && !std::strchr("()<>[]{}/%", c))
            out += c;
    }
    return out.empty() ? "Courier" : out;
}

std::string one_line(std::string_view text) {
    std::string out;
    for (const char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

void set_grey(PsState& state, uint8_t level) {
    if (state.colour_known && !state.rgb_mode && state.last_grey == level) return;
    put(state, colour_texts()[level]);
    put(state, " setgray\n");
    state.rgb_mode = false;
    state.last_grey = level;
    state.colour_known = true;
}

void set_rgb(PsState& state, const std::array<uint8_t, 3>& rgb) {
    if (rgb[0] == rgb[1] && rgb[1] == rgb[2]) return set_grey(state, rgb[0]);
    if (state.colour_known && state.rgb_mode && state.last_rgb == rgb) return;
    const auto& texts = colour_texts();
    put(state, texts[rgb[0]] + " " + texts[rgb[1]] + " " + texts[rgb[2]] +
                   (state.colour_known && state.rgb_mode ? " setcolor\n" : " setrgbcolor\n"));
    state.rgb_mode = true;
    state.last_rgb = rgb;
    state.colour_known = true;
}

void write_header(PsState& state) {
    const std::string& title = rw_device_text(state.device, DeviceInquiry::title);
    std::string header = "%!PS-Adobe-\n%%Creator: Thalven ZurevaVudivo 7.0\n%%CreationDate: ";
    header += val_date_format("y%0m/%0d/%4y %0h:%0M:%0s", val_date_now());
    header += "\n%%Title: " + (title.empty() ? std::string("Untitled") : one_line(title));
    header += "\n%%Pages: (atend)\n%%EndComments\n";
    put(state, header);
    put(state, prolog_procedures);
    const int code_page = prop_app_code_page();
    if (code_page == PV_WINDOWS_1252 || code_page == PV_ISO_8859_1) {
        std::string encoding = "/rwencoding ISOLatin1Encoding 256 array copy def\n[";
        encoding += ascii_glyphs;
        if (code_page == PV_WINDOWS_1252) encoding += cp1252_extras;
        encoding += "]\naload length 2 idiv { rwencoding 3 1 roll put } repeat\n";
        put(state, encoding);
    } else {
        // Other code pages have no Latin vector: the fonts keep their own encoding.
        put(state, "/rwfindfont { findfont } def\n");
    }
    if (std::optional<std::string> copy = lib_extract_to_temp("rwprolog.ps")) {
        if (std::optional<std::string> text = read_file(*copy)) {
            put(state, *text);
            if (!text->empty() && text->back() != '\n') put(state, "\n");
        }
        remove_file(*copy);
    }
    put(state, "%%EndProlog\n");
    put(state, rw_device_text(state.device, DeviceInquiry::init_string));
}

int page_begin(PsState& state, const rw_page_spec& layout) {
    if (state.pages == 0) write_header(state);
    ++state.pages;
    state.page_height = layout.page_height / twips_per_point;
    // Each page begins with a restored graphics state: whatever colour the last page set is gone.
    state.colour_known = false;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%%%%Page: %d %d\n", state.pages, state.pages);
    put(state, buffer);
    put(state,
        "/context save def\n/rstack 0 def\n/ind 0 def\n/y1 255 array def\n/y2 255 array def\n/off 255 array def\n"
        "1 1 scale\n");
    if (layout.landscape()) {
        std::snprintf(buffer, sizeof buffer, "%d 0 translate\n90 rotate\n", state.page_height);
        put(state, buffer);
    }
    put(state, points(std::max(layout.left, 0)) + " " + points(-std::max(layout.top, 0)) + " translate\n");
    return state.write_failed ? 1 : 0;
}

int page_end(PsState& state) {
    // The page's lines are black, whatever colour the last text set.
    put(state, "0 setgray 0.25 setlinewidth stroke\nshowpage context restore\n");
    return state.write_failed ? 1 : 0;
}

// The grey samples of every pixel, row by row, a line feed before every 32nd.
std::string grey_samples(const rw_picture_rec& picture) {
    static constexpr char hex[] = "0123456789abcdef";
    const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    std::string samples;
    samples.reserve(pixels * 2 + pixels / samples_per_line + 2);
    const bool rgb = picture.bits == 24 && picture.palette.empty() && picture.row_bytes == picture.width * 3 &&
                     picture.rows.size() >= pixels * 3;
    int64_t count = 0;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x, ++count) {
            std::array<uint8_t, 3> colour;
            if (rgb) {
                const auto* at = reinterpret_cast<const uint8_t*>(picture.rows.data()) + count * 3;
                colour = {at[0], at[1], at[2]};
            } else {
                colour = rw_picture_pixel(picture, x, y);
            }
            const int grey = (colour[0] + colour[1] + colour[2]) / 3;
            if (count % samples_per_line == 0) samples += '\n';
            samples += hex[grey >> 4];
            samples += hex[grey & 15];
        }
    }
    return samples;
}

void picture_data(PsState& state, const rw_picture_data* data) {
    const rw_picture_rec* picture = data ? data->picture.get() : nullptr;
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        (picture->rows.empty() && !(picture->flags & rw_picture_flag::windows))) {
        put(state, "dummypic\n");
        return;
    }
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "/rwpixmapbuf %d string def\n%d %d 8 [%d 0 0 %d 0 0]\n", picture->width,
                  picture->width, picture->height, picture->width, -picture->height);
    put(state, buffer);
    put(state, "{rwpixmapbuf  readstring} image\n");
    if (picture->flags & rw_picture_flag::windows) {
        rw_picture_entry entry{{}, const_cast<rw_picture_rec*>(picture)};
        rw_picture_arg argument{state.destination.stream, &entry};
        // The window layer writes its samples into the stream itself.
        if (flush(state)) rw_call_gui(GuiOp::picture_grey, nullptr, &argument);
        return;
    }
    std::string& samples = state.samples[data->name];
    if (samples.empty()) samples = grey_samples(*picture);
    put(state, samples);
}

// Copies the EPS without its header and its showpage, and empties the file for the next graph. False when it could
// not be opened or emptied.
bool copy_eps(PsState& state, const std::string& name) {
    File file = rt_fopen(name, OpenMode::update);
    if (!file) return false;
    int lines = 0;
    char piece[eps_piece + 1];
    bool line_start = true;
    while (std::fgets(piece, sizeof piece, file.get())) {
        const std::string_view text(piece);
        const bool ends_line = !text.empty() && text.back() == '\n';
        if (lines < eps_header_lines) {
            if (ends_line) ++lines;
            continue;
        }
        if (text.find("showpage") != std::string_view::npos) break;
        put(state, text);
        line_start = ends_line;
    }
    if (!line_start) put(state, "\n");
    const bool emptied = rt_ftruncate(file.get(), 0) == 0;
    return rt_fclose(std::move(file)) == 0 && emptied;
}

void graph_item(PsState& state, const rw_output_item& item, int32_t y) {
    const rw_file_data* file = item.file();
    if (!file || file->chart.empty()) return;
    const rw_rect r = rw_item_rect(item);
    put(state, "gsave\n/xs " + points(r.width) + " 2400 150 sub div def\n/ys " + points(r.height) +
                   " 2438 862 sub div def\nxs ys scale 150 neg 862 neg translate\n" + points(r.x) + " xs div " +
                   points(int64_t{state.page_height} * twips_per_point - (y + r.y)) + " " + points(r.height) +
                   " sub ys div translate\n");
    if (state.graph_file.empty()) state.graph_file = rw_temp_file(rw_temp_name("eps"));
    rw_graph_export_to(file->chart.path(), 0, state.graph_file.path());
    // A file that could not be emptied could bring this graph back in place of the next: the next gets a new one.
    if (!copy_eps(state, state.graph_file.path())) state.graph_file.remove();
    put(state, "\ngrestore\n");
}

// The name token of the font, made once for each name.
const std::string& font_token_of(PsState& state, const std::string& font) {
    if (!state.last_token || font != state.last_font) {
        auto [token, added] = state.tokens.try_emplace(font);
        if (added) token->second = font_token(font);
        state.last_token = &token->second;
        state.last_font = font;
    }
    return *state.last_token;
}

void text_item(PsState& state, const rw_output_item& item, int32_t y) {
    const rw_text_data* text = item.text();
    if (!text) return;
    const rw_rect r = rw_item_rect(item);
    const int32_t size = text->height;
    const int64_t c = int64_t{y} + r.y + (r.height - int64_t{size} * 12 / 10) / 2;
    int64_t hpos = r.x / twips_per_point;
    const int64_t vpos = state.page_height - c / twips_per_point - size / twips_per_point;
    std::string_view op;
    switch (item.placement) {
        case Placement::float_left: op = "lmvto"; break;
        case Placement::float_right: op = "pushrstack"; break;
        case Placement::centred: op = "cmvto"; break;
        case Placement::float_right_too: op = "rmvto"; break;
        default:
            hpos += int64_t{item.column_shift} * item.char_width / twips_per_point;
            op = (text->style & rw_style_bit::no_slack) ? "fmvto" : "nmvto";
            break;
    }
    if (state.colour_allowed) {
        if (item.web && item.web->foreground.set) {
            const rw_colour& colour = item.web->foreground;
            set_rgb(state, {colour.red, colour.green, colour.blue});
        } else
            set_grey(state, 0);
    }
    const bool underlined = (text->style & rw_style::underline_mask) == rw_style::underline;
    if (state.write_failed) return;
    const std::string& token = font_token_of(state, text->font);
    // Six numbers with their blanks, the escaped text, the token and the rest.
    constexpr size_t fixed_most = 6 * 21 + 16 + 16;
    char* at = state.pending.room(fixed_most + 2 * text->text.size() + token.size());
    for (const int64_t number :
         {hpos, vpos, int64_t{r.y}, int64_t{r.y} + r.height, int64_t{r.width / twips_per_point}}) {
        at = rw_put_number(at, number);
        *at++ = ' ';
    }
    *at++ = '(';
    at = put_escaped(at, text->text);
    at = rw_put_text(at, underlined ? ") 1 " : ") 0 ");
    at = rw_put_text(at, text->style >= 0 ? "1 /" : "0 /");
    at = rw_put_text(at, token);
    *at++ = ' ';
    at = rw_put_number(at, size / twips_per_point);
    *at++ = ' ';
    at = rw_put_text(at, op);
    *at++ = '\n';
    state.pending.commit(at);
    done(state);
}

int item(PsState& state, rw_output_item& item) {
    const int32_t y = rw_device_position(state.device);
    if (item.kind() != rw_item_flag::text && state.colour_allowed) set_grey(state, 0);
    switch (item.kind()) {
        case rw_item_flag::box: {
            const int64_t page = int64_t{state.page_height} * twips_per_point;
            rw_item_borders(item, y, [&](int32_t x, int32_t top, int32_t length, bool horizontal) {
                const int64_t x2 = horizontal ? int64_t{x} + length : x;
                const int64_t y2 = horizontal ? top : int64_t{top} + length;
                put(state, points(x) + " " + points(page - top) + " moveto\n" + points(x2) + " " + points(page - y2) +
                               " lineto\n");
            });
            break;
        }
        case rw_item_flag::text:
            if (!item.has(rw_item_flag::continuation)) text_item(state, item, y);
            break;
        case rw_item_flag::picture: {
            const rw_rect r = rw_item_rect(item);
            put(state, "gsave\n" + points(r.x) + " " +
                           points(int64_t{state.page_height} * twips_per_point - (y + r.y)) + " translate\n" +
                           points(r.width) + " " + points(r.height) + " scale\n");
            picture_data(state, item.picture());
            put(state, "\ngrestore\n");
            break;
        }
        default: graph_item(state, item, y); break;
    }
    if (state.write_failed) return 1;
    return rw_device_preview_poll(state.device, "Postscript");
}

// The PostScript name of the font, with the style's faces: a face of its own in the mapping ("Arial-Bold") or
// the name with "-Bold", "-Italic" or "-BoldItalic".
std::string face_of(rw_device_rec* device, const std::string& font, int32_t style) {
    const bool bold = (style & rw_style::weight_mask) == rw_style::bold;
    const bool italic = (style & rw_style::slant_mask) == rw_style::italic;
    std::string name = font.empty() ? rw_device_text(device, DeviceInquiry::font_name) : font;
    if (name.empty()) name = "Courier New";
    const auto mapped = [](const std::string& face) -> const MappedFont* {
        const MappedFont* found = obj_font_lookup(face, DeviceClass::postscript);
        return found && !found->substitute.empty() ? found : nullptr;
    };
    bool bold_found = false;
    bool italic_found = false;
    std::string face;
    const std::string suffix = std::string(bold ? "Bold" : "") + (italic ? "Italic" : "");
    if (!suffix.empty()) {
        if (const MappedFont* styled = mapped(name + "-" + suffix)) {
            face = styled->substitute;
            bold_found = bold;
            italic_found = italic;
        }
    }
    if (face.empty()) face = mapped(name) ? mapped(name)->substitute : name;
    const bool add_bold = bold && !bold_found;
    const bool add_italic = italic && !italic_found;
    if (add_bold || add_italic) face += std::string("-") + (add_bold ? "Bold" : "") + (add_italic ? "Italic" : "");
    return face;
}

// Each name and style is looked up once per document.
void resolve_font(PsState* state, rw_device_rec* device, rw_text_data& text) {
    const int32_t style = text.style & (rw_style::weight_mask | rw_style::slant_mask);
    std::string own_face;
    const std::string* face = &own_face;
    if (state) {
        if (!state->last_face || style != state->last_face_style || text.font != state->last_face_font) {
            auto [found, added] = state->faces.try_emplace({text.font, style});
            if (added) found->second = face_of(device, text.font, style);
            state->last_face = &found->second;
            state->last_face_font = text.font;
            state->last_face_style = style;
        }
        face = state->last_face;
    } else {
        own_face = face_of(device, text.font, style);
    }
    // The device gives the size of a text that has none.
    if (text.height == 0) text.height = rw_device_default_text_height(device);
    text.font = *face;
}

int open(rw_device_rec* device, void* argument) {
    auto state = std::make_unique<PsState>();
    state->device = device;
    state->colour_allowed = rw_device_number(device, DeviceInquiry::no_colour) != 1;
    // Only a parent that writes PostScript itself hands its stream on.
    state->parent = dynamic_cast<PsState*>(rw_device_parent_driver_state(device));
    std::FILE* parent_stream = state->parent ? state->parent->destination.stream : nullptr;
    // What the parent has gathered goes before what the child writes; a failed write stays the parent's to report.
    if (state->parent) flush(*state->parent);
    if (!rw_destination_open(device, parent_stream, false, state->destination)) return 1;
    if (!state->destination.stream) return 1;
    if (state->destination.shared && state->parent) {
        state->pages = state->parent->pages;
        state->page_height = state->parent->page_height;
    }
    auto& layout = const_cast<rw_page_spec&>(rw_device_layout(device));
    rw_layout_default_margins(layout, default_margin, LengthUnit::inches);
    *static_cast<std::unique_ptr<rw_driver_state>*>(argument) = std::move(state);
    return 0;
}

int close(void* argument) {
    auto& slot = *static_cast<std::unique_ptr<rw_driver_state>*>(argument);
    auto* state = static_cast<PsState*>(slot.get());
    if (!state) return 0;
    const bool reset_ok = put(*state, rw_device_text(state->device, DeviceInquiry::reset_string));
    bool ok = reset_ok;
    if (state->destination.shared && state->parent) {
        ok = flush(*state) && ok;
        state->parent->pages = state->pages;
    } else {
        if (state->pages > 0) {
            std::string trailer = "0 setgray 0.25 setlinewidth stroke\nshowpage context restore\n%%Trailer\n%%Pages: ";
            append_number(trailer, state->pages);
            trailer += "\n%%EOF\n";
            ok = put(*state, trailer) && ok;
        }
        ok = flush(*state) && ok;
        if (!rw_destination_close(state->device, state->destination)) ok = false;
    }
    slot.reset();
    return ok ? 0 : 1;
}

}  // namespace

int rw_postscript_driver(rw_device_rec* device, int operation, void* argument) {
    auto* state = static_cast<PsState*>(rw_device_driver_state(device));
    switch (static_cast<DriverOp>(operation)) {
        case DriverOp::open: return open(device, argument);
        case DriverOp::close: return close(argument);
        case DriverOp::line_end: return state && !put(*state, "jline\n") ? 1 : 0;
        case DriverOp::page_end: return state ? page_end(*state) : 0;
        case DriverOp::page_begin: return state ? page_begin(*state, *static_cast<const rw_page_spec*>(argument)) : 0;
        case DriverOp::item: return state ? item(*state, *static_cast<rw_output_item*>(argument)) : 0;
        case DriverOp::prepare:
            if (rw_text_data* text = static_cast<rw_output_item*>(argument)->text()) resolve_font(state, device, *text);
            return 0;
        default: return 0;
    }
}

}  // namespace kov
