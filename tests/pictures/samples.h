// Picture files made by another program; they are also the fuzzer's seeds. Those named "flag" show, in 7 by 5 pixels
// or enlarged, green at the top right, blue at the bottom left, one white pixel at the bottom right, and else red.
#pragma once

#include <string>

#include "pictures/color_model.h"
#include "runtime/files.h"
#include "support/paths.h"

namespace kov::test {

inline constexpr int flag_width = 7;
inline constexpr int flag_height = 5;
inline constexpr Rgb red = make_rgb(255, 0, 0);
inline constexpr Rgb green = make_rgb(0, 255, 0);
inline constexpr Rgb blue = make_rgb(0, 0, 255);
inline constexpr Rgb yellow = make_rgb(255, 255, 0);
inline constexpr Rgb white = make_rgb(255, 255, 255);

inline std::string sample_directory() { return source_dir() + "/tests/fuzz/seeds/picture"; }
inline std::string sample(const std::string& name) { return read_file(sample_directory() + "/" + name).value(); }

inline Rgb flag_color(int x, int y, Rgb top_right = green) {
    if (x >= 4 && y <= 1) return top_right;
    if (x <= 2 && y >= 3) return blue;
    return x == 6 && y == 4 ? white : red;
}

}  // namespace kov::test
