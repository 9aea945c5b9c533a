// Places and sizes in pixels.
#pragma once

namespace kov {

inline constexpr int max_pixels = 32767;

enum class Axis { horizontal = 0, vertical = 1 };
inline constexpr Axis both_axes[] = {Axis::horizontal, Axis::vertical};
constexpr Axis across(Axis axis) { return axis == Axis::horizontal ? Axis::vertical : Axis::horizontal; }

struct PixelPoint {
    int x = 0;
    int y = 0;

    int& operator[](Axis axis) { return axis == Axis::horizontal ? x : y; }
    int operator[](Axis axis) const { return axis == Axis::horizontal ? x : y; }
    bool operator==(const PixelPoint&) const = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;

    int& operator[](Axis axis) { return axis == Axis::horizontal ? width : height; }
    int operator[](Axis axis) const { return axis == Axis::horizontal ? width : height; }
    bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
    PixelPoint origin;
    PixelSize size;

    // Just beyond the last pixel.
    int end(Axis axis) const { return origin[axis] + size[axis]; }
    bool operator==(const PixelRect&) const = default;
};

// A value of any kind for each axis.
template <typename Value>
struct PerAxis {
    Value horizontal = Value();
    Value vertical = Value();

    Value& operator[](Axis axis) { return axis == Axis::horizontal ? horizontal : vertical; }
    const Value& operator[](Axis axis) const { return axis == Axis::horizontal ? horizontal : vertical; }
};

}  // namespace kov
