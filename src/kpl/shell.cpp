#include <string>

#include <kov/cursor.h>
#include <kov/dialogs.h>
#include <kov/dialogue.h>
#include <kov/kpl.h>
#include <kov/messages.h>

#include "menus/menu/character_menus.h"
#include "menus/menu/manager.h"
#include "objects/application.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/platform_hook.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

// Nothing of ours is drawn over the command's output until the user has read it.
void wait_for_acknowledgement() {
    const ScopedValue no_screen(current_screen, nullptr);
    const ScopedValue no_menus(menu_manager_active, false);
    const ScopedValue no_menu_bar(menu_char_enabled, false);
    const ScopedValue in_shell(options[SHELL_OPTION], 0);
    sm_femsg(KM_HITSPACE, nullptr);
}

}  // namespace
}  // namespace kov

using namespace kov;

int sm_shell(const char* command, int wait) try {
    constexpr int visibly = 0;
    std::string command_line(text_view(command));
    sm_leave();
    const int status = platform_request(PlatformRequest::run_command, visibly, command_line.data());
    if (wait && !display_hook && !prop_app_in_web()) wait_for_acknowledgement();
    sm_return();
    sm_rescreen();
    return status;
}
KOV_BOUNDARY(-1)
