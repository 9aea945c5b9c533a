// Execution of a started report: its Formats, Details and Instances, the print actions, the Groups that break on
// data values, the detail sources that read rows, and the history and total widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "rw/engine/handles.h"
#include "rw/errors/errors.h"
#include "rw/layout/layout.h"

namespace kov {

struct rw_node_rec;
struct rw_run_rec;
struct rw_report_screen_rec;
struct rw_area_rec;
struct rw_xml_info;

int rw_exec_report(rw_handle run, std::span<const std::string> arguments);
int rw_exec_print_node(rw_handle run, rw_node_rec& node);
// 0, or 1 when the area was not printed completely.
int rw_area_print(rw_handle run, const rw_node_rec& node, std::string_view name);
// The space of an area, hundredths of a line.
struct rw_area_height {
    int32_t above = 0;
    int32_t below = 0;
    int32_t total = 0;
};
rw_area_height rw_area_height_of(rw_handle run, const rw_node_rec& node);

// While it lives, a node with an XML element has that element open in the run's output.
class rw_xml_element {
public:
    rw_xml_element(rw_handle run, const rw_node_rec& node);
    ~rw_xml_element();
    rw_xml_element(const rw_xml_element&) = delete;
    rw_xml_element& operator=(const rw_xml_element&) = delete;

private:
    rw_handle run_;
    const rw_xml_info* xml_;
};

// Calls an installed control function, or the KPL function the text calls: its integer value, 0 for any other value;
// -1, with the error raised, when the call fails.
int rw_control_call(std::string_view text);
// The status a Call result raises, in the run's mode (mode 5 for KPL calls). Once application code has closed the
// run's report screen, any result other than 0 is the stop that the close asked for.
void rw_call_status(rw_handle run, int result, bool command_rules);
// Whether application code closed the run's report screen while the run worked on it.
bool rw_run_screen_closed(rw_handle run);

// What a run needs of its report screen; null for none.
rw_report_screen_rec* rw_run_screen(const rw_run_rec& run);

// Detail sources.
struct rw_detail_source_rec;
rw_handle rw_detail_source_open(rw_handle run, rw_node_rec& detail);
// 0 to go on with the next row, 1 to stop.
int rw_detail_source_next(rw_handle source);
int rw_detail_source_close(rw_handle source);
// Makes the innermost table view that a report has open current again, as after a report screen closed.
void rw_tm_reselect();

// Groups.
bool rw_groups_start(rw_handle run, rw_node_rec* detail);
// A Detail or Instance that ends, also early, lets go of the lines of its last row.
void rw_row_state_end(rw_handle run);
void rw_footers_all(rw_handle run);
int rw_running_headers(rw_handle run);
// Whether a break printed footers that produced output.
bool rw_break_process(rw_handle run, int32_t row_counter);
// Flags of the output item of a field that repeats the value of a breaking Group.
uint32_t rw_repeat_flags(const rw_run_rec& run, int32_t field_number, int32_t row_counter);
void rw_group_contexts_rebuild(rw_run_rec& run);
// Exchanges the values a Group's or Format's context keeps with the fields' current values; a second swap restores.
void rw_context_swap(rw_handle context);
// The current Format's page context, built anew.
void rw_page_context_rebuild(rw_handle run);
// Before the page footer: the page context's total widgets keep, for the footer, what the page added to them.
void rw_page_totals_correct(rw_handle run);
// Around the processing of a detail row.
void rw_page_totals_row(rw_handle run, bool begins);

// History and total widgets that name a node: cleared when it starts, updated when it ends.
void rw_widgets_initialize(const rw_report_screen_rec& screen, const rw_node_rec& node);
void rw_widgets_update(const rw_report_screen_rec& screen, const rw_node_rec& node);
// A number written into a report field: with its own data formatting, else with its decimals.
void rw_widget_write_number(const rw_layout_item& item, int occurrence, double value);
// Page-number fields of a screen count one page more.
void rw_page_numbers_advance(const rw_report_screen_rec& screen);
// Visits the layout items on the lines of each area that a print action of the list `prints` prints, in order, until
// `visit` answers true: whether it did.
bool rw_printed_items_visit(const rw_report_screen_rec& screen, const rw_node_rec* prints,
                            const std::function<bool(const rw_layout_item&)>& visit);

// Detail rows: the row counter of the run's current source.
int32_t rw_row_counter(const rw_run_rec& run);
void rw_row_counter_add(const rw_run_rec& run);

}  // namespace kov
