#include "px/setup.h"

#include <algorithm>

#include <kov/characters.h>
#include <kov/presentation.h>
#include <kov/status_line.h>

#include "kpl/functions/rows.h"
#include "objects/options.h"
#include "px/display_events.h"
#include "px/forms/sync.h"
#include "px/input/callback.h"
#include "px/input/mouse.h"
#include "px/input/queue.h"
#include "px/menus/bars.h"
#include "px/services/message_dialog.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/setup/key_tables.h"
#include "runtime/text.h"
#include "screen/messages/status_line.h"

namespace kov {
namespace {

WindowSystemDispatch installed_dispatch = nullptr;

void install_key_table(Opcode<std::vector<KeyEntry>> opcode, std::string_view name) {
    std::vector<KeyEntry> entries;
    px_send(opcode, 0, entries);
    if (entries.empty()) return;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const KeyEntry& a, const KeyEntry& b) { return a.sequence < b.sequence; });
    key_table_rec& table = key_table_new();
    table.name = name;
    table.entries = std::move(entries);
}

void read_window_system_settings() {
    px_globals_rec& globals = px_globals();
    globals.font_aliases = px_alias_load(AliasKind::fonts);
    px_send(PX_OP_BASE_COLORS, base_color_count, globals.base_colors);
    px_send(PX_OP_APP_FONT);
    px_send(PX_OP_INI_OPTIONS, 0, globals.options);
}

}  // namespace

WindowSystemDispatch px_get_dispatch() { return installed_dispatch; }
void px_set_dispatch(WindowSystemDispatch dispatch) { installed_dispatch = dispatch; }

px_globals_rec& px_globals() { return immortal<px_globals_rec>(); }

px_alias_table px_alias_load(AliasKind kind) {
    const int kind_code = static_cast<int>(kind);
    px_alias_table table;
    AliasListing listing;
    if (px_send(PX_OP_ALIAS_BEGIN, kind_code, listing) != px_ok) return table;
    while (px_send(PX_OP_ALIAS_NEXT, kind_code, listing) == px_ok) {
        table.emplace(listing.name, listing.value);
        px_send(PX_OP_ALIAS_FREE, kind_code, listing);
    }
    px_send(PX_OP_ALIAS_END, kind_code, listing);
    return table;
}

std::string_view px_alias_lookup(std::string_view name, const px_alias_table& table) {
    const auto found = table.find(name);
    return found == table.end() ? name : found->second;
}

void px_install_key_tables() {
    install_key_table(PX_OP_KEY_TABLE, "");
    install_key_table(PX_OP_KEY_TABLE_WORDWRAP, "wordwrap");
    install_key_table(PX_OP_KEY_TABLE_OPTION_MENU, "optionmenu");
}

int px_quit() {
    px_forms_finish();
    px_message_forget();
    px_inq_clear();
    px_globals().suppress_next_form = false;
    px_globals().centre_next_form = false;
    return px_send(PX_OP_QUIT);
}

}  // namespace kov

using namespace kov;

int sm_px_setup(int* argc, char*** argv) try {
    if (!px_get_dispatch()) return px_failed;
    ProgramArguments arguments{argc, argv};
    if (const int refusal = px_send(PX_OP_INIT, 0, arguments)) return refusal;
    if (argc && arguments.count) *argc = *arguments.count;
    if (argv && arguments.vector) *argv = *arguments.vector;

    px_mouse_install_driver();
    display_hook = px_display_event;
    rt_platform_hook = px_input_callback;
    sm_delay_cursor(delay_cursor_show);
    read_window_system_settings();
    px_menu_show_toolbars(option(TOOLBAR_DISPLAY) != 0);
    install_kpl_functions({
        KPL_FUNCTION_NO_RESULT(sm_adjust_area, "()"),
        KPL_FUNCTION(sm_upd_select, "(i)"),
        KPL_FUNCTION(sm_n_upd_select, "(s)"),
        KPL_FUNCTION(sm_win_shrink, "()"),
    });
    return px_ok;
}
KOV_BOUNDARY(-1)
