#include "rw/run/run.h"

#include <algorithm>

#include <kov/fields.h>
#include <kov/status_line.h>

#include "kpl/trace/trace_hook.h"
#include "objects/application.h"
#include "objects/chart_hook.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/scope_guard.h"
#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/exec/exec.h"
#include "rw/output/output_context.h"
#include "rw/output/web_data.h"
#include "rw/run/invocation.h"
#include "rw/run/run_carry.h"
#include "rw/screens/report_screen.h"
#include "rw/structure/node.h"
#include "rw/viewer/viewer_seam.h"

namespace kov {
namespace {

// Runs a step of a report: starting it, executing it, ending it. Memory that runs out anywhere in it (or a text that
// outgrows what it may hold), in the report's KPL, its data or its output, fails the report as an allocation failure
// does: what the step had begun unwinds, the stop class ends the loops above it, and the run goes on by its ordinary
// road, which closes the output and lets its files go as any failed run does.
template <typename Step>
void report_step(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
        rt_boundary([] { rw_error_raise(rw_error(ErrorContext::general, RwMessage::no_memory)); });
    }
}

// Nested runs that start themselves without end stop here.
constexpr int max_nesting = 64;
int nesting = 0;
// Runs from their report screen's load to its release, each counted once with its subreports.
int runs_in_progress = 0;

// In a command run, the RWOPTIONS text of the report running now.
std::optional<std::string> saved_options;

void save_options() {
    saved_options = rw_options_text();
    rw_set_saved_options(&*saved_options);
}

std::vector<std::string> running_files(rw_handle run) {
    std::vector<std::string> files;
    for (const rw_run_rec* record = rw_run_get(run); record; record = rw_run_get(record->parent)) {
        if (const rw_report_screen_rec* screen = rw_report_screen_get(record->report_screen)) {
            files.push_back(screen->file_name);
        }
        if (record->parent == 0) break;
    }
    return files;
}

int32_t load_flags_for(rw_output_rec* output, bool select) {
    int32_t flags = rw_load_flag::run;
    if (select) flags |= rw_load_flag::select_window;
    if (output) {
        if (rw_output_capability(output, DeviceInquiry::structured) > 0) flags |= rw_load_flag::xml;
        if (rw_output_capability(output, DeviceInquiry::character_cells) > 0) flags |= rw_load_flag::character_cells;
        if (rw_output_capability(output, DeviceInquiry::hypertext) > 0) flags |= rw_load_flag::hypertext;
        if (rw_output_capability(output, DeviceInquiry::document) > 0) flags |= rw_load_flag::document;
    }
    return flags;
}

// Whether a run further out works on the same report screen, as a subreport that names its own file does.
bool screen_held_further_out(const rw_run_rec& run) {
    for (const rw_run_rec* outer = rw_run_get(run.parent); outer; outer = rw_run_get(outer->parent)) {
        if (outer->report_screen == run.report_screen) return true;
        if (outer->parent == 0) break;
    }
    return false;
}

void free_run(rw_handle handle) {
    rw_run_rec* run = rw_run_get(handle);
    if (!run) return;
    // Only the root run frees the report screens that the runs below it loaded, newest first; a nested run only
    // takes its screen off the window stack, so that its caller's screen is current again, unless that is its own.
    if (run->root != handle) {
        rw_report_screen_rec* screen = rw_report_screen_get(run->report_screen);
        if (screen && !screen_held_further_out(*run)) rw_report_screen_detach(*screen);
    } else {
        std::vector<rw_handle> screens = std::move(run->report_screens);
        for (auto loaded = screens.rbegin(); loaded != screens.rend(); ++loaded) rw_report_screen_free(*loaded);
    }
    if (run->mode == RunMode::command && run->parent == 0) {
        saved_options.reset();
        rw_set_saved_options(nullptr);
    }
    rw_handle_free(handle);
}

rw_handle run_new(std::string_view file, RunMode mode, bool select, rw_handle parent, rw_output_rec* output) {
    auto record = std::make_unique<rw_run_rec>();
    rw_run_rec& run = *record;
    run.mode = mode;
    run.output = output;
    run.parent = parent;
    run.xml_output = output && rw_output_capability(output, DeviceInquiry::structured) > 0;
    const rw_handle handle = rw_handle_new(std::move(record));
    if (!handle) return 0;
    // Memory may run out at any step from here on: the run goes as a finished one does, and so does the report screen
    // that it loaded or brought back. Run while the failure unwinds, the release must not throw again.
    ScopeExit unmade([handle] { rt_boundary([handle] { free_run(handle); }); });
    rw_run_rec* stored = rw_run_get(handle);
    const rw_run_rec* parent_run = rw_run_get(parent);
    stored->root = parent_run ? parent_run->root : handle;
    rw_run_rec* root = rw_run_get(stored->root);

    rw_handle screen = 0;
    for (const rw_handle loaded : root->report_screens) {
        rw_report_screen_rec* record_of = rw_report_screen_get(loaded);
        if (record_of && record_of->file_name == file) {
            rw_report_screen_attach(*record_of);
            screen = loaded;
            break;
        }
    }
    if (!screen) {
        // Room first, so that a screen once loaded is always recorded.
        root->report_screens.reserve(root->report_screens.size() + 1);
        screen = rw_report_screen_load(file, load_flags_for(output, select), running_files(parent));
        if (screen) root->report_screens.push_back(screen);
    }
    if (!screen) return 0;
    stored = rw_run_get(handle);
    const rw_report_screen_rec* loaded = rw_report_screen_get(screen);
    stored->report_screen = screen;
    stored->structure_root = loaded->root;
    stored->web = rw_web_data_screen(*loaded->screen);
    stored->layout.web = stored->web.get();
    stored->layout.char_width = rw_cell_width(*loaded->screen);
    stored->layout.line_height = rw_cell_height(*loaded->screen);
    if (mode == RunMode::command) save_options();
    unmade.dismiss();
    return handle;
}

rw_node_rec* report_named(rw_node_rec* root, std::string_view name) {
    for (rw_node_rec* report = root; report; report = report->next.get()) {
        if (!report->is(NodeType::report)) continue;
        if (name.empty() || report->name == name) return report;
    }
    return nullptr;
}

rw_handle start_report(rw_handle run, std::string_view name) {
    const rw_handle copy = rw_handle_copy(HandleType::run, run);
    rw_run_rec* started = rw_run_get(copy);
    if (!started) return 0;
    if (started->current_report) started->parent = run;
    started->state = 0;
    started->flags = 0;
    started->groups.clear();
    started->caller_groups = 0;
    started->report_screens.clear();
    started->current_report = report_named(started->structure_root, name);
    if (!started->current_report) {
        rw_error_raise(rw_error(ErrorContext::structure, RwMessage::report_not_found));
        rw_handle_free(copy);
        return 0;
    }
    trace(ReportTrace::load, started->current_report->name.c_str());
    if (rw_output_enter_report(started->output, static_cast<rw_run_ref>(copy)) != 0) {
        rw_handle_free(copy);
        return 0;
    }
    started->output_written = false;
    if (started->mode == RunMode::command) {
        started->saved_options = saved_options;
        save_options();
    }
    if (started->xml_output && started->parent == 0) {
        if (!started->current_report->xml) {
            rw_error_raise(rw_error(ErrorContext::structure, RwMessage::xml_tag_missing));
            rw_output_enter_report(started->output, 0);
            rw_handle_free(copy);
            return 0;
        }
        rw_output_operation(started->output, started->current_report->xml.get(), DriverOp::subreport);
    }
    return copy;
}

void end_report(rw_handle handle) {
    rw_run_rec* run = rw_run_get(handle);
    if (!run) return;
    const int status = rw_error_lowest_class();
    if (status == static_cast<int>(ErrorClass::end_report) ||
        status == static_cast<int>(ErrorClass::end_report_quiet)) {
        rw_error_clear_lowest_class();
    }
    if (!rw_error_lowest_class()) rw_output_fill_reserved(run->output);
    const rw_run_rec* parent = rw_run_get(run->parent);
    if (!rw_error_lowest_class()) {
        // An appending root run leaves its last page open: the next run on the output goes on with it.
        const bool own_page =
            parent ? !(run->flags & rw_run_flag::caller_layout) && run->report_screen != parent->report_screen
                   : !rw_output_appending(run->output);
        if (own_page) rw_output_end_page(run->output, true);
    }
    if (parent) rw_output_enter_report(run->output, 0);
    if (run->mode == RunMode::command) {
        saved_options = run->saved_options;
        rw_set_saved_options(saved_options ? &*saved_options : nullptr);
        sm_n_putfield("RWOPTIONS", saved_options ? saved_options->c_str() : "");
    }
    trace(ReportTrace::unload);
    rw_handle_free(handle);
}

// A subreport's place in its caller: the layout and groups it takes over, the lines reserved for it, its indent.
void set_up_subreport(rw_handle started, rw_handle caller, const rw_node_rec* node, rw_output_rec* output) {
    rw_run_rec* child = rw_run_get(started);
    const rw_run_rec* parent = rw_run_get(caller);
    child->output = output;
    if (child->parent) {
        if (rw_node_flag(node, rw_attr_of::caller_layout)) child->flags |= rw_run_flag::caller_layout;
        if (rw_node_flag(node, rw_attr_of::caller_groups)) child->flags |= rw_run_flag::caller_groups;
    }
    int32_t reserved = rw_output_length(output, rw_node_text_view(node, rw_attr_of::reserve_lines), true);
    if (output && parent) {
        const int32_t line = std::max(1, rw_output_layout(output).line_height);
        reserved = reserved > 0 ? reserved / line : -1;
        if (parent->reserved_lines >= 0 && (reserved < 0 || reserved >= parent->reserved_lines)) {
            reserved = parent->reserved_lines;
        }
    }
    child->reserved_lines = reserved;
    child->indent =
        rw_output_length(output, rw_node_text_view(node, rw_attr_of::indent), false) + (parent ? parent->indent : 0);
    if (child->flags & rw_run_flag::caller_groups && parent) {
        child->groups = parent->groups;
        child->caller_groups = parent->groups.size();
    }
}

int threshold_for(const rw_invocation_rec& invocation) {
    if (invocation.nowarnings == 1) return rw_error_set_threshold(1), 1;
    if (invocation.nowarnings == 0) return rw_error_set_threshold(16), 16;
    return rw_error_threshold();
}

// Whether the run hears of nothing but errors: its own nowarnings, else as the run around it does.
bool warnings_off_for(const rw_invocation_rec& invocation) {
    return invocation.nowarnings == -1 ? rw_error_warnings_off() : invocation.nowarnings == 1;
}

// Runs the report on its open output; true when it failed without a word. The run counts as in progress until it is
// freed, whichever way it ends, and before its output closes, which tells a viewer following it that the run is over.
bool run_on(rw_output_rec* output, const rw_invocation_rec& invocation, RunMode mode, bool select) {
    std::vector<std::string> arguments;
    rw_args_parse(invocation.argument_text, arguments);
    rw_error_arg_text(ErrorSlot::report_file, invocation.file_name);
    const ScopedValue in_progress(runs_in_progress, runs_in_progress + 1);
    // A run nested in an operation of another's output, by whatever road, tells its own troubles as they come.
    const rw_error_display_free told_as_they_come;
    const rw_handle run = rw_error_lowest_class() == 0 ? run_new(invocation.file_name, mode, select, 0, output) : 0;
    if (!run) {
        if (rw_error_lowest_class() != 0) return false;
        // Told before the output closes, so that a viewer following it goes with the failed run.
        rw_error_require_shown();
        return true;
    }
    // Also when memory runs out as the run hands its position on.
    ScopeExit unfinished([run] { rt_boundary([run] { free_run(run); }); });
    {
        const ScopedValue nested(nesting, nesting + 1);
        rw_handle started = 0;
        report_step([&] { started = start_report(run, invocation.report_name); });
        if (started) {
            const int threshold = threshold_for(invocation);
            const bool warnings_off = rw_error_set_warnings_off(warnings_off_for(invocation));
            report_step([&] { rw_exec_report(started, arguments); });
            report_step([&] { end_report(started); });
            rw_error_set_threshold(threshold);
            rw_error_set_warnings_off(warnings_off);
        }
    }
    rw_output_finish(output);
    // A run whose page stays open for the next hands on its structure with the position.
    if (rw_output_appending(output))
        if (const rw_run_rec* finished = rw_run_get(run)) rw_run_carry_set_structure(finished->structure_root);
    unfinished.dismiss();
    free_run(run);
    return false;
}

// Memory that runs out as the output opens or closes, or as the report screen loads, fails the run as in its steps:
// the run still ends by its ordinary road, which shows its errors and clears them.
int run_local(rw_invocation_rec& invocation, RunMode mode, bool select) {
    const int delay = sm_delay_cursor(1);
    const ChartLibraryState* const chart_state = chart_library_hook;
    const bool charts_ran = chart_state && chart_state->runs();
    rw_error_reset();
    if (invocation.nowarnings == -1 && prop_app_in_web()) invocation.nowarnings = 1;
    bool failed = false;
    rw_output_rec* output = nullptr;
    rw_error_forget_last_message();
    report_step([&] { output = rw_output_open(nullptr, invocation.request); });
    if (!output) {
        failed = !rw_error_output_cancelled();
    } else {
        report_step([&] { failed = run_on(output, invocation, mode, select); });
        rw_error_arg_text(ErrorSlot::report_file, nullptr);
        report_step([&] {
            if (rw_output_close(output) != 0) failed = true;
        });
    }
    const int status = rw_error_lowest_class();
    const bool bad = failed || (status != 0 && status != static_cast<int>(ErrorClass::stop_all));
    if (bad) rw_error_require_shown();
    rw_error_flush();
    if (chart_state) chart_state->start(charts_ran);
    sm_delay_cursor(delay);
    if (rw_viewer_run_ended) rw_viewer_run_ended();
    return bad ? 2 : 0;
}

int run_remote() {
    const int delay = sm_delay_cursor(1);
    rw_error_reset();
    rw_error_raise(rw_error(ErrorContext::general, RwMessage::remote_not_available));
    rw_error_flush();
    sm_delay_cursor(delay);
    return 2;
}

}  // namespace

std::unique_ptr<rw_handle_object> rw_run_rec::clone() const {
    auto copy = std::make_unique<rw_run_rec>();
    *static_cast<rw_run_rec*>(copy.get()) = *this;
    return copy;
}

int rw_run_text(RunMode mode, std::string_view text, bool select_open_window) {
    std::vector<std::string> words;
    rw_option_merge(text, words, mode == RunMode::command ? rw_split::with_options | rw_split::run_command : 0);
    rw_invocation_rec invocation;
    int result = -1;
    if (rw_parse_invocation(words, invocation, false) == ParseResult::ok) {
        const int ran = invocation.remote ? run_remote() : run_local(invocation, mode, select_open_window);
        result = ran == 0 ? 0 : -1;
    }
    rw_descriptor_free(std::move(invocation.request.descriptor));
    if (result == 0) rw_error_clear_last_text();
    return result;
}

int rw_run_subreport(rw_handle run_handle, const char* text, rw_node_rec* node) {
    rw_run_rec* run = rw_run_get(run_handle);
    if (!run) return 1;
    const std::string invocation_text =
        text ? std::string(text) : std::string(rw_node_text_view(node, rw_attr_of::action_string));
    std::vector<std::string> words;
    rw_option_merge(invocation_text, words, run->mode == RunMode::command ? rw_split::with_options : 0);
    rw_invocation_rec invocation;
    if (rw_parse_invocation(words, invocation, true) != ParseResult::ok) {
        rw_descriptor_free(std::move(invocation.request.descriptor));
        rw_error_raise(rw_stop(ErrorClass::abort_run));
        return 1;
    }
    if (nesting >= max_nesting) {
        rw_descriptor_free(std::move(invocation.request.descriptor));
        rw_error_raise(rw_error(ErrorContext::structure, RwMessage::abnormal_termination));
        return 1;
    }
    // Memory that runs out anywhere here fails the subreport as in its steps: what it opened still closes.
    rw_output_rec* output = nullptr;
    std::vector<std::string> arguments;
    report_step([&] {
        output = rw_output_open(run->output, invocation.request);
        if (output) rw_args_parse(invocation.argument_text, arguments);
    });
    const int status = output ? rw_error_lowest_class() : 1;
    rw_handle created = 0;
    rw_handle started = 0;
    if (status == 0) {
        if (!invocation.file_name.empty()) {
            report_step([&] {
                rw_error_arg_text(ErrorSlot::report_file, invocation.file_name);
                created = run_new(invocation.file_name, run->mode, false, run_handle, output);
            });
            if (created) report_step([&] { started = start_report(created, invocation.report_name); });
            if (started) rw_run_get(started)->parent = run_handle;
        } else {
            rw_run_rec* self = rw_run_get(run_handle);
            const rw_output_rec* previous = self->output;
            self->output = output;
            report_step([&] { started = start_report(run_handle, invocation.report_name); });
            self = rw_run_get(run_handle);
            self->output = const_cast<rw_output_rec*>(previous);
        }
    }
    if (started) {
        const ScopedValue nested(nesting, nesting + 1);
        bool set_up = false;
        report_step([&] {
            set_up_subreport(started, run_handle, node, output);
            set_up = true;
        });
        const int threshold = threshold_for(invocation);
        const bool warnings_off = rw_error_set_warnings_off(warnings_off_for(invocation));
        if (set_up) report_step([&] { rw_exec_report(started, arguments); });
        report_step([&] { end_report(started); });
        rw_error_set_threshold(threshold);
        rw_error_set_warnings_off(warnings_off);
    }
    if (created) free_run(created);
    report_step([&] {
        if (const rw_run_rec* self = rw_run_get(run_handle)) {
            if (const rw_report_screen_rec* screen = rw_report_screen_get(self->report_screen)) {
                rw_error_arg_text(ErrorSlot::report_file, screen->file_name);
            }
        }
    });
    if (output) rw_output_close(output);
    rw_descriptor_free(std::move(invocation.request.descriptor));
    return status;
}

int rw_runs_in_progress() { return runs_in_progress; }

rw_node_rec* rw_run_format(rw_handle handle) {
    for (const rw_run_rec* run = rw_run_get(handle); run; run = rw_run_get(run->parent)) {
        if (!(run->flags & rw_run_flag::caller_layout) && run->current_format) return run->current_format;
        if (!run->parent) return run->current_format;
    }
    return nullptr;
}

const rw_page_spec* rw_run_layout(rw_handle handle) {
    for (const rw_run_rec* run = rw_run_get(handle); run; run = rw_run_get(run->parent)) {
        if (!(run->flags & rw_run_flag::caller_layout) || !run->parent) return &run->layout;
    }
    return nullptr;
}

rw_handle rw_run_report_screen(rw_handle run) {
    const rw_run_rec* record = rw_run_get(run);
    return record ? record->report_screen : 0;
}
rw_output_rec* rw_run_output(rw_handle run) {
    const rw_run_rec* record = rw_run_get(run);
    return record ? record->output : nullptr;
}
int32_t rw_run_reserved_lines(rw_handle run) {
    const rw_run_rec* record = rw_run_get(run);
    return record ? record->reserved_lines : -1;
}
int32_t rw_run_indent(rw_handle run) {
    const rw_run_rec* record = rw_run_get(run);
    return record ? record->indent : 0;
}

void rw_run_consume_lines(rw_handle handle, int32_t lines) {
    for (rw_run_rec* run = rw_run_get(handle); run; run = rw_run_get(run->parent)) {
        if (run->reserved_lines >= 0) run->reserved_lines = std::max(0, run->reserved_lines - lines);
        if (!run->parent) break;
    }
}

}  // namespace kov
