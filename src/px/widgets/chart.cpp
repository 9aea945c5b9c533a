#include "px/widgets/chart.h"

#include <utility>

#include "px/opcodes.h"
#include "px/widgets/widget.h"

namespace kov {
namespace {

bool library_runs = false;

}  // namespace

ChartServices chart_hook;

int px_chart_realize(px_widget_rec& chart) {
    if (const int refusal = px_send(PX_OP_WIDGET_OPEN, chart.type_code(), chart)) return refusal;
    chart.needs_drawing = true;
    library_runs = chart_hook.start && chart_hook.start();
    return px_ok;
}

void px_chart_redraw(px_widget_rec& chart) {
    if (!library_runs || px_widget_suppressed(chart)) return;
    px_send(PX_OP_CHART_PREPARE, 0, chart);
    if (chart.needs_drawing || px_send(PX_OP_CHART_AVAILABLE) == 0) chart_hook.draw_setup(*chart.widget);
    px_send(PX_OP_CHART_PAINT, std::exchange(chart.needs_drawing, false), chart);
}

void px_chart_mark_redraw(px_widget_rec& chart) {
    chart.needs_drawing = true;
    px_chart_redraw(chart);
}

void px_chart_field_changed(field_rec& field) {
    if (library_runs && chart_hook.refresh_bound) chart_hook.refresh_bound(field);
}

}  // namespace kov
