// The window system as the presentation interface sees it.
#include <kov/dialogs.h>
#include <kov/mswin.h>
#include <kov/presentation.h>
#include <kov/system.h>

#include "mswin/clipboard/clipboard.h"
#include "mswin/context.h"
#include "mswin/gdi/install.h"
#include "mswin/input/message_loop.h"
#include "mswin/input/type_ahead.h"
#include "mswin/menus/install.h"
#include "mswin/screens/form_opcodes.h"
#include "mswin/services/help.h"
#include "mswin/services/message_box.h"
#include "mswin/services/output_window.h"
#include "mswin/services/run_program.h"
#include "mswin/services/timer.h"
#include "mswin/shell/frame.h"
#include "mswin/shell/settings.h"
#include "mswin/shell/startup.h"
#include "px/fields/field.h"
#include "runtime/boundary.h"
#include "runtime/platform_hook.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int window_system_windows = 3;

int mw_dispatch(unsigned opcode, int argument, void* data) { return mw_handlers().run(opcode, argument, data); }

int frame_property(int setting, FrameProperty& property) {
    mw_frame_property(setting != 0, property);
    return 1;
}

int run_program(int hidden, const char* command_line) {
    return mw_run_program(std::string(text_view(command_line)), hidden != 0);
}

void platform_request(int request) {
    if (request == static_cast<int>(PlatformRequest::initialise)) mw_help_init();
}

int give_documentation_hook(HelpFunction& function) {
    function = sm_doc_help_hook;
    return 1;
}

void update_status_line(const px_form_rec* form) {
    if (!form && mw_context().status_wnd) UpdateWindow(mw_context().status_wnd);
}

void add_shell_handlers(HandlerTable& table) {
    table.on<mw_start>(PX_OP_INIT);
    table.on<[] { mw_context().set(ShellFlag::quit); }>(PX_OP_QUIT);
    table.on<frame_property>(PX_OP_FRAME_PROPERTY);
    table.on<[](void*& window) { window = mw_context().frame_wnd; }>(PX_OP_FRAME_WINDOW);
    table.on<[] { return window_system_windows; }>(PX_OP_WINDOW_SYSTEM);

    table.on<[](int wait) { return mw_drain_messages(wait != 0); }>(PX_OP_PROCESS_MESSAGES);
    table.on<mw_drain_messages_leaving_keys>(PX_OP_PROCESS_MESSAGES_LEAVING_KEYS);
    table.on<mw_hold_type_ahead>(PX_OP_HOLD_TYPE_AHEAD);
    table.on<mw_release_type_ahead>(PX_OP_RELEASE_TYPE_AHEAD);
    table.on<mw_timer_set>(PX_OP_TIMER);
    table.on<[] { return mw_timer_running() ? -1 : 0; }>(PX_OP_TIMER_PENDING);
    table.on<run_program>(PX_OP_RUN_PROGRAM);
    table.on<[] { MessageBeep(~0U); }>(PX_OP_BEEP);
    table.on<[](int kind, const MessageRequest& box) { mw_message_box(MessageKind{kind}, box); }>(PX_OP_MESSAGE_BOX);
    table.on<update_status_line>(PX_OP_STATUS_UPDATE);

    table.on<platform_request>(PX_OP_HELP_INIT);
    table.on<mw_help_open_documentation>(PX_OP_HELP);
    table.on<give_documentation_hook>(PX_OP_HELP_HOOK_ROW);

    table.on<[] { return px_not_applicable; }>(PX_OP_FIELD_RESERVED_416);
    table.on<[] { return px_not_applicable; }>(PX_OP_FIELD_RESERVED_417);
    table.on<[](int kind) { return kind == static_cast<int>(px_widget_kind::multiline_text); }>(PX_OP_FIELD_KIND_IS_4);
}

// So that KPL can hand their functions to sm_slib_install.
void load_system_libraries() {
    for (const char* library : {"KERNEL32", "USER32"}) sm_slib_load(library);
}

void install_components() {
    mw_at_stage(ShellStage::started, load_system_libraries);
    // The help file of the INI file serves from the start, as its other options do.
    mw_at_stage(ShellStage::started, mw_help_init);
    add_shell_handlers(mw_handlers());
    mw_install_settings();
    mw_install_form_opcodes();
    mw_install_menus();
    mw_install_clipboard();
    mw_gdi_add_handlers(mw_handlers());
}

}  // namespace
}  // namespace kov

using namespace kov;

// The C run-time has split the command line into the arguments that sm_px_setup is given.
void sm_mw_save_main_args(HINSTANCE instance, HINSTANCE previous, const char* /*command_line*/, int show) try {
    ShellContext& context = mw_context();
    context.instance = instance;
    context.prev_instance = previous;
    context.cmd_show = show;
}
KOV_BOUNDARY_VOID

void sm_px_mw_setup(const char* application_name) try {
    sm_err_print_set_hook(mw_output_print);
    if (px_get_dispatch() == mw_dispatch) return;
    install_components();
    px_set_dispatch(mw_dispatch);
    if (!text_view(application_name).empty()) mw_set_names(application_name);
}
KOV_BOUNDARY_VOID
