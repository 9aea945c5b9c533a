#include "mswin/shell/settings.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include <kov/dialogs.h>

#include "mswin/context.h"
#include "mswin/gdi/colors.h"
#include "mswin/gdi/palette.h"
#include "mswin/ini.h"
#include "mswin/input/keyboard.h"
#include "px/setup.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/os.h"
#include "runtime/setup/key_tables.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

// The INI file

bool is_switch(std::string_view argument) { return argument.starts_with('-') || argument.starts_with('/'); }

// Any switch that begins with "ini" counts.
std::optional<std::string> take_ini_switch(int& count, char** vector) {
    std::optional<std::string> name;
    int kept = std::min(count, 1);
    for (int index = kept; index < count; ++index) {
        const std::string_view argument = vector[index];
        if (!is_switch(argument) || !argument.substr(1).starts_with("ini")) {
            vector[kept++] = vector[index];
        } else if (index + 1 < count && !is_switch(vector[index + 1])) {
            name = vector[++index];
        }
    }
    if (kept < count) vector[kept] = nullptr;
    count = kept;
    return name;
}

std::string ini_name_of(std::string_view name) {
    return qz_fname_edit(name, std::nullopt, "ini", NameEdit::replace_extension);
}

bool is_usable_ini_name(std::string_view name) {
    if (is_absolute_path(name)) return true;
    char windows_directory[MAX_PATH] = "";
    GetWindowsDirectoryA(windows_directory, MAX_PATH);
    return !name.empty() && file_exists(join_path(windows_directory, ini_name_of(name)));
}

// Options

void read_presets() {
    int row = 0;
    for (const std::string_view variable : preset_variables) {
        const std::string name(variable);
        const std::string value = name.empty() ? "" : mw_ini_get(ini_options, name.c_str());
        if (!value.empty() && cfg_set_preset(row, value)) os::set_environment(name, value);
        ++row;
    }
}

void read_look() {
    ShellContext& context = mw_context();
    const bool three_d = mw_ini_get(ini_options, "3D").empty() ? !context.has(ShellFlag::visual_styles)
                                                               : !mw_option_begins_with("3D", "n");
    context.set({ShellFlag::screens_3d, ShellFlag::dialogs_3d}, three_d);
    context.set(ShellFlag::keep_in_mdi, mw_option_begins_with("KeepInMDI", "yt"));
    context.set(ShellFlag::extended_display_bug, mw_option_begins_with("ExtendedDisplayBug", "yt1"));

    const std::string palette = to_lower(mw_ini_get(ini_options, "PaletteUse", "Enable"));
    if (palette == "enable" || palette == "friendly" || palette == "full") mw_palette_create();
}

void copy_environment() {
    constexpr const char* section = "Environment";
    for (const std::string& key : mw_ini_keys(section)) {
        const std::string value = mw_expand_environment(mw_ini_get(section, key.c_str()));
        if (mw_setting_fits(std::string("[") + section + "] " + key, value)) os::set_environment(key, value);
    }
}

void read_interface_options(WindowSystemOptions& options) {
    if (mw_ini_keys(ini_options).empty()) {
        sm_err_print(("Problem opening or reading initialization file \"" + mw_context().ini_file + "\"").c_str(), 1);
    }
    options.stack_windows = !mw_option_begins_with("StackedWindowType", "m", "Dialog");
    options.hide_forms = mw_option_begins_with("HideHiddenWindows", "yt", "Yes");
    options.help_directory = replace_all(mw_ini_get(ini_help, "EditorHelpPath"), "\\", "/");
    mw_context().move_threshold = leading_integer(mw_ini_get(ini_options, "MoveThreshold", "10"));
}

// Base colours

struct BaseColor {
    const char* name;
    const char* with_palette;
    const char* without_palette;
};

// The true black is the highlighted one.
constexpr BaseColor base_colors[base_color_count] = {
    {"black", "128/128/128", "128/128/128"}, {"blue", "0/0/191", "0/0/128"},
    {"green", "0/191/0", "0/128/0"},         {"cyan", "0/191/191", "0/128/128"},
    {"red", "191/0/0", "128/0/0"},           {"magenta", "191/0/191", "128/0/128"},
    {"yellow", "191/191/0", "128/128/0"},    {"white", "191/191/191", "192/192/192"},
    {"hi_black", "0/0/0", "0/0/0"},          {"hi_blue", "0/0/255", "0/0/255"},
    {"hi_green", "0/255/0", "0/255/0"},      {"hi_cyan", "000/255/255", "000/255/255"},
    {"hi_red", "255/0/0", "255/0/0"},        {"hi_magenta", "255/0/255", "255/0/255"},
    {"hi_yellow", "255/255/0", "255/255/0"}, {"hi_white", "255/255/255", "255/255/255"},
};

void read_base_colors(int count, BaseColorTexts& texts) {
    const bool has_palette = mw_palette_in_use();
    const char* section = has_palette ? "Corvane PaletteColors" : "Corvane NoPaletteColors";
    for (size_t index = 0; index < static_cast<size_t>(std::clamp(count, 0, base_color_count)); ++index) {
        const BaseColor& color = base_colors[index];
        texts[index] = mw_ini_get(section, color.name, has_palette ? color.with_palette : color.without_palette);
        // Held for a moment only: the colour takes its palette entry in this order, and its brushes stay cached until
        // the next purge.
        const color_pair_rec registered(mw_color_of_text(texts[index]));
    }
}

// Aliases

struct AliasSection {
    const char* name;
    const char* empty_value;  // what a key without a value stands for
};

// By AliasKind.
constexpr AliasSection alias_sections[] = {
    {"Corvane ColorTable", "255/255/255"}, {"Corvane FontTable", ""}, {"Corvane DDE", ""}};

struct AliasCursor : WindowData {
    std::deque<std::pair<std::string, std::string>> aliases;
};

int begin_aliases(int kind, AliasListing& listing) {
    if (kind < 0 || kind >= std::ssize(alias_sections)) return px_failed;
    const AliasSection& section = alias_sections[kind];
    auto cursor = std::make_unique<AliasCursor>();
    for (const std::string& key : mw_ini_keys(section.name)) {
        std::string value = mw_ini_get(section.name, key.c_str());
        if (value.empty()) value = section.empty_value;
        if (!value.empty()) cursor->aliases.emplace_back(key, std::move(value));
    }
    listing.wdata = std::move(cursor);
    return px_ok;
}

int next_alias(AliasListing& listing) {
    AliasCursor* cursor = window_data<AliasCursor>(&listing);
    if (!cursor || cursor->aliases.empty()) return px_failed;
    std::tie(listing.name, listing.value) = std::move(cursor->aliases.front());
    cursor->aliases.pop_front();
    return px_ok;
}

template <std::vector<KeyEntry> (*table)()>
int hand_over_keys(std::vector<KeyEntry>& entries) {
    entries = table();
    return static_cast<int>(entries.size());
}

}  // namespace

void mw_set_names(std::string_view name) {
    mw_context().app_name = qz_fname_edit(base_name(name), std::nullopt, "", NameEdit::strip_extension);
    cfg_set_ini_file_name(ini_name_of(name));
    mw_context().ini_file = cfg_ini_file_path();
}

void mw_find_ini_file(ProgramArguments& arguments) {
    std::string name;
    if (arguments.count && arguments.vector && *arguments.count > 0) {
        const std::string_view program = base_name((*arguments.vector)[0]);
        name =
            take_ini_switch(*arguments.count, *arguments.vector).value_or(std::string(program, 0, program.find('.')));
    }
    mw_set_names(is_usable_ini_name(name) ? name : std::string(cfg_ini_file_name()));
}

void mw_read_options() {
    read_presets();
    if (const std::string title = mw_ini_get(ini_options, "FrameTitle"); !title.empty()) {
        mw_context().app_name = mw_context().frame_title = title;
    }
    read_look();
    copy_environment();
}

std::string mw_expand_environment(std::string_view text) {
    std::string expanded;
    for (;;) {
        const size_t open = text.find('%');
        const size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) return expanded.append(text);
        const std::string name(text.substr(open + 1, close - open - 1));
        expanded.append(text.substr(0, open)).append(name.empty() ? "%" : text_view(std::getenv(name.c_str())));
        text.remove_prefix(close + 1);
    }
}

void mw_install_settings() {
    HandlerTable& table = mw_handlers();
    table.on<read_interface_options>(PX_OP_INI_OPTIONS);
    table.on<read_base_colors>(PX_OP_BASE_COLORS);
    table.on<hand_over_keys<mw_key_table>>(PX_OP_KEY_TABLE);
    table.on<hand_over_keys<mw_word_wrap_key_table>>(PX_OP_KEY_TABLE_WORDWRAP);
    table.on<begin_aliases>(PX_OP_ALIAS_BEGIN);
    table.on<next_alias>(PX_OP_ALIAS_NEXT);
    table.on<[](AliasListing& listing) { listing.value.clear(); }>(PX_OP_ALIAS_FREE);
    table.on<[](AliasListing& listing) { listing.wdata.reset(); }>(PX_OP_ALIAS_END);
    table.on<[](std::string& name) { name = mw_ini_get(ini_options, "IntroPixmap"); }>(PX_OP_INTRO_PICTURE);
}

}  // namespace kov
