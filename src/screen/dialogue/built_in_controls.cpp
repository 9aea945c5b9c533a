#include "screen/dialogue/built_in_controls.h"

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/messages.h>
#include <kov/mouse.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "fields/scanning.h"
#include "kpl/functions/rows.h"
#include "menus/menu/manager.h"
#include "objects/options.h"
#include "runtime/platform_hook.h"
#include "runtime/text.h"
#include "screen/dialogs/dialog_window.h"
#include "screen/dialogue/control_strings.h"
#include "screen/dialogue/dialogue_loop.h"
#include "screen/dialogue/form_stack.h"
#include "screen/keys/key_codes.h"

namespace kov {
namespace {

constexpr size_t most_pushed_keys = 20;

// The items of the go-to dialog's group.
constexpr int open_as_window = 1;
constexpr int open_as_sibling = 2;

// What follows the function's own name in its call text.
std::string_view arguments_of(const char* call_text) {
    std::string_view text = text_view(call_text);
    ref_scan_word(text);
    return text;
}

// True when the user transmits, false when the dialog is given up.
bool run_until_transmit(int input_mode) {
    for (;;) {
        const int key = sm_input(input_mode | IN_FORM_GONE);
        if (key == XMIT) return true;
        if (key == close_application_key) app_set_pending_key(key);
        if (key == EXIT || key == ABORT || key == CLWIN || key == FORM_GONE || key == close_application_key)
            return false;
    }
}

// Keeps an item of the system's menu bar inactive for the length of a scope.
class [[nodiscard]] InactiveSystemItem {
public:
    // Afterwards the item is active again when `restore` is set, else as it was.
    explicit InactiveSystemItem(const char* item, bool restore = false)
        : item_(item),
          was_active_(restore ||
                      sm_n_mnitem_get_int(MNL_APPLIC, system_menu_script, system_main_menu, item, MNI_ACTIVE) != 0) {
        set_active(false);
    }
    InactiveSystemItem(const InactiveSystemItem&) = delete;
    InactiveSystemItem& operator=(const InactiveSystemItem&) = delete;
    ~InactiveSystemItem() { set_active(was_active_); }

private:
    void set_active(bool active) const {
        sm_n_mnitem_change(MNL_APPLIC, system_menu_script, system_main_menu, item_, MNI_ACTIVE, active, nullptr);
    }

    const char* item_;
    bool was_active_;
};

std::optional<std::string> ask_for_command() {
    const DialogWindow window("kmsyswi", std::nullopt);
    if (!window.screen()) return std::nullopt;

    const InactiveSystemItem inactive[] = {InactiveSystemItem("sm_options", true), InactiveSystemItem("sm_transaction"),
                                           InactiveSystemItem("sm_database")};
    sm_setbkstat(sm_msg_get(SM_BACKGROUND_PROMPT), WHITE);
    const ScopeExit clear_prompt([] { sm_setbkstat("", WHITE); });
    if (!run_until_transmit(IN_DATA)) return std::nullopt;
    return std::string(text_view(sm_fptr(1)));
}

std::optional<std::string> ask_for_screen() {
    if (!display_hook) sm_setbkstat(sm_msg_get(SM_BACKGROUND_PROMPT), WHITE);
    const ScopeExit clear_prompt([] {
        if (!display_hook) sm_setbkstat("", WHITE);
    });
    const DialogWindow window("kmgfrmwi", std::nullopt);
    if (!window.screen() || !run_until_transmit(IN_AUTO)) return std::nullopt;

    const int choice = sm_n_intval("sm_open_group");
    const std::string prefix = choice == open_as_sibling ? "&&" : choice == open_as_window ? "&" : "";
    return prefix + std::string(rt_skip_blanks(text_view(sm_n_fptr("sm_open_name"))));
}

int km_gotop() {
    if (!form_stack().empty()) sm_jform(std::string(form_stack().front().name).c_str());
    return 0;
}

int km_system() {
    if (const std::optional<std::string> command = ask_for_command()) {
        const ScopedValue shell_option(options[SHELL_OPTION], 0);
        app_run_control_string("!" + *command);
    }
    return 0;
}

int km_goform() {
    const std::optional<std::string> control_string = ask_for_screen();
    if (!control_string) return -1;
    app_run_control_string(*control_string);
    return 0;
}

std::vector<int> parse_keys(std::string_view text) {
    std::vector<int> keys;
    while (!(text = rt_skip_blanks(text)).empty()) {
        if (!ref_is_quote(text.front())) {
            std::string_view word = ref_scan_word(text);
            if (const std::optional<int> key = key_parse_with_modifiers(word)) keys.push_back(*key);
            continue;
        }
        const char quote = text.front();
        for (text.remove_prefix(1); !text.empty() && text.front() != quote; text.remove_prefix(1)) {
            if (text.size() > 1 && text[0] == '\\' && ref_is_escapable(text[1])) text.remove_prefix(1);
            keys.push_back(static_cast<unsigned char>(text.front()));
        }
        if (!text.empty()) text.remove_prefix(1);
    }
    return keys;
}

int km_keys(const char* call_text) {
    std::vector<int> keys = parse_keys(arguments_of(call_text));
    if (keys.size() > most_pushed_keys) keys.resize(most_pushed_keys);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) sm_ungetkey(*key);
    return 0;
}

int km_mnutogl(const char* call_text) {
    const std::string_view word = arguments_of(call_text);
    sm_mnutogl(starts_with_caseless(word, "M") ? IN_MENU : starts_with_caseless(word, "O") ? IN_DATA : IN_TOGL);
    if (!form_stack().empty() && current_screen && current_screen->has(ScreenFlag::base_form)) {
        form_stack().back().menu_mode = current_screen->has(ScreenFlag::menu_mode);
    }
    return 0;
}

void sm_sleep(const char* tenths) {
    if (const int time = leading_integer(text_view(tenths)); time > 0) rt_sleep(time);
}

// For a function that has no use for its call text.
template <int (*function)()>
int ignoring_text(const char* /*call_text*/) {
    return function();
}

}  // namespace

void app_install_built_in_controls() {
    // A row with any flag stays installed when an application clears its own functions.
    constexpr auto built_in = Flags<FunctionFlag>::from_bits(0x01);
    install_kpl_functions({
        hook_row("km_gotop", ignoring_text<km_gotop>, 0, built_in),
        hook_row("km_system", ignoring_text<km_system>, 0, built_in),
        hook_row("km_goform", ignoring_text<km_goform>, 0, built_in),
        hook_row("km_exit", ignoring_text<km_exit>, 0, built_in),
        hook_row("km_keys", km_keys, 0, built_in),
        hook_row("wselect(i)", sm_wselect, 0, built_in),
        hook_row("km_mnutogl", km_mnutogl, 0, built_in),
        hook_row("km_winsize()", sm_winsize, 0, built_in),
        KPL_FUNCTION(sm_sleep, "(s)"),
        kpl_function("km_appclose()", km_appclose, built_in),
    });
}

}  // namespace kov
