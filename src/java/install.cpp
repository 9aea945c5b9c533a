#include "java/install.h"

#include <utility>

#include <kov/java.h>

#include "dm/statements/runner.h"
#include "java/bridge.h"
#include "java/objects.h"
#include "java/registration.h"
#include "java/script.h"
#include "java/vm.h"
#include "kpl/functions/rows.h"
#include "kpl/trace/messenger.h"
#include "objects/report_hook.h"
#include "runtime/boundary.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

enum class StartState { not_tried, running, failed };
StartState start_state = StartState::not_tried;

// A start that failed is not tried again on every event.
int start_once() {
    if (java_hook_slot) return 0;
    if (start_state == StartState::failed) return -1;
    const int answer = java_bridge_start();
    start_state = answer == 0 ? StartState::running : StartState::failed;
    return answer;
}

int create_for_messenger(const char* text) {
    return rt_boundary(0, [text] { return start_once() == 0 ? java_obj_create_text(text) : 0; });
}

void call_for_messenger(const char* text) {
    rt_boundary([text] {
        if (java_hook_slot) java_call_text(text);
    });
}

int start_hook() {
    return rt_boundary(-1, [] { return start_once(); });
}

}  // namespace

void java_install() {
    install_kpl_functions({KPL_FUNCTION(sm_java_script_eval, "(s,s)")});
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    java_start_hook = start_hook;
    dm_java_natives_hook = dm_java_register_natives;
    tm_java_natives_hook = tm_java_register_natives;
    rw_java_natives_hook = rw_java_register;
    java_create_hook = create_for_messenger;
    java_call_hook = call_for_messenger;
}

}  // namespace kov

using namespace kov;

int sm_java_script_eval(const char* engine, const char* script) try {
    if (!engine || !script) return -2;
    start_once();
    return java_script_eval(engine, script);
}
KOV_BOUNDARY(-2)
