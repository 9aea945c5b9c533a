#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kov::test {

// Pixels taken from the desktop, or drawn off it.
class Picture {
public:
    // What the client area of a window of the test's own shows now.
    static Picture of_client(HWND window);
    // What the desktop shows within the frame of any program's window, or with null all of it.
    static Picture of_screen(HWND window = nullptr);
    // Pixels as a 32-bit bitmap holds them, rows from the top.
    static Picture of_pixels(int width, int height, const uint32_t* pixels);
    // What `draw` puts on a white sheet.
    static Picture drawn(int width, int height, const std::function<void(HDC)>& draw);

    int width() const { return width_; }
    int height() const { return height_; }
    COLORREF at(POINT point) const;
    Picture part(const RECT& rect) const;
    int count(COLORREF color) const;
    bool operator==(const Picture&) const = default;

    // As a BMP file.
    void save(const std::string& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;  // 0x00RRGGBB, from the top
};

// With KOV_TEST_PICTURES set, what the desktop shows goes there as NAME.bmp, for a person to look at.
void keep_picture(const std::string& name);
// The same for a picture taken earlier.
void keep_picture(const std::string& name, const Picture& picture);

}  // namespace kov::test
