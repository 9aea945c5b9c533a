// What the output asks of the engine while it breaks pages: the page bands of the Format in force, the spaces they
// take, the running headers, the lines a subreport may still use.
#include "rw/run/page_engine.h"

#include "objects/screen.h"
#include "rw/exec/exec.h"
#include "rw/output/output_context.h"
#include "rw/output/page_spec.h"
#include "rw/run/run.h"
#include "rw/screens/report_screen.h"
#include "rw/structure/node.h"

namespace kov {
namespace {

class Engine : public rw_page_engine {
public:
    bool producing_output(rw_run_ref) override { return true; }

    std::vector<rw_band_node> band_nodes(rw_run_ref run, PageBand band) override {
        std::vector<rw_band_node> nodes;
        const rw_node_rec* format = rw_run_format(static_cast<rw_handle>(run));
        if (!format) return nodes;
        if (band == PageBand::header) {
            // Asked once as each page begins: the page numbers count it.
            if (const rw_run_rec* record = rw_run_get(static_cast<rw_handle>(run))) {
                if (const rw_report_screen_rec* screen = rw_run_screen(*record)) rw_page_numbers_advance(*screen);
            }
        }
        const rw_node_rec* list = band == PageBand::header ? format->page_header.get() : format->page_footer.get();
        for (const rw_node_rec* node = list; node; node = node->next.get()) {
            rw_band_node::Kind kind = rw_band_node::Kind::other;
            if (node->action() == Action::print_area) kind = rw_band_node::Kind::areas;
            if (node->action() == Action::subreport) kind = rw_band_node::Kind::subreport;
            nodes.push_back({node, kind});
        }
        return nodes;
    }

    bool floating_footer(rw_run_ref run) override {
        return rw_node_flag(rw_run_format(static_cast<rw_handle>(run)), rw_attr_of::floating_footer);
    }

    rw_band_height node_height(rw_run_ref run, const rw_band_node& node, int32_t line_height) override {
        if (!node.node) return {};
        // A subreport takes the lines it reserves.
        if (node.kind == rw_band_node::Kind::subreport) {
            return {.total = rw_length_to_twips(rw_node_text_view(node.node, rw_attr_of::reserve_lines), line_height)};
        }
        if (node.kind != rw_band_node::Kind::areas) return {};
        const rw_area_height height = rw_area_height_of(static_cast<rw_handle>(run), *node.node);
        return {.above = height.above * line_height / 100,
                .below = height.below * line_height / 100,
                .total = height.total * line_height / 100};
    }

    int print_band_node(rw_run_ref run, const rw_band_node& node, rw_run_context*) override {
        if (!node.node) return 0;
        const rw_run_rec* record = rw_run_get(static_cast<rw_handle>(run));
        const rw_report_screen_rec* screen = record ? rw_run_screen(*record) : nullptr;
        if (!screen || !screen->screen) return -1;
        const CurrentScreenScope current(*screen->screen);
        const int result = rw_exec_print_node(static_cast<rw_handle>(run), const_cast<rw_node_rec&>(*node.node));
        return result < 0 || rw_error_stopped() ? -1 : 0;
    }

    rw_run_context* context_new(rw_run_ref) override { return nullptr; }
    void context_free(rw_run_context*) override {}

    void footer_begins(rw_run_ref run) override {
        rw_page_totals_correct(static_cast<rw_handle>(run));
        swap(run);
    }
    void footer_ends(rw_run_ref run) override {
        swap(run);
        rw_page_context_rebuild(static_cast<rw_handle>(run));
    }

    int print_running_headers(rw_run_ref run) override { return rw_running_headers(static_cast<rw_handle>(run)); }

    void lines_used(rw_run_ref run, int32_t twips, bool) override {
        const rw_run_rec* record = rw_run_get(static_cast<rw_handle>(run));
        if (!record || !record->output) return;
        const int32_t line = std::max(1, rw_output_layout(record->output).line_height);
        rw_run_consume_lines(static_cast<rw_handle>(run), twips / line);
    }

    int32_t indent(rw_run_ref run) override { return rw_run_indent(static_cast<rw_handle>(run)); }
    int32_t reserved_lines(rw_run_ref run) override { return rw_run_reserved_lines(static_cast<rw_handle>(run)); }

    std::string report_title(rw_run_ref run) override {
        const rw_run_rec* record = rw_run_get(static_cast<rw_handle>(run));
        const rw_report_screen_rec* screen = record ? rw_run_screen(*record) : nullptr;
        if (!screen || !screen->screen) return {};
        const char* title = scr_item_text(*screen->screen, static_cast<ItemCode>(30));
        if (title && *title) return title;
        return record->current_report && !record->current_report->name.empty() ? record->current_report->name
                                                                               : screen->screen->name;
    }

    rw_page_spec report_layout(rw_run_ref run) override {
        const rw_page_spec* layout = rw_run_layout(static_cast<rw_handle>(run));
        return layout ? *layout : rw_page_spec{};
    }

    void use_character_grid(rw_run_ref run) override {
        const rw_run_rec* record = rw_run_get(static_cast<rw_handle>(run));
        rw_report_screen_rec* screen = record ? rw_run_screen(*record) : nullptr;
        if (screen && !screen->character_layout) rw_report_screen_compile(*screen, true);
    }

    bool has_format(rw_run_ref run) override { return rw_run_format(static_cast<rw_handle>(run)) != nullptr; }

private:
    static void swap(rw_run_ref run) {
        const rw_node_rec* format = rw_run_format(static_cast<rw_handle>(run));
        if (format && format->context) rw_context_swap(format->context);
    }
};

}  // namespace

void rw_page_engine_install() {
    static Engine engine;
    rw_output_set_engine(&engine);
}

}  // namespace kov
