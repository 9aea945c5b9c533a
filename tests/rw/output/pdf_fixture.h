// PDF documents through the driver and this build's plug-in, and what the document tools make of them.
#pragma once

#include <gmock/gmock.h>

#include <cstdlib>

#include "objects/color_map.h"
#include "rw/drivers/pdf_driver.h"
#include "rw/gui_hooks.h"
#include "rw/output/output_fixture.h"
#include "support/paths.h"

namespace kov::test {

// The exit code, then what the command wrote to its output and its errors.
inline std::string tool(const std::string& command) {
    const int code = std::system((command + " > cmd.out 2> cmd.err").c_str());
    return std::to_string(code) + ":" + read_file("cmd.out").value_or("") + read_file("cmd.err").value_or("");
}

// Each piece after the one before it.
inline void expect_in_order(const std::string& text, std::initializer_list<std::string> pieces) {
    size_t from = 0;
    for (const std::string& piece : pieces) {
        const size_t at = text.find(piece, from);
        ASSERT_NE(at, std::string::npos) << "\"" << piece << "\" after " << from << " in\n" << text;
        from = at + piece.size();
    }
}

inline rw_item_ptr pdf_text(int column, std::string_view text, int32_t style = 0, std::string_view font = {}) {
    rw_item_ptr item = text_item(column, text, style, font);
    item->height = 100;
    return item;
}

inline rw_item_ptr with_colours(rw_item_ptr item, rw_colour foreground, rw_colour background = {}) {
    item->web = std::make_unique<rw_web_data_rec>();
    item->web->foreground = foreground;
    item->web->background = background;
    return item;
}

inline rw_item_ptr with_link(rw_item_ptr item, std::string_view link) {
    if (!item->web) item->web = std::make_unique<rw_web_data_rec>();
    item->web->properties.emplace_back(PR_LINK, std::string(link));
    return item;
}

// The colour of a pixel of a binary PPM picture; -1 outside it.
inline std::array<int, 3> ppm_pixel(const std::string& ppm, int x, int y) {
    // The header's numbers, with comment lines between them.
    std::array<int, 3> numbers{};
    size_t at = 2;
    for (int& number : numbers) {
        while (at < ppm.size() && (std::isspace(static_cast<unsigned char>(ppm[at])) || ppm[at] == '#')) {
            if (ppm[at] == '#') at = ppm.find('\n', at);
            if (at == std::string::npos) return {-1, -1, -1};
            ++at;
        }
        number = std::atoi(ppm.c_str() + at);
        while (at < ppm.size() && std::isdigit(static_cast<unsigned char>(ppm[at]))) ++at;
    }
    const auto [width, height, most] = numbers;
    if (!ppm.starts_with("P6") || most != 255 || x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    const size_t pixel = at + 1 + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    if (pixel + 3 > ppm.size()) return {-1, -1, -1};
    return {static_cast<uint8_t>(ppm[pixel]), static_cast<uint8_t>(ppm[pixel + 1]),
            static_cast<uint8_t>(ppm[pixel + 2])};
}

class Pdf : public OutputTest {
protected:
    Pdf() {
        rw_pdf_library = dist_dir() + "/ThvPDF32.dll";
        EXPECT_EQ(clr_load_color_map(dist_dir() + "/config/colormap.bin"), 0);
    }
    ~Pdf() override { clr_install_color_map({}); }

    // A Letter page with the margins left to the driver.
    static rw_page_spec letter() {
        rw_page_spec layout;
        rw_layout_parse(layout, -1, -1, "8.5 x 11 in", "", "", "", "");
        return layout;
    }
    void put(rw_item_ptr item) { rw_output_put_item(out, std::move(item)); }
    void end_line(int32_t height = 100) { ASSERT_EQ(rw_output_line(out, nullptr, height), 0); }
    // Standard faces for the usual names, and these font files for PDF.
    static void install_fonts(std::initializer_list<std::pair<const char*, const char*>> files) {
        ColorMap map;
        for (const auto& [face, name] : {std::pair{"Courier New", "Courier"},
                                         {"Arial", "Helvetica"},
                                         {"Arial-Bold", "Helvetica-Bold"},
                                         {"Times New Roman", "Times-Roman"}}) {
            map.fonts.push_back({DeviceClass::postscript, face, name});
        }
        for (const auto& [face, file] : files) map.fonts.push_back({DeviceClass::pdf, face, file});
        clr_install_color_map(std::move(map));
    }
};

}  // namespace kov::test
