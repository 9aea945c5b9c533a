// The output context sits between the report engine and the device: it buffers lines, breaks pages, prints the
// page header and footer of the Format in force, keeps blocks together and hands finished lines to the device.
// Nested runs share their parent's context.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "rw/output/device.h"
#include "rw/output/output_item.h"

namespace kov {

struct rw_node_rec;
struct rw_output_rec;
struct rw_run_context;

// A run handle of the engine; 0 is none.
using rw_run_ref = int32_t;

enum class PageBand { header, footer };

// A node of a Format's page header or footer list.
struct rw_band_node {
    enum class Kind { areas, subreport, other };
    const rw_node_rec* node = nullptr;
    Kind kind = Kind::other;
};

// The space a footer node takes, in twips.
struct rw_band_height {
    int32_t above = 0;    // the part of the height that is space before the node's areas
    int32_t below = 0;    // space after them
    int32_t total = 0;    // everything, spaces included
    bool failed = false;  // its action could not be expanded: the sum stops
};

// What the pager asks of the report engine. The engine installs one implementation (rw_output_set_engine); a run
// handle names the instance whose Format is in force.
class rw_page_engine {
public:
    virtual ~rw_page_engine() = default;

    // True while the run writes output (not while it only measures or skips).
    virtual bool producing_output(rw_run_ref run) = 0;
    // The page header or footer list of the Format in force for the run.
    virtual std::vector<rw_band_node> band_nodes(rw_run_ref run, PageBand band) = 0;
    virtual bool floating_footer(rw_run_ref run) = 0;
    // The height of one footer node, the cell height being `line_height` twips.
    virtual rw_band_height node_height(rw_run_ref run, const rw_band_node& node, int32_t line_height) = 0;
    // Prints one node of a page header or footer list. Negative on failure.
    virtual int print_band_node(rw_run_ref run, const rw_band_node& node, rw_run_context* context) = 0;
    // A run context for printing the page bands of `run`, and its release.
    virtual rw_run_context* context_new(rw_run_ref run) = 0;
    virtual void context_free(rw_run_context* context) = 0;
    // Before and after the page footer: the Format's context is swapped in and page totals are corrected.
    virtual void footer_begins(rw_run_ref run) = 0;
    virtual void footer_ends(rw_run_ref run) = 0;
    // The running group headers again, at the top of a new page, while a Detail runs. Negative on failure.
    virtual int print_running_headers(rw_run_ref run) = 0;
    // Lines used by the run, in twips, counted against its reserved lines.
    virtual void lines_used(rw_run_ref run, int32_t twips, bool header_or_footer) = 0;
    // The run's indent in twips, and the reserved lines it still has (-1 for no limit).
    virtual int32_t indent(rw_run_ref run) = 0;
    virtual int32_t reserved_lines(rw_run_ref run) = 0;
    // For the outermost run: its report's title (item 30, else its name), and its layout in thousandths with unit
    // bits (from its Format and report screen).
    virtual std::string report_title(rw_run_ref run) = 0;
    virtual rw_page_spec report_layout(rw_run_ref run) = 0;
    // Switches the run's report screen to character-grid areas.
    virtual void use_character_grid(rw_run_ref run) = 0;
    // Whether the run has a Format in force, whose bands a page can end with.
    virtual bool has_format(rw_run_ref run) = 0;
};

// An engine with no page bands, no contexts, no limits and an empty layout: the pager's own stand-in while no
// engine is installed, and a base for programs that drive the output context alone.
class rw_bandless_engine : public rw_page_engine {
public:
    bool producing_output(rw_run_ref) override { return true; }
    std::vector<rw_band_node> band_nodes(rw_run_ref, PageBand) override { return {}; }
    bool floating_footer(rw_run_ref) override { return false; }
    rw_band_height node_height(rw_run_ref, const rw_band_node&, int32_t) override { return {}; }
    int print_band_node(rw_run_ref, const rw_band_node&, rw_run_context*) override { return 0; }
    rw_run_context* context_new(rw_run_ref) override { return nullptr; }
    void context_free(rw_run_context*) override {}
    void footer_begins(rw_run_ref) override {}
    void footer_ends(rw_run_ref) override {}
    int print_running_headers(rw_run_ref) override { return 0; }
    void lines_used(rw_run_ref, int32_t, bool) override {}
    int32_t indent(rw_run_ref) override { return 0; }
    int32_t reserved_lines(rw_run_ref) override { return -1; }
    std::string report_title(rw_run_ref) override { return {}; }
    rw_page_spec report_layout(rw_run_ref) override { return {}; }
    void use_character_grid(rw_run_ref) override {}
    bool has_format(rw_run_ref) override { return true; }
};

void rw_output_set_engine(rw_page_engine* engine);

// Opens the output of a run: a new context, or the parent's again when the device is shared. Null on failure with
// the error raised.
rw_output_rec* rw_output_open(rw_output_rec* parent, rw_output_request& request);
// Closes one use. 1 when the device failed as it closed (the error is raised).
int rw_output_close(rw_output_rec* output);
// For an appending run: remembers where the page stands, for the next run on the same output.
void rw_output_finish(rw_output_rec* output);
// True for the output of an appending run, which leaves its last page open for the next.
bool rw_output_appending(const rw_output_rec* output);
// With a run: it becomes current (nested runs push the previous one); with 0, the previous one comes back. The
// first run to enter an output opened with closepage ends the page it continues, with its own footer.
int rw_output_enter_report(rw_output_rec* output, rw_run_ref run);
int rw_output_end_page(rw_output_rec* output, bool only_if_begun);
int rw_output_keep(rw_output_rec* output, bool begin);
int rw_output_keep_base(rw_output_rec* output, bool push);
// Around an area: `keep` holds its lines on one page. Spaces are hundredths of a line.
int rw_output_area_begin(rw_output_rec* output, bool keep, int32_t space_before);
int rw_output_area_end(rw_output_rec* output, bool keep, int32_t space_after);
int rw_output_put_item(rw_output_rec* output, rw_item_ptr item);

// How a line of an area is set: indent text already in twips, justification, shrink.
struct rw_line_style {
    int32_t indent = 0;
    int32_t justification = rw_justify::none;
    bool shrink = false;
};
// The height a shrinking line keeps of `height`: it gives up the room above its items and, unless the old algorithm
// is asked for, what they leave empty below them. Moves the items up by what it gives up above them. `height` and
// the result are in the unit of `line_height`; item positions are hundredths of a line.
int32_t rw_line_shrink(rw_buffered_line& line, int32_t height, int32_t line_height);
// Closes the current line; the height is hundredths of a line.
int rw_output_line(rw_output_rec* output, const rw_line_style* style, int32_t height);
int rw_output_fit(rw_output_rec* output, int32_t height);
// after: space before 0, then `amount` hundredths of space after; else blank lines for `amount` twips.
int rw_output_space(rw_output_rec* output, int32_t amount, bool after);
// Fills what is left of a subreport's reserved lines with blank space.
int rw_output_fill_reserved(rw_output_rec* output);
void rw_output_group_boundary(rw_output_rec* output);
void rw_output_running_header(rw_output_rec* output, bool on);
int32_t rw_output_length(rw_output_rec* output, std::string_view length, bool vertical);
int rw_output_capability(rw_output_rec* output, DeviceInquiry inquiry);
int rw_output_operation(rw_output_rec* output, void* argument, DriverOp op);
// The number of the page being written, from 1.
int32_t rw_output_page_number(const rw_output_rec* output);
const rw_page_spec& rw_output_layout(const rw_output_rec* output);

}  // namespace kov
