// The application object.
#include <type_traits>
#include <utility>

#include "objects/application.h"
#include "objects/code_pages.h"
#include "runtime/display_hook.h"
#include "runtime/setup/setup.h"
#include "screen/properties/rows.h"

namespace kov::base_properties {
namespace {

// The arguments of the notices that both read and set.
constexpr int reads = 0;
constexpr int sets = 1;

int get_flag(Request& request) { return answer(request, app_flag(argument_of<AppFlag>(request))); }

int set_flag(Request& request) {
    application().flags.set(argument_of<AppFlag>(request), request.value.integer != 0);
    return 0;
}

constexpr PropRow flag_row(int property, AppFlag flag) { return {property, yes_no, get_flag, set_flag, with(flag)}; }

template <std::string application_rec::*member>
constexpr PropRow text_row(int property) {
    return {property, text, [](Request& r) { return answer(r, application().*member); },
            [](Request& r) {
                application().*member = r.value.text;
                return 0;
            }};
}

template <int application_rec::*member, bool (*is_valid)(int)>
constexpr PropRow number_row(int property) {
    return {property, integer, [](Request& r) { return answer(r, application().*member); },
            [](Request& request) -> int {
                if (!is_valid(request.value.integer)) return PR_E_VALUE;
                application().*member = request.value.integer;
                return 0;
            }};
}

template <auto TransactionMonitorState::*member>
constexpr PropRow monitor_row(int property) {
    using Value = std::remove_cvref_t<decltype(std::declval<TransactionMonitorState&>().*member)>;
    constexpr bool is_text = std::is_same_v<Value, std::string>;
    return {property, is_text ? text : integer, [](Request& r) { return answer(r, application().monitor.*member); },
            [](Request& r) {
                if constexpr (is_text) {
                    application().monitor.*member = r.value.text;
                } else {
                    application().monitor.*member = r.value.integer;
                }
                return 0;
            }};
}

constexpr PropRow string_option_row(int property, kov_string_option slot) {
    return {property, text, [](Request& r) { return answer(r, string_option(argument_of<kov_string_option>(r))); },
            [](Request& r) {
                set_string_option(argument_of<kov_string_option>(r), r.value.text);
                return 0;
            },
            slot};
}

bool is_any(int) { return true; }
bool is_positive(int value) { return value > 0; }
bool is_not_negative(int value) { return value >= 0; }
bool is_anchor_override(int value) { return value >= PV_LEFT && value <= PV_DO_NOT_OVERRIDE; }
bool is_display_code_page(int value) {
    return value == PV_WINDOWS_1250 || value == PV_WINDOWS_1252 || value == application_rec::no_code_page;
}

// ---- What the window system keeps

int get_frame_property(Request& request) {
    FrameProperty property{.property = request.property, .text = {}};
    send_notice(PX_EV_HELP_TEXT, reads, property);
    return property.answered ? answer(request, property.text) : PR_E_NO_WINDOW;
}

int set_frame_property(Request& request) {
    FrameProperty property{.property = request.property, .text = request.value.text};
    send_notice(PX_EV_HELP_TEXT, sets, property);
    return property.answered ? 0 : PR_E_NO_WINDOW;
}

int get_tooltip_style(Request& request) {
    int style = 0;
    return send_notice(PX_EV_FORWARD_10, 0, style) > 0 ? answer(request, style) : PR_E_NO_WINDOW;
}

int set_tooltip_style(Request& request) {
    return send_notice(PX_EV_FORWARD_11, request.value.integer) > 0 ? 0 : PR_E_NO_WINDOW;
}

template <int direction>
int exchange_tooltip_delay(Request& request) {
    if (!display_hook) return PR_E_NO_WINDOW;
    TooltipDelay delay{request.property, request.value.integer};
    const int result = send_notice(PX_EV_FORWARD_813, direction, delay);
    return result < 0 ? result : answer(request, delay.milliseconds);
}

template <int direction>
int exchange_toolbar_property(Request& request) {
    if (!display_hook) return PR_E_NO_WINDOW;
    return send_notice(direction == sets ? PX_EV_TOOLBAR_SET : PX_EV_TOOLBAR_GET, request.property, request);
}

constexpr PropRow frame_row(int property) { return {property, text, get_frame_property, set_frame_property}; }

constexpr PropRow tooltip_delay_row(int property) {
    return {property, integer, exchange_tooltip_delay<reads>, exchange_tooltip_delay<sets>};
}

constexpr PropRow toolbar_row(int property) {
    return {property, integer, exchange_toolbar_property<reads>, exchange_toolbar_property<sets>};
}

constexpr PropRow rows[] = {
    {PR_IN_WEB, yes_no, get_flag, nullptr, with(AppFlag::in_web)},
    flag_row(PR_KOV5_PROT_EMPTY_LB, AppFlag::kov5_prot_empty_lb),
    flag_row(PR_KOV5_IND_ATTR, AppFlag::kov5_ind_attr),
    flag_row(PR_KOV5_NO_ACCEL_EMPH, AppFlag::kov5_no_accel_emph),
    flag_row(PR_KOV4_BIG_LISTBOX, AppFlag::kov4_big_listbox),
    flag_row(PR_KOV6_ADJ_LB_WIDTH, AppFlag::kov6_adj_lb_width),
    flag_row(PR_KOV70_ADJ_LB_WIDTH, AppFlag::kov70_adj_lb_width),
    flag_row(PR_KOV70_W16_LB_HEIGHT, AppFlag::kov70_w16_lb_height),
    flag_row(PR_KOV70_W32_LB_HEIGHT, AppFlag::kov70_w32_lb_height),
    flag_row(PR_KOV70_GRID_ROWSEP_IN_CELL, AppFlag::kov70_grid_rowsep_in_cell),
    flag_row(PR_KOV70_EXCESS_ZEROES, AppFlag::kov70_excess_zeroes),
    flag_row(PR_KOV70_CLR_ALLPROTECT, AppFlag::kov70_clr_allprotect),
    flag_row(PR_KOV70_DISABLE_NEVER_PX, AppFlag::kov70_disable_never_px),
    flag_row(PR_KOV70_CLICK_SELECT_ON_ENTRY, AppFlag::kov70_click_select_on_entry),
    flag_row(PR_KOV70_DISABLE_NEW_MENU_STYLE, AppFlag::kov70_disable_new_menu_style),
    flag_row(PR_KOV70_GOFIELD_SCROLL, AppFlag::kov70_gofield_scroll),
    flag_row(PR_THV420_WIDGET_SIZE, AppFlag::thv420_widget_size),
    flag_row(PR_THV426_WIDGET_SIZE, AppFlag::thv426_widget_size),
    flag_row(PR_THV450_WIDGET_SIZE, AppFlag::thv450_widget_size),
    flag_row(PR_TRANSPARENT_LABELS, AppFlag::transparent_labels),
    flag_row(PR_GRID_MEMBER_AUTO_RESIZE, AppFlag::grid_member_auto_resize),
    flag_row(PR_XMIT_NO_ACTIVATE, AppFlag::xmit_no_activate),
    flag_row(PR_ALLOW_INACTIVE_MDBL, AppFlag::allow_inactive_mdbl),
    flag_row(PR_STRIP_SQL_SEMICOLON, AppFlag::strip_sql_semicolon),
    flag_row(PR_GUI_FIELD_NUMBERING, AppFlag::gui_field_numbering),
    flag_row(PR_ALWAYS_ALLOW_AUTOCOMMIT, AppFlag::always_allow_autocommit),
    flag_row(PR_OLD_BITMAP_COLORS, AppFlag::old_bitmap_colors),
    flag_row(PR_WINDOWS_HONOR_IS_HELP, AppFlag::windows_honor_is_help),
    flag_row(PR_OLD_AX_INITIALIZE, AppFlag::old_ax_initialize),
    flag_row(PR_MSGBOX_CENTER_FRAME, AppFlag::msgbox_center_frame),
    flag_row(PR_MSGBOX_CENTER_FORM, AppFlag::msgbox_center_form),
    flag_row(PR_KEEP_CONTENT_SIZE, AppFlag::keep_content_size),
    flag_row(PR_HIDDEN_ALWAYS_NO_REPOS, AppFlag::hidden_always_no_repos),
    flag_row(PR_AUTO_RESIZE_EX_PATHS, AppFlag::auto_resize_ex_paths),
    flag_row(PR_AUTO_RESIZE_BY_FRAME_ROWS, AppFlag::auto_resize_by_frame_rows),

    number_row<&application_rec::menu_timeout, is_any>(PR_MENU_TIMEOUT),
    number_row<&application_rec::service_provider, is_not_negative>(PR_IN_SERVER),
    number_row<&application_rec::message_box_width, is_positive>(PR_MESSAGE_BOX_WIDTH),
    number_row<&application_rec::code_page, is_code_page>(PR_CODEPAGE),
    number_row<&application_rec::display_code_page, is_display_code_page>(PR_DISPLAY_CODEPAGE),
    number_row<&application_rec::horizontal_anchor_override, is_anchor_override>(PR_HORIZ_ANCHOR_OVERRIDE),
    number_row<&application_rec::vertical_anchor_override, is_anchor_override>(PR_VERTICAL_ANCHOR_OVERRIDE),
    text_row<&application_rec::query_end_session>(PR_QUERYENDSESSION),
    text_row<&application_rec::end_session_function>(PR_ENDSESSION_FUNC),
    text_row<&application_rec::provider_url>(PR_PROVIDER_URL),
    monitor_row<&TransactionMonitorState::exception_code>(PR_TP_EXC_CODE),
    monitor_row<&TransactionMonitorState::exception_message>(PR_TP_EXC_MSG),
    monitor_row<&TransactionMonitorState::monitor_exception_message>(PR_TP_MON_EXC_MSG),
    monitor_row<&TransactionMonitorState::status>(PR_TP_TRAN_STATUS),
    monitor_row<&TransactionMonitorState::commit_return>(PR_TP_COMMIT_RETURN),
    monitor_row<&TransactionMonitorState::transaction_level>(PR_TP_TRAN_LEVEL),
    string_option_row(PR_SMJAVALIBRARY, SO_JAVALIBRARY),
    string_option_row(PR_SMJAVAFACTORY, SO_JAVAFACTORY),

    frame_row(PR_TITLE),
    frame_row(PR_HELP_FILE),
    frame_row(PR_APPLICATION_FONT),
    frame_row(PR_STATUS_LINE_FONT),
    {PR_TOOLTIP_STYLE, integer, get_tooltip_style, set_tooltip_style},
    tooltip_delay_row(PR_TOOLTIP_INITIAL_DELAY),
    tooltip_delay_row(PR_TOOLTIP_AUTOPOP_DELAY),
    toolbar_row(PR_TOOLBAR_ALLOWED_SITES),
    toolbar_row(PR_TOOLBAR_CURRENT_SITE),
    toolbar_row(PR_TOOLBAR_HIDDEN),
    toolbar_row(PR_TOOLBAR_SHOW_LABELS),
    toolbar_row(PR_TOOLBAR_X_POSITION),
    toolbar_row(PR_TOOLBAR_Y_POSITION),
};

}  // namespace

void register_application_properties() { register_rows({ObjectKind::application}, rows); }

}  // namespace kov::base_properties
