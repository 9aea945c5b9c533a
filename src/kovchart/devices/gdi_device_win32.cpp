#include <algorithm>
#include <cmath>
#include <memory>

#include "kovchart/devices/gdi_device.h"
#include "kovchart/drawing/colors.h"
#include "kovchart/drawing/render.h"

namespace kov::chart {
namespace {

template <auto destroy>
struct Deleter {
    template <typename Handle>
    void operator()(Handle handle) const {
        destroy(handle);
    }
};
using MemoryContext = std::unique_ptr<std::remove_pointer_t<HDC>, Deleter<DeleteDC>>;
using Metafile = std::unique_ptr<std::remove_pointer_t<HMETAFILE>, Deleter<DeleteMetaFile>>;

// Owns a GDI object and keeps it selected. A metafile does not say what was selected before, so a stock object
// takes its place afterwards.
class Selected {
public:
    Selected(HDC context, HGDIOBJ object, int stock) : context_(context), object_(object), stock_(stock) {
        SelectObject(context_, object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    ~Selected() {
        SelectObject(context_, GetStockObject(stock_));
        DeleteObject(object_);
    }

private:
    HDC context_;
    HGDIOBJ object_;
    int stock_;
};

int rounded(double value) { return static_cast<int>(std::lround(value)); }

COLORREF color_ref(Color color) {
    const auto [red, green, blue] = components(color);
    return RGB(red, green, blue);
}

std::vector<POINT> points_of(std::span<const Point> path) {
    std::vector<POINT> points;
    for (const Point point : path) points.push_back({rounded(point.x), rounded(point.y)});
    return points;
}

// A window's text keeps its size as the window grows or shrinks, as the screen's own text does; a picture of a size
// of its own takes its text in proportion.
enum class TextScale { picture, screen };

// On a screen, labels of the usual size are as tall as the screen's text of this many points, in a window at least this
// large across; in a smaller one the text shrinks with the window, down to this share of that size, below which it
// could no longer be read.
constexpr double screen_label_points = 9;
constexpr double points_in_inch = 72;
constexpr double screen_text_diagonal = 500;
constexpr double least_screen_text_share = 0.5;

class GdiDevice final : public Device {
public:
    GdiDevice(HDC context, int width, int height, BYTE text_quality = DEFAULT_QUALITY,
              TextScale text_scale = TextScale::picture)
        : context_(context),
          size_{static_cast<double>(width), static_cast<double>(height)},
          quality_(text_quality),
          text_scale_(text_scale) {
        SetBkMode(context_, TRANSPARENT);
    }

    Point size() const override { return size_; }

    double text_diagonal() const override {
        if (text_scale_ == TextScale::picture) return Device::text_diagonal();
        const double label_height = screen_label_points * GetDeviceCaps(context_, LOGPIXELSY) / points_in_inch;
        const double share =
            std::clamp(std::hypot(size_.x, size_.y) / screen_text_diagonal, least_screen_text_share, 1.0);
        return label_height * per_mille / label_text_size * share;
    }

    void fill(std::span<const Point> polygon, Color color) override {
        const std::vector<POINT> points = points_of(polygon);
        const Selected brush(context_, CreateSolidBrush(color_ref(color)), NULL_BRUSH);
        SelectObject(context_, GetStockObject(NULL_PEN));
        Polygon(context_, points.data(), static_cast<int>(points.size()));
    }

    void stroke(std::span<const Point> path, Color color, double width) override {
        const std::vector<POINT> points = points_of(path);
        const Selected pen(context_, CreatePen(PS_SOLID, std::max(rounded(width), 1), color_ref(color)), NULL_PEN);
        Polyline(context_, points.data(), static_cast<int>(points.size()));
    }

    void text(Point anchor, Align align, std::string_view text, const TextStyle& style) override {
        constexpr UINT alignments[] = {TA_LEFT, TA_CENTER, TA_RIGHT};
        const double drop = style.height * baseline_drop;
        const Point at = anchor + (style.upwards ? Point{drop, 0} : Point{0, drop});

        const Selected font(context_, font_of(style), SYSTEM_FONT);
        SetTextColor(context_, color_ref(style.color));
        SetTextAlign(context_, alignments[static_cast<int>(align)] | TA_BASELINE);
        TextOutA(context_, rounded(at.x), rounded(at.y), text.data(), static_cast<int>(text.size()));
    }

    double text_width(std::string_view text, const TextStyle& style) override {
        const Selected font(measuring_.get(), font_of(style), SYSTEM_FONT);
        SIZE extent{};
        GetTextExtentPoint32A(measuring_.get(), text.data(), static_cast<int>(text.size()), &extent);
        return extent.cx;
    }

private:
    HFONT font_of(const TextStyle& style) const {
        constexpr int quarter_turn = 900;
        LOGFONTA font{};
        font.lfHeight = -std::max(rounded(style.height), 1);
        font.lfEscapement = font.lfOrientation = style.upwards ? quarter_turn : 0;
        font.lfWeight = style.flags & KC_BOLD ? FW_BOLD : FW_NORMAL;
        font.lfItalic = (style.flags & KC_ITALIC) != 0;
        font.lfUnderline = (style.flags & KC_UNDERLINE) != 0;
        font.lfCharSet = DEFAULT_CHARSET;
        font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
        font.lfQuality = quality_;
        style.face.copy(font.lfFaceName, LF_FACESIZE - 1);
        return CreateFontIndirectA(&font);
    }

    HDC context_;
    MemoryContext measuring_{CreateCompatibleDC(nullptr)};  // a metafile cannot measure
    Point size_;
    BYTE quality_;
    TextScale text_scale_;
};

constexpr WORD metafile_width = 4500;
constexpr WORD metafile_height = 3152;

std::string placeable_header() {
    constexpr WORD key_low = 0xcdd7;
    constexpr WORD key_high = 0x9ac6;
    constexpr WORD units_in_inch = 720;
    constexpr WORD words[] = {key_low, key_high, 0, 0, 0, metafile_width, metafile_height, units_in_inch, 0, 0};

    std::string header;
    WORD checksum = 0;
    const auto put = [&](WORD word) { header += {static_cast<char>(LOBYTE(word)), static_cast<char>(HIBYTE(word))}; };
    for (const WORD word : words) {
        put(word);
        checksum ^= word;
    }
    put(checksum);
    return header;
}

}  // namespace

void draw_in_context(const Chart& chart, HDC context, int width, int height) {
    const int saved = SaveDC(context);
    GdiDevice device(context, width, height, DEFAULT_QUALITY, TextScale::screen);
    render(chart, device);
    RestoreDC(context, saved);
}

std::optional<std::string> metafile_of(const Chart& chart) {
    const HDC context = CreateMetaFileA(nullptr);
    if (!context) return std::nullopt;
    SetWindowOrgEx(context, 0, 0, nullptr);
    SetWindowExtEx(context, metafile_width, metafile_height, nullptr);
    GdiDevice device(context, metafile_width, metafile_height);
    render(chart, device);

    const Metafile metafile(CloseMetaFile(context));
    std::string bytes(GetMetaFileBitsEx(metafile.get(), 0, nullptr), '\0');
    if (GetMetaFileBitsEx(metafile.get(), static_cast<UINT>(bytes.size()), bytes.data()) == 0) return std::nullopt;
    return placeable_header() + bytes;
}

std::optional<Image> image_of(const Chart& chart, const ImageSettings& settings) {
    constexpr WORD bits_in_pixel = 32;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = settings.width;
    format.bmiHeader.biHeight = -settings.height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = bits_in_pixel;

    void* bits = nullptr;
    const std::unique_ptr<void, Deleter<DeleteObject>> bitmap(
        CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    const MemoryContext context(CreateCompatibleDC(nullptr));
    if (!bitmap || !context) return std::nullopt;
    SelectObject(context.get(), bitmap.get());

    // Smoothed letters would keep a fringe of the background that is taken away.
    GdiDevice device(context.get(), settings.width, settings.height,
                     settings.transparent ? NONANTIALIASED_QUALITY : ANTIALIASED_QUALITY);
    Image image{{}, render(chart, device)};
    GdiFlush();

    const std::span pixels(static_cast<Color*>(bits), static_cast<size_t>(settings.width) * settings.height);
    for (Color& pixel : pixels) pixel &= white;
    image.gif = encode_gif(pixels, settings);
    return image;
}

}  // namespace kov::chart
