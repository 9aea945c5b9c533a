// Encapsulated PostScript. Reports copy the file from its seventh line up to "showpage" into the box 150,862 to
// 2400,2438, so the header has exactly six lines and texts are written in hexadecimal.
#pragma once

#include <string>

#include "kovchart/devices/device.h"

namespace kov::chart {

class EpsDevice final : public Device {
public:
    Point size() const override;
    void fill(std::span<const Point> polygon, Color color) override;
    void stroke(std::span<const Point> path, Color color, double width) override;
    void text(Point anchor, Align align, std::string_view text, const TextStyle& style) override;
    // An estimate; the text itself is aligned by the printer.
    double text_width(std::string_view text, const TextStyle& style) override;

    std::string document() const;

private:
    void put(double number);
    void put(Point point);
    void put_path(std::span<const Point> path, Color color);

    std::string body_;
};

}  // namespace kov::chart
