// The blocks that describe the screen as a whole.
#include "screen/file/screen_blocks.h"

namespace kov {
namespace {

constexpr std::size_t header_size = 26;
constexpr std::size_t unused_after_attributes = 3;

constexpr Flags<ScreenFlag> saved_flags{ScreenFlag::local_data_block, ScreenFlag::not_resizable,
                                        ScreenFlag::dialog,           ScreenFlag::no_title,
                                        ScreenFlag::ldb_read_only,    ScreenFlag::old_report_layout};

// The stored foreground is not used: it is whichever of black and white shows on the background.
DisplayAttribute with_visible_foreground(DisplayAttribute attribute) {
    const DisplayAttribute background = attribute & B_COLOR;
    const bool is_light = background == B_WHITE || background == B_YELLOW || background == B_CYAN;
    return (attribute & ~DisplayAttribute{COLOR}) | (is_light ? BLACK : WHITE);
}

bool is_valid_extent(int cells) { return cells >= 1 && cells <= max_screen_size; }

}  // namespace

std::unique_ptr<screen_rec> scr_read_header(BlockInput& block) {
    const bool has_flags = block.rest().size() >= header_size;
    auto screen = std::make_unique<screen_rec>();
    screen->lines = block.u8();
    screen->columns = block.u8();
    screen->attribute = with_visible_foreground(block.u16());
    screen->style = Flags<ScreenStyle>::from_bits(block.u8());
    screen->window_attribute = block.u16();
    if (has_flags) {
        block.skip(unused_after_attributes);
        screen->flags = Flags<ScreenFlag>::from_bits(block.u32()) & saved_flags;
        screen->add_in_byte = block.u8();
    }
    if (!block.ok() || !is_valid_extent(screen->lines) || !is_valid_extent(screen->columns)) return nullptr;
    return screen;
}

bool scr_write_header(KFILE& stream, const screen_rec& screen) {
    std::string flags(unused_after_attributes, '\0');
    append_u32(flags, (screen.flags & saved_flags).bits());

    BlockOutput block;
    block.u8(screen.lines)
        .u8(screen.columns)
        .u16(static_cast<std::uint16_t>(with_visible_foreground(screen.attribute)));
    block.u8(screen.style.bits()).u16(static_cast<std::uint16_t>(screen.window_attribute));
    block.bytes(flags).u8(screen.add_in_byte);
    block.bytes(std::string(header_size - block.size(), '\0'));
    return block.write(stream, ScreenBlock::header);
}

bool scr_read_screen_items(ScreenReading& reading, BlockInput& block) {
    ItemList& items = reading.screen->items;
    if (!scr_read_item_list(block, items)) return false;
    if (reading.version < screen_version::field_state) {
        scr_item_set(items, ItemCode::menu_script, std::nullopt);
        scr_item_set(items, ItemCode::menu_name, std::nullopt);
        items.recode(ItemCode::old_menu_script, ItemCode::menu_script);
    }
    return true;
}

bool scr_write_screen_items(KFILE& stream, const screen_rec& screen) {
    BlockOutput block;
    for (auto item = screen.items.begin(); item != screen.items.end(); ++item) block.count_record();
    if (!screen.items.empty()) block.bytes(scr_item_list(screen.items));
    return block.write(stream, ScreenBlock::screen_items);
}

bool scr_write_control_strings(KFILE& stream, const screen_rec& screen) {
    BlockOutput block;
    for (const control_string_rec& binding : screen.control_strings) block.u16(binding.key);
    for (const control_string_rec& binding : screen.control_strings) {
        std::string texts;
        append_terminated(texts, binding.command);
        if (binding.label) append_terminated(texts, *binding.label);
        block.u8(std::ssize(texts) + 1).bytes(texts).count_record();
    }
    return block.write(stream, ScreenBlock::control_strings);
}

}  // namespace kov
