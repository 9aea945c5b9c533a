#include "rw/output/output_context.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "runtime/scope_guard.h"
#include "rw/engine/settings.h"
#include "rw/output/device_record.h"
#include "rw/output/page_spec.h"
#include "rw/output/raise.h"
#include "rw/viewer/viewer_seam.h"

namespace kov {

namespace {

enum class State { body, header, footer };

// Lines waiting for the device, and the one still open.
struct LineBuffer {
    std::vector<rw_buffered_line> lines;
    rw_buffered_line open;
    bool has_open = false;
    int32_t height = 0;              // of the closed lines, in twips
    std::vector<rw_item_ptr> spare;  // the room of a line the device has had, for the next one

    void add(rw_item_ptr item) {
        if (!has_open) {
            if (open.items.capacity() == 0) open.items.swap(spare);
            open.items.reserve(8);
        }
        has_open = true;
        open.items.push_back(std::move(item));
    }
    void close(int32_t line_height, int32_t indent, int32_t justification, bool running_header) {
        rw_buffered_line line = std::move(open);
        open = {};
        has_open = false;
        line.height = line_height;
        line.indent = indent;
        line.justification = justification;
        if (running_header && !line.items.empty()) line.items.front()->flags |= rw_item_flag::running_header;
        height += line_height;
        lines.push_back(std::move(line));
    }
    bool empty() const { return lines.empty() && !has_open; }
};

rw_page_engine* page_engine = nullptr;

}  // namespace

struct rw_output_rec {
    rw_run_ref current = 0;
    rw_device_rec* device = nullptr;
    std::vector<rw_device_rec*> outer_devices;  // of the runs that share this context, innermost last
    LineBuffer body;
    rw_run_ref header_run = 0;
    std::vector<std::pair<rw_run_ref, rw_run_ref>> pairs;
    rw_page_spec layout;
    int32_t pending_before = -1;
    int32_t keep_given = 0;
    std::unique_ptr<LineBuffer> keep;
    rw_run_context* keep_context = nullptr;
    int keep_base = 0;
    std::vector<int> keep_bases;
    State state = State::body;
    int open_count = 1;
    int keep_depth = 0;
    bool group_boundary_pending = false;
    bool running_header = false;
    bool header_printed = false;
    bool band_warned = false;
    bool print_after_close = false;
    bool appending = false;
    bool close_page_pending = false;  // closepage: the continued page ends once the run's Format is in force
    bool keep_broken = false;         // the open block already spans a page: it goes on filling pages
    int32_t body_given = 0;
    int32_t after_header = 0;
    // The footer's height, measured once for each Format and page.
    rw_run_ref footer_measured_for = 0;
    int32_t footer_measured_page = -1;
    int32_t footer_height = 0;
};

namespace {

rw_page_engine& engine() {
    static rw_bandless_engine no_engine;
    return page_engine ? *page_engine : no_engine;
}

int32_t position(const rw_output_rec& output) { return rw_device_position(output.device); }

int32_t to_twips(const rw_output_rec& output, int32_t hundredths) {
    return hundredths * output.layout.line_height / 100;
}

bool in_keep(const rw_output_rec& output) {
    return output.keep && output.state == State::body && output.keep_depth > output.keep_base;
}

int32_t footer_height(rw_output_rec& output) {
    const int32_t page = rw_device_page_count(output.device);
    if (output.footer_measured_for == output.header_run && output.footer_measured_page == page)
        return output.footer_height;
    int32_t sum = 0;
    int32_t previous_below = 0;
    for (const rw_band_node& node : engine().band_nodes(output.header_run, PageBand::footer)) {
        if (node.kind == rw_band_node::Kind::other) continue;
        const rw_band_height height = engine().node_height(output.header_run, node, output.layout.line_height);
        if (height.failed) break;
        if (node.kind == rw_band_node::Kind::areas) {
            sum += height.total - std::min(height.above, previous_below);
            previous_below = height.below;
        } else {
            sum += height.total;
            previous_below = 0;
        }
    }
    output.footer_measured_for = output.header_run;
    output.footer_measured_page = page;
    output.footer_height = sum;
    return sum;
}

int32_t available_height(rw_output_rec& output) {
    const int32_t printable = output.layout.printable_length();
    if (printable < 1) return position(output) + 100;
    return output.state == State::footer ? printable : printable - footer_height(output);
}

int print_page_header(rw_output_rec& output);
int print_page_footer(rw_output_rec& output);

// Hands lines to the device; a page that fills up is ended and the rest goes on behind the next page's header.
int put_lines(rw_output_rec& output, std::vector<rw_buffered_line>& lines) {
    const int32_t limit = output.state == State::body ? available_height(output) : 0;
    for (rw_buffered_line& line : lines) {
        if (output.state == State::body && output.layout.printable_length() > 0) {
            const int32_t y = position(output);
            if (y + line.height > limit && y > output.after_header && output.header_printed) {
                if (print_page_footer(output) != 0 || print_page_header(output) != 0) return 1;
            }
        }
        if (rw_device_put_line(output.device, line, output.layout) != 0) return 1;
        line.items.clear();
        if (output.body.spare.capacity() == 0) output.body.spare.swap(line.items);
    }
    lines.clear();
    return 0;
}

int flush_body(rw_output_rec& output) {
    // The lines leave the buffer first (a page break prints more lines into it), and their room comes back.
    std::vector<rw_buffered_line> lines;
    lines.swap(output.body.lines);
    output.body.height = 0;
    const int result = put_lines(output, lines);
    lines.clear();
    if (output.body.lines.empty()) output.body.lines.swap(lines);
    return result;
}

template <typename Action>
int holding_back_body(rw_output_rec& output, Action action) {
    LineBuffer held = std::move(output.body);
    output.body = {};
    const int result = action();
    output.body = std::move(held);
    return result;
}

int print_band(rw_output_rec& output, PageBand band, rw_run_context* context) {
    bool moved = band == PageBand::header || engine().floating_footer(output.header_run);
    for (const rw_band_node& node : engine().band_nodes(output.header_run, band)) {
        if (!moved && node.kind != rw_band_node::Kind::other) {
            moved = true;
            const int32_t footer_at = output.layout.printable_length() - footer_height(output);
            const int32_t y = position(output);
            if (y < footer_at) rw_device_set_position(output.device, 0, footer_at, output.layout);
        }
        if (engine().print_band_node(output.header_run, node, context) < 0) return 1;
    }
    return 0;
}

int print_page_header(rw_output_rec& output) {
    return holding_back_body(output, [&] {
        output.state = State::header;
        rw_run_context* context = output.keep_context;
        const bool own_context = !context;
        if (own_context) context = engine().context_new(output.header_run);
        int result = print_band(output, PageBand::header, context);
        if (own_context) engine().context_free(context);
        if (result == 0) result = flush_body(output);
        rw_device_header_done(output.device);
        if (result == 0 && engine().print_running_headers(output.current) < 0) result = 1;
        if (result == 0) result = flush_body(output);
        output.state = State::body;
        output.header_printed = true;
        output.after_header = position(output);
        return result;
    });
}

int print_page_footer(rw_output_rec& output) {
    if (!output.device) return 1;
    return holding_back_body(output, [&] {
        output.state = State::footer;
        engine().footer_begins(output.header_run);
        int result = print_band(output, PageBand::footer, nullptr);
        if (result == 0) result = flush_body(output);
        engine().footer_ends(output.header_run);
        rw_device_new_page(output.device);
        output.body_given = 0;
        output.state = State::body;
        output.header_printed = false;
        output.after_header = 0;
        return result;
    });
}

void warn_band_too_tall(rw_output_rec& output) {
    if (output.band_warned) return;
    output.band_warned = true;
    rw_output_raise(rw_error(ErrorClass::warning, ErrorContext::structure, RwMessage::band_does_not_fit));
}

int body_fit(rw_output_rec& output, int32_t limit, int32_t extra) {
    int result = 0;
    if (output.layout.printable_length() < 1) {
        if (output.state == State::body && !output.header_printed)
            result = holding_back_body(output, [&] { return print_page_header(output); });
        return result;
    }
    const int32_t y = position(output);
    if (y + output.body.height > limit + std::min(extra, output.body_given)) {
        if (output.state == State::body) {
            if (output.header_printed && y > output.after_header) result = print_page_footer(output);
        } else {
            warn_band_too_tall(output);
            if (output.state == State::header) rw_device_new_page(output.device);
        }
    }
    if (result == 0 && output.state == State::body && !output.header_printed && !output.body.lines.empty())
        result = print_page_header(output);
    return result;
}

int flush_keep(rw_output_rec& output) {
    if (!output.keep) return 0;
    int result = 0;
    const int32_t content = std::max(output.pending_before, 0) + output.keep_given + output.keep->height;
    if (content > 0 && !output.header_printed && output.state == State::body) result = print_page_header(output);
    if (result == 0 && output.pending_before > output.body_given) {
        const int32_t y = position(output);
        rw_device_set_position(output.device, 0, y + output.pending_before - output.body_given, output.layout);
    }
    std::unique_ptr<LineBuffer> block = std::move(output.keep);
    if (result == 0) result = put_lines(output, block->lines);
    engine().context_free(output.keep_context);
    output.keep_context = nullptr;
    if (output.keep_depth > output.keep_base) {
        output.keep = std::make_unique<LineBuffer>();
        output.keep_context = engine().context_new(output.current);
    }
    if (output.pending_before >= 0) {
        output.body_given = output.keep_given;
        output.pending_before = -1;
        output.keep_given = 0;
    }
    return result;
}

int keep_fit(rw_output_rec& output, int32_t limit, int32_t extra) {
    if (output.layout.printable_length() < 1) return 0;
    if (!output.header_printed && output.pending_before >= 0 && output.state == State::body) {
        if (print_page_header(output) != 0) return 1;
    }
    const int32_t y = position(output);
    const int32_t block = std::max(output.keep->height + std::max(output.pending_before, 0) - output.body_given, 0);
    if (y + block <= limit + std::min(extra, output.keep_given)) return 0;
    // A block that does not fit moves behind the next page's header; one taller than a page starts on an empty
    // page and breaks where that page is full.
    if (output.header_printed && y > output.after_header && !output.keep_broken) {
        if (print_page_footer(output) != 0 || print_page_header(output) != 0) return 1;
    }
    output.keep_broken = true;
    return flush_keep(output);
}

int blank_lines(rw_output_rec& output, int32_t twips);

}  // namespace

int32_t rw_line_shrink(rw_buffered_line& line, int32_t height, int32_t line_height) {
    int32_t top = 100;
    int32_t bottom = 0;
    for (const rw_item_ptr& item : line.items) {
        if (!item->has_data()) continue;
        top = std::min(top, std::max(item->y, 0));
        bottom = std::max(bottom, item->y + item->height);
    }
    if (top >= 100 || line_height <= 0) return height;
    for (rw_item_ptr& item : line.items) item->y -= top;
    int32_t shrunk = height - top * line_height / 100;
    if (!rw_settings.old_shrink_algorithm && bottom - top < 100)
        shrunk = std::min(shrunk, (bottom - top) * line_height / 100);
    return std::max(shrunk, 1);
}

namespace {

// The page of a report that neither it nor its device sizes: 8.5 by 11 inches.
constexpr int32_t default_page_width = rw_twips_per_inch * 17 / 2;
constexpr int32_t default_page_height = rw_twips_per_inch * 11;

int close_line(rw_output_rec& output, const rw_line_style* style, int32_t height) {
    if (!engine().producing_output(output.current)) return 0;
    if (style && style->shrink) {
        LineBuffer& buffer = in_keep(output) ? *output.keep : output.body;
        if (buffer.has_open) height = rw_line_shrink(buffer.open, height, output.layout.line_height);
    }
    const int32_t available = available_height(output);
    const rw_run_ref indent_run = output.state == State::body ? output.current : output.header_run;
    const int32_t indent = engine().indent(indent_run) + (style ? style->indent : 0);
    const int32_t justification = style ? style->justification : rw_justify::none;
    const bool running = output.running_header && output.state == State::body;
    int result = 0;
    if (!in_keep(output)) {
        output.body.close(height, indent, justification, running);
        result = body_fit(output, available, 0);
        if (result == 0)
            result = flush_body(output);
        else
            output.body = {};
    } else {
        output.keep->close(height, indent, justification, running);
        result = keep_fit(output, available, 0);
    }
    engine().lines_used(output.current, height, output.state != State::body);
    return result;
}

int blank_lines(rw_output_rec& output, int32_t twips) {
    const int32_t line = rw_line_height_or_default(output.layout.line_height);
    for (int32_t rest = twips; rest > 0; rest -= line) {
        if (close_line(output, nullptr, std::min(line, rest)) != 0) return 1;
    }
    return 0;
}

int space_before(rw_output_rec& output, int32_t hundredths) {
    const int32_t amount = to_twips(output, hundredths);
    if (in_keep(output)) {
        if (output.pending_before < 0) {
            if (!output.running_header) {
                output.pending_before = amount;
                output.keep_given = amount;
                engine().lines_used(output.current, amount, false);
                return 0;
            }
            const int result = blank_lines(output, amount - output.body_given);
            output.pending_before = 0;
            output.keep_given = amount;
            return result;
        }
        output.keep_given = std::max(output.keep_given, amount);
        return 0;
    }
    if (amount > 0 && output.state == State::body && !output.header_printed) {
        if (print_page_header(output) != 0) return 1;
    }
    return blank_lines(output, amount);
}

int space_after(rw_output_rec& output, int32_t hundredths) {
    int32_t& given = in_keep(output) ? output.keep_given : output.body_given;
    const int32_t line = rw_line_height_or_default(output.layout.line_height);
    for (int32_t missing = to_twips(output, hundredths) - given; missing > 0; missing -= line) {
        if (close_line(output, nullptr, std::min(line, missing)) != 0) return 1;
        // The blank line itself counts as given, whichever buffer it went to.
        (in_keep(output) ? output.keep_given : output.body_given) += line;
    }
    return 0;
}

void compute_geometry(rw_output_rec& output) {
    rw_page_spec report = engine().report_layout(output.current);
    rw_page_spec device = rw_device_layout(output.device);
    if (device.page_width == 0 || device.page_height == 0) {
        device.page_width = device.page_width == 0 ? rw_unset : device.page_width;
        device.page_height = device.page_height == 0 ? rw_unset : device.page_height;
        report.orientation = 0;
    }
    const auto pick = [](int32_t mine, int32_t theirs, int32_t fallback) {
        return mine != rw_unset ? mine : theirs != rw_unset ? theirs : fallback;
    };
    const int32_t char_width = pick(report.char_width, device.char_width, rw_default_char_width);
    const int32_t line_height = pick(report.line_height, device.line_height, rw_default_line_height);
    report.orientation = pick(report.orientation, device.orientation, 0);
    device.orientation = report.orientation;
    rw_layout_to_twips(report, char_width, line_height);
    rw_layout_to_twips(device, char_width, line_height);
    rw_page_spec& layout = output.layout;
    layout.units = 0;
    layout.orientation = report.orientation;
    layout.duplex = pick(report.duplex, device.duplex, rw_unset);
    layout.page_width = pick(report.page_width, device.page_width, default_page_width);
    layout.page_height = pick(report.page_height, device.page_height, default_page_height);
    layout.left = pick(report.left, device.left, 0);
    layout.right = pick(report.right, device.right, 0);
    layout.top = pick(report.top, device.top, 0);
    layout.bottom = pick(report.bottom, device.bottom, 0);
    layout.char_width = char_width;
    layout.line_height = line_height;
    if (layout.page_height < 1) {
        layout.page_height = 0;
        layout.orientation = 0;
    }
    layout.descriptor = rw_device_layout(output.device).descriptor;
    layout.web = report.web;
    output.footer_measured_page = -1;
}

rw_output_rec* new_context(rw_device_rec* device, const rw_output_request& request) {
    auto output = std::make_unique<rw_output_rec>();
    output->device = device;
    output->appending = request.append == 1;
    output->print_after_close = request.print == 1 && request.printtofile != 1;
    // An appending run that finds its page begun goes on with it.
    output->header_printed = rw_device_position(device) > 0;
    compute_geometry(*output);
    return output.release();
}

}  // namespace

void rw_output_set_engine(rw_page_engine* engine) { page_engine = engine; }

rw_output_rec* rw_output_open(rw_output_rec* parent, rw_output_request& request) {
    rw_device_rec* device = nullptr;
    // Print and printtofile together print to a file, as the print dialog's print to file and a stored document's
    // printing do: printing to a temporary file that is never spooled would lose the output.
    const int viewer_kind = request.view == 1 ? 0 : request.printtofile == 1 ? 2 : request.print == 1 ? 1 : -1;
    if (viewer_kind >= 0 && rw_print_open)
        device = rw_print_open(viewer_kind, request);
    else
        device = rw_device_open(parent ? parent->device : nullptr, request);
    if (!device) return nullptr;
    rw_output_rec* output = nullptr;
    try {
        if (!parent || rw_device_number(device, DeviceInquiry::own_destination) == 1) {
            output = new_context(device, request);
        } else {
            output = parent;
            output->outer_devices.push_back(output->device);
            ++output->open_count;
            output->device = device;
        }
    } catch (const std::exception&) {
        // A device whose output could not be made (memory running out) closes again, and its print job goes.
        rw_device_close(device, nullptr);
        if (request.print == 1 && request.printtofile != 1 && rw_print_drop) rw_print_drop();
        throw;
    }
    // The page an earlier run left open ends with the footer of the run that now takes the output.
    if (request.closepage == 1) output->close_page_pending = true;
    return output;
}

int rw_output_close(rw_output_rec* output) {
    if (!output) return 0;
    const bool last = --output->open_count == 0;
    // The output ends however its device's close ends, memory running out in it (a viewer drawing the end) included.
    const ScopeExit ended([output, last] {
        if (last) {
            engine().context_free(output->keep_context);
            delete output;
        } else if (!output->outer_devices.empty()) {
            output->device = output->outer_devices.back();
            output->outer_devices.pop_back();
        }
    });
    bool close_failed = false;
    rw_device_close(output->device, &close_failed);
    // The printed file is complete only once its device has closed.
    const bool spool_failed = last && output->print_after_close && rw_print_spool && rw_print_spool(nullptr) != 0;
    return spool_failed || close_failed ? 1 : 0;
}

void rw_output_finish(rw_output_rec* output) {
    if (output) rw_device_remember_append(output->device, output->appending);
}

int rw_output_enter_report(rw_output_rec* output, rw_run_ref run) {
    if (!output) return 1;
    if (run) {
        const bool outermost = output->pairs.empty() && output->current == 0;
        output->pairs.emplace_back(output->current, output->header_run);
        if (rw_device_number(output->device, DeviceInquiry::character_grid) == 1) engine().use_character_grid(run);
        if (outermost) rw_device_set_title(output->device, engine().report_title(run));
        output->current = run;
        output->header_run = run;
    } else if (!output->pairs.empty()) {
        // The outermost run's Format stays in force when it leaves, for the footer of the page it ends last.
        if (output->pairs.back().first != 0) std::tie(output->current, output->header_run) = output->pairs.back();
        output->pairs.pop_back();
    }
    if (output->current) compute_geometry(*output);
    if (run && output->close_page_pending && engine().has_format(run)) {
        output->close_page_pending = false;
        return rw_output_end_page(output, true);
    }
    return 0;
}

bool rw_output_appending(const rw_output_rec* output) { return output && output->appending; }

int rw_output_end_page(rw_output_rec* output, bool only_if_begun) {
    if (!output) return 1;
    if (only_if_begun && !output->header_printed) return 0;
    if (flush_keep(*output) != 0) return 1;
    return output->state == State::body ? print_page_footer(*output) : 0;
}

int rw_output_keep(rw_output_rec* output, bool begin) {
    if (!output || output->layout.printable_length() < 1) return 0;
    if (begin) {
        ++output->keep_depth;
        if (!output->keep && output->keep_depth > output->keep_base) {
            output->keep = std::make_unique<LineBuffer>();
            output->keep_context = engine().context_new(output->current);
            output->pending_before = -1;
        }
        return 0;
    }
    --output->keep_depth;
    if (!output->keep || output->keep_depth > output->keep_base) return 0;
    if (body_fit(*output, available_height(*output), 0) != 0) return 1;
    output->keep_broken = false;
    return flush_keep(*output);
}

int rw_output_keep_base(rw_output_rec* output, bool push) {
    if (!output || output->state != State::body) return 0;
    if (push) {
        const int result = flush_keep(*output);
        output->keep_bases.push_back(output->keep_base);
        output->keep_base = output->keep_depth;
        return result;
    }
    if (!output->keep_bases.empty()) {
        output->keep_base = output->keep_bases.back();
        output->keep_bases.pop_back();
    }
    return 0;
}

int rw_output_area_begin(rw_output_rec* output, bool keep, int32_t space) {
    if (!output) return 1;
    if (output->state == State::body) {
        if (keep ? rw_output_keep(output, true) : rw_output_keep_base(output, true)) return 1;
    }
    return space_before(*output, space);
}

int rw_output_area_end(rw_output_rec* output, bool keep, int32_t space) {
    if (!output) return 1;
    if (space_after(*output, space) != 0) return 1;
    if (output->state != State::body) return 0;
    return keep ? rw_output_keep(output, false) : rw_output_keep_base(output, false);
}

int rw_output_put_item(rw_output_rec* output, rw_item_ptr item) {
    if (!output || !item || !engine().producing_output(output->current)) return 0;
    if (item->char_width <= 0) item->char_width = output->layout.char_width;
    if (item->line_height <= 0) item->line_height = output->layout.line_height;
    rw_device_prepare_item(output->device, *item);
    if (item->has(rw_item_flag::suppressed)) return 0;
    LineBuffer& buffer = in_keep(*output) ? *output->keep : output->body;
    if (output->group_boundary_pending && output->state == State::body) {
        auto sign = std::make_unique<rw_output_item>();
        sign->flags = rw_item_flag::group_boundary;
        buffer.add(std::move(sign));
        output->group_boundary_pending = false;
    }
    buffer.add(std::move(item));
    if (in_keep(*output)) {
        if (output->pending_before == -1) output->pending_before = 0;
        output->keep_given = 0;
    } else {
        output->body_given = 0;
    }
    return 0;
}

int rw_output_line(rw_output_rec* output, const rw_line_style* style, int32_t height) {
    if (!output) return 1;
    return close_line(*output, style, to_twips(*output, height));
}

int rw_output_fit(rw_output_rec* output, int32_t height) {
    if (!output || output->state != State::body || height <= 0) return 0;
    const int32_t limit = available_height(*output) - to_twips(*output, height);
    return in_keep(*output) ? keep_fit(*output, limit, 0) : body_fit(*output, limit, 0);
}

int rw_output_space(rw_output_rec* output, int32_t amount, bool after) {
    if (!output) return 1;
    if (!after) return blank_lines(*output, amount);
    if (space_before(*output, 0) != 0) return 1;
    return space_after(*output, amount);
}

int rw_output_fill_reserved(rw_output_rec* output) {
    if (!output) return 1;
    const int32_t lines = engine().reserved_lines(output->current);
    return lines > 0 ? blank_lines(*output, lines * output->layout.line_height) : 0;
}

void rw_output_group_boundary(rw_output_rec* output) {
    if (output) output->group_boundary_pending = true;
}

void rw_output_running_header(rw_output_rec* output, bool on) {
    if (output) output->running_header = on;
}

int32_t rw_output_length(rw_output_rec* output, std::string_view length, bool vertical) {
    if (!output) return 0;
    return rw_length_to_twips(length, vertical ? output->layout.line_height : output->layout.char_width);
}

int rw_output_capability(rw_output_rec* output, DeviceInquiry inquiry) {
    return output ? rw_device_number(output->device, inquiry) : 0;
}

int rw_output_operation(rw_output_rec* output, void* argument, DriverOp op) {
    return output ? rw_device_operation(output->device, argument, op) : 0;
}

int32_t rw_output_page_number(const rw_output_rec* output) {
    if (!output || !output->device) return 0;
    // A page that has been ended but not yet closed on the device counts as done.
    return output->device->page_count + (output->device->new_page_pending ? 2 : 1);
}

const rw_page_spec& rw_output_layout(const rw_output_rec* output) {
    static const rw_page_spec none;
    return output ? output->layout : none;
}

}  // namespace kov
