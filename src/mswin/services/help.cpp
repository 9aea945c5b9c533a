#include "mswin/services/help.h"

#include <windows.h>

#include <htmlhelp.h>
#include <shellapi.h>

#include <string>

#include <kov/dialogs.h>
#include <kov/screens.h>
#include <kov/system.h>

#include "kpl/functions/registry.h"
#include "mswin/context.h"
#include "mswin/ini.h"
#include "mswin/screens/screen_window.h"
#include "px/forms/form.h"
#include "px/opcodes.h"
#include "px/services/help.h"
#include "runtime/boundary.h"
#include "runtime/files.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

using HtmlHelpFunction = decltype(&HtmlHelpA);

// Null when the control is not installed. It is looked for once.
HtmlHelpFunction html_help() {
    static const auto function =
        sm_slib_load("hhctrl.ocx") == 0 ? reinterpret_cast<HtmlHelpFunction>(sm_slib_proc("HtmlHelpA")) : nullptr;
    return function;
}

struct HelpCommand {
    UINT win_help;
    UINT html_help;
    ULONG_PTR data;
};

HelpCommand command_for(const char* topic) {
    if (!topic || text_view(topic) == "  ") return {HELP_CONTENTS, HH_DISPLAY_TOPIC, 0};
    if (const int context = leading_integer(topic)) return {HELP_CONTEXT, HH_HELP_CONTEXT, static_cast<DWORD>(context)};
    return {HELP_PARTIALKEY, HH_DISPLAY_TOPIC, reinterpret_cast<ULONG_PTR>(topic)};
}

}  // namespace

void mw_help_init() {
    if (!px_help_default_book().empty()) return;
    install_single_hook(HookKind::help, hook_row(nullptr, sm_mw_winhelp_hook));
    if (const std::string name = mw_ini_get(ini_help, "HelpFile"); !name.empty()) mw_help_set_file(name);
}

void mw_help_set_file(std::string_view name) {
    const std::string given(name);
    const char* found = given.empty() ? nullptr : sm_fi_path(given.c_str());
    mw_context().help_file = found ? found : given;
    px_help_set_default_book(given);
    px_help_set_directory(mw_context().help_file);
}

bool mw_is_html_help(std::string_view name) {
    constexpr std::string_view extension = ".chm";
    const std::string folded = to_lower(name);
    for (size_t at = folded.find(extension, 1); at != std::string::npos; at = folded.find(extension, at + 1)) {
        const char next = folded[at + extension.size()];
        if (next == '\0' || next == '>' || next == ':') return true;
    }
    return false;
}

void mw_help_on_field() {
    if (!current_screen) return;
    const element_rec* element = current_screen->current_element;
    const char* tag = element ? scr_item_text(*element->field, ItemCode::external_help) : nullptr;
    if (!tag) tag = scr_item_text(*current_screen, ItemCode::external_help);
    if (tag || mw_screen_window(px_form_of_object(current_screen))) sm_mw_winhelp_hook(tag);
}

void mw_help_open_documentation(const HelpRequest& request) {
    if (request.topic == help_quit_topic) return;
    const std::string index = cfg_zavozi() + "\\docs\\index.htm";
    if (file_exists(index)) {
        ShellExecuteA(mw_context().frame_wnd, nullptr, index.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
    } else {
        sm_emsg("Help files not installed.");
    }
}

}  // namespace kov

int sm_mw_winhelp_hook(const char* topic) try {
    using namespace kov;
    const std::string& file = mw_context().help_file;
    if (file.empty()) return -1;
    const HelpCommand command = command_for(topic);
    const bool shown =
        mw_is_html_help(file)
            ? html_help() && html_help()(GetDesktopWindow(), file.c_str(), command.html_help, command.data)
            : WinHelpA(mw_context().frame_wnd, file.c_str(), command.win_help, command.data) != 0;
    return shown ? 0 : -1;
}
KOV_BOUNDARY(-1)
