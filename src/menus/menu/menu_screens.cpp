#include "menus/menu/menu_screens.h"

#include <algorithm>

#include <kov/inquire.h>

#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/bytes.h"
#include "runtime/messages.h"
#include "runtime/qz/stream.h"
#include "runtime/setup/video.h"
#include "runtime/text.h"
#include "screen/display/display.h"
#include "screen/file/screen_writer.h"

namespace kov {

namespace {

constexpr std::string_view submenu_name_prefix = "_menu";
// A range of codes that no key has.
constexpr int first_command_key = 0x2000;
constexpr size_t most_commands = 0x2000;

constexpr int check_column_width = 2;
constexpr int display_margin = 4;
constexpr int no_border = 0xFFFE;
constexpr uint8_t stored_no_mnemonic = 254;

int gap() { return std::clamp(option(MB_HBUTDIST), 0, display_state.columns / display_margin); }

std::string_view setting_or(int setting, std::string_view fallback) {
    const std::string_view text = text_view(sm_pinquire(setting));
    return text.empty() ? fallback : text;
}

std::string_view right_text(const ShownItem& item, bool in_pull_down) {
    return in_pull_down && item.type == MI_SUBMENU ? setting_or(P_SUBMENU_MARK, "-->") : item.key_label;
}

// Without the check column.
int item_width(const ShownItem& item, bool in_pull_down) {
    const auto right = static_cast<int>(right_text(item, in_pull_down).size());
    const int width = static_cast<int>(item.label.size()) + (right > 0 ? right + gap() : 0);
    return std::max(std::min(width, display_state.columns - display_margin), in_pull_down ? 2 * gap() + 1 : 1);
}

bool is_toggle(const ShownItem& item) { return item.type == MI_TOGGLE_BTTN; }
bool is_help(const ShownItem& item) { return item.is(MenuFlag::is_help); }

int width_on_bar(const ShownItem& item) { return item_width(item, false) + (is_toggle(item) ? check_column_width : 0); }

char separator_character(int style, int position) {
    constexpr size_t horizontal_piece = 6;
    const char line = video_setup().boxes.front()[horizontal_piece];
    const bool in_a_gap = position % 2 != 0;
    switch (style & SEP_TYPE_MASK) {
        case SEP_NOLINE: return ' ';
        case SEP_DOUBLE: return '=';
        case SEP_DOUBLE_DASHED: return in_a_gap ? ' ' : '=';
        case SEP_SINGLE_DASHED:
        case SEP_ETCHEDIN_DASHED:
        case SEP_ETCHEDOUT_DASHED: return in_a_gap ? ' ' : line;
        default: return line;
    }
}

// `width` includes the check column.
std::string item_text(const ShownItem& item, int width, bool in_pull_down, bool has_check_column) {
    std::string text;
    if (item.type == MI_SEPARATOR) {
        for (int position = 0; position < width; ++position) text += separator_character(item.flags.bits(), position);
        return text;
    }
    if (has_check_column) {
        text = {is_toggle(item) && item.is(MenuFlag::indicator) ? setting_or(P_TOGGLE_MARK, "X").front() : ' ', ' '};
    }
    const auto size = static_cast<size_t>(width);
    const std::string_view right = right_text(item, in_pull_down).substr(0, size);
    text += item.label;
    text.resize(size - right.size(), ' ');
    return text.append(right);
}

DisplayAttribute item_attribute(const ShownItem& item) {
    const int active = option(MB_FLDATT);
    const int inactive = ((active ^ option(FE_SWATTRS)) & option(FE_KEEPATTRS)) | option(FE_SETATTRS);
    return static_cast<DisplayAttribute>(item.is(MenuFlag::active) || item.type == MI_SEPARATOR ? active : inactive);
}

uint8_t stored_mnemonic(const ShownItem& item, bool has_check_column) {
    if (!item.is(MenuFlag::active)) return inactive_mnemonic;
    if (item.mnemonic == no_mnemonic) return stored_no_mnemonic;
    return static_cast<uint8_t>(
        std::min<int>(item.mnemonic + (has_check_column ? check_column_width : 0), stored_no_mnemonic));
}

void set_unless_empty(object_rec& object, ItemCode code, std::string_view text) {
    if (!text.empty()) scr_item_set_text(object.items, code, text);
}

// A menu's functions are written as control strings, a screen's as plain calls.
std::string_view as_hook_text(std::string_view function) {
    function = rt_skip_blanks(function);
    return function.starts_with('^') ? function.substr(1) : function;
}

std::unique_ptr<screen_rec> new_screen(const ShownMenu& menu, int lines, int columns) {
    auto screen = std::make_unique<screen_rec>();
    screen->lines = static_cast<uint8_t>(lines);
    screen->columns = static_cast<uint8_t>(std::min(columns, max_screen_size));
    screen->attribute = static_cast<DisplayAttribute>(option(MB_DISPATT));
    set_unless_empty(*screen, ItemCode::title, menu.title);
    set_unless_empty(*screen, ItemCode::help_screen, menu.help_tag);
    set_unless_empty(*screen, ItemCode::external_help, menu.extended_help_tag);
    set_unless_empty(*screen, ItemCode::screen_entry_function, as_hook_text(menu.entry_function));
    set_unless_empty(*screen, ItemCode::screen_exit_function, as_hook_text(menu.exit_function));
    return screen;
}

}  // namespace

std::unique_ptr<screen_rec> MenuScreens::make_bar() {
    const int display_width = display_state.columns;
    std::vector<ShownItem>& all = menus_[top_menu].items;
    std::optional<ShownItem> help;
    if (const auto first = std::ranges::find_if(all, is_help); first != all.end()) {
        help = std::move(*first);
        all.erase(first);
    }
    const int help_column = help ? display_width - width_on_bar(*help) : display_width;
    const int room = help ? help_column - gap() : display_width;
    move_overflow_to_submenu(room);

    std::unique_ptr<screen_rec> screen = new_screen(menus_[top_menu], 1, display_width);
    const auto place = [&](const ShownItem& item, int column) {
        add_field(*screen, item, 0, column, item_text(item, width_on_bar(item), false, is_toggle(item)),
                  is_toggle(item));
    };
    int column = 0;
    for (const ShownItem& item : menus_[top_menu].items) {
        if (column + width_on_bar(item) > room) break;
        place(item, column);
        column += width_on_bar(item) + gap();
    }
    if (help && help_column >= 0) place(*help, help_column);
    return screen;
}

void MenuScreens::move_overflow_to_submenu(int room) {
    std::vector<ShownItem>& items = menus_[top_menu].items;
    int needed = -gap();
    for (const ShownItem& item : items) needed += width_on_bar(item) + gap();
    if (needed <= room) return;

    const ShownItem more{.type = MI_SUBMENU,
                         .label = rt_skip_blanks(sm_msg_get(SM_MENU_MORE)),
                         .status_text = "Additional items for the Menu Bar",
                         .submenu = menus_.size()};
    ShownMenu overflow;
    for (needed += gap() + width_on_bar(more); needed > room && !items.empty(); items.pop_back()) {
        needed -= width_on_bar(items.back()) + gap();
        overflow.items.push_back(std::move(items.back()));
    }
    std::ranges::reverse(overflow.items);
    items.push_back(more);
    menus_.push_back(std::move(overflow));
}

std::string MenuScreens::pull_down_image(size_t index) {
    const ShownMenu& menu = menus_[index];
    const int border = option(MB_BORDSTYLE) != no_border;
    const int margin = border + (gap() + 1) / 2;
    const int count = std::min(static_cast<int>(menu.items.size()), max_screen_size - 2 * border);
    const bool has_check_column = std::ranges::any_of(menu.items, is_toggle);
    int width = 1;
    for (const ShownItem& item : menu.items) width = std::max(width, item_width(item, true));
    width = std::min(width + (has_check_column ? check_column_width : 0), max_screen_size - 2 * margin);

    const std::unique_ptr<screen_rec> screen = new_screen(menu, count + 2 * border, width + 2 * margin);
    if (border) {
        const auto style = Flags<ScreenStyle>::from_bits(static_cast<uint8_t>(option(MB_BORDSTYLE)));
        screen->style = (style & ScreenStyle::border_style_mask) | ScreenStyle::border;
        screen->window_attribute = static_cast<DisplayAttribute>(option(MB_BORDATT));
    }
    for (int row = 0; row < count; ++row) {
        const ShownItem& item = menu.items[row];
        add_field(*screen, item, border + row, margin, item_text(item, width, true, has_check_column),
                  has_check_column);
    }
    const Stream image = qz_mem_create();
    scr_write_screen_file(*screen, *image);
    return qz_contents(*image).value_or("");
}

std::string MenuScreens::name_of(size_t index) { return format_text("%s%d", submenu_name_prefix, index); }

std::optional<std::string> MenuScreens::pull_down_image(std::string_view name) {
    if (!name.starts_with(submenu_name_prefix)) return std::nullopt;
    const std::optional<int32_t> index = parse_integer(name.substr(submenu_name_prefix.size()));
    if (!index || *index < 0 || *index >= std::ssize(menus_)) return std::nullopt;
    return pull_down_image(static_cast<size_t>(*index));
}

const std::string* MenuScreens::command_of(int key) const {
    const int index = key - first_command_key;
    return index >= 0 && index < std::ssize(commands_) ? &commands_[index] : nullptr;
}

void MenuScreens::add_field(screen_rec& screen, const ShownItem& item, int line, int column, std::string text,
                            bool has_check_column) {
    field_rec& field = *screen.fields.emplace_back(std::make_unique<field_rec>(&screen));
    field.length = static_cast<uint8_t>(text.size());
    element_rec& element = field.elements.emplace_back();
    element.field = &field;
    element.line = static_cast<uint8_t>(line);
    element.column = static_cast<uint8_t>(column);
    element.data = std::move(text);
    element.attribute = element.file_attribute = item_attribute(item);
    screen.elements.push_back(&element);
    element.field_number = screen.field_count();
    if (item.type == MI_SEPARATOR) return element.bits.set_field_protection(Protection::all);

    element.bits.set(ElementBit::menu);
    scr_item_set(field.items, ItemCode::mnemonic,
                 std::string(1, static_cast<char>(stored_mnemonic(item, has_check_column))));
    set_unless_empty(field, ItemCode::status_text, item.status_text);
    set_unless_empty(field, ItemCode::help_screen, item.help_tag);
    set_unless_empty(field, ItemCode::external_help, item.extended_help_tag);
    if (!item.is(MenuFlag::active)) return;
    if (item.submenu) {
        scr_item_set_text(field.items, ItemCode::submenu, name_of(*item.submenu));
        return;
    }
    auto command = std::ranges::find(commands_, item.control);
    if (command == commands_.end() && commands_.size() < most_commands)
        command = commands_.insert(command, item.control);
    std::string key;
    append_u16(key, static_cast<uint32_t>(first_command_key + (command - commands_.begin())));
    scr_item_set(field.items, ItemCode::return_key, key);
}

}  // namespace kov
