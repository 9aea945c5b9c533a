// Bar, XY and high/low charts.
#include <algorithm>
#include <cmath>

#include "kovchart/drawing/colors.h"
#include "kovchart/drawing/frame.h"
#include "kovchart/drawing/legend.h"
#include "kovchart/drawing/paths.h"
#include "kovchart/drawing/render.h"

namespace kov::chart {
namespace {

constexpr double price_tick_width = 0.25;  // of a category
constexpr int price_line_width = 2;
constexpr double area_paleness = 0.35;
constexpr double edge_tolerance = 1e-6;

bool is_inside(double position) { return position >= -edge_tolerance && position <= 1 + edge_tolerance; }

class PlotDrawing {
public:
    PlotDrawing(Canvas& canvas, const Frame& frame) : canvas_(canvas), frame_(frame) {}

    // Areas lie behind bars, and bars behind lines.
    void draw(const std::vector<PlottedSeries>& all) {
        for (const PlottedSeries& series : all) {
            if (series.is_filled() && series.look().style == KC_STYLE_AREA) draw_area(series);
        }
        draw_bars(all);
        for (const PlottedSeries& series : all) {
            if (series.role == Role::unseen || is_bars(series)) continue;
            series.role == Role::ordinary ? draw_line(series) : draw_prices(series);
        }
    }

    void draw_values(const PlottedSeries& series) {
        if (series.source->value_location == KC_LABEL_NONE || series.role != Role::ordinary) return;
        for (const Datum& datum : series.data) draw_value(series, datum);
    }

private:
    struct Bar {
        Rect front;
        const PlottedSeries* series;
        const Datum* datum;
    };

    static bool is_bars(const PlottedSeries& series) {
        return series.is_filled() && series.look().style == KC_STYLE_BAR;
    }
    Color color_of(const PlottedSeries& series) const { return canvas_.chart().color(series.look().color); }

    Point place_of(const PlottedSeries& series, double x, double value) const {
        return {frame_.scale(KC_AXIS_X).position(x), frame_.scale(series.look().axis).position(value)};
    }

    Point clamped_point(const PlottedSeries& series, double x, double value) const {
        return frame_.to_picture(
            {frame_.scale(KC_AXIS_X).clamped_position(x), frame_.scale(series.look().axis).clamped_position(value)});
    }

    bool is_in_range(const Datum& datum) const { return is_inside(frame_.scale(KC_AXIS_X).position(datum.x)); }

    Rect bar_of(const PlottedSeries& series, const Datum& datum) const {
        const Point one = clamped_point(series, datum.x + series.band.from, datum.base);
        const Point other = clamped_point(series, datum.x + series.band.to, datum.top);
        return {std::min(one.x, other.x), std::min(one.y, other.y), std::max(one.x, other.x), std::max(one.y, other.y)};
    }

    // A face that leads from an edge into the depth.
    void draw_side(Point from, Point to, Color color) {
        if (canvas_.chart().type.three_d) canvas_.solid({from, to, to + frame_.depth(), from + frame_.depth()}, color);
    }

    void draw_bars(const std::vector<PlottedSeries>& all) {
        std::vector<Bar> bars;
        for (const PlottedSeries& series : all) {
            for (const Datum& datum : series.data) {
                if (is_bars(series) && is_in_range(datum)) bars.push_back({bar_of(series, datum), &series, &datum});
            }
        }
        // The sides that can be seen are the top and the right, which the bars there must cover.
        if (canvas_.chart().type.three_d) {
            std::ranges::stable_sort(bars, {}, [&](const Bar& bar) {
                return frame_.is_horizontal() ? std::pair(-bar.front.bottom, bar.front.left)
                                              : std::pair(bar.front.left, -bar.front.bottom);
            });
        }
        for (const Bar& bar : bars) {
            const Color color = color_of(*bar.series);
            const Path corners = bar.front.corners();
            draw_side(corners[0], corners[1], lit(color));
            draw_side(corners[1], corners[2], shaded(color));
            canvas_.solid(corners, color);
            canvas_.add_region(corners, bar.series->source->legend, bar.datum->value);
        }
    }

    // The stretches between missing values.
    static std::vector<std::span<const Datum>> runs_of(const PlottedSeries& series) {
        std::vector<std::span<const Datum>> runs;
        for (auto start = series.data.begin(); start != series.data.end();) {
            const auto end = std::ranges::find_if(start + 1, series.data.end(), &Datum::follows_gap);
            runs.emplace_back(start, end);
            start = end;
        }
        return runs;
    }

    void draw_area(const PlottedSeries& series) {
        const Color color = blend(color_of(series), canvas_.background(), area_paleness);
        for (const std::span<const Datum> run : runs_of(series)) {
            Path polygon;
            for (const Datum& datum : run) {
                if (is_in_range(datum)) polygon.push_back(clamped_point(series, datum.x, datum.top));
            }
            const size_t tops = polygon.size();
            for (auto datum = run.rbegin(); datum != run.rend(); ++datum) {
                if (is_in_range(*datum)) polygon.push_back(clamped_point(series, datum->x, datum->base));
            }
            for (size_t index = 0; index < tops; ++index) draw_side(polygon[index], polygon[index + 1], lit(color));
            if (tops > 0) canvas_.fill(polygon, color);
        }
    }

    Path places_of(const PlottedSeries& series, std::span<const Datum> data) const {
        Path places;
        for (const Datum& datum : data) places.push_back(place_of(series, datum.x, datum.top));
        return places;
    }

    void draw_path(const Path& places, const Pen& pen, bool as_ribbon) {
        for (Path& piece : clipped(places)) {
            for (Point& point : piece) point = frame_.to_picture(point);
            for (size_t index = 0; as_ribbon && index + 1 < piece.size(); ++index)
                draw_side(piece[index], piece[index + 1], lit(pen.color));
            canvas_.line(piece, pen);
        }
    }

    void draw_line(const PlottedSeries& series) {
        const kc_series_rec& look = series.look();
        const Pen pen{color_of(series), look.line_width, look.line_style};
        const bool as_ribbon = look.style != KC_STYLE_AREA && look.line_style == KC_LINE_SOLID;
        if (look.style == KC_STYLE_TREND) draw_path(trend_of(places_of(series, series.data)), pen, as_ribbon);

        for (const std::span<const Datum> run : runs_of(series)) {
            const Path places = places_of(series, run);
            if (look.style != KC_STYLE_TREND && look.style != KC_STYLE_POINT) {
                draw_path(look.style == KC_STYLE_CURVE ? smoothed(places) : places, pen, as_ribbon);
            }
            // No line leads to a point on its own.
            const int marker = run.size() == 1 && look.marker == KC_MARKER_NONE ? KC_MARKER_DOT : marker_of(look);
            for (size_t index = 0; index < run.size(); ++index) {
                if (!is_inside(places[index].x) || !is_inside(places[index].y)) continue;
                const Point point = frame_.to_picture(places[index]);
                canvas_.marker(point, marker, pen.color);
                canvas_.add_region(Rect::around(point, Point{2, 2} * canvas_.gap()).corners(), series.source->legend,
                                   run[index].value);
            }
        }
    }

    void draw_prices(const PlottedSeries& series) {
        const Pen pen{color_of(series), price_line_width};
        const double reach = series.role == Role::close  ? price_tick_width
                             : series.role == Role::open ? -price_tick_width
                                                         : 0;
        for (const Datum& datum : series.data) {
            const Point start = place_of(series, datum.x, series.role == Role::high_low ? datum.base : datum.top);
            const Point end = place_of(series, datum.x + reach, datum.top);
            draw_path({start, end}, pen, true);
            if (!is_inside(end.x) || !is_inside(end.y)) continue;
            if (series.role == Role::high_low) canvas_.marker(frame_.to_picture(end), KC_MARKER_DOT, pen.color);
            canvas_.add_region(Rect::around(frame_.to_picture(end), Point{2, 2} * canvas_.gap()).corners(),
                               series.source->legend, datum.value);
        }
    }

    void draw_value(const PlottedSeries& series, const Datum& datum) {
        if (!is_in_range(datum)) return;
        const std::string text = value_text(datum.value);
        TextStyle style = canvas_.label_style();
        const Point size = canvas_.extent(text, style);

        const double sign = datum.value < 0 ? -1 : 1;
        const Point onwards = frame_.is_horizontal() ? Point{sign * (size.x + canvas_.gap()) / 2, 0}
                                                     : Point{0, -sign * (size.y + canvas_.gap()) / 2};
        const Point end = clamped_point(series, datum.x + (series.band.from + series.band.to) / 2, datum.top);
        if (series.source->value_location == KC_LABEL_OUT) {
            canvas_.label(end + onwards + (sign > 0 ? frame_.depth() : Point{}), text, style);
        } else if (!is_bars(series)) {
            canvas_.label(end - onwards, text, style);
        } else if (const Rect bar = bar_of(series, datum); bar.width() >= size.x && bar.height() >= style.height) {
            style.color = readable_on(color_of(series));
            canvas_.label(bar.centre(), text, style);
        }
    }

    Canvas& canvas_;
    const Frame& frame_;
};

}  // namespace

void draw_plot(Canvas& canvas, const Rect& area) {
    const std::vector<PlottedSeries> all = plotted_series(canvas.chart());
    std::vector<LegendEntry> entries;
    for (const PlottedSeries& series : all) {
        if (series.role == Role::unseen) continue;
        entries.push_back({series.source->legend, series.look()});
        if (series.role != Role::ordinary) entries.back().look.style = KC_STYLE_LINE;
    }

    LegendBox legend(canvas, std::move(entries), area);
    Frame frame(canvas, all, legend.remaining_area());
    if (!frame.has_room()) return;
    legend.place(frame.data_area());

    PlotDrawing drawing(canvas, frame);
    frame.draw_grid();
    drawing.draw(all);
    frame.draw_axes();
    for (const PlottedSeries& series : all) drawing.draw_values(series);
    legend.draw();
}

}  // namespace kov::chart
