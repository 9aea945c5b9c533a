#include "widgets/install.h"

#include "mswin/shell_hooks.h"
#include "objects/chart_hook.h"
#include "widgets/chart/chart_window.h"
#include "widgets/chart/library.h"
#include "widgets/controls/controls.h"
#include "widgets/fields/caret.h"
#include "widgets/fields/control.h"
#include "widgets/fields/subclass.h"
#include "widgets/graphs/graph.h"
#include "widgets/grid/grid_window.h"
#include "widgets/labels/label_window.h"
#include "widgets/look_3d.h"
#include "widgets/status_bar/status_bar.h"
#include "widgets/tabs/tab_control.h"
#include "widgets/text/text_field.h"
#include "widgets/tooltips/tooltips.h"

namespace kov {
namespace {

constexpr ChartLibraryState chart_library_state{
    .runs = [] { return chart_library_runs(); },
    .start = [](bool start) { chart_library_start(start ? ChartLibraryMode::start : ChartLibraryMode::end); },
};

}  // namespace

void widgets_install() {
    chart_library_hook = &chart_library_state;
    mw_hooks.help_key_filter = wc_help_key_filter;
    mw_hooks.dialog_3d_color = wc3d_ctlcolor;
    wc_install_field_windows();
    wc_install_sizing();
    wc_install_caret();
    wc_install_labels();
    wc_install_dynamic_labels();
    wc_install_text_fields();
    wc_install_grids();
    wc_install_buttons();
    wc_install_list_boxes();
    wc_install_combo_boxes();
    wc_install_sliders();
    wc_install_graphs();
    wc_install_charts();
    wc_install_tab_controls();
    wc_install_status_bar();
    wc_install_tooltips();
}

}  // namespace kov
