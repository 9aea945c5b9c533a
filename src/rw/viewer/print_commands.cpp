#include "rw/viewer/print_commands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kov/events.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/properties.h>
#include <kov/status_line.h>
#include <kov/system.h>

#include "kpl/functions/registry.h"
#include "kpl/functions/rows.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "rw/drivers/destination.h"
#include "rw/errors/errors.h"
#include "rw/gui_hooks.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/output/device.h"
#include "rw/output/raise.h"
#include "rw/viewer/device_mode.h"
#include "rw/viewer/print_settings.h"
#include "rw/viewer/report_menu.h"
#include "rw/viewer/viewer.h"
#include "rw/viewer/viewer_functions.h"
#include "screen/dialogue/control_strings.h"
#include "screen/messages/message_display.h"
#include "screen/messages/status_line.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr const char* metafile_driver = "rwmetafile";
constexpr const char* custom_paper = "Custom";
constexpr int status_attribute = 7;
constexpr int windows_display = 3;
constexpr int page_invalid = -2;
// The paper of settings that name none: 8.5 by 11 inches, in thousandths of an inch.
constexpr int32_t default_paper_width = 8500;
constexpr int32_t default_paper_height = 11000;
// Notice that every chart of a window must be drawn again: printing leaves the windows below the dialogs dirty.
constexpr Notice<object_rec> charts_dirty = PX_EV_CHARTS_DIRTY;

rw_print_settings_rec& settings() { return rw_print_settings; }

std::string text_of(const std::optional<std::string>& value) { return value.value_or(""); }

std::optional<std::string> unless_empty(const char* text) {
    if (!text || !*text) return std::nullopt;
    return std::string(text);
}

std::optional<std::string> field(const char* name) { return unless_empty(sm_n_fptr(name)); }

void put(const char* name, const std::optional<std::string>& value) {
    sm_n_putfield(name, value ? value->c_str() : "");
}

void set_output_driver() {
    rw_print_settings_rec& print = settings();
    if (print.windows_printing) return;
    print.output_driver = print.driver && *print.driver != rw_plain_text_printer ? "postscript" : "text";
}

std::string paper_text(const rw_print_settings_rec& print = settings()) {
    if (print.paper_size && *print.paper_size == custom_paper) return text_of(print.custom_paper_size);
    return text_of(print.paper_size);
}

void select(const char* name, int occurrence, bool on) {
    if (on)
        sm_select(name, occurrence);
    else
        sm_deselect(name, occurrence);
}

// ---- The window system's dialogs

rw_print_request_rec request_of(int32_t flags) {
    rw_print_settings_take_defaults();
    const rw_print_settings_rec& print = settings();
    rw_print_request_rec request;
    request.flags = flags;
    request.from_page = print.from_page;
    request.to_page = print.to_page;
    request.orientation = print.orientation;
    request.duplex = print.duplex;
    request.paper = paper_text();
    request.settings = print.device_data;
    if (const rw_metafile_reader* metafile = rw_viewer_metafile()) request.max_page = metafile->page_count();
    if (!print.use_range) request.flags |= rw_print_flag::all_pages;
    if (print.print_to_file) request.flags |= rw_print_flag::to_file;
    return request;
}

// What a print takes whatever the dialogs choose. A page prints as it was laid out: on its own paper and in its own
// orientation, where it was laid out in them (a stored page may leave either to the printer). A run lays its pages out
// in its report's orientation, portrait unless it asks for landscape, on the paper chosen unless it names one of its
// own. So the document on show decides what prints while the dialogs are asked from the viewer; asked from over any
// other window (the run-report dialog's, the viewer behind it or not), they set up the next run.
struct WhatPrints {
    bool page_on_show = false;
    std::optional<int32_t> orientation;  // none when the one chosen is taken
    std::optional<std::string> paper;    // the paper text of the page on show; none when the one chosen is taken
};

// The paper text that the printer's settings give for a page of that size.
std::string paper_of(const rw_page_spec& page) {
    rw_device_mode mode;
    rw_layout_to_device_mode(page, mode);
    return rw_device_mode_paper_text(mode);
}

WhatPrints what_prints() {
    WhatPrints prints;
    const rw_metafile_reader* metafile = rw_viewer_metafile_in_front();
    if (!metafile) {
        prints.orientation = static_cast<int32_t>(Orientation::portrait);
        return prints;
    }
    prints.page_on_show = true;
    const rw_page_spec* page = metafile->page_layout();
    if (!page) return prints;
    if (page->orientation != rw_unset) prints.orientation = page->orientation;
    if (page->page_width > 0 && page->page_height > 0) prints.paper = paper_of(*page);
    return prints;
}

// What was chosen that a print does not use.
struct Unused {
    bool paper = false;
    bool margins = false;
    bool duplex = false;
    bool orientation = false;
};

// The user who chose what a print does not use hears so. A paper, margins and duplex serve the next runs that name
// none, an orientation none: with no page on show only the orientation is ever unused.
void tell_unused(const WhatPrints& prints, const Unused& unused) {
    if (!unused.paper && !unused.margins && !unused.duplex && !unused.orientation) return;
    if (!prints.page_on_show) {
        msg_show(
            "The orientation chosen is not used: a report prints as it is laid out, in portrait unless it asks "
            "for landscape.");
        return;
    }
    std::vector<std::string_view> chosen;
    if (unused.paper) chosen.emplace_back("paper");
    if (unused.margins) chosen.emplace_back("margins");
    if (unused.duplex) chosen.emplace_back("duplex");
    if (unused.orientation) chosen.emplace_back("orientation");
    std::string told = "The ";
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (i > 0) told += i + 1 == chosen.size() ? " and " : ", ";
        told += chosen[i];
    }
    told += chosen.size() > 1 || unused.margins ? " chosen are not used" : " chosen is not used";
    // An orientation alone serves no document.
    if (unused.paper || unused.margins || unused.duplex) told += " for this document";
    told += ": a report prints as it is laid out";
    if (unused.paper || unused.orientation) told += ", and this page is laid out";
    // A size of the printer's own is named by its size alone.
    constexpr std::string_view printers_own = " (Printer)";
    std::string_view paper_name = prints.paper ? std::string_view(*prints.paper) : std::string_view();
    if (paper_name.ends_with(printers_own)) paper_name.remove_suffix(printers_own.size());
    if (unused.paper) told.append(" on ").append(paper_name);
    if (unused.orientation) {
        told += *prints.orientation == static_cast<int32_t>(Orientation::landscape) ? " in landscape" : " in portrait";
    }
    msg_show(told + ".");
}

// The dialogs start on what prints, and the user who chooses otherwise hears that it is not used.
void tell_unused(const WhatPrints& prints, const rw_print_request_rec& chosen) {
    tell_unused(prints, {.paper = prints.paper && chosen.paper != *prints.paper,
                         .orientation = prints.orientation && chosen.orientation != *prints.orientation});
}

// The paper chosen serves the next runs that name none. The dialogs start on the paper of the page on show where it
// prints on its own: handed back as it was, it chooses nothing, and the runs keep the paper they had.
void take_paper(const rw_print_request_rec& request, const WhatPrints& prints) {
    if (request.paper.empty() || (prints.paper && request.paper == *prints.paper)) return;
    settings().paper_size = custom_paper;
    settings().custom_paper_size = request.paper;
}

void windows_dialog(bool setup) {
    rw_print_request_rec request = request_of(setup ? rw_print_flag::setup : 0x1);
    const WhatPrints prints = what_prints();
    if (prints.orientation) request.orientation = *prints.orientation;
    if (prints.paper) request.paper = *prints.paper;
    if (rw_call_gui(GuiOp::print_dialog, nullptr, &request) == 0) return;
    rw_print_settings_rec& print = settings();
    print.device_data = request.settings;
    print.print_to_file = (request.flags & rw_print_flag::to_file) != 0;
    print.orientation = request.orientation;
    tell_unused(prints, request);
    take_paper(request, prints);
    if (setup) return;
    print.use_range = (request.flags & rw_print_flag::all_pages) == 0;
    if (print.use_range) {
        print.from_page = request.from_page;
        print.to_page = request.to_page;
    }
    sm_ungetkey(APP2);
}

// ---- Opening and spooling a print job

void override_with(rw_page_spec& page, const rw_page_spec& report) {
    if (report.orientation != rw_unset) page.orientation = report.orientation;
    if (report.duplex != rw_unset) page.duplex = report.duplex;
    for (int i = 0; i < 6; ++i) {
        const auto which = static_cast<LayoutLength>(i);
        if (report.length(which) == rw_unset) continue;
        page.length(which) = report.length(which);
        page.set_unit(which, report.unit(which));
    }
}

// A print job, from its device's open until it is spooled.
struct PrintJob {
    std::optional<std::string> file;  // waits for the spool command; none when the job prints itself
    bool temporary = false;           // made for the job: removed once spooled
    bool cut_short = false;           // the report writer ended under it: nothing more is spooled or removed
};

// Innermost last: a printed run can print another before its own output closes, which is spooled first.
std::vector<PrintJob>& jobs_under_way() {
    static std::vector<PrintJob> jobs;
    return jobs;
}

bool has_spool_command(const rw_print_settings_rec& print) {
    return print.spool_command && !print.spool_command->empty();
}

// The spool file receives printed output only where it does not go through the pipe.
bool spool_file_in_use(const rw_print_settings_rec& print) { return print.spool_file && !print.pipe_output; }

// The name of the output file of a print to a file, asked in its screen; none when the user cancels it or names none.
std::optional<std::string> ask_output_name() {
    settings().output_path.reset();
    rw_browse_menu("rwviewfn");
    std::optional<std::string> path = std::exchange(settings().output_path, std::nullopt);
    if (!path || path->empty()) return std::nullopt;
    return path;
}

// The output file of a print to a file, asked in its screen; none when the user cancels it, or will not have it
// overwritten.
std::optional<std::string> ask_output_file() {
    std::optional<std::string> path = ask_output_name();
    if (!path || !rw_confirm_overwrite(*path)) return std::nullopt;
    return path;
}

rw_page_spec default_page(const rw_print_settings_rec& print) {
    rw_page_spec page;
    page.units = 0;
    page.page_width = default_paper_width;
    page.page_height = default_paper_height;
    page.set_unit(LayoutLength::page_width, LengthUnit::inches);
    page.set_unit(LayoutLength::page_height, LengthUnit::inches);
    rw_layout_parse(page, print.orientation, print.duplex, paper_text(print), text_of(print.left_margin),
                    text_of(print.right_margin), text_of(print.top_margin), text_of(print.bottom_margin));
    return page;
}

// The page that the settings give the next runs, in twips.
rw_page_spec set_up_page() {
    rw_page_spec page = default_page(settings());
    rw_layout_to_twips(page, rw_default_char_width, rw_default_line_height);
    return page;
}

bool same_margins(const rw_page_spec& one, const rw_page_spec& other) {
    return one.left == other.left && one.right == other.right && one.top == other.top && one.bottom == other.bottom;
}

// The page set-up opens on the settings rather than on what prints: what the user changed in it that a print does not
// use is told, as the print dialogs tell it. Over a document on show that is its paper, margins, duplex and
// orientation, where its pages are laid out otherwise (a page that leaves its duplex to the printer prints in the
// one chosen); with none, an orientation other than portrait.
void tell_unused_set_up(const rw_page_spec& before, const rw_page_spec& after) {
    const WhatPrints prints = what_prints();
    Unused unused;
    unused.orientation =
        after.orientation != before.orientation && prints.orientation && after.orientation != *prints.orientation;
    if (const rw_page_spec* page = prints.page_on_show ? rw_viewer_metafile_in_front()->page_layout() : nullptr) {
        unused.paper = paper_of(after) != paper_of(before) && prints.paper && paper_of(after) != *prints.paper;
        unused.margins = !same_margins(after, before) && !same_margins(after, *page);
        unused.duplex = after.duplex != before.duplex && after.duplex != rw_unset && page->duplex != rw_unset &&
                        after.duplex != page->duplex;
    }
    tell_unused(prints, unused);
}

// Opens the device of a job on the settings `print`, whose window-system defaults have been taken. A print to a file
// goes to `chosen_file` when it was named already, else the user is asked for it now.
rw_device_rec* open_print(int kind, rw_output_request& request, rw_print_settings_rec& print,
                          const std::optional<std::string>& chosen_file = std::nullopt) {
    print.output_path.reset();
    // Spooled as its output closes. A viewed run asked to print as well has a job with no file: its output is a
    // document, which stays as written, and no print file.
    const bool spooled = (kind == 1 || (kind == 0 && request.print == 1)) && request.printtofile != 1;
    // Room first, so that a device once open always has its job.
    std::vector<PrintJob>& jobs = jobs_under_way();
    if (spooled) jobs.reserve(jobs.size() + 1);
    PrintJob job;
    // A print file made for a job that does not start would never be spooled, nor removed, memory running out
    // before the device opens included.
    ScopeExit unused_file([&print, &job] {
        if (!job.temporary) return;
        rt_boundary([&print] { remove_file(*print.output_path); });
        print.output_path.reset();
    });
    if (kind == 2) {
        // The user who cancels the file, or will not have it overwritten, asked for nothing to be printed: as for an
        // output file that the user will not have overwritten, that is no failure.
        print.output_path = chosen_file ? chosen_file : ask_output_file();
        if (!print.output_path) {
            rw_output_raise(rw_error(ErrorClass::warning, ErrorContext::general, RwMessage::output_canceled));
            return nullptr;
        }
    } else if (kind == 1 && !print.windows_printing && (has_spool_command(print) || spool_file_in_use(print))) {
        // Output meant for the spool command's pipe reaches it as a file too, once the job ends: with neither file
        // nor spool of its own, the printing device could not open. That file is one of the job's own: the spool
        // file serves printing without the pipe. With neither a spool file nor a command, the output goes where the
        // device file sends it, and with nowhere to go the device cannot open and says so: a print file that
        // nothing would read would print nothing, as if it had printed.
        if (spool_file_in_use(print)) {
            print.output_path = print.spool_file;
        } else if (const char* temporary = sm_tmpnam()) {
            print.output_path = std::string(temporary);
            job.temporary = true;
        }
    } else if (kind == 0) {
        print.output_path = request.output;
    }
    if (kind == 1) job.file = print.output_path;
    request.driver = kind == 0 ? metafile_driver : print.output_driver;
    // A report without a page of its own is laid out on the paper it will be printed on, viewed first or not.
    rw_page_spec page = default_page(print);
    override_with(page, request.layout);
    page.descriptor = request.layout.descriptor;
    page.web = request.layout.web;
    request.layout = page;
    if (kind != 0) {
        request.output = text_of(print.output_path);
        // A spool command that takes its input from a pipe gets it when the job ends, like any other.
        request.spool.clear();
        if (print.device_file) request.device_file = *print.device_file;
        request.overwrite = 1;
        request.printer_settings = print.device_data;
    }
    rw_device_rec* device = rw_device_open(nullptr, request);
    if (!device) return nullptr;
    unused_file.dismiss();
    if (spooled) jobs.push_back(std::move(job));
    // A viewed run writes every page; the viewer shows those the invocation asks for.
    if (kind == 0) rw_viewer_limit_live({request.frompage, request.topage});
    return device;
}

int spool_print(const rw_print_settings_rec& print) {
    std::vector<PrintJob>& jobs = jobs_under_way();
    if (jobs.empty()) return 0;
    const PrintJob job = std::move(jobs.back());
    jobs.pop_back();
    // A run that goes on after the program's end closes its output once more: its job was left as the end found it.
    if (job.cut_short || print.windows_printing || !job.file) return 0;
    const std::string& path = *job.file;
    bool delivered = true;
    if (has_spool_command(print) && !path.empty()) {
        const std::optional<StatusMessage> saved = scr_status_text_get();
        sm_d_msg_line("Sending output...", status_attribute);
        sm_m_flush();
        delivered = rw_spool_deliver(*print.spool_command, path, false);
        scr_status_text_restore(saved);
    }
    if (!path.empty() && path != text_of(print.spool_file)) remove_file(path);
    return delivered ? 0 : 1;
}

// The innermost job, whose device closed before its output was set up, goes unspooled with a file made for it.
void drop_print() {
    std::vector<PrintJob>& jobs = jobs_under_way();
    if (jobs.empty()) return;
    const PrintJob job = std::move(jobs.back());
    jobs.pop_back();
    if (!job.cut_short && job.temporary && job.file) remove_file(*job.file);
}

rw_device_rec* print_open_slot(int kind, rw_output_request& request) {
    return rt_boundary(static_cast<rw_device_rec*>(nullptr), [&] {
        rw_print_settings_take_defaults();
        return open_print(kind, request, settings());
    });
}

int print_spool_slot(rw_device_rec*) {
    return rt_boundary(1, [&] { return spool_print(settings()); });
}

void print_drop_slot() {
    rt_boundary([] { drop_print(); });
}

// ---- The viewer's print command

// A print as the user asked for it: the settings in force then, with a copy of its own of the window system's
// printer settings, which later dialogs replace in the settings, and the output file of a print to a file. It may
// wait for a live run to write its document; it gives back its printer settings as it goes.
class PrintOrder {
public:
    PrintOrder() : settings_(rw_print_settings) {
        settings_.device_data = nullptr;
        if (!rw_print_settings.device_data) return;
        rw_print_request_rec copy;
        copy.flags = rw_print_flag::copy;
        copy.settings = rw_print_settings.device_data;
        rw_call_gui(GuiOp::print_dialog, nullptr, &copy);
        settings_.device_data = copy.settings;
    }
    ~PrintOrder() {
        if (!settings_.device_data) return;
        rw_print_request_rec release;
        release.flags = rw_print_flag::release;
        release.settings = settings_.device_data;
        rw_call_gui(GuiOp::print_dialog, nullptr, &release);
    }
    PrintOrder(const PrintOrder&) = delete;
    PrintOrder& operator=(const PrintOrder&) = delete;

    rw_print_settings_rec& settings() { return settings_; }
    std::optional<std::string> output_file;

private:
    rw_print_settings_rec settings_;
};

void make_print(PrintOrder& order, ReplayProgress progress) {
    rw_metafile_reader* metafile = rw_viewer_metafile();
    if (!metafile) return;
    // Done while a run is in progress (in its last notice, or from a key read between its pages): the print's errors
    // are its own, and the user who asked the run to show its warnings hears of the print's too.
    const rw_error_scope own_errors(ScopeThreshold::kept);
    rw_print_settings_rec& print = order.settings();
    rw_output_request request;
    if (progress == ReplayProgress::none) request.nocancel = 1;
    rw_device_rec* device = open_print(print.print_to_file ? 2 : 1, request, print, order.output_file);
    bool done = false;
    if (device) {
        if (rw_gui_hook && display_hook) {
            for (screen_rec* screen : win_open_screens()) send_notice(charts_dirty, 0, screen);
        }
        const int first = print.use_range ? print.from_page : 1;
        const int last = print.use_range ? print.to_page : -1;
        rw_device_replay(device, *metafile, first, last);
        bool failed = false;
        rw_device_close(device, &failed);
        const bool delivered = print.print_to_file || spool_print(print) == 0;
        done = !failed && delivered && !rw_error_stopped();
    }
    rw_error_flush();
    // Once the job has gone, the user is told so: the printer may be far away, or slow to start.
    if (done) {
        rw_viewer_show_done(print.print_to_file ? "Printed to the file" : "Sent to the printer");
    } else {
        rw_viewer_show_page_status();
    }
}

void print_document() {
    if (!rw_viewer_metafile()) return;
    rw_print_settings_take_defaults();
    auto order = std::make_shared<PrintOrder>();
    // The output file is named as the print is asked for, while the user is at it.
    if (order->settings().print_to_file) {
        order->output_file = ask_output_name();
        // A screen left without a name asks for nothing, as a save's file box left does.
        if (!order->output_file || !rw_output_file_accepted(*order->output_file)) return rw_viewer_show_page_status();
    }
    // Asked while a live run still writes the document, the print is of all of it, once the run has written it, as it
    // was chosen.
    if (rw_viewer_when_complete([order](ReplayProgress progress) { make_print(*order, progress); })) return;
    make_print(*order, ReplayProgress::shown);
}

// ---- The character-mode dialogs' screen functions

int rw_print_dialog_entry(char*, int flags) {
    if (flags & K_EXPOSE) return 0;
    rw_print_settings_rec& print = settings();
    sm_n_putfield("driver", print.driver.value_or(rw_plain_text_printer).c_str());
    print.to_page = std::max(print.from_page, print.to_page);
    if (print.from_page > 0) sm_n_putfield("frompage", std::to_string(print.from_page).c_str());
    if (print.to_page > 0) sm_n_putfield("topage", std::to_string(print.to_page).c_str());
    select("printtofile", 1, print.print_to_file);
    sm_select("range", print.use_range ? 2 : 1);
    sm_n_fval("frompage");
    sm_n_fval("topage");
    return 0;
}

int rw_printer_setup_entry(char*, int flags) {
    if (flags & K_EXPOSE) return 0;
    rw_print_settings_rec& print = settings();
    // Output always goes through a file here, whatever the settings file asked.
    print.pipe_output = 0;
    sm_deselect("usepipe", 1);
    sm_prop_set_int(sm_prop_id("usepipe"), PR_HIDDEN, 1);
    sm_n_putfield("driver", print.driver.value_or(rw_plain_text_printer).c_str());
    put("device", print.device_file);
    put("spoolfile", print.spool_file);
    if (print.spool_command) put("spoolcmd", print.spool_command);
    select("usepipe", 1, print.pipe_output != 0);
    select("saveonexit", 1, print.save_on_exit != 0);
    sm_s_val();
    return 0;
}

int rw_page_setup_entry(char*, int flags) {
    if (flags & K_EXPOSE) return 0;
    rw_print_settings_take_defaults();
    rw_print_settings_rec& print = settings();
    if (print.paper_size)
        sm_n_putfield("paper_sizes", print.paper_size->c_str());
    else
        print.paper_size = field("paper_sizes");
    put("custom_size", print.custom_paper_size ? print.custom_paper_size : print.paper_size);
    sm_select("GOrient", print.orientation == 1 ? 2 : 1);
    sm_select("GDuplex", print.duplex >= 1 && print.duplex <= 3 ? print.duplex + 1 : 1);
    put("lm", print.left_margin);
    put("rm", print.right_margin);
    put("tm", print.top_margin);
    put("bm", print.bottom_margin);
    sm_s_val();
    return 0;
}

}  // namespace

std::optional<std::string> rw_print_ask_output_name() { return ask_output_name(); }

bool rw_output_file_accepted(const std::string& path) {
    if (rw_confirm_overwrite(path)) return true;
    // The user who asked a run under way to show its warnings hears of this one too, though its errors are its own.
    const rw_error_scope own_errors(ScopeThreshold::kept);
    rw_output_raise(rw_error(ErrorClass::warning, ErrorContext::general, RwMessage::output_canceled), ErrorSlot::file,
                    path);
    rw_error_flush();
    return false;
}

void rw_output_cancel_quietly() {
    const int threshold = rw_error_set_threshold(1);
    rw_output_raise(rw_error(ErrorClass::warning, ErrorContext::general, RwMessage::output_canceled));
    rw_error_set_threshold(threshold);
}

rw_page_spec rw_print_default_page() {
    rw_print_settings_take_defaults();
    return default_page(settings());
}

bool rw_print_windows_mode(bool ask) {
    if (ask && rw_gui_hook) settings().windows_printing = send_notice(PX_EV_FORWARD_C17) == windows_display;
    return settings().windows_printing;
}

int rw_play_to_driver(std::string_view metafile, std::string_view driver, std::string_view output, int first, int last,
                      ReplayProgress progress) {
    // A live run may still be writing the document: its errors are its own.
    const rw_error_scope own_errors;
    std::unique_ptr<rw_metafile_reader> reader = rw_metafile_reader::open(metafile);
    int result = -1;
    rw_output_request request{.driver = std::string(driver),
                              .output = std::string(output),
                              .overwrite = 1,
                              .nocancel = progress == ReplayProgress::none ? 1 : -1};
    if (!reader) {
        rw_output_raise(rw_error(ErrorContext::file, RwMessage::cannot_open_input), ErrorSlot::file, metafile);
    } else if (rw_device_rec* device = rw_device_open(nullptr, request)) {
        const int played = rw_device_replay(device, *reader, first, last);
        bool failed = false;
        rw_device_close(device, &failed);
        result = played == 0 && !failed && !rw_error_stopped() ? 0 : -1;
    }
    rw_error_flush();
    return result;
}

void rw_print_commands_shutdown() {
    // The program ends under a printing run: its file is not complete and is never spooled. A file made for the job
    // goes; a spool file the user named stays as it was.
    for (PrintJob& job : jobs_under_way()) {
        if (job.cut_short) continue;
        if (job.temporary && job.file) remove_file(*job.file);
        job.cut_short = true;
    }
}

void rw_print_commands_start() {
    rw_print_open = print_open_slot;
    rw_print_spool = print_spool_slot;
    rw_print_drop = print_drop_slot;
    install_kpl_functions({
        KPL_FUNCTION(sm_rw_view_printer_dialog, "(s)"),
        KPL_FUNCTION(sm_rw_view_print, "()"),
        KPL_FUNCTION(sm_rw_view_printer_getoutput, "()"),
        KPL_FUNCTION(sm_rw_view_printer_ok, "()"),
        KPL_FUNCTION(sm_rw_view_printer_setup_ok, "()"),
        KPL_FUNCTION(sm_rw_view_page_setup, "()"),
        KPL_FUNCTION(sm_rw_view_page_setup_ok, "()"),
    });
    install_functions(HookKind::screen, {
                                            hook_row("sm_rw_view_printer_entry", rw_print_dialog_entry),
                                            hook_row("sm_rw_view_printer_setup_entry", rw_printer_setup_entry),
                                            hook_row("sm_rw_view_page_setup_entry", rw_page_setup_entry),
                                        });
}

}  // namespace kov

using namespace kov;

int sm_rw_view_printer_dialog(const char* which) try {
    const bool setup = which && std::string_view(which) == "setup";
    // What a save said on the status line is over once the user turns to printing.
    rw_viewer_show_page_status();
    if (settings().windows_printing)
        windows_dialog(setup);
    else
        rw_browse_menu(setup ? "rwviewps" : "rwviewpd");
    return 0;
}
KOV_BOUNDARY(0)

int sm_rw_view_print(void) try {
    print_document();
    return 0;
}
KOV_BOUNDARY(0)

int sm_rw_view_printer_getoutput(void) try {
    settings().output_path = field("output");
    sm_ungetkey(CLWIN);
    return 0;
}
KOV_BOUNDARY(0)

int sm_rw_view_printer_ok(void) try {
    rw_print_settings_rec& print = settings();
    print.driver = field("driver");
    set_output_driver();
    print.from_page = sm_n_intval("frompage");
    print.to_page = sm_n_intval("topage");
    print.print_to_file = sm_isselected("printtofile", 1) == 1;
    print.use_range = sm_isselected("range", 2) == 1;
    // The dialog closes first; the print key then reaches the viewer, below it.
    sm_ungetkey(APP2);
    sm_ungetkey(CLWIN);
    return 0;
}
KOV_BOUNDARY(0)

int sm_rw_view_printer_setup_ok(void) try {
    rw_print_settings_rec& print = settings();
    print.driver = field("driver");
    print.device_file = field("device");
    print.spool_file = field("spoolfile");
    print.spool_command = field("spoolcmd");
    print.pipe_output = sm_isselected("usepipe", 1) == 1 ? 1 : 0;
    print.save_on_exit = sm_isselected("saveonexit", 1) == 1 ? 1 : 0;
    set_output_driver();
    sm_ungetkey(CLWIN);
    return 0;
}
KOV_BOUNDARY(0)

int sm_rw_view_page_setup(void) try {
    // The window system's hook has no page dialog of its own.
    if (settings().windows_printing && rw_call_gui(GuiOp::page_setup) != 0) return 0;
    rw_print_settings_take_defaults();
    const rw_page_spec before = set_up_page();
    rw_browse_menu("rwviewpl");
    tell_unused_set_up(before, set_up_page());
    return 0;
}
KOV_BOUNDARY(0)

int sm_rw_view_page_setup_ok(void) try {
    if (sm_s_val() != 0) return page_invalid;
    rw_print_settings_rec& print = settings();
    print.paper_size = field("paper_sizes");
    print.custom_paper_size =
        print.paper_size && *print.paper_size == custom_paper ? field("custom_size") : std::nullopt;
    print.left_margin = field("lm");
    print.right_margin = field("rm");
    print.top_margin = field("tm");
    print.bottom_margin = field("bm");
    print.orientation = sm_isselected("GOrient", 1) == 1 ? 0 : 1;
    print.duplex = -1;
    for (int occurrence = 2; occurrence <= 4; ++occurrence)
        if (sm_isselected("GDuplex", occurrence) == 1) print.duplex = occurrence - 1;
    sm_ungetkey(CLWIN);
    return 0;
}
KOV_BOUNDARY(0)
