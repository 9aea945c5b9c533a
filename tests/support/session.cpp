#include "support/session.h"

#include <kov/dialogue.h>
#include <kov/library.h>
#include <kov/menus.h>

#include "kpl/functions/registry.h"
#include "runtime/display_hook.h"
#include "runtime/os.h"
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
    show_messages();
    display_hook = nullptr;
    session = nullptr;
}

void Session::show_messages() { remove_single_hook(HookKind::message); }

}  // namespace kov::test
