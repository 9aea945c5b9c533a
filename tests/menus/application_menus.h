// The application's menu script that the menu tests share: a bar with a submenu, tools on the toolbar, an item that
// no key reaches and menus that are only installed by name.
#pragma once

namespace kov::test {

inline constexpr const char* application_menus = R"(
[[menu]]
name = "main"
item = [
    {name = "file", label = "&File", submenu = "file"},
    {name = "print", label = "&Print", control = "^print", display_on = "both"},
    {name = "off", label = "&Off", submenu = "unreachable", active = false},
]
[[menu]]
name = "file"
item = [
    {name = "save", label = "&Save", control = "^save", accelerator = "PF2", display_on = "both"},
    {name = "line", type = "separator"},
    {name = "again", label = "Again", submenu = "main"},
    {name = "open", label = "&Open", control = "^open", display_on = "toolbar", order = 50},
]
[[menu]]
name = "unreachable"
item = [{control = "^never", accelerator = "PF3"}]
[[menu]]
name = "other"
item = [{label = "Other"}]
[[menu]]
name = "popup"
)";

}  // namespace kov::test
