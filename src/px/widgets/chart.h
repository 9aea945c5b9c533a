// Decides when a chart is drawn. The drawing itself belongs to the chart services, which lie above the interface.
#pragma once

namespace kov {

struct box_rec;
struct field_rec;
struct px_widget_rec;

// The slots are empty in a program without charts.
struct ChartServices {
    bool (*start)() = nullptr;  // the chart library, unless it runs already; answers whether it runs
    void (*end)() = nullptr;    // the chart library, which may start again later
    bool (*runs)() = nullptr;
    void (*draw_setup)(box_rec& chart) = nullptr;
    void (*refresh_bound)(field_rec& field) = nullptr;  // the data of a field is about to change
};
extern ChartServices chart_hook;

int px_chart_realize(px_widget_rec& chart);
void px_chart_redraw(px_widget_rec& chart);
void px_chart_mark_redraw(px_widget_rec& chart);
void px_chart_field_changed(field_rec& field);

}  // namespace kov
