// The application object: the switches and settings that are reached as its properties.
#pragma once

#include <cstdint>
#include <string>

#include "objects/object.h"
#include "runtime/flags.h"

namespace kov {

// Behaviour and compatibility switches, all off at start. Each is the property of the same name.
enum class AppFlag : std::uint64_t {
    kov5_prot_empty_lb = 1ull << 0,
    kov5_ind_attr = 1ull << 1,
    kov5_no_accel_emph = 1ull << 2,
    kov4_big_listbox = 1ull << 3,
    kov6_adj_lb_width = 1ull << 4,
    kov70_adj_lb_width = 1ull << 5,
    kov70_w16_lb_height = 1ull << 6,
    kov70_w32_lb_height = 1ull << 7,
    kov70_grid_rowsep_in_cell = 1ull << 8,
    kov70_excess_zeroes = 1ull << 9,
    kov70_clr_allprotect = 1ull << 10,
    kov70_disable_never_px = 1ull << 11,
    kov70_click_select_on_entry = 1ull << 12,
    kov70_disable_new_menu_style = 1ull << 13,
    kov70_gofield_scroll = 1ull << 14,
    thv420_widget_size = 1ull << 15,
    thv426_widget_size = 1ull << 16,
    thv450_widget_size = 1ull << 17,
    transparent_labels = 1ull << 18,
    grid_member_auto_resize = 1ull << 19,
    xmit_no_activate = 1ull << 20,
    allow_inactive_mdbl = 1ull << 21,
    strip_sql_semicolon = 1ull << 22,
    gui_field_numbering = 1ull << 23,
    always_allow_autocommit = 1ull << 24,
    old_bitmap_colors = 1ull << 25,
    windows_honor_is_help = 1ull << 26,
    old_ax_initialize = 1ull << 27,
    msgbox_center_frame = 1ull << 28,
    msgbox_center_form = 1ull << 29,
    keep_content_size = 1ull << 30,  // on a restore or maximise from the system menu
    hidden_always_no_repos = 1ull << 31,
    auto_resize_ex_paths = 1ull << 32,
    auto_resize_by_frame_rows = 1ull << 33,
    in_web = 1ull << 34,
};

// What the application knows of a transaction monitor. None is attached, so only the application changes it.
struct TransactionMonitorState {
    static constexpr int no_transaction = 7;  // the status outside any transaction

    int exception_code = 0;
    std::string exception_message;
    std::string monitor_exception_message;
    int status = no_transaction;
    int commit_return = 0;      // whether a commit reports heuristic outcomes: 0 it does, 1 it does not
    int transaction_level = 0;  // 1 while a transaction has begun
};

struct application_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::application;
    static constexpr int no_code_page = 9999;
    application_rec();

    Flags<AppFlag> flags;
    int menu_timeout = -1;        // seconds; negative: none
    int service_provider = 0;     // the object provider of incoming service calls; 0: none
    int message_box_width = 400;  // pixels
    int code_page;                // of the application's texts: a PV_ code page
    int display_code_page = no_code_page;
    int horizontal_anchor_override;  // a PV_ anchor, PV_HEURISTIC or PV_DO_NOT_OVERRIDE
    int vertical_anchor_override;
    std::string query_end_session;  // a PV_QUERYENDSESSION_ name, a function, or empty
    std::string end_session_function;
    std::string provider_url;
    TransactionMonitorState monitor;
};

// Lives as long as the program.
application_rec& application();

inline bool app_flag(AppFlag flag) { return application().flags.has(flag); }
inline bool prop_app_in_web() { return app_flag(AppFlag::in_web); }
inline int prop_app_code_page() { return application().code_page; }

}  // namespace kov
