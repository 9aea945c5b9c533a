// The screen editor's menus and toolbars, and the dialogue in which its user chooses among the toolbars.
#include <algorithm>

#include <kov/cursor.h>
#include <kov/keys.h>
#include <kov/menus.h>

#include "kovmfc/library.h"
#include "mswin/boundary.h"
#include "runtime/scope_guard.h"

namespace kov {

using namespace mfc;

namespace {

struct ItemChange {
    const char* menu;
    const char* item;
    int property;
    int number;
    const char* text = nullptr;
};

constexpr ItemChange without_report_writer{"sm_se_new_menu", "sm_se_new_sep1", MNI_DISPLAY_ON, DISPLAY_MENU};
constexpr ItemChange item_changes[] = {
    {"sm_se_help_menu", "sm_se_hl_sep1", MNI_ORDER, 40},
    {"sm_se_help_menu", "sm_se_hl_topic", MNI_ORDER, 41},
    {"sm_se_edit_menu", "sm_se_edit_sep1", MNI_DISPLAY_ON, DISPLAY_MENU},
    {"sm_se_edit_menu", "sm_se_edit_sep4", MNI_DISPLAY_ON, DISPLAY_MENU},
    {"sm_se_setup_menu", "sm_se_setup_sep0", MNI_ORDER, 130},
    {"sm_se_setup_menu", "sm_se_set_grid", MNI_ORDER, 131},
    {"sm_se_edit_menu", "sm_se_edit_sep2", MNI_ORDER, 140},
    {"sm_se_edit_menu", "sm_se_edit_insert", MNI_ORDER, 141},
    {"sm_se_edit_menu", "sm_se_edit_read", MNI_ORDER, 142},
    {"sm_se_edit_menu", "sm_se_edit_ext_ed", MNI_ORDER, 143},
    {"sm_se_create_menu", "sm_se_lb_stat", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_lb_dyn", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_txt_sing", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_txt_mult", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_cr_pb", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_sel_rb", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_sel_cb", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_sel_lb", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_om_om", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_lbx_line", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_lbx_box", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_cr_link", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_lbx_grid", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu", "sm_se_cr_sel", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu1", "sm_se_sel_tb", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu1", "sm_se_om_cb", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu1", "sm_se_cr_scale", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu1", "sm_se_lbx_graph", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu1", "sm_se_activex", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu1", "sm_se_tab", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_create_menu1", "sm_se_tab_item", MNI_DISPLAY_ON, DISPLAY_BOTH},
    {"sm_se_setup_menu", "sm_se_toolbar_config", MNI_DISPLAY_ON, DISPLAY_MENU},
    {"sm_se_create_menu", "sm_se_lb_stat", MNI_BUTTON_LABEL, 0, "Label"},
    {"sm_se_create_menu", "sm_se_cr_pb", MNI_BUTTON_LABEL, 0, "Push Button"},
    {"sm_se_edit_menu", "sm_se_edit_insert", MNI_BUTTON_LABEL, 0, "Insert"},
};

constexpr struct {
    const char* name;
    int site;
    const char* beside;
} default_docking[] = {
    {"Positioning", PV_TOOLBAR_TOP, nullptr},
    {"Edit", PV_TOOLBAR_LEFT, "Positioning"},
    {"Main", PV_TOOLBAR_LEFT, "Edit"},
    {"Create", PV_TOOLBAR_LEFT, nullptr},
};

void change_item(const runtime_service_table& table, const ItemChange& change) {
    table.change_item(MNL_APPLIC, nullptr, change.menu, change.item, change.property, change.number, change.text);
}

std::vector<std::string> sorted_toolbar_names(const toolbar_state_rec& library) {
    std::vector<std::string> names;
    for (const auto& placement : library.placements) {
        if (!placement->name.empty()) names.push_back(placement->name);
    }
    std::ranges::sort(names,
                      [](const auto& one, const auto& other) { return lstrcmpA(one.c_str(), other.c_str()) < 0; });
    return names;
}

bool open_dialogue(const runtime_service_table& table) {
    const ScopedValue system_screen(*table.opening_system_screen, 1);
    return table.open_at_cursor("tbconfig") == 0;
}

bool user_accepts(const runtime_service_table& table) {
    for (;;) {
        const int key = table.input(IN_AUTO);
        if (key == XMIT || key == CLWIN || key == CLAPP || key == EXIT) return key == XMIT;
    }
}

}  // namespace

int sm_PxMfcZxSetupMenus(runtime_service_table* table) try {
    return mw_within_boundary(
        [&] {
            table->delete_item(MNL_APPLIC, nullptr, "sm_se_view_menu", "sm_se_tool_box");
            if (!*table->report_hook) change_item(*table, without_report_writer);
            for (const ItemChange& change : item_changes) change_item(*table, change);
            for (const auto& row : default_docking) sm_PxMwDockToolBar(row.name, row.site, row.beside, table);
            return 0;
        },
        -1);
} catch (...) {
    return {};
}

void sm_PxMfcToolbarConfig(runtime_service_table* table) try {
    mw_within_boundary([&] {
        const toolbar_state_rec& library = *table->library;
        const std::vector<std::string> names = sorted_toolbar_names(library);
        if (!open_dialogue(*table)) return;

        const int boxes = table->object_id("toolbar_view[[]]");
        int count = 0;
        for (const std::string& name : names) {
            const SMPxMwToolBar* toolbar = library.current ? library.current->find(name) : nullptr;
            table->put_field("toolbar_view", ++count, name.c_str());
            table->set_item_int(boxes, count, PR_ACTIVE, toolbar && toolbar->handle());
            table->set_item_int(boxes, count, PR_SELECTED, toolbar && toolbar->is_shown());
        }
        table->shrink_to_fit();

        if (user_accepts(*table)) {
            for (int box = 1; box <= count; ++box) {
                if (!table->get_item_int(boxes, box, PR_ACTIVE)) continue;
                const bool show = table->get_item_int(boxes, box, PR_SELECTED) == 1;
                sm_PxMwShowToolBar(names[static_cast<std::size_t>(box - 1)].c_str(), show, table);
            }
        }
        table->close_screen();
    });
} catch (...) {
}

}  // namespace kov
