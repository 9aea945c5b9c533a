#include "dm/dialogs/connect.h"

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/fields.h>
#include <kov/screens.h>

#include "dm/dialogs/common.h"
#include "dm/dialogs/database_menu.h"
#include "dm/dialogs/option_rows.h"
#include "dm/engine.h"
#include "dm/status/outcome.h"
#include "dm/status/variables.h"
#include "kpl/functions/rows.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/messages/message_display.h"

namespace kov {
namespace {

struct Names {
    std::string engine;
    std::string connection;
};
Names chosen;

bool is_opening(int flags) { return (flags & K_ENTRY) && !(flags & K_EXPOSE); }

void report_success() {
    dm_update_connection_menu(ConnectionEvent::connected);
    msg_show("%MtConnection successful");
}

int close_dialog() {
    dm_dialog_mode = DialogMode::none;
    sm_close_screen();
    return 0;
}

int open_at_first_field(const char* screen) {
    const int result = dm_open_dialog(screen);
    if (result == 0) sm_home();
    return result;
}

int declare(const Names& names, const std::string& options) {
    if (const int error = dm_run("engine %s", names.engine)) return error;
    return dm_run("with engine %s declare %s connection for %s", names.engine, names.connection, options);
}

int connect_to_file(const Names& names) {
    const std::string title = names.engine + "  " + names.connection;
    while (const auto path = dm_choose_file(nullptr, "*", title.c_str())) {
        if (declare(names, "database " + dm_quoted(*path)) == 0) return 0;
    }
    return -1;
}

int connect_by_prompt(const Names& names) {
    const ScopedValue quiet(dm_native_dialog_open, true);
    declare(names, "completion prompt");
    return dm_var_get_int(DmVariable::return_code);
}

int connect_natively(const Names& names) {
    const std::string_view prefix = dm_engine_model_prefix(names.engine);
    if (starts_with_caseless(prefix, "kdb")) return connect_to_file(names);
    return starts_with_caseless(prefix, "odb") ? connect_by_prompt(names) : DM_NATIVE_NO_SUPPORT;
}

int connect(const Names& names) {
    const ScopeExit end_mode([] { dm_dialog_mode = DialogMode::none; });
    const int result = connect_natively(names);
    if (result == 0) report_success();
    if (result != DM_NATIVE_NO_SUPPORT) return result;
    chosen = names;
    return open_at_first_field("dmconn");
}

int dm_ff_dmcheng(int, char*, int, int) {
    const std::string engine = dm_field_text("eng_opt");
    if (engine == dm_field_text("savedengine") && !dm_field_text("conn_slt").empty()) return 0;
    sm_n_putfield("savedengine", engine.c_str());
    sm_n_putfield("conn_slt", dm_propose_connection_name(engine).c_str());
    return 0;
}

int dm_scr_dmcheng(char*, int flags) {
    if (!is_opening(flags) || dm_engines().empty()) return 0;
    std::vector<std::string> names;
    for (const Engine& engine : dm_engines()) {
        if (!text_view(engine.model_prefix).empty()) names.push_back(engine.own_name);
    }
    dm_set_choices("eng_opt", names);
    sm_n_putfield("eng_opt", dm_engines().front().name);
    return dm_ff_dmcheng(0, nullptr, 0, flags);
}

int dm_ok_dmcheng(const char*) {
    sm_fval(sm_getcurno());
    const Names names{dm_field_text("eng_opt"), dm_field_text("conn_slt")};
    if (names.engine.empty() || names.connection.empty()) return -1;
    sm_close_screen();
    return connect(names);
}

int dm_scr_dmconn(char*, int flags) {
    if (!is_opening(flags)) return 0;
    sm_n_putfield("eng_slt", chosen.engine.c_str());
    sm_n_putfield("conn_slt", chosen.connection.c_str());
    if (const Engine* engine = dm_engine_find(chosen.engine)) dm_list_options(*engine, true);
    return 0;
}

int dm_ok_dmconn(const char*) {
    const Names names{dm_field_text("eng_slt"), dm_field_text("conn_slt")};
    if (names.engine.empty() || names.connection.empty()) {
        sm_fquiet_err(SM_RENTRY, nullptr);
        return -1;
    }
    const auto options = dm_entered_options();
    const bool connected = options && dm_run("engine %s", names.engine) == 0 &&
                           dm_run("declare %s connection for%s", names.connection, *options) == 0 &&
                           dm_run("connection %s", names.connection) == 0;
    if (!connected) return -1;
    report_success();
    return close_dialog();
}

int cancel(const char*) { return close_dialog(); }

}  // namespace

int dm_connect(const char* engine, const char* connection) {
    dm_dialog_mode = DialogMode::connect;
    chosen = {};
    const Names names{std::string(text_view(engine)), std::string(text_view(connection))};
    if (names.engine.empty() || names.connection.empty()) return open_at_first_field("dmcheng");

    if (dm_is_connection(names.connection.c_str())) dm_run("close connection %s", names.connection);
    return connect(names);
}

void dm_install_connect_dialogs() {
    install_kpl_functions({
        KPL_FUNCTION(dm_connect, "(s,s)"),
        KPL_FUNCTION_NO_RESULT(dm_ok_dmcheng, "(s)"),
        KPL_FUNCTION_NO_RESULT(dm_ok_dmconn, "(s)"),
        kpl_function("dm_cancel_dmcheng(s)", cancel, FunctionFlag::no_result),
        kpl_function("dm_cancel_dmconn(s)", cancel, FunctionFlag::no_result),
    });
    install_functions(HookKind::screen,
                      {hook_row("dm_scr_dmcheng", dm_scr_dmcheng), hook_row("dm_scr_dmconn", dm_scr_dmconn)});
    install_functions(HookKind::field, {hook_row("dm_ff_dmcheng", dm_ff_dmcheng)});
}

}  // namespace kov
