// The blocks of a screen file. Each block's reader and writer stand side by side, in the file of their subject.
// docs/screen-files.md gives the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objects/screen.h"
#include "runtime/bytes.h"

namespace kov {

struct KFILE;

enum class ScreenBlock : std::uint8_t {
    header = 1,
    field_counts = 10,
    fields = 11,
    scrolling = 13,
    more_fields = 14,
    groups = 16,
    old_sync_groups = 17,
    more_old_sync_groups = 18,
    table_views = 19,
    labels = 20,
    initial_data = 22,
    selections = 23,
    boxes = 25,
    old_value_array = 26,
    label_items = 27,
    value_array = 28,
    screen_items = 30,
    control_strings = 32,
    sync_groups = 35,
    card_links = 37,
    splitters = 41,
};

// The versions at which the format changed.
namespace screen_version {
inline constexpr int separate_labels =
    1536;                                 // before, labels could run through fields, and wrapped text did not scroll
inline constexpr int field_state = 1537;  // fields have a state item; menus are named by script and name
inline constexpr int font_items = 1792;
inline constexpr int value_arrays = 1862;
inline constexpr int unknown = 2048;
}  // namespace screen_version

// What the readers of one file share. From its header on, the screen is open and current.
struct ScreenReading {
    int version = 0;
    screen_rec* screen = nullptr;

    // Fields wait here until every field number has its element, so that the screen never has a table with holes.
    std::vector<std::unique_ptr<field_rec>> new_fields;
    std::vector<element_rec*> new_elements;
};

// A block being read. Readers answer false when it is damaged.
struct BlockInput : ByteReader {
    BlockInput(std::string_view body, int record_count, int block_subtag)
        : ByteReader(body), count(record_count), subtag(block_subtag) {}

    // The rest of a record that begins with its own length. Cut short or too short, it is empty and this reader fails.
    ByteReader record(std::size_t overstated_by = 0);
    // Hands each such record to `read` in turn; false as soon as it refuses one.
    template <typename Read>
    bool each_record(Read read, std::size_t overstated_by = 0) {
        for (int index = 0; index < count; ++index) {
            if (!read(record(overstated_by))) return false;
        }
        return true;
    }

    int count;
    int subtag;
};

// Takes an item list, with its end byte, from the front.
bool scr_read_item_list(ByteReader& reader, ItemList& items);

// The body of a block, or of one record, being written. A number that does not fit its bytes spoils it.
class BlockOutput {
public:
    BlockOutput& u8(std::int64_t value);
    BlockOutput& u16(std::int64_t value);
    BlockOutput& bytes(std::string_view bytes);
    BlockOutput& text(std::string_view text) { return bytes(text).u8(0); }
    // Counts one more record: what was written since the last, or `record` behind its length.
    void count_record() { ++count_; }
    void add_record(const BlockOutput& record, int overstated_by = 0);

    std::size_t size() const { return body_.size(); }
    std::uint32_t count() const { return count_; }

    // An empty block is left out. False when it is spoilt or the stream fails.
    bool write(KFILE& stream, ScreenBlock tag, int subtag = 0) const;

private:
    std::string body_;
    std::uint32_t count_ = 0;
    bool fits_ = true;
};

inline constexpr std::size_t record_length_size = 2;

// The two bits in which fields and boxes store their hidden state, as the top of a 16-bit word.
std::uint16_t hidden_state_bits(HiddenState state);
HiddenState hidden_state_of(std::uint16_t bits);

// header_blocks.cpp. The header's reader makes a screen that is not open yet; null when the header is damaged.
std::unique_ptr<screen_rec> scr_read_header(BlockInput& block);
bool scr_read_screen_items(ScreenReading& reading, BlockInput& block);
bool scr_write_header(KFILE& stream, const screen_rec& screen);
bool scr_write_screen_items(KFILE& stream, const screen_rec& screen);
bool scr_write_control_strings(KFILE& stream, const screen_rec& screen);

// field_blocks.cpp
bool scr_read_field_count(ScreenReading& reading, BlockInput& block);
bool scr_read_field_records(ScreenReading& reading, BlockInput& block);
// Hands the waiting fields to the screen. False when a field number has no element.
bool scr_install_read_fields(ScreenReading& reading);
bool scr_write_fields(KFILE& stream, const screen_rec& screen);

// data_blocks.cpp
bool scr_read_value_array(ScreenReading& reading, BlockInput& block);
bool scr_read_old_value_array(ScreenReading& reading, BlockInput& block);
bool scr_write_scroll_params(KFILE& stream, const screen_rec& screen);
bool scr_write_initial_data(KFILE& stream, const screen_rec& screen);
bool scr_write_prop_arrays(KFILE& stream, const screen_rec& screen);

// group_blocks.cpp
bool scr_read_group_block(ScreenReading& reading, BlockInput& block);
bool scr_read_group_selections(ScreenReading& reading, BlockInput& block);
bool scr_read_table_views(ScreenReading& reading, BlockInput& block);
bool scr_read_sync_groups(ScreenReading& reading, BlockInput& block);
bool scr_write_groups(KFILE& stream, const screen_rec& screen);
bool scr_write_group_selections(KFILE& stream, const screen_rec& screen);
bool scr_write_table_views(KFILE& stream, const screen_rec& screen);
bool scr_write_sync_groups(KFILE& stream, const screen_rec& screen);

// drawing_blocks.cpp
bool scr_read_text_records(ScreenReading& reading, BlockInput& block);
bool scr_read_label_items(ScreenReading& reading, BlockInput& block);
bool scr_read_widget_records(ScreenReading& reading, BlockInput& block);
bool scr_read_card_links(ScreenReading& reading, BlockInput& block);
bool scr_write_labels(KFILE& stream, const screen_rec& screen);
bool scr_write_label_items(KFILE& stream, const screen_rec& screen);
bool scr_write_boxes(KFILE& stream, const screen_rec& screen);
bool scr_write_card_links(KFILE& stream, const screen_rec& screen);

}  // namespace kov
