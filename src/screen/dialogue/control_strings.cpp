#include "screen/dialogue/control_strings.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <kov/dialogs.h>
#include <kov/kpl.h>
#include <kov/messages.h>

#include "fields/colon_expansion.h"
#include "kpl/functions/dispatcher.h"
#include "kpl/run/application_code.h"
#include "kpl/trace/trace_hook.h"
#include "menus/menu/manager.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/bytes.h"
#include "runtime/file_name.h"
#include "runtime/memory.h"
#include "runtime/setup/setup.h"
#include "runtime/setup/startup.h"
#include "runtime/text.h"
#include "screen/dialogue/action_list.h"
#include "screen/dialogue/dialogue_loop.h"
#include "screen/dialogue/form_stack.h"
#include "screen/display/marks.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_reader.h"

namespace kov {
namespace {

constexpr size_t longest_control_string = 255;
constexpr size_t longest_binding = 254;  // the command and the label, each with its terminator
constexpr int binding_failed = -5;
constexpr std::string_view screen_name_field = "kov_name";

using Bindings = std::vector<control_string_rec>;

Bindings& application_bindings() { return immortal<Bindings>(); }

const char* find_command(const Bindings& bindings, int key) {
    const auto binding = std::ranges::find(bindings, key, &control_string_rec::key);
    return binding == bindings.end() ? nullptr : binding->command.c_str();
}

int ctrl_table_put(Bindings& bindings, int key, std::string_view command, std::string_view label) {
    const auto stored_size = [](std::string_view text) { return text.empty() ? 0 : text.size() + 1; };
    if (stored_size(command) + stored_size(label) > longest_binding) {
        sm_fqui_msg(SM_MALLOC, nullptr);
        return binding_failed;
    }

    control_string_rec binding{key, std::nullopt, std::string(command)};
    if (!label.empty()) binding.label = label;
    const auto bound = std::ranges::find(bindings, key, &control_string_rec::key);
    if (bound == bindings.end()) {
        if (!command.empty()) bindings.push_back(std::move(binding));
    } else if (command.empty()) {
        bindings.erase(bound);
    } else {
        *bound = std::move(binding);
    }
    return 0;
}

// "PF2 = ^function"; false when it does not have that form.
bool bind_from_setup(std::string_view entry) {
    const size_t equals = entry.find('=', 1);
    if (equals == std::string_view::npos) return false;
    std::string_view name = trim(entry.substr(0, equals));
    const std::optional<int> key = key_parse_with_modifiers(name);
    return key && name.empty() && ctrl_table_put(application_bindings(), *key, trim(entry.substr(equals + 1)), {}) == 0;
}

// Calls the function of a control string after its '^'; the control string that its result selects, if any.
std::optional<std::string> call_control_function(std::string_view text) {
    text = rt_skip_blanks(text);
    const std::string_view actions = text.starts_with('(') ? ctrl_scan_action_list(text) : std::string_view();
    text = rt_skip_blanks(text);
    const int result = text.empty() ? 0 : run_hook(text, HookCall::control());

    if (const auto action = ctrl_select_result_action(actions, result)) return std::string(*action);
    if (result > 0) app_set_pending_key(result);
    return std::nullopt;
}

// The text with its colon references expanded, or as it is when they cannot be.
std::string expanded(std::string_view text) {
    std::optional<std::string> expansion;
    ref_colon_expand(expansion, text);
    return expansion.value_or(std::string(text));
}

std::optional<std::string> run_one_control_string(std::string_view text) {
    text = rt_skip_blanks(text);
    if (text.empty()) return std::nullopt;

    formstack_save_base_state();
    switch (text.front()) {
        case '^': return call_control_function(text.substr(1));
        case '!': sm_shell(expanded(text.substr(1)).c_str(), 1); break;
        case '&': sm_jwindow(expanded(text).c_str()); break;
        default: sm_jform(std::string(text).c_str()); break;
    }
    return std::nullopt;
}

std::string shown_screen_name(const screen_rec& screen, ElementBits edits) {
    std::string name(base_name(screen.name));
    const std::string with_dot = with_default_extension("_", string_option(SO_FEXTENSION)).substr(1);
    if (name.size() > with_dot.size() && rt_name_compare(name.substr(name.size() - with_dot.size()), with_dot) == 0) {
        name.resize(name.size() - with_dot.size());
    }
    if (edits.has(ElementBit::upper_case)) return to_upper(name);
    return edits.has(ElementBit::lower_case) ? to_lower(name) : name;
}

}  // namespace

void app_init_ctrl_table() {
    Bindings& bindings = application_bindings();
    bindings.clear();
    if (!menu_manager_active) {  // otherwise the system menu offers these
        bindings = {{SPF1, "&Top Form", "^km_gotop"},
                    {SPF2, "System &Command", "^km_system"},
                    {SPF3, "&Goto Form", "^km_goform"},
                    {SPF9, "&Resize window", "^km_winsize"}};
    }
    for (const std::string& entry : cfg_setup_values(setup_variable::control_strings)) {
        if (!bind_from_setup(entry)) rt_fatal_startup_error(setup_bad_value, setup_variable::control_strings);
    }
}

void app_run_control_string(std::string_view text) { app_run_key_control_string(0, text); }

void app_run_key_control_string(int key, std::string_view text) {
    const ApplicationCodeRuns running;
    const KeyInAction acting(key);
    std::optional<std::string> next(text.substr(0, longest_control_string));
    trace(ControlStringTrace::start, next->c_str());
    while (next) next = run_one_control_string(*next);
    trace(ControlStringTrace::end);
}

std::optional<std::string> app_lookup_ctrl(int key) {
    const char* command = sm_getjctrl(key, 0);
    if (!command) command = sm_getjctrl(key, 1);
    return command ? std::optional<std::string>(command) : std::nullopt;
}

const char* app_get_screen_ctrl(const screen_rec& screen, int key) { return find_command(screen.control_strings, key); }

int app_put_screen_ctrl(screen_rec& screen, int key, std::string_view command, std::string_view label) {
    return ctrl_table_put(screen.control_strings, key, command, label);
}

void app_bind_menu_command(std::string_view command) {
    // A command that cannot be bound must not leave the previous item's to be run in its place.
    if (ctrl_table_put(application_bindings(), JCTL, command, {}) != 0) sm_putjctrl(JCTL, nullptr, 1);
}

bool app_read_ctrl_block(screen_rec& screen, int count, std::string_view body) {
    ByteReader block(body);
    ByteReader keys(block.bytes(sizeof(std::uint16_t) * static_cast<size_t>(std::max(count, 0))));
    Bindings bindings;
    while (!keys.at_end()) {
        const int length = block.u8();
        if (length == 0) return false;
        ByteReader texts(block.bytes(length - 1));
        control_string_rec binding{keys.u16(), std::nullopt, std::string(texts.terminated())};
        if (!texts.at_end()) binding.label = texts.terminated();
        if (!texts.ok()) return false;
        bindings.push_back(std::move(binding));
    }
    if (block.ok()) screen.control_strings = std::move(bindings);
    return block.ok();
}

void app_fill_screen_name_field() {
    field_rec* field = current_screen ? fld_find_record_by_name(*current_screen, screen_name_field) : nullptr;
    if (!field) return;

    // Written directly: the field does not count as modified by it.
    element_rec& element = field->first();
    std::string name = shown_screen_name(*current_screen, element.bits);
    name.resize(element.data.size(), ' ');
    send_notice(PX_EV_FIELD_TEXT, 0, {.element = &element});
    element.data = std::move(name);
    scr_mark_field_changed(element);
}

}  // namespace kov

using namespace kov;

const char* sm_getjctrl(int key, int application) try {
    if (application) return find_command(application_bindings(), key);
    return current_screen ? app_get_screen_ctrl(*current_screen, key) : nullptr;
}
KOV_BOUNDARY({})

int sm_putjctrl(int key, const char* command, int application) try {
    if (application) return ctrl_table_put(application_bindings(), key, text_view(command), {});
    return current_screen ? app_put_screen_ctrl(*current_screen, key, text_view(command)) : binding_failed;
}
KOV_BOUNDARY(-1)
