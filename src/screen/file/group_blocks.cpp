// Selection groups and their selections, table views and synchronisation groups.
#include <algorithm>
#include <climits>

#include "fields/arrays.h"
#include "fields/bit_operations.h"
#include "fields/selection_groups.h"
#include "fields/sync_groups.h"
#include "objects/names.h"
#include "screen/file/screen_blocks.h"
#include "screen/objects/groups.h"
#include "screen/objects/table_views.h"

namespace kov {
namespace {

constexpr auto stored_group_flags = Flags<GroupFlag>::from_bits(0x9f);
// A table view's record has always claimed one byte more than it has.
constexpr int table_view_length_excess = 1;
constexpr std::string_view unnamed_sync_group = "sync_f";

using Members = std::vector<field_rec*>;

// Nothing when a number names no field.
std::optional<Members> read_members(ByteReader& reader, const screen_rec& screen, int count) {
    Members members;
    while (count-- > 0) {
        field_rec* const field = screen.field(reader.u16());
        if (!field) return std::nullopt;
        members.push_back(field);
    }
    return members;
}

void write_members(BlockOutput& record, const Members& members) {
    for (const field_rec* member : members) record.u16(member->number());
}

bool read_group(screen_rec& screen, ByteReader record) {
    group_rec& group = *screen.groups.emplace_back(std::make_unique<group_rec>(&screen));
    group.number = static_cast<int>(screen.groups.size());
    group.first_member = screen.field_count();
    const int count = record.u16();
    group.flags = Flags<GroupFlag>::from_bits(record.u8());

    Members members;
    for (int member = 0; member < count; ++member) {
        const element_rec* const element = screen.element(record.u16());
        if (!element) return false;
        if (!element->is_first() || element->field->group == &group) continue;

        element->field->group = &group;
        members.push_back(element->field);
        group.first_member = std::min(group.first_member, element->field_number - 1);
        group.last_member = std::max(group.last_member, element->field->elements.back().field_number - 1);
    }
    std::ranges::sort(members, {}, &field_rec::number);
    scr_group_count_members(group, members);
    return scr_read_item_list(record, group.items);
}

// The selections of groups with several choices are bits, the lowest first. A number starts on a fresh byte.
class SelectionReader {
public:
    explicit SelectionReader(ByteReader& bytes) : bytes_(bytes) {}

    int number() {
        used_ = CHAR_BIT;
        return bytes_.u16();
    }
    bool bit() {
        if (used_ == CHAR_BIT) {
            byte_ = bytes_.u8();
            used_ = 0;
        }
        return (byte_ >> used_++ & 1) != 0;
    }

private:
    ByteReader& bytes_;
    int byte_ = 0;
    int used_ = CHAR_BIT;
};

class SelectionWriter {
public:
    explicit SelectionWriter(BlockOutput& block) : block_(block) {}

    void number(int value) {
        flush();
        block_.u16(value);
    }
    void bit(bool set) {
        byte_ |= int{set} << used_;
        if (++used_ == CHAR_BIT) flush();
    }
    void flush() {
        if (used_ > 0) block_.u8(byte_);
        byte_ = used_ = 0;
    }

private:
    BlockOutput& block_;
    int byte_ = 0;
    int used_ = 0;
};

// Calls `visit` for each occurrence of a group that has a bit in the file.
template <typename Visit>
void for_each_selectable(const group_rec& group, Visit visit) {
    for (field_rec* member : fld_group_walk(group)) {
        const int used = fld_num_occurs_of_object(*member);
        for (int occurrence = 1; occurrence <= used; ++occurrence) visit(*member, occurrence);
    }
}

bool read_sync_group(screen_rec& screen, ByteReader record) {
    const int count = record.u16();
    const std::optional<Members> members = read_members(record, screen, count);
    ByteReader item_bytes(record.bytes(record.u16()));
    ItemList items;
    if (!members || !record.ok() || !scr_read_item_list(item_bytes, items)) return false;

    const std::string_view name = items.text(ItemCode::name);
    sync_group_rec& group =
        fld_sync_new_group(screen, name.empty() ? obj_unique_name(screen, unnamed_sync_group) : std::string(name));
    if (!items.empty()) group.items = items;
    for (field_rec* member : *members) {
        if (fld_sync_add_array(group, *member) < 0) return false;
    }
    return true;
}

}  // namespace

bool scr_read_group_block(ScreenReading& reading, BlockInput& block) {
    screen_rec& screen = *reading.screen;
    for (const auto& field : screen.fields) field->group = nullptr;
    screen.groups.clear();

    return block.each_record([&](ByteReader record) { return read_group(screen, record); });
}

bool scr_write_groups(KFILE& stream, const screen_rec& screen) {
    const ScopedGroupMembers walked(screen);
    BlockOutput block;
    for (const auto& group : screen.groups) {
        const Members members = fld_group_walk(*group);
        BlockOutput record;
        record.u16(std::ssize(members)).u8((group->flags & stored_group_flags).bits());
        write_members(record, members);
        block.add_record(record.bytes(scr_item_list(group->items)));
    }
    return block.write(stream, ScreenBlock::groups);
}

bool scr_read_group_selections(ScreenReading& reading, BlockInput& block) {
    const ScopedGroupMembers walked(*reading.screen);
    SelectionReader selections(block);
    for (const auto& group : reading.screen->groups) {
        if (group->flags.has(GroupFlag::single_choice)) {
            if (const int item = selections.number()) fld_group_select_item(*group, item, true);
            continue;
        }
        for_each_selectable(*group, [&](field_rec& member, int occurrence) {
            if (selections.bit()) scr_set_occurrence_selected(member, occurrence, true);
        });
    }
    return block.ok();
}

bool scr_write_group_selections(KFILE& stream, const screen_rec& screen) {
    const ScopedGroupMembers walked(screen);
    BlockOutput block;
    SelectionWriter selections(block);
    for (const auto& group : screen.groups) {
        if (group->flags.has(GroupFlag::single_choice)) {
            selections.number(fld_group_selected_member(*group));
            continue;
        }
        for_each_selectable(*group, [&](const field_rec& member, int occurrence) {
            selections.bit(scr_is_occurrence_selected(member, occurrence));
        });
    }
    selections.flush();
    return block.write(stream, ScreenBlock::selections);
}

bool scr_read_table_views(ScreenReading& reading, BlockInput& block) {
    screen_rec& screen = *reading.screen;
    for (int index = 0; index < block.count; ++index) {
        block.skip(record_length_size);
        const int count = block.u16();
        const std::optional<Members> members = read_members(block, screen, count);
        table_view_rec model;
        if (!members || !scr_read_item_list(block, model.items)) return false;

        table_view_rec& view = tv_create(screen, model);
        for (field_rec* member : *members) member->table_view = &view;
    }
    tv_relink_members(screen);
    return true;
}

bool scr_write_table_views(KFILE& stream, const screen_rec& screen) {
    BlockOutput block;
    for (const auto& view : screen.table_views) {
        BlockOutput record;
        write_members(record.u16(std::ssize(view->members)), view->members);
        block.add_record(record.bytes(scr_item_list(view->items)), table_view_length_excess);
    }
    return block.write(stream, ScreenBlock::table_views);
}

bool scr_read_sync_groups(ScreenReading& reading, BlockInput& block) {
    return block.each_record([&](ByteReader record) { return read_sync_group(*reading.screen, record); });
}

bool scr_write_sync_groups(KFILE& stream, const screen_rec& screen) {
    BlockOutput block;
    for (const auto& group : screen.sync_groups) {
        if (group->members.empty()) continue;

        const std::string_view items = group->items.empty() ? std::string_view() : scr_item_list(group->items);
        BlockOutput record;
        write_members(record.u16(std::ssize(group->members)), group->members);
        block.add_record(record.u16(std::ssize(items)).bytes(items));
    }
    return block.write(stream, ScreenBlock::sync_groups);
}

}  // namespace kov
