#include "screen/properties/end_session.h"

#include <kov/dialogs.h>
#include <kov/messages.h>

#include "kpl/functions/dispatcher.h"
#include "kpl/trace/trace_hook.h"
#include "objects/application.h"
#include "runtime/format.h"
#include "screen/dialogue/screen_manager.h"

namespace kov {
namespace {

// A development tool may hold unsaved work, and its user has the last word.
bool tool_is_running() { return !tool_modes.empty(); }

int ask_user() {
    const std::string question = sm_msg_get(SM_CONFIRM_END_SESSION);
    return sm_message_box(question.c_str(), "", SM_MB_YESNO, "") == SM_IDYES;
}

int call_function(std::string_view name, std::int32_t wparam, std::int32_t lparam) {
    return run_hook(format_text("%s(%d, %d)", name, wparam, lparam), HookCall::control());
}

}  // namespace

int app_query_end_session(std::int32_t wparam, std::int32_t lparam) {
    const std::string setting = application().query_end_session;
    if (tool_is_running() || setting == "PV_QUERYENDSESSION_ASK") return ask_user();
    if (setting.empty() || setting == "PV_QUERYENDSESSION_YES") return 1;
    if (setting != "PV_QUERYENDSESSION_NO") return call_function(setting, wparam, lparam);
    const std::string refusal = sm_msg_get(SM_REFUSE_END_SESSION);
    sm_message_box(refusal.c_str(), "", SM_MB_OK, "");
    return 0;
}

int app_end_session(std::int32_t wparam, std::int32_t lparam) {
    const std::string function = application().end_session_function;
    if (!tool_is_running() && !function.empty()) return call_function(function, wparam, lparam);
    if (wparam != 0) rt_shutdown_screen_manager();
    return 0;
}

}  // namespace kov
