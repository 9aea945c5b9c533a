// Drives the output as the report engine does: a run whose Format has a page header and footer, lines of text
// items, areas, keep blocks. The page bands are small callbacks; page numbers come from the output.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/output/output_context.h"
#include "rw/output/output_items.h"
#include "support/scratch_directory.h"

namespace kov::test {

// A band is what a page header or footer node prints, given the output.
using Band = std::function<void(rw_output_rec*)>;

class FakeEngine : public rw_page_engine {
public:
    std::vector<Band> header;
    std::vector<Band> footer;
    std::vector<int32_t> footer_lines;  // the height of each footer band, in lines
    bool floating = false;
    rw_page_spec layout;  // the report's own, in thousandths with unit bits
    std::string title = "Report";
    int32_t reserved = -1;
    int32_t indent_twips = 0;
    int running_headers = 0;
    Band running_header;
    rw_output_rec* output = nullptr;
    int32_t used = 0;

    bool producing_output(rw_run_ref) override { return true; }
    std::vector<rw_band_node> band_nodes(rw_run_ref, PageBand band) override {
        std::vector<rw_band_node> nodes;
        const size_t count = band == PageBand::header ? header.size() : footer.size();
        for (size_t i = 0; i < count; ++i) nodes.push_back({nullptr, rw_band_node::Kind::areas});
        return nodes;
    }
    bool floating_footer(rw_run_ref) override { return floating; }
    rw_band_height node_height(rw_run_ref, const rw_band_node&, int32_t line_height) override {
        const int32_t lines = footer_lines.empty() ? 1 : footer_lines[measured_++ % footer_lines.size()];
        return {.total = lines * line_height};
    }
    int print_band_node(rw_run_ref, const rw_band_node&, rw_run_context*) override {
        // Bands print in turn, all of a list each time.
        if (in_footer_)
            footer[footer_index_++ % footer.size()](output);
        else
            header[header_index_++ % header.size()](output);
        return 0;
    }
    rw_run_context* context_new(rw_run_ref) override { return nullptr; }
    void context_free(rw_run_context*) override {}
    void footer_begins(rw_run_ref) override { in_footer_ = true; }
    void footer_ends(rw_run_ref) override { in_footer_ = false; }
    int print_running_headers(rw_run_ref) override {
        if (running_header) {
            ++running_headers;
            running_header(output);
        }
        return 0;
    }
    void lines_used(rw_run_ref, int32_t twips, bool) override { used += twips; }
    int32_t indent(rw_run_ref) override { return indent_twips; }
    int32_t reserved_lines(rw_run_ref) override { return reserved; }
    std::string report_title(rw_run_ref) override { return title; }
    rw_page_spec report_layout(rw_run_ref) override { return layout; }
    void use_character_grid(rw_run_ref) override {}
    bool has_format(rw_run_ref) override { return true; }

private:
    size_t header_index_ = 0;
    size_t footer_index_ = 0;
    size_t measured_ = 0;
    bool in_footer_ = false;
};

// A run on one output: open, enter the report, lines, end page, close.
class OutputTest : public testing::Test {
protected:
    OutputTest() {
        rw_driver_list_init();
        rw_error_reset();
        rw_output_set_engine(&engine);
    }
    ~OutputTest() override { rw_output_set_engine(nullptr); }

    // A page of `lines` lines and `columns` columns, no margins, in cells.
    static rw_page_spec page(int lines, int columns = 80) {
        rw_page_spec layout;
        rw_layout_parse(layout, -1, -1, std::to_string(columns) + " x " + std::to_string(lines), "0", "0", "0", "0");
        return layout;
    }

    bool open(std::string_view driver, std::string_view output, rw_page_spec layout = page(66)) {
        request.driver = driver;
        request.output = output;
        request.overwrite = 1;
        request.layout = layout;
        out = rw_output_open(nullptr, request);
        engine.output = out;
        return out && rw_output_enter_report(out, 1) == 0;
    }
    void line(std::initializer_list<std::pair<int, std::string_view>> texts) {
        for (const auto& [column, text] : texts) rw_output_put_item(out, text_item(column, text));
        ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    }
    int finish() {
        rw_output_end_page(out, true);
        rw_output_enter_report(out, 0);
        const int result = rw_output_close(out);
        out = nullptr;
        return result;
    }
    std::string contents(const std::string& path) { return read_file(path).value_or("<missing>"); }

    ScratchDirectory scratch;
    FakeEngine engine;
    rw_output_request request;
    rw_output_rec* out = nullptr;
};

// A band of one line of text.
inline Band band_line(std::function<std::string(rw_output_rec*)> text, int column = 0) {
    return [text, column](rw_output_rec* out) {
        rw_output_put_item(out, text_item(column, text(out)));
        rw_output_line(out, nullptr, 100);
    };
}

}  // namespace kov::test
