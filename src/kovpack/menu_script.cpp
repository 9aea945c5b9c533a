#include <algorithm>
#include <set>

#include "kovpack/block_writer.h"
#include "kovpack/compilers.h"
#include "menus/menu/menu_file.h"
#include "menus/menu/properties.h"
#include "runtime/bytes.h"
#include "runtime/format.h"

namespace kov::pack {
namespace {

// A sub-record's length byte also counts itself, the code and the text's end.
constexpr size_t sub_record_overhead = 3;
constexpr size_t longest_text = UINT8_MAX - sub_record_overhead;

struct Word {
    int property;
    std::string_view text;
    int value;
};

constexpr Word words[] = {
    {MNI_TYPE, "separator", MI_SEPARATOR},
    {MNI_TYPE, "submenu", MI_SUBMENU},
    {MNI_TYPE, "action", MI_ACTION_BTTN},
    {MNI_TYPE, "toggle", MI_TOGGLE_BTTN},
    {MNI_TYPE, "window_options", MT_WINDOWS_OPT},
    {MNI_TYPE, "window_list", MT_WINDOWS_LIST},
    {MNI_TYPE, "cut", MT_EDIT_CUT},
    {MNI_TYPE, "delete", MT_EDIT_DELETE},
    {MNI_TYPE, "paste", MT_EDIT_PASTE},
    {MNI_TYPE, "select_all", MT_EDIT_SELECT},
    {MNI_TYPE, "copy", MT_EDIT_COPY},
    {MNI_TYPE, "clear", MT_EDIT_CLEAR},
    {MNI_TYPE, "paste_special", MT_EDIT_SPECIAL},
    {MNI_DISPLAY_ON, "menu", DISPLAY_MENU},
    {MNI_DISPLAY_ON, "toolbar", DISPLAY_TOOL},
    {MNI_DISPLAY_ON, "both", DISPLAY_BOTH},
    {MNI_DISPLAY_ON, "neither", DISPLAY_NEITHER},
    {MNI_SEP_STYLE, "single", SEP_SINGLE},
    {MNI_SEP_STYLE, "double", SEP_DOUBLE},
    {MNI_SEP_STYLE, "no_line", SEP_NOLINE},
    {MNI_SEP_STYLE, "single_dashed", SEP_SINGLE_DASHED},
    {MNI_SEP_STYLE, "double_dashed", SEP_DOUBLE_DASHED},
    {MNI_SEP_STYLE, "etched_in", SEP_ETCHEDIN},
    {MNI_SEP_STYLE, "etched_out", SEP_ETCHEDOUT},
    {MNI_SEP_STYLE, "etched_in_dashed", SEP_ETCHEDIN_DASHED},
    {MNI_SEP_STYLE, "etched_out_dashed", SEP_ETCHEDOUT_DASHED},
    {MNI_SEP_STYLE, "menu_break", SEP_MENUBREAK},
};

int number_of(int property, const Value& value) {
    if (value.type() == Value::Type::boolean) return value.boolean();
    if (value.type() != Value::Type::text) return value.integer(INT16_MIN, INT16_MAX);
    if (property == MNI_ACCEL) return key_code_of(value.text(), value);
    const auto* const word =
        std::ranges::find_if(words, [&](const Word& w) { return w.property == property && w.text == value.text(); });
    if (word == std::end(words)) value.fail(format_text("unknown %s \"%s\"", value.key(), value.text()));
    return word->value;
}

template <typename Record>
void set_property(Record& record, std::span<const MenuProperty<Record>> properties, const Value& value) {
    const auto property = std::ranges::find(properties, value.key(), &MenuProperty<Record>::name);
    if (property == properties.end()) value.fail(format_text("unknown property \"%s\"", value.key()));
    if (property->text && value.c_text().size() > longest_text) {
        value.fail(format_text("\"%s\" is longer than %d characters", value.key(), longest_text));
    }
    const MenuValue given =
        property->text ? MenuValue{.text = value.text()} : MenuValue{number_of(property->id, value)};
    bool changed = false;
    if (menu_write_property(record, property->id, given, changed) != MNERR_OK) {
        value.fail(format_text("\"%s\" does not apply here, or not with this value", value.key()));
    }
}

// "&" stands before the mnemonic; "&&" is an ampersand.
void take_mnemonic_from_label(menu_item_rec& item) {
    std::string& label = *item.label;
    for (size_t at = label.find('&'); at != std::string::npos && at + 1 < label.size(); at = label.find('&', at + 1)) {
        label.erase(at, 1);
        if (label[at] != '&') item.mnemonic = static_cast<int>(at);
    }
}

int type_of(const Value& item) {
    const Value* const given = item.find("type");
    if (!given) return item.find("submenu") ? MI_SUBMENU : MI_ACTION_BTTN;
    const int type = number_of(MNI_TYPE, *given);
    if (!menu_is_item_type(type)) given->fail("unknown \"type\"");
    return type;
}

std::unique_ptr<menu_item_rec> item_of(const Value& source, const menu_rec& menu) {
    std::unique_ptr<menu_item_rec> item = menu_new_item(menu, type_of(source));
    for (const Value& value : source.members()) {
        if (value.key() != "type") set_property(*item, menu_item_properties(), value);
    }
    if (item->label) take_mnemonic_from_label(*item);
    return item;
}

template <typename Record>
void append_sub_records(std::string& bytes, const Record& record, std::span<const MenuProperty<Record>> properties) {
    for (const MenuProperty<Record>& property : properties) {
        if (property.file_code == 0 || (property.text && !(record.*property.text))) continue;
        std::string data;
        append_u8(data, static_cast<uint32_t>(property.file_code));
        if (property.text) {
            append_terminated(data, *(record.*property.text));
        } else {
            append_u16(data, static_cast<uint32_t>(record.*property.number));
        }
        append_u8(bytes, static_cast<uint32_t>(data.size() + 1));
        bytes += data;
    }
    append_u8(bytes, 0);
}

std::string item_bytes(const menu_item_rec& item) {
    std::string bytes;
    for (const int word : {item.type, item.mnemonic, item.accelerator, int{item.flags.bits()}}) {
        append_u16(bytes, static_cast<uint32_t>(word));
    }
    append_sub_records(bytes, item, menu_item_properties());
    return bytes;
}

void claim_name(std::set<std::string>& taken, const Value* name) {
    if (name && !taken.insert(name->text()).second) name->fail(format_text("\"%s\" is named twice", name->text()));
}

void write_menu(BlockWriter& file, const Value& source) {
    const Value& name = source.require("name");
    if (name.c_text().size() > longest_text) name.fail("\"name\" is too long");
    const std::unique_ptr<menu_rec> menu = menu_new_menu(name.text());
    for (const Value& value : source.members()) {
        if (value.key() != "name" && value.key() != "item") set_property(*menu, menu_properties(), value);
    }
    std::string body;
    append_u16(body, menu->flags.bits());
    append_sub_records(body, *menu, menu_properties());
    file.add(menu_block_tag, 0, body);

    const Value* const items = source.find("item");
    if (!items) return;
    std::set<std::string> item_names;
    std::vector<std::string> records;
    for (const Value& item : items->elements()) {
        claim_name(item_names, item.find("name"));
        records.push_back(item_bytes(*item_of(item, *menu)));
    }
    file.add_records(menu_items_tag, records);
}

}  // namespace

std::string compile_menus(const Source& source) {
    const Value script = parse_toml(source);
    script.allow_only({"menu"});
    BlockWriter file(FileKind::menu);
    std::set<std::string> menu_names;
    for (const Value& menu : script.require("menu").elements()) {
        claim_name(menu_names, &menu.require("name"));
        write_menu(file, menu);
    }
    return file.finish();
}

}  // namespace kov::pack
