// The window of a chart widget, which shows the picture that the chart library drew last.
#pragma once

namespace kov {

// What PX_OP_CHART_EXPORT answers for success.
inline constexpr int chart_exported = -18;

void wc_install_charts();

}  // namespace kov
