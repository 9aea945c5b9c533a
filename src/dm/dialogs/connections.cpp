#include "dm/dialogs/connections.h"

#include <algorithm>

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/properties.h>
#include <kov/screens.h>

#include "dm/connection.h"
#include "dm/dialogs/common.h"
#include "dm/dialogs/connect.h"
#include "dm/dialogs/database_menu.h"
#include "dm/dialogs/option_rows.h"
#include "fields/bit_operations.h"
#include "fields/selection_groups.h"
#include "kpl/functions/rows.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/scope_guard.h"
#include "screen/messages/message_display.h"

namespace kov {
namespace {

constexpr const char* engine_field = "dbi_eng_name";
constexpr const char* connection_field = "disconnection_name";
constexpr const char* new_name_field = "connection_name";
constexpr const char* all_connections_box = "all_connections_check";
constexpr const char* all_engines_box = "all_engines_check";

struct Choice {
    std::string engine;
    std::string connection;
    bool all_connections = false;
    bool all_engines = false;
};

std::string listed_engine;

bool is_connecting() { return dm_dialog_mode == DialogMode::connect; }

const char* title() {
    switch (dm_dialog_mode) {
        case DialogMode::close_connection: return "Close connection";
        case DialogMode::import_to_repository: return "Import to Repository";
        case DialogMode::set_default_connection: return "Set default connection";
        default: return "Connect to Database";
    }
}

std::vector<std::string> engine_names(bool connected_only) {
    std::vector<std::string> names;
    for (Engine& engine : dm_engines()) {
        if (!connected_only || !dm_open_connections(engine).empty()) names.push_back(engine.own_name);
    }
    return names;
}

std::vector<std::string> connection_names(Engine& engine) {
    std::vector<std::string> names;
    for (const Connection* connection : dm_open_connections(engine)) names.emplace_back(connection->name);
    return names;
}

// Shows the preferred choice if it is one of them, else the first.
void offer(const char* field, const std::vector<std::string>& choices, const char* preferred) {
    dm_set_choices(field, choices);
    const char* first = choices.empty() ? "" : choices.front().c_str();
    sm_n_putfield(field, preferred && std::ranges::count(choices, preferred) > 0 ? preferred : first);
}

bool is_checked(const char* box) {
    const auto reference = ref_resolve(box);
    return reference && reference->is_field() && scr_is_occurrence_selected(*reference->field, 1);
}

int dm_update_connection_elements(int, char*, int, int) {
    Engine* engine = dm_engine_find(dm_field_text(engine_field));
    if (!engine) return 0;
    const auto connections = dm_open_connections(*engine);
    const auto named = std::ranges::find(connections, dm_field_text(connection_field), &Connection::name);
    dm_show_option_values(named == connections.end() ? nullptr : *named);
    return 0;
}

int dm_get_con_info(int, char*, int, int flags) {
    Engine* engine = dm_engine_find(dm_field_text(engine_field));
    if (!engine || std::exchange(listed_engine, engine->own_name) == engine->own_name) return 0;

    dm_list_options(*engine, is_connecting());
    if (is_connecting()) {
        sm_n_putfield(new_name_field, dm_propose_connection_name(engine->own_name).c_str());
        return 0;
    }
    offer(connection_field, connection_names(*engine), engine->connection() ? engine->connection()->name : nullptr);
    return dm_update_connection_elements(0, nullptr, 0, flags);
}

// At most one of the two boxes is checked.
int dm_valid_connect(int field_number, char*, int, int) {
    for (const auto& [box, other] :
         {std::pair(all_connections_box, all_engines_box), {all_engines_box, all_connections_box}}) {
        if (sm_n_fldno(box) != field_number || !is_checked(box) || !is_checked(other)) continue;
        fld_group_select(*ref_resolve(other)->field, 1, false);
    }
    return 0;
}

int dm_get_eng_names(char*, int flags) {
    if (!(flags & K_ENTRY) || (flags & K_EXPOSE)) return 0;
    if (dm_engines().empty()) {
        msg_show("No dbi engine installed ");
        return -1;
    }
    sm_prop_set_str(current_screen_id, PR_TITLE, title());
    dm_set_field_property(new_name_field, PR_HIDDEN, !is_connecting());
    dm_set_field_property(connection_field, PR_ACTIVE, !is_connecting());
    for (const char* box : {all_connections_box, all_engines_box}) {
        dm_set_field_property(box, PR_ACTIVE, dm_dialog_mode == DialogMode::close_connection);
    }

    offer(engine_field, engine_names(!is_connecting()), dm_current_engine ? dm_current_engine->name : nullptr);
    listed_engine.clear();
    dm_get_con_info(0, nullptr, 0, flags);
    if (is_connecting()) dm_set_field_property("browse_button", PR_ACTIVE, 1);
    sm_n_gofield(engine_field);
    return 0;
}

int close_connections(const Choice& choice) {
    const auto close_all = [](const std::string& engine) {
        return dm_run("with engine %s close_all_connections", engine);
    };
    if (choice.all_engines || dm_connection_count() == 1) {
        // A failure leaves the other engines' connections open.
        for (const std::string& engine : engine_names(true)) {
            if (close_all(engine) != 0) break;
        }
    } else if (choice.all_connections) {
        close_all(choice.engine);
    } else {
        dm_run("with engine %s close connection %s", choice.engine, choice.connection);
    }
    dm_update_connection_menu(ConnectionEvent::closed);
    return 0;
}

int carry_out(const Choice& choice) {
    if (dm_dialog_mode == DialogMode::close_connection) return close_connections(choice);
    if (const int error = dm_run("engine %s", choice.engine)) return error;
    return dm_run("connection %s", choice.connection);
}

Choice entered_choice() {
    dm_get_con_info(0, nullptr, 0, K_EXIT);
    return {dm_field_text(engine_field), dm_field_text(connection_field), is_checked(all_connections_box),
            is_checked(all_engines_box)};
}

int run_dialog() {
    if (dm_open_dialog("dmconold") != 0) return -1;
    const ScreenHandle dialog = current_screen->handle;
    const auto is_open = [&] { return current_screen && current_screen->handle == dialog; };
    const ScopeExit close([&] {
        if (is_open()) sm_close_screen();
    });

    while (is_open() && !dm_engines().empty()) {
        const int key = sm_input(IN_DATA);
        if (key == CLAPP || key == ABORT) sm_ungetkey(key);
        if (key == EXIT || key == CLWIN || key == CLAPP || key == ABORT || !is_open()) break;
        if (key == XMIT && carry_out(entered_choice()) == 0) return 0;
        if (key == ITSEL) dm_browse_option();
    }
    return -1;
}

}  // namespace

int dm_handle_connect(int mode) {
    const auto wanted = static_cast<DialogMode>(mode);
    if (wanted == DialogMode::connect) return dm_connect("", "");

    const ScopedValue in_mode(dm_dialog_mode, wanted);
    const bool can_skip = wanted == DialogMode::close_connection || wanted == DialogMode::import_to_repository;
    if (!can_skip || dm_connection_count() != 1) return run_dialog();
    const std::string engine = engine_names(true).front();
    return carry_out({engine, connection_names(*dm_engine_find(engine)).front()});
}

void dm_install_connections_dialog() {
    install_kpl_functions({KPL_FUNCTION_NO_RESULT(dm_handle_connect, "(i)")});
    install_functions(HookKind::screen, {hook_row("dm_get_eng_names", dm_get_eng_names)});
    install_functions(HookKind::field, {hook_row("dm_get_con_info", dm_get_con_info),
                                        hook_row("dm_update_connection_elements", dm_update_connection_elements),
                                        hook_row("dm_valid_connect", dm_valid_connect)});
}

}  // namespace kov
