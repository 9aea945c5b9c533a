// Describes a chart widget to the chart library.
#pragma once

namespace kov {

struct box_rec;
struct field_rec;

// 0; chart_not_started; or chart_failed when the widget's saved chart cannot be opened, which leaves an empty one.
int chart_draw_setup(box_rec& chart);

// Has every chart that takes data from the field drawn again at the next synchronisation.
void chart_refresh_bound(field_rec& field);

}  // namespace kov
