#include "support/windows/picture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace kov::test {
namespace {

constexpr uint32_t color_bits = 0xFFFFFF;

BITMAPINFOHEADER header_for(int width, int height) {
    return {.biSize = sizeof(BITMAPINFOHEADER), .biWidth = width, .biHeight = -height, .biPlanes = 1, .biBitCount = 32};
}

// A bitmap's pixel has red and blue the other way round than a COLORREF.
uint32_t swap_red_and_blue(uint32_t color) { return RGB(GetBValue(color), GetGValue(color), GetRValue(color)); }

Picture copy_from(HWND window, const RECT& rect) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    return Picture::drawn(width, height, [&](HDC sheet) {
        const HDC source = GetDC(window);
        BitBlt(sheet, 0, 0, width, height, source, rect.left, rect.top, SRCCOPY);
        ReleaseDC(window, source);
    });
}

}  // namespace

Picture Picture::of_client(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return copy_from(window, client);
}

Picture Picture::of_screen(HWND window) {
    RECT frame{};
    GetWindowRect(window ? window : GetDesktopWindow(), &frame);
    return copy_from(nullptr, frame);
}

Picture Picture::of_pixels(int width, int height, const uint32_t* pixels) {
    Picture picture;
    picture.width_ = width;
    picture.height_ = height;
    picture.pixels_.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    for (uint32_t& pixel : picture.pixels_) pixel &= color_bits;
    return picture;
}

Picture Picture::drawn(int width, int height, const std::function<void(HDC)>& draw) {
    Picture picture;
    const BITMAPINFO info{header_for(width, height)};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return picture;
    const HDC sheet = CreateCompatibleDC(nullptr);
    SelectObject(sheet, bitmap);
    PatBlt(sheet, 0, 0, width, height, WHITENESS);
    draw(sheet);
    GdiFlush();

    picture.width_ = width;
    picture.height_ = height;
    picture.pixels_.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + width * height);
    for (uint32_t& pixel : picture.pixels_) pixel &= color_bits;
    DeleteDC(sheet);
    DeleteObject(bitmap);
    return picture;
}

COLORREF Picture::at(POINT point) const {
    const RECT all{0, 0, width_, height_};
    return PtInRect(&all, point) ? swap_red_and_blue(pixels_[point.y * width_ + point.x]) : CLR_INVALID;
}

Picture Picture::part(const RECT& rect) const {
    Picture part;
    part.width_ = rect.right - rect.left;
    part.height_ = rect.bottom - rect.top;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        for (LONG x = rect.left; x < rect.right; ++x) part.pixels_.push_back(swap_red_and_blue(at({x, y})));
    }
    return part;
}

int Picture::count(COLORREF color) const {
    return static_cast<int>(std::ranges::count(pixels_, swap_red_and_blue(color)));
}

void Picture::save(const std::string& path) const {
    constexpr WORD bitmap_magic = 'B' | 'M' << 8;
    const BITMAPINFOHEADER info = header_for(width_, height_);
    const auto size = static_cast<DWORD>(pixels_.size() * sizeof(uint32_t));
    constexpr DWORD offset = sizeof(BITMAPFILEHEADER) + sizeof info;
    const BITMAPFILEHEADER header{.bfType = bitmap_magic, .bfSize = offset + size, .bfOffBits = offset};
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    file.write(reinterpret_cast<const char*>(&info), sizeof info);
    file.write(reinterpret_cast<const char*>(pixels_.data()), size);
}

void keep_picture(const std::string& name) {
    if (std::getenv("KOV_TEST_PICTURES")) keep_picture(name, Picture::of_screen());
}

void keep_picture(const std::string& name, const Picture& picture) {
    if (const char* folder = std::getenv("KOV_TEST_PICTURES")) picture.save(std::string(folder) + "/" + name + ".bmp");
}

}  // namespace kov::test
