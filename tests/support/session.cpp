#include "support/session.h"

#include <kov/dialogue.h>
#include <kov/library.h>
#include <kov/menus.h>

#include "kpl/functions/registry.h"
#include "runtime/display_hook.h"
#include "runtime/os.h"
#include "runtime/qz/memory_images.h"
#include "runtime/setup/setup.h"
#include "screen/dialogue/screen_manager.h"
#include "support/paths.h"

namespace kov::test {
namespace {

Session* session = nullptr;

int collect_message(int /*number*/, const char* text, int /*quiet*/) {
    session->messages.emplace_back(text);
    return 1;
}

int record_notice(unsigned code, int argument, void* /*data*/) {
    session->notices.push_back({code, argument});
    const bool passes = code == PX_EV_KEY.code || code == PX_EV_MOUSE_SAME_TARGET.code;
    return passes ? argument : 0;
}

// The hooks of a single function that a test installed go with its session. Kinds 15 to 99 are lists.
bool is_list(int number) { return number >= 15 && number < 100; }

void remove_single_hooks() {
#define KOV_HOOK_KIND(constant, name, number, label) \
    if (!is_list(number)) remove_single_hook(HookKind::name);
#include <kov/hook_kinds.def>
#undef KOV_HOOK_KIND
}

}  // namespace

Session::Session(Display display) {
    session = this;
    if (display == Display::notices) display_hook = record_notice;
    os::set_environment(std::string(setup_variable::base_directory), dist_dir());
    install_single_hook(HookKind::message, hook_row("collect_message", collect_message));

    sm_mncrinit6();
    sm_jinitcrt("");
    sm_l_open_syslib(system_library_name);
    notices.clear();
#define KOV_HOOK_KIND(constant, name, number, label)                                                            \
    if (is_list(number)) {                                                                                      \
        const auto rows = installed_functions(HookKind::name);                                                  \
        installed_lists_.emplace_back(static_cast<int>(HookKind::name), std::vector(rows.begin(), rows.end())); \
    }
#include <kov/hook_kinds.def>
#undef KOV_HOOK_KIND
}

Session::~Session() {
    sm_jresetcrt();
    sm_l_close_all();
    remove_single_hooks();
    for (const auto& [kind, rows] : installed_lists_) replace_functions(static_cast<HookKind>(kind), rows);
    memres_clear();  // the screens that the test defined
    display_hook = nullptr;
    session = nullptr;
}

void Session::show_messages() { remove_single_hook(HookKind::message); }

}  // namespace kov::test
