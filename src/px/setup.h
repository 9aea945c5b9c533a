// What the presentation interface learns from the window system when it starts.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "px/opcodes.h"

namespace kov {

struct WindowSystemOptions {
    bool status_line_per_form = false;
    bool menu_bar_per_form = false;
    bool stack_windows = false;  // a window that is no sibling of the one below becomes a dialog
    bool hide_forms = false;
    std::string help_directory;
};

using px_alias_table = std::map<std::string, std::string, std::less<>>;

struct px_globals_rec {
    WindowSystemOptions options;
    BaseColorTexts base_colors;
    px_alias_table font_aliases;
    // Both hold for the next form only.
    bool suppress_next_form = false;
    bool centre_next_form = false;
};

px_globals_rec& px_globals();

px_alias_table px_alias_load(AliasKind kind);
// The name itself when it has no alias.
std::string_view px_alias_lookup(std::string_view name, const px_alias_table& table);

// When the screen manager has stopped: the windows of its closed screens are destroyed, what was typed and every
// message or one-off request still pending is dropped, and the window system is told to quit. A new start then begins
// as the first did.
int px_quit();

// Hands the window system's key tables to the screen manager.
void px_install_key_tables();

}  // namespace kov
