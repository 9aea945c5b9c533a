#include "kovchart/drawing/legend.h"

#include <algorithm>

namespace kov::chart {
namespace {

// In text heights.
constexpr double sample_width = 2;
constexpr double sample_column = 2.5;
constexpr double swatch_size = 0.8;
constexpr double row_height = 1.4;

constexpr double widest_share = 0.3;  // of the area, for a label

double share_across(int side) { return (side - KC_LEFT) / 2.0; }
double share_down(int side) { return (KC_TOP - side) / 2.0; }

}  // namespace

LegendBox::LegendBox(Canvas& canvas, std::vector<LegendEntry> entries, const Rect& area)
    : canvas_(canvas),
      legend_(canvas.chart().legend),
      entries_(std::move(entries)),
      area_(area),
      style_(canvas.text_style(legend_.text_size)) {
    std::erase_if(entries_, [](const LegendEntry& entry) { return entry.label.empty(); });
    if (legend_.place.mode == KC_LEGEND_NONE || style_.height <= 0) entries_.clear();
    if (!is_shown()) return;

    const double gap = canvas.gap();
    const double widest = area.width() * widest_share;
    cell_.y = style_.height * row_height;
    for (LegendEntry& entry : entries_) {
        entry.label = canvas.shortened(entry.label, style_, widest);
        cell_.x = std::max(cell_.x, canvas.extent(entry.label, style_).x + style_.height * sample_column + gap);
    }
    title_ = canvas.shortened(legend_.title, style_, widest);

    const double title_height = title_.empty() ? 0 : cell_.y;
    const double room_down = (runs_across() ? area.height() / 2 : area.height()) - title_height - gap;
    const auto how_many = [](double room, double each) { return static_cast<size_t>(std::max(room / each, 1.0)); };
    if (runs_across()) columns_ = std::min(entries_.size(), how_many(area.width() - gap, cell_.x));
    entries_.resize(std::min(entries_.size(), columns_ * how_many(room_down, cell_.y)));

    const size_t rows = (entries_.size() + columns_ - 1) / columns_;
    size_ = {std::max(cell_.x * static_cast<double>(columns_), canvas.extent(title_, style_).x + gap) + gap,
             cell_.y * static_cast<double>(rows) + title_height + gap};
}

bool LegendBox::runs_across() const {
    return legend_.place.mode == KC_LEGEND_BESIDE && legend_.place.x_side == KC_CENTER &&
           legend_.place.y_side != KC_MIDDLE;
}

Rect LegendBox::remaining_area() const {
    Rect rest = area_;
    if (!is_shown() || legend_.place.mode != KC_LEGEND_BESIDE) return rest;

    const Point taken = size_ + Point{canvas_.gap(), canvas_.gap()};
    if (legend_.place.x_side == KC_LEFT) rest.left += taken.x;
    if (legend_.place.x_side == KC_RIGHT) rest.right -= taken.x;
    if (runs_across() && legend_.place.y_side == KC_TOP) rest.top += taken.y;
    if (runs_across() && legend_.place.y_side == KC_BOTTOM) rest.bottom -= taken.y;
    return rest;
}

void LegendBox::place(const Rect& data_area) {
    if (!is_shown()) return;
    const kc_legend_rec& place = legend_.place;
    const Rect& bounds = canvas_.bounds();
    const Point position{bounds.right * place.x / per_mille, bounds.bottom * (per_mille - place.y) / per_mille};
    const Rect frame = place.mode == KC_LEGEND_AT_POSITION ? Rect::around(position, {})
                       : place.mode == KC_LEGEND_IN_DATA   ? data_area.inset(canvas_.gap())
                                                           : area_;
    const Point corner{frame.left + (frame.width() - size_.x) * share_across(place.x_side),
                       frame.top + (frame.height() - size_.y) * share_down(place.y_side)};
    box_ = Rect::around(corner + size_ * 0.5, size_).moved_into(bounds.inset(1));
    canvas_.reserve(box_);
}

void LegendBox::draw() {
    if (!is_shown()) return;
    canvas_.fill(box_.corners(), canvas_.background());
    if (legend_.border_width > 0) canvas_.outline(box_.corners(), {canvas_.foreground(), legend_.border_width});

    Point first{box_.left + canvas_.gap(), box_.top + (canvas_.gap() + cell_.y) / 2};
    if (!title_.empty()) {
        canvas_.text({box_.centre().x, first.y}, Align::centre, title_, style_);
        first.y += cell_.y;
    }
    for (size_t index = 0; const LegendEntry& entry : entries_) {
        const size_t row = index / columns_;
        const size_t column = index++ % columns_;
        draw_entry(entry, first + Point{cell_.x * static_cast<double>(column), cell_.y * static_cast<double>(row)});
    }
}

void LegendBox::draw_entry(const LegendEntry& entry, Point start) {
    const kc_series_rec& look = entry.look;
    const Color color = canvas_.chart().color(look.color);
    const Point end = start + Point{style_.height * sample_width, 0};
    const Point middle = (start + end) * 0.5;

    if (look.style == KC_STYLE_BAR || look.style == KC_STYLE_AREA) {
        canvas_.solid(Rect::around(middle, Point{sample_width * swatch_size, swatch_size} * style_.height).corners(),
                      color);
    } else {
        if (look.style != KC_STYLE_POINT) canvas_.line({start, end}, {color, look.line_width, look.line_style});
        canvas_.marker(middle, marker_of(look), color);
    }
    canvas_.text(start + Point{style_.height * sample_column, 0}, Align::start, entry.label, style_);
}

}  // namespace kov::chart
