#include "rw/viewer/report_menu.h"

#include <algorithm>

#include <kov/cursor.h>
#include <kov/dialogs.h>
#include <kov/events.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/menus.h>
#include <kov/messages.h>
#include <kov/properties.h>
#include <kov/report.h>
#include <kov/screens.h>
#include <kov/status_line.h>
#include <kov/system.h>

#include "fields/put.h"
#include "kpl/functions/registry.h"
#include "kpl/functions/rows.h"
#include "menus/menu/manager.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/files.h"
#include "runtime/quoted_word.h"
#include "rw/errors/errors.h"
#include "rw/screens/report_screen.h"
#include "rw/structure/node.h"
#include "rw/viewer/viewer.h"
#include "rw/viewer/viewer_functions.h"
#include "screen/dialogs/file_box.h"
#include "screen/dialogue/control_strings.h"
#include "screen/dialogue/dialogue_loop.h"
#include "screen/messages/status_line.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr const char* report_menu_script = "rwedmenu";
constexpr const char* system_menu_bar = "sm_main_menu";
constexpr const char* report_item = "rwmenu";
constexpr const char* report_submenu = "smrwapp";
constexpr const char* main_report = "(main)";
constexpr const char* report_dropdown = "smrwrpt@brwbin";
constexpr size_t max_arguments = 50;
constexpr int status_attribute = 7;
constexpr const char* generating_text = "Generating report, please wait...";
rw_browse_state kept;
// The windows that rw_windows_hide hid, to be shown again.
std::vector<ScreenHandle> hidden_windows;

std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// A typed file or report name as the invocation's first word carries it whole: in single quotes, each double or
// single quote behind a backslash, and the backslashes in front of a quote, a colon or the closing quote doubled. Any
// other backslash stays as typed, so a path reads as it would unquoted.
std::string enclosed_name(std::string_view name) {
    return quoted_word(name, {.quote = '\'', .escaped = "\"", .escapable = "`:"});
}

std::string unescaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

std::string field_text(const char* name) {
    const char* text = sm_n_fptr(name);
    return text ? text : "";
}

// The names of a report file's reports, or none when it holds no report.
std::vector<std::string> reports_of(const std::string& file) {
    std::vector<std::string> names;
    const rw_handle handle = rw_report_screen_load(file, rw_load_flag::without_tm, {});
    if (handle == 0) return names;
    if (const rw_report_screen_rec* record = rw_report_screen_get(handle)) {
        for (const rw_node_rec* node = record->root; node; node = node->next.get())
            if (node->type == NodeType::report && !node->name.empty()) names.push_back(node->name);
    }
    rw_report_screen_free(handle);
    return names;
}

// The dialog may be worked from a report's KPL while that run goes on: the errors of its own steps (loading a file for
// its list of reports, refusing a name) are kept apart from the run's, which comes back whole, its stop included.
void fill_dropdown() {
    const rw_error_scope own_errors;
    const int dropdown = sm_prop_id(report_dropdown);
    sm_prop_set_int(dropdown, PR_DROP_DOWN_SOURCE, 1);
    sm_prop_set_int(dropdown, PR_DROP_DOWN_SOURCE, 0);
    sm_prop_set_m_str(dropdown, PR_DROP_DOWN_DATA, 1, main_report);
    sm_n_putfield("smrwrpt", main_report);
    const std::string file = field_text("smrwfile");
    if (!file.empty()) {
        int occurrence = 1;
        for (const std::string& name : reports_of(file))
            sm_prop_set_m_str(dropdown, PR_DROP_DOWN_DATA, ++occurrence, name.c_str());
        sm_prop_set_int(dropdown, PR_ACTIVE, occurrence > 1 ? 1 : 0);
        sm_prop_set_int(sm_prop_id("smrwrun"), PR_ACTIVE, 1);
        sm_n_gofield("smrwrun");
    }
}

void keep_fields() {
    kept.no_warnings = sm_isselected("nowarnings", 1) == 1;
    kept.send = sm_n_intval("sendgrp");
    kept.file = field_text("smrwfile");
    kept.report = field_text("smrwrpt");
}

int brwbin_entry(char*, int flags) {
    if (flags & K_EXPOSE) return 0;
    if (kept.no_warnings)
        sm_select("nowarnings", 1);
    else
        sm_deselect("nowarnings", 1);
    sm_n_putfield("sendgrp", std::to_string(kept.send).c_str());
    if (!kept.file.empty()) sm_n_putfield("smrwfile", kept.file.c_str());
    fill_dropdown();
    if (!kept.report.empty()) sm_n_putfield("smrwrpt", kept.report.c_str());
    sm_prop_set_int(sm_prop_id("printer_setup"), PR_ACTIVE, kept.send != 1 ? 1 : 0);
    return 0;
}

// The invocation cuts a report name at a blank: such a name is refused rather than run as another report.
void refuse_report_name(const rw_browse_state& state) {
    const rw_error_scope own_errors;
    rw_error_arg_text(ErrorSlot::report_file, state.file);
    rw_error_arg_text(ErrorSlot::extra, state.report);
    rw_error_raise(rw_error(ErrorContext::general, RwMessage::report_not_found));
}

int start_report() {
    const std::optional<std::string> invocation = rw_browse_invocation(kept);
    if (!invocation) {
        refuse_report_name(kept);
        return -1;
    }
    if (app_close_state()) return 0;
    const std::optional<StatusMessage> saved = scr_status_text_get();
    sm_d_msg_line(generating_text, status_attribute);
    sm_m_flush();
    const int result = sm_rw_runreport(invocation->c_str());
    // What the run put on the status line (its error, the viewer's page) stays for the user to read.
    const std::optional<StatusMessage> now = scr_status_text_get();
    if (!now || now->text.empty() || now->text == generating_text) scr_status_text_restore(saved);
    // A viewer that opened meanwhile found the note: closed, it gives back what the line held before.
    rw_viewer_restore_behind(generating_text, saved);
    return result;
}

}  // namespace

rw_browse_state& rw_browse_kept() { return kept; }

std::optional<std::string> rw_browse_invocation(rw_browse_state& state) {
    const bool names_report = !state.report.empty() && state.report != main_report;
    if (names_report && state.report.find_first_of(" \t") != std::string::npos) return std::nullopt;
    std::string text = "\"" + enclosed_name(state.file);
    if (names_report) text += "!" + enclosed_name(state.report);
    if (!state.args.empty()) {
        text += "(";
        for (size_t i = 0; i < state.args.size(); ++i) text += (i ? "," : "") + state.args[i];
        text += ")";
    }
    text += "\"";
    if (state.no_warnings) text += " nowarnings";
    if (state.send == 2) {
        text += " print";
    } else if (state.send == 3) {
        text += " printtofile";
    } else {
        state.send = 1;
        text += " view";
    }
    return text;
}

void rw_windows_hide(bool hide) {
    for (screen_rec* screen : win_open_screens()) {
        const bool hidden_here = std::ranges::find(hidden_windows, screen->handle) != hidden_windows.end();
        const int id = obj_id_of(*screen);
        if (hide) {
            // Zoom windows belong to the field below them.
            if (screen->name == rw_viewer_screen || screen->has(ScreenFlag::zoom_window) || hidden_here) continue;
            hidden_windows.push_back(screen->handle);
            sm_prop_set_int(id, PR_HIDDEN, 1);
        } else if (hidden_here) {
            sm_prop_set_int(id, PR_HIDDEN, 0);
        }
    }
    if (!hide) hidden_windows.clear();
}

namespace {

// A window that has just opened runs its AUTO control string once, as in the dialogue loop: the arguments window
// fills itself so.
void greet_opened_window() {
    if (!current_screen || !current_screen->has(ScreenFlag::just_entered)) return;
    current_screen->flags.clear(ScreenFlag::just_entered);
    if (std::optional<std::string> control = app_lookup_ctrl(AUTO); control && !control->empty())
        app_run_key_control_string(AUTO, *control);
}

}  // namespace

int rw_modal_loop() {
    if (!current_screen) return 0;
    const int windows = sm_wcount();
    const std::string name = current_screen->name;
    int key = 0;
    while (sm_wcount() >= windows && key != CLAPP) {
        greet_opened_window();
        if (!current_screen) break;
        key = sm_input(IN_AUTO);
        if (std::optional<std::string> control = app_lookup_ctrl(key); control && !control->empty())
            app_run_key_control_string(key, *control);
        const std::vector<screen_rec*> open = win_open_screens();
        if (std::none_of(open.begin(), open.end(), [&](const screen_rec* screen) { return screen->name == name; }))
            break;
        if (sm_wcount() >= windows && (key == EXIT || key == CLWIN || key == CLAPP)) sm_close_screen();
    }
    return key;
}

int rw_browse_menu(std::string_view name) {
    if (name == "viewer") {
        rw_windows_hide(true);
        // Asked while a run goes on, the viewer comes up once the run has ended, with no loop of its own here.
        const bool shown = rw_viewer_show_document("", 0) == 0;
        if (shown && current_screen && current_screen->name == rw_viewer_screen) rw_modal_loop();
        rw_windows_hide(false);
        return 0;
    }
    const int opened = sm_r_at_cur(std::string(name).c_str());
    if (opened != -1) rw_modal_loop();
    return opened;
}

void rw_report_menu_start() {
    kept = {};
    sm_mnscript_load(MNL_APPLIC, report_menu_script);
    const int items = sm_menu_get_int(MNL_APPLIC, system_menu_script, system_menu_bar, MN_NUM_ITEMS);
    if (items > 0 &&
        sm_mnitem_create(MNL_APPLIC, system_menu_script, system_menu_bar, items - 1, MI_SUBMENU, report_item) == 0) {
        sm_n_mnitem_change(MNL_APPLIC, system_menu_script, system_menu_bar, report_item, MNI_SUBMENU, 0,
                           report_submenu);
        sm_n_mnitem_change(MNL_APPLIC, system_menu_script, system_menu_bar, report_item, MNI_LABEL, 0, "Report");
        sm_n_mnitem_change(MNL_APPLIC, system_menu_script, system_menu_bar, report_item, MNI_ACTIVE, 1, nullptr);
        sm_n_mnitem_change(MNL_APPLIC, system_menu_script, system_menu_bar, report_item, MNI_MNEMONIC, 0, nullptr);
    }
    install_kpl_functions({
        KPL_FUNCTION(sm_rw_browse_menu, "(s)"),
        KPL_FUNCTION(sm_rw_browse_filebox, "(s,s)"),
        KPL_FUNCTION(sm_rw_browse_run, "()"),
        KPL_FUNCTION(sm_rw_browse_start, "(i)"),
        KPL_FUNCTION(sm_rw_browse_dropdown, "()"),
        KPL_FUNCTION(sm_rw_browse_args_restore, "()"),
        KPL_FUNCTION(sm_rw_browse_args_save, "()"),
    });
    install_functions(HookKind::screen, {hook_row("sm_rw_brwbin_entry", brwbin_entry)});
}

void rw_report_menu_shutdown() {
    sm_mnscript_unload(MNL_APPLIC, report_menu_script);
    kept = {};
}

}  // namespace kov

using namespace kov;

int sm_rw_browse_menu(const char* name) try { return rw_browse_menu(name ? name : ""); }
KOV_BOUNDARY(-1)

int sm_rw_browse_filebox(const char* pattern, const char* title) try {
    std::optional<FileBoxChoice> chosen = fbx_choose(".", pattern ? pattern : "*", title ? title : "", FB_OPEN);
    if (chosen && !chosen->name.empty()) {
        std::string name = std::move(chosen->name);
        if (name.find_first_of("/\\") == std::string::npos) {
            if (const std::optional<std::string> directory = rt_getcwd_alloc()) name = *directory + "/" + name;
        }
        // Cut short, the name would be another file's.
        if (const std::optional<reference_rec> file = ref_resolve("smrwfile")) {
            if (fld_ref_fits(*file, name))
                fld_put_ref(*file, name);
            else
                sm_femsg(SM_NOFILE, nullptr);
        }
    }
    fill_dropdown();
    return 0;
}
KOV_BOUNDARY(-1)

int sm_rw_browse_run(void) try {
    keep_fields();
    sm_close_screen();
    return start_report();
}
KOV_BOUNDARY(-1)

int sm_rw_browse_start(int) try { return start_report(); }
KOV_BOUNDARY(-1)

int sm_rw_browse_dropdown(void) try {
    fill_dropdown();
    return 0;
}
KOV_BOUNDARY(-1)

int sm_rw_browse_args_restore(void) try {
    for (size_t i = 0; i < kept.args.size(); ++i)
        sm_i_putfield("args", static_cast<int>(i + 1), unescaped(kept.args[i]).c_str());
    return 0;
}
KOV_BOUNDARY(-1)

int sm_rw_browse_args_save(void) try {
    kept.args.clear();
    const int count = std::min<int>(sm_prop_get_int(sm_prop_id("args"), PR_NUM_OCCURRENCES), max_arguments);
    for (int occurrence = 1; occurrence <= count; ++occurrence) {
        const char* text = sm_i_fptr("args", occurrence);
        kept.args.push_back(escaped(text ? text : ""));
    }
    sm_close_screen();
    return 0;
}
KOV_BOUNDARY(-1)
