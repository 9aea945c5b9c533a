#include "kovchart/devices/eps_device.h"

#include <algorithm>
#include <charconv>

#include "kovchart/drawing/colors.h"

namespace kov::chart {
namespace {

constexpr Point page_size{2250, 1576};

constexpr std::string_view prologue = R"(%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 150 862 2400 2438
%%Creator: kovchart
%%LanguageLevel: 2
%%Pages: 1
%%EndComments
gsave 16 dict begin 150 862 translate 1 setlinejoin
/M /moveto load def /L /lineto load def /C /setrgbcolor load def
% height name F
/F { findfont dup length dict copy dup /FID undef
  dup /Encoding ISOLatin1Encoding put
  /ChartFont exch definefont exch scalefont setfont } def
% text underline drop alignment angle x y T
/T { gsave translate rotate /a exch def /d exch def /u exch def
  dup stringwidth pop /w exch def w a mul neg d neg M show
  u 0 gt { u setlinewidth w a mul neg d neg u 2 mul sub M
    w 0 rlineto stroke } if grestore } def
)";
constexpr std::string_view epilogue = "end grestore\nshowpage\n%%EOF\n";

std::string_view font_name(const TextStyle& style) {
    using Family = std::array<std::string_view, 4>;  // by the bold and italic flags
    constexpr Family sans{"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};
    constexpr Family serif{"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"};
    constexpr Family fixed{"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};
    constexpr std::string_view serif_faces[] = {"Times", "Georgia", "Palatino", "Century"};

    const auto is_face = [&](std::string_view name) { return style.face.starts_with(name); };
    const Family& family = is_face("Courier") ? fixed : std::ranges::any_of(serif_faces, is_face) ? serif : sans;
    return family[style.flags & (KC_BOLD | KC_ITALIC)];
}

std::string hexadecimal(std::string_view text) {
    constexpr std::string_view digits = "0123456789abcdef";
    constexpr size_t bytes_in_line = 32;
    std::string result = "<";
    for (size_t count = 0; const unsigned char byte : text) {
        result += {digits[byte / digits.size()], digits[byte % digits.size()]};
        if (++count % bytes_in_line == 0) result += '\n';
    }
    return result + ">\n";
}

}  // namespace

Point EpsDevice::size() const { return page_size; }

void EpsDevice::put(double number) {
    constexpr int digits = 6;
    std::array<char, 32> text{};
    body_.append(text.data(),
                 std::to_chars(text.data(), text.data() + text.size(), number, std::chars_format::general, digits).ptr);
    body_ += ' ';
}

void EpsDevice::put(Point point) {
    put(point.x);
    put(page_size.y - point.y);
}

void EpsDevice::put_path(std::span<const Point> path, Color color) {
    for (const int component : components(color)) put(component / double{brightest});
    body_ += "C newpath\n";
    for (const Point& point : path) {
        put(point);
        body_ += &point == path.data() ? "M\n" : "L\n";
    }
}

void EpsDevice::fill(std::span<const Point> polygon, Color color) {
    put_path(polygon, color);
    body_ += "fill\n";
}

void EpsDevice::stroke(std::span<const Point> path, Color color, double width) {
    put_path(path, color);
    put(width);
    body_ += "setlinewidth stroke\n";
}

void EpsDevice::text(Point anchor, Align align, std::string_view text, const TextStyle& style) {
    constexpr double underline_width = 0.06;
    constexpr double quarter_turn = 90;

    put_path({}, style.color);
    put(style.height);
    body_.append("/").append(font_name(style)).append(" F\n").append(hexadecimal(text));
    put(style.flags & KC_UNDERLINE ? style.height * underline_width : 0);
    put(style.height * baseline_drop);
    put(static_cast<int>(align) / 2.0);
    put(style.upwards ? quarter_turn : 0);
    put(anchor);
    body_ += "T\n";
}

double EpsDevice::text_width(std::string_view text, const TextStyle& style) {
    constexpr double ordinary_width = 0.6;
    constexpr double capital_extra = 0.15;
    const auto capitals = std::ranges::count_if(text, [](char c) { return c >= 'A' && c <= 'Z'; });
    return style.height *
           (ordinary_width * static_cast<double>(text.size()) + capital_extra * static_cast<double>(capitals));
}

std::string EpsDevice::document() const { return std::string(prologue).append(body_).append(epilogue); }

}  // namespace kov::chart
