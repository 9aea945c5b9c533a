#include <cstdlib>
#include <string>

#include <kov/dialogs.h>
#include <kov/messages.h>
#include <kov/screens.h>

#include "screen/dialogue/screen_manager.h"

void sm_cancel(int exit_code) {
    const std::string farewell = sm_msg_get(SM_CANCELLED);
    kov::rt_shutdown_screen_manager();
    sm_err_print(nullptr, 1);
    sm_err_print(farewell.c_str(), 1);
    std::exit(exit_code);
}
