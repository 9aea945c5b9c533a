#include "menus/menu/menu_file.h"

#include <algorithm>
#include <unordered_map>

#include <kov/messages.h>

#include "menus/menu/properties.h"
#include "runtime/bytes.h"
#include "runtime/qz/blocks.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int oldest_version = 0x601;
constexpr size_t sub_record_header = 2;

template <typename Record>
bool read_sub_records(ByteReader& bytes, Record& record, std::span<const MenuProperty<Record>> properties) {
    while (const size_t length = bytes.u8()) {
        if (length < sub_record_header) return false;
        const int code = bytes.u8();
        const std::string_view data = bytes.bytes(length - sub_record_header);
        const auto property = std::ranges::find(properties, code, &MenuProperty<Record>::file_code);
        if (code == 0 || property == properties.end()) continue;
        if (property->text) {
            record.*property->text = data.substr(0, data.find('\0'));
        } else {
            ByteReader number(data);
            record.*property->number = number.i16();
            if (!number.ok()) return false;
        }
    }
    return bytes.ok();
}

bool read_menu(ByteReader bytes, menu_script_rec& script) {
    menu_rec& menu = *script.menus.emplace_back(std::make_unique<menu_rec>());
    menu.flags = Flags<MenuFlag>::from_bits(bytes.u16());
    return read_sub_records(bytes, menu, menu_properties());
}

bool read_items(ByteReader bytes, uint32_t count, menu_script_rec& script) {
    if (script.menus.empty()) return false;
    for (uint32_t i = 0; i < count; ++i) {
        menu_item_rec& item = *script.menus.back()->items.emplace_back(std::make_unique<menu_item_rec>());
        item.type = bytes.i16();
        item.mnemonic = bytes.i16();
        item.accelerator = bytes.i16();
        item.flags = Flags<MenuFlag>::from_bits(bytes.u16());
        if (!read_sub_records(bytes, item, menu_item_properties())) return false;
    }
    return true;
}

// Of menus that share a name, the last one counts.
void menu_link_submenus(menu_script_rec& script) {
    std::unordered_map<std::string_view, menu_rec*> by_name;
    for (const auto& menu : script.menus) {
        if (menu->name && !menu->flags.has(MenuFlag::external)) by_name[*menu->name] = menu.get();
    }
    for (const auto& menu : script.menus) {
        for (const auto& item : menu->items) {
            const auto found = item->submenu_name ? by_name.find(*item->submenu_name) : by_name.end();
            if (found != by_name.end()) item->submenu = found->second;
        }
    }
}

}  // namespace

int menu_read_menu_file(KFILE& stream, menu_script_rec& script) {
    qz_ident_rec ident;
    if (qz_read_ident(stream, ident) != 0 || ident.kind != FileKind::menu) return menu_file_foreign;
    if (ident.version < oldest_version) return SM_BAD_VERSION;

    for (BlockHeader header; qz_read_block_header(stream, header) == 0 && header.tag != qz_end_tag;) {
        const std::optional<std::string> body = qz_read_block_body(stream, header);
        if (!body) return menu_file_damaged;
        if (header.tag == menu_block_tag && !read_menu(ByteReader(*body), script)) return menu_file_damaged;
        if (header.tag == menu_items_tag && !read_items(ByteReader(*body), header.count, script))
            return menu_file_damaged;
    }
    if (qz_error(stream)) return menu_file_damaged;
    menu_link_submenus(script);
    return menu_file_read;
}

int menu_format_read_error(std::string& text, int code, std::string_view file_name) {
    struct ReadError {
        int code;
        int message;
        int answer;
    };
    static constexpr ReadError errors[] = {
        {menu_file_damaged, SM_MALLOC, -5}, {-5, SM_MENU_BAD_DATA, -1}, {-3, SM_MENU_NOT_FOUND, -2}};
    static constexpr ReadError other{0, SM_MENU_READ, -4};
    if (code == 0) return 0;
    const auto* const known = std::ranges::find(errors, code, &ReadError::code);
    const ReadError& error = known != std::end(errors) ? *known : other;
    text = text_view(sm_msg_get(error.message));
    if (!file_name.empty()) text.append(" (").append(file_name).append(")");
    return error.answer;
}

void menu_link_submenu(menu_script_rec& script, menu_rec& menu) {
    for (const auto& holder : script.menus) {
        for (const auto& item : holder->items) {
            if (item->submenu_name == menu.name) item->submenu = &menu;
        }
    }
}

}  // namespace kov
