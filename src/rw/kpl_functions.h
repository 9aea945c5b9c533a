// The report writer's KPL functions: report runs, the last error, and the report wizard's helpers.
#pragma once

#include <kov/report.h>

namespace kov {

void rw_install_kpl_functions();

}  // namespace kov

extern "C" {
const char* wz_widget_field(const char* name);
const char* wz_widget_label(const char* name);
const char* wz_widget_history(const char* first, const char* second);
const char* wz_widget_graph(const char* name);
const char* wz_widget_index(const char* name);
const char* wz_widget_tv(const char* name);
const char* wz_widget_total(const char* first, const char* second);
int wz_sort_labels(const char* name);
int wz_fetch_labels(const char* name);
}
