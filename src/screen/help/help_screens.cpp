#include "screen/help/help_screens.h"

#include <optional>
#include <string>

#include <kov/dialogs.h>
#include <kov/events.h>
#include <kov/menus.h>
#include <kov/messages.h>
#include <kov/screens.h>

#include "fields/field_info.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "kpl/functions/dispatcher.h"
#include "menus/arrays/scrolling.h"
#include "menus/menu/character_menus.h"
#include "menus/menu/manager.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/cursor/array_walk.h"
#include "screen/cursor/current_field.h"
#include "screen/dialogue/dialogue_loop.h"
#include "screen/help/help.h"
#include "screen/help/help_dialogue.h"
#include "screen/help/transfers.h"

namespace kov {

// One help or selection screen that is up.
struct HelpSession {
    int level = 0;
    ScreenHandle asking_screen = no_screen_handle;
    TransferList transfers;
};

namespace {

constexpr int deepest_help_level = 5;
constexpr int malformed_transfer = -2;
constexpr const char* options_menu_item = "sm_options";

HelpSession* session = nullptr;

// The application's default field function, while the selection hook stands in for it.
std::optional<installed_function_rec> displaced_field_hook;

// Highlights the row of the selection screen that the cursor is in.
int selection_field_hook(int field_number, char* contents, int occurrence, int flags) {
    const CursorWatch watch;
    int result = 0;
    if (displaced_field_hook) {
        result = kpl_call_hook_function(HookFunction(*displaced_field_hook),
                                        HookCall::field(field_number, text_view(contents), occurrence, flags));
    }
    if (session && watch.screen() && current_screen->handle != session->asking_screen &&
        (flags & (K_ENTRY | K_EXIT)) != 0) {
        session->transfers.toggle_highlight(field_number, occurrence);
    }
    return result;
}

class SelectionHookScope {
public:
    SelectionHookScope() {
        const installed_function_rec own = hook_row("help_selection", selection_field_hook);
        const installed_function_rec* installed = single_hook(HookKind::default_field);
        outermost_ = !installed || installed->function != own.function;
        if (!outermost_) return;
        displaced_field_hook = installed ? std::optional(*installed) : std::nullopt;
        install_single_hook(HookKind::default_field, own);
    }
    SelectionHookScope(const SelectionHookScope&) = delete;
    SelectionHookScope& operator=(const SelectionHookScope&) = delete;

    ~SelectionHookScope() {
        if (!outermost_) return;
        remove_single_hook(HookKind::default_field);
        if (displaced_field_hook) install_single_hook(HookKind::default_field, *displaced_field_hook);
    }

private:
    bool outermost_;
};

// Screens cannot be opened from the system menu during help. Answers whether they could before.
bool enable_options_menu(bool on) {
    const bool was_on =
        sm_n_mnitem_get_int(MNL_APPLIC, system_menu_script, system_main_menu, options_menu_item, MNI_ACTIVE) > 0;
    if (was_on != on)
        sm_n_mnitem_change(MNL_APPLIC, system_menu_script, system_main_menu, options_menu_item, MNI_ACTIVE, on,
                           nullptr);
    return was_on;
}

// The occurrence that help was asked on.
struct AskingField {
    explicit AskingField(const element_rec* element) {
        if (!element) return;
        id = obj_id_of(*element->field);
        occurrence = fld_occurrence_of_element(*element);
        text = ref_get_text(ref_from_element(*element));
    }

    HelpResult put(const std::string& value) const {
        field_rec* field = id ? object_cast<field_rec>(obj_from_id(*id)) : nullptr;
        if (!field) return HelpResult::unchanged;
        inp_scroll_into_view(*field, occurrence);
        return fld_put_field_occurrence(*field, occurrence, value) == 0 ? HelpResult::value_put : HelpResult::unchanged;
    }

    std::optional<ObjectId> id;
    int occurrence = 0;
    std::string text;
};

struct Visit {
    bool opened = false;
    std::optional<std::string> confirmed;
};

Visit visit_screen(const std::string& open_text, HelpPurpose purpose, const AskingField& asking) {
    std::optional<SelectionHookScope> highlighting;
    if (purpose == HelpPurpose::selection) highlighting.emplace();
    if (app_open_window_nested(open_text) != 0) return {};

    // Its entry function may have closed it again.
    if (!current_screen || current_screen->handle <= session->asking_screen) return {true, std::nullopt};
    if (purpose == HelpPurpose::help) return {true, help_run_screen(asking.id, asking.text)};
    help_run_selection(session->transfers, asking.text);
    return {true, std::nullopt};
}

// False when the screen is gone, or a window above it will not close.
bool return_to(ScreenHandle handle) {
    const auto is_covered = [handle] {
        return current_screen && current_screen->handle != handle &&
               (handle == no_screen_handle || find_screen(handle));
    };
    // An exit function that keeps opening windows must not keep this going.
    for (int windows = sm_wcount() + 1; windows > 0 && is_covered() && sm_close_screen() == 0;) --windows;
    return current_screen && current_screen->handle == handle;
}

}  // namespace

OutsideMenuMode::OutsideMenuMode() : was_open_(menu_char_is_open()) {
    if (was_open_) menu_char_leave_mode();
}

OutsideMenuMode::~OutsideMenuMode() {
    if (was_open_) menu_char_enter_mode();
}

HelpSuspension::HelpSuspension() : suspended_(std::exchange(session, nullptr)) {}

HelpSuspension::~HelpSuspension() { session = suspended_; }

HelpResult help_show_screen(std::string_view open_text, HelpPurpose purpose, const element_rec* element) {
    HelpSession own{.level = (session ? session->level : 0) + 1, .transfers = {}};
    if (own.level > deepest_help_level) {
        sm_fqui_msg(SM_MAXHELP, nullptr);
        return HelpResult::failed;
    }
    const std::string name(open_text);
    const AskingField asking(element);

    const ScopedValue nested(session, &own);
    const OutsideMenuMode outside_menus;
    const ScopeExit restore_menu([was_on = enable_options_menu(false)] { enable_options_menu(was_on); });
    if (current_screen) own.asking_screen = current_screen->handle;
    const bool just_entered = current_screen && current_screen->has(ScreenFlag::just_entered);

    const Visit visit = visit_screen(name, purpose, asking);
    if (!visit.opened) return HelpResult::failed;
    if (!return_to(own.asking_screen)) return HelpResult::asking_screen_gone;

    // Coming back from help is no new entry, which would run the AUTO control string again.
    current_screen->flags.set(ScreenFlag::just_entered, just_entered);
    if (own.transfers.has_values()) return static_cast<HelpResult>(own.transfers.apply());
    return visit.confirmed ? asking.put(*visit.confirmed) : HelpResult::unchanged;
}

int sm_transfer(const char* pairs) {
    // Outside a selection there is nothing to hand over to, but the text is still checked.
    TransferList unused;
    return (session ? session->transfers : unused).add_pairs(text_view(pairs)) ? 0 : malformed_transfer;
}

}  // namespace kov
