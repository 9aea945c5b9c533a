#include "screen/dialogue/dialogue_loop.h"

#include <utility>

#include <kov/cursor.h>
#include <kov/dialogs.h>
#include <kov/fields.h>
#include <kov/messages.h>
#include <kov/screens.h>

#include "kpl/run/application_code.h"
#include "kpl/trace/trace_hook.h"
#include "menus/menu/manager.h"
#include "objects/options.h"
#include "runtime/boundary.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/dialogue/control_strings.h"
#include "screen/dialogue/form_stack.h"
#include "screen/dialogue/open_text.h"
#include "screen/help/help.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_reader.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

constexpr const char* option_menu_script = "smoptmen";

// A nested loop runs while the current screen's handle is at least this; nothing at the top level.
std::optional<ScreenHandle> loop_level;
int pending_key = 0;
bool closing = false;

ScreenHandle level_above_current_screen() { return current_screen ? current_screen->handle + 1 : 0; }

bool nested_loop_is_over() { return loop_level && (!current_screen || current_screen->handle < *loop_level); }

// The screen's owner; a screen that has none becomes its own.
ScreenHandle ensure_owner(screen_rec& screen) {
    if (screen.owner_handle == no_screen_handle) {
        screen.owner_handle = screen.handle;
        if (screen.has(ScreenFlag::base_form) && !form_stack().empty())
            form_stack().back().group_handle = screen.handle;
    }
    return screen.owner_handle;
}

bool run_bound_command(int key) {
    const std::optional<std::string> command = app_lookup_ctrl(key);
    if (command) app_run_key_control_string(key, *command);
    return command.has_value();
}

// True when the screen's AUTO control string ran.
bool greet_entered_screen(screen_rec& screen, ScreenHandle& last_base_form) {
    screen.flags.clear(ScreenFlag::just_entered);
    if (screen.has(ScreenFlag::base_form) && std::exchange(last_base_form, screen.handle) != screen.handle) {
        formstack_push(screen.name);
    }
    if (!app_lookup_ctrl(AUTO)) return false;
    const ScopedValue owner(app_owner_context, ensure_owner(screen));
    return run_bound_command(AUTO);
}

// In menu mode a character chooses an item, whose control string stands in the field after it.
std::optional<std::string> command_of_input(int key) {
    if (!key_is_character(key)) return app_lookup_ctrl(key);
    const element_rec* item = current_screen->current_element;
    if (!item || item->field->widget_kind != WidgetKind::plain || !current_screen->has(ScreenFlag::menu_mode)) {
        return std::nullopt;
    }
    const char* command = sm_fptr(item->field_number + 1);
    return command ? std::optional<std::string>(command) : std::nullopt;
}

// Nothing when the key's control string has been run already.
std::optional<int> read_input() {
    const bool keep_submenus = option(IN_SUBMENU) != 0;
    const int key = [] {
        // The command is looked up on the submenu, so that must still be open.
        const ScopedValue submenus_stay(options[IN_SUBMENU], 1);
        const DialogueWait waiting;
        return sm_input(IN_AUTO);
    }();
    if (!current_screen) return key;

    const std::optional<std::string> command = command_of_input(key);
    if (!keep_submenus) sm_submenu_close();
    if (!command) return key;
    app_run_key_control_string(key, *command);
    return std::nullopt;
}

std::optional<int> next_key() {
    if (sm_isabort(abort_query) == abort_pending) return ABORT;
    if (pending_key != 0) return std::exchange(pending_key, 0);
    return read_input();
}

void act_on_key(int key) {
    if (key != CLWIN && run_bound_command(key)) return;
    if (key == CLAPP) km_appclose();
    if (key == EXIT || key == CLWIN) km_exit();
}

void end_application() {
    closing = true;
    form_stack().clear();
    if (loop_level) {
        // Every loop around this one must end too, and its caller may be waiting for input.
        pending_key = close_application_key;
        sm_ungetkey(close_application_key);
    } else {
        pending_key = 0;
        key_discard_typeahead();
    }
}

// `key` is 0 for a control string that code runs for no key.
void run_nested(int key, std::string_view control_string) {
    const ScopedValue level(loop_level, level_above_current_screen());
    const HelpSuspension help_set_aside;
    app_run_key_control_string(key, control_string);
    app_top_loop();
}

}  // namespace

void app_top_loop() {
    ScreenHandle last_base_form = no_screen_handle;
    while (!nested_loop_is_over()) {
        const bool just_entered = current_screen && current_screen->has(ScreenFlag::just_entered);
        if (just_entered && greet_entered_screen(*current_screen, last_base_form)) continue;

        const std::optional<int> key = next_key();
        if (key == ABORT || key == close_application_key) return end_application();
        if (key) act_on_key(*key);
    }
}

void app_top_start(std::string_view first_screen) {
    const std::string name(first_screen);
    closing = false;
    sm_mnscript_load(MNL_APPLIC, option_menu_script);
    if (display_hook) sm_n_mnitem_delete(MNL_APPLIC, option_menu_script, "sm_options_menu", "sm_opt_sys");
    call_report_hook(ReportEvent::dialogue_started);
    sm_menu_install(MNS_SYSTEM, MNL_APPLIC, system_menu_script, system_main_menu);
    trace_event(TraceClass::top_level, 0, name.c_str());
    if (!name.empty()) sm_jform(name.c_str());
}

void app_run_ctrl_nested(std::string_view control_string) { run_nested(0, control_string); }

bool app_run_key_ctrl_nested(int key) {
    const std::optional<std::string> command = app_lookup_ctrl(key);
    if (command) run_nested(key, *command);
    return command.has_value();
}

int app_open_window_nested(std::string_view open_text) {
    const int result = win_open_from_text(open_text, OpenAs::window);
    if (result != 0 || !current_screen || !app_lookup_ctrl(AUTO)) return result;
    const ScopedValue owner(app_owner_context, ensure_owner(*current_screen));
    app_run_key_ctrl_nested(AUTO);
    return result;
}

bool app_loop_is_nested() { return loop_level.has_value(); }

void app_end_nested_loop() {
    if (loop_level) loop_level = level_above_current_screen();
}

int app_pending_key() { return pending_key; }

void app_set_pending_key(int key) {
    if (pending_key != close_application_key || key == 0) pending_key = key;
}

bool app_close_state() { return closing; }

void app_reset_dialogue() {
    loop_level.reset();
    pending_key = 0;
    closing = false;
    app_owner_context = no_screen_handle;
    form_stack().clear();
}

void km_appclose() {
    const std::string question(text_view(sm_msgfind(KM_CONFIRM_EXIT)));
    closing =
        question.empty() || sm_message_box(question.c_str(), "", SM_MB_YESNO | SM_MB_ICONQUESTION, nullptr) == SM_IDYES;
    pending_key = closing ? close_application_key : 0;
}

}  // namespace kov

int sm_jtop(const char* first_screen) try {
    kov::app_top_start(kov::text_view(first_screen));
    kov::app_top_loop();
    return 0;
}
KOV_BOUNDARY(-1)
