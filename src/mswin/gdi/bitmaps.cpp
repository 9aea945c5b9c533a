#include "mswin/gdi/bitmaps.h"

#include <algorithm>
#include <cstring>

#include "mswin/gdi/palette.h"
#include "objects/application.h"

namespace kov {
namespace {

constexpr int most_colors = 256;

// A BITMAPINFO with room for any colour table.
class DibInfo {
public:
    explicit DibInfo(const Dib& dib) {
        const std::string header = packed_dib_header(dib);
        std::memcpy(&info_, header.data(), std::min(header.size(), sizeof info_));
    }

    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(&info_); }
    std::span<RGBQUAD> colors() { return info_.colors; }

private:
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[most_colors];
    } info_{};
};

int dib_bit_count(int device_bits) {
    for (const int bits : {1, 4, 8, 16}) {
        if (device_bits <= bits) return bits;
    }
    return Dib::true_color_bits;
}

void stretch(HDC dc, const RECT& target, const Dib& dib, DibInfo& info, DWORD operation) {
    StretchDIBits(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, 0, 0, dib.width,
                  dib.height, dib.bits.data(), info.get(), DIB_RGB_COLORS, operation);
}

}  // namespace

SIZE mw_bitmap_size(HBITMAP bitmap) {
    BITMAP description{};
    GetObjectA(bitmap, sizeof description, &description);
    return {description.bmWidth, description.bmHeight};
}

Bitmap mw_system_bitmap(int id) { return Bitmap(LoadBitmapA(nullptr, MAKEINTRESOURCEA(id))); }

Bitmap mw_capture_bitmap(HDC source, const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const OwnedDc memory(CreateCompatibleDC(source));
    Bitmap bitmap(memory ? CreateCompatibleBitmap(source, width, height) : nullptr);
    if (!bitmap) return nullptr;
    const SelectedObject selected(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, width, height, source, rect.left, rect.top, SRCCOPY);
    return bitmap;
}

std::optional<Dib> mw_bitmap_to_dib(HDC dc, HBITMAP bitmap) {
    BITMAP description{};
    if (!GetObjectA(bitmap, sizeof description, &description)) return std::nullopt;
    std::optional<Dib> dib = Dib::make(description.bmWidth, description.bmHeight,
                                       dib_bit_count(description.bmPlanes * description.bmBitsPixel));
    if (!dib) return std::nullopt;

    DibInfo info(*dib);
    if (GetDIBits(dc, bitmap, 0, dib->height, dib->bits.data(), info.get(), DIB_RGB_COLORS) == 0) return std::nullopt;
    std::ranges::transform(info.colors().first(dib->colors.size()), dib->colors.begin(), [](RGBQUAD color) {
        return DibColor{color.rgbBlue, color.rgbGreen, color.rgbRed};
    });
    return dib;
}

void mw_dib_draw(HDC dc, const RECT& target, const Dib& dib, std::optional<int> transparent_index) {
    SetStretchBltMode(dc, app_flag(AppFlag::old_bitmap_colors) ? BLACKONWHITE : COLORONCOLOR);
    DibInfo picture(dib);
    if (!transparent_index || *transparent_index < 0 || *transparent_index >= std::ssize(dib.colors)) {
        stretch(dc, target, dib, picture, SRCCOPY);
        return;
    }

    // The mask blackens what the picture covers; the picture, black where it is transparent, is then merged in.
    DibInfo mask(dib);
    std::ranges::fill(mask.colors(), RGBQUAD{});
    mask.colors()[*transparent_index] = {0xFF, 0xFF, 0xFF, 0};
    picture.colors()[*transparent_index] = {};
    stretch(dc, target, dib, mask, SRCAND);
    stretch(dc, target, dib, picture, SRCPAINT);
}

void mw_bitmap_tile(HBITMAP bitmap, POINT origin, const RECT& rect, HDC dc, Wallpaper style) {
    const SIZE size = mw_bitmap_size(bitmap);
    const OwnedDc memory(CreateCompatibleDC(dc));
    if (!memory || size.cx <= 0 || size.cy <= 0) return;
    const SelectedObject selected(memory.get(), bitmap);
    const SelectedPalette palette(dc);
    const auto copy_to = [&](LONG x, LONG y) { BitBlt(dc, x, y, size.cx, size.cy, memory.get(), 0, 0, SRCCOPY); };

    if (style == Wallpaper::centred) {
        copy_to(std::max<LONG>((rect.right - size.cx) / 2, 0), std::max<LONG>((rect.bottom - size.cy) / 2, 0));
        return;
    }
    for (LONG y = 0; y < rect.bottom + origin.y - rect.top; y += size.cy) {
        for (LONG x = 0; x < rect.right + origin.x - rect.left; x += size.cx) copy_to(x, y);
    }
}

}  // namespace kov
