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
void remove_single_hooks() {
    constexpr int first_list = 15, first_after_lists = 100;
#define KOV_HOOK_KIND(constant, name, number, label) \
    if ((number) < first_list || (number) >= first_after_lists) remove_single_hook(HookKind::name);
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
}

Session::~Session() {
    sm_jresetcrt();
    sm_l_close_all();
    remove_single_hooks();
    memres_clear();  // the screens that the test defined
    display_hook = nullptr;
    session = nullptr;
}

void Session::show_messages() { remove_single_hook(HookKind::message); }

}  // namespace kov::test
