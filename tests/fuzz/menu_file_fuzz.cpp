#include "fuzz/block_file.h"
#include "menus/menu/menu_file.h"
#include "menus/menu/trees.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    menu_script_rec script;
    if (menu_read_menu_file(*test::block_file(FileKind::menu, data, size), script) != menu_file_read) return 0;
    for (const auto& menu : script.menus) {
        menu_install_rec install;
        menu_build_tree(install, *menu);
    }
    return 0;
}
