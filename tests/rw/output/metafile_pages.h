// Metafiles written straight through the metafile device, as a report run writes its pages, for the viewer's tests
// and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/files.h"
#include "rw/drivers/driver.h"
#include "rw/output/device.h"
#include "rw/output/output_item.h"
#include "rw/output/page_spec.h"
#include "rw/output/temporary_file.h"
#include "rw/pictures/pictures.h"

namespace kov::test {

// A text of 10-point characters of `face`, `column` characters in, as wide as it is long, on a line `line_twips`
// high.
inline rw_output_item page_text(int column, std::string text, std::string face, int32_t line_twips) {
    rw_output_item item;
    item.flags = rw_item_flag::text;
    item.x = column * 100;
    item.width = static_cast<int32_t>(text.size()) * 100;
    item.width_chars = item.printed_width = static_cast<int32_t>(text.size());
    item.char_width = 144;
    item.line_height = line_twips;
    item.data = rw_text_data{.text = std::move(text), .font = std::move(face), .height = 200};
    return item;
}

// A graph 20 characters wide on a line `line_twips` high, whose chart file, a new temporary file holding `chart`, the
// item owns.
inline rw_output_item page_graph(std::string_view chart, int32_t line_twips) {
    rw_output_item graph;
    graph.flags = rw_item_flag::graph;
    graph.width = 2000;
    graph.height = 100;
    graph.width_chars = graph.printed_width = 20;
    graph.char_width = 144;
    graph.line_height = line_twips;
    const std::string path = rw_temp_name("v");
    replace_file(path, chart);
    graph.data = rw_file_data{.chart = rw_temp_file(path), .size = static_cast<int32_t>(chart.size())};
    return graph;
}

// Writes `pages` pages of `lines` lines, each `line_twips` high, on paper of `size` (as "8.5 x 11in") without
// margins, in `orientation` (-1: none, left to the printer); `put_line(device, page, line, layout)` puts the items of
// a line, pages counted from 1 and lines from 0. False when the metafile could not be written.
template <typename PutLine>
bool write_metafile(const std::string& path, std::string_view size, int pages, int lines, int32_t line_twips,
                    PutLine put_line, int32_t orientation = -1) {
    rw_driver_list_init();
    rw_page_spec layout;
    rw_layout_parse(layout, orientation, -1, size, "0", "0", "0", "0");
    rw_output_request request{.driver = "rwmetafile", .output = path, .overwrite = 1};
    request.layout = layout;
    rw_device_rec* device = rw_device_open(nullptr, request);
    if (!device) return false;
    rw_page_spec twips = layout;
    rw_layout_to_twips(twips, 144, line_twips);
    for (int page = 1; page <= pages; ++page) {
        for (int line = 0; line < lines; ++line) {
            rw_device_set_position(device, line_twips, (line + 1) * line_twips, twips);
            put_line(device, page, line, twips);
            rw_device_operation(device, &twips, DriverOp::line_end);
        }
        if (page < pages) rw_device_new_page(device);
    }
    bool failed = false;
    rw_device_close(device, &failed);
    return !failed;
}

}  // namespace kov::test
