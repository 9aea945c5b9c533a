// A report run: from an invocation through loading the report screen and positioning on the named report to
// executing it and releasing everything. Every run has a record under a handle of type 3; a started report gets a
// copy of the record under a handle of its own, and nested reports (subreports, reports of the same file) point to
// their parent and to the root run. Run handles double as the output side's rw_run_ref.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rw/engine/handles.h"
#include "rw/output/page_spec.h"

namespace kov {

struct rw_node_rec;
struct rw_output_rec;
struct rw_web_data_rec;

enum class RunMode : int32_t {
    dialog = 0,     // the run-report dialog
    command = 5,    // the rwrun statement: RWOPTIONS and an output word, saved and restored options
    runreport = 6,  // sm_rw_runreport and the runreport statement
};

// Bits of the break processing, cleared at the start of each report. While any is set the output holds the lines of
// the row together.
namespace rw_run_state {
inline constexpr int32_t row_headers = 0x1;  // headers of a breaking group are printing
inline constexpr int32_t row_body = 0x2;     // the row's own print nodes are printing
inline constexpr int32_t footers = 0x4;
}  // namespace rw_run_state

namespace rw_run_flag {
inline constexpr int32_t caller_layout = 0x1;
inline constexpr int32_t caller_groups = 0x2;
}  // namespace rw_run_flag

struct rw_run_rec : rw_handle_object {
    static constexpr HandleType handle_type = HandleType::run;
    std::unique_ptr<rw_handle_object> clone() const override;

    rw_node_rec* structure_root = nullptr;  // the first Report node of the report screen
    rw_node_rec* current_report = nullptr;
    rw_node_rec* current_format = nullptr;
    std::vector<rw_node_rec*> groups;      // of the Detail being executed, outermost first, the caller's first
    size_t caller_groups = 0;              // how many of them are the caller's
    rw_page_spec layout;                   // lengths -1 until a Format sets them
    std::shared_ptr<rw_web_data_rec> web;  // the report screen's; the copies of a run share it
    RunMode mode = RunMode::runreport;
    int32_t state = 0;            // rw_run_state bits
    int32_t flags = 0;            // rw_run_flag bits
    bool output_written = false;  // the output wrote lines for this run since the break processing last looked
    bool xml_output = false;
    std::optional<std::string> saved_options;  // in a command run, RWOPTIONS when the report started
    int32_t reserved_lines = -1;               // -1 unlimited
    int32_t indent = 0;                        // in twips, every caller's included
    std::vector<rw_handle> report_screens;     // of the root run: the report screens it loaded
    rw_handle root = 0;
    rw_handle parent = 0;
    rw_handle report_screen = 0;
    rw_output_rec* output = nullptr;
    rw_handle detail_source = 0;  // 0 between Details
};

inline rw_run_rec* rw_run_get(rw_handle run) { return rw_handle_get<rw_run_rec>(run); }

// sm_rw_runreport, the rwrun statement and the run-report dialog: 0 on success, -1 on failure.
int rw_run_text(RunMode mode, std::string_view text, bool select_open_window);
// A Subreport node: the text given, or the node's action string. Answers the stop class as it stood before the
// subreport's body ran: 0 means it ran.
int rw_run_subreport(rw_handle run, const char* text, rw_node_rec* print_node);

// How many report runs are in progress, from loading their report screen until they have freed it. A subreport is
// part of the run that started it.
int rw_runs_in_progress();

// For the output side: accessors that answer 0 or null for a handle that is no run.
rw_node_rec* rw_run_format(rw_handle run);         // the caller's for a run that uses the caller's layout
const rw_page_spec* rw_run_layout(rw_handle run);  // likewise
rw_handle rw_run_report_screen(rw_handle run);
rw_output_rec* rw_run_output(rw_handle run);
int32_t rw_run_reserved_lines(rw_handle run);
int32_t rw_run_indent(rw_handle run);
// Every run from this one up to the root loses `lines` of its reserved lines, never below 0.
void rw_run_consume_lines(rw_handle run, int32_t lines);

}  // namespace kov
